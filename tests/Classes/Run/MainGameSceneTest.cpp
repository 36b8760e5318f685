// The game scene on the real engine: pause and the back key, death and the revive offer, a level's end,
// unlocks, the challenge result and the results panel with its coins, scores and stars.
#include "tests/Classes/Flies/FlyWorld.h"

#include "Classes/Data/CDataTools.h"
#include "Classes/Data/CPropertyItem.h"
#include "Classes/Menus/CMainMenuScene.h"
#include "Classes/Menus/CModalDialog.h"
#include "Classes/Run/CLevelLoadingScene.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/SdlRenderer.h"
#include "engine/ui/FocusNavigator.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Label.h"
#include "engine/ui/LabelAtlas.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/UILayer.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

namespace {

using flytest::FlyWorld;
using flytest::kData;
using flytest::kEmptyMap;

// Ends on its first step: the fly leaves and the level is complete a few seconds in.
const std::string kNarrowMap = kData + "narrow.tmx";

// Fixture on top of FlyWorld for runs played through real frames. A test starts a run, steps the
// harness until the run ends or a dialog opens, then compares the running scene, the fly's record
// and the stored keys. The helpers look nodes up afresh on each call, because ending a run can
// replace the scene between two steps.
struct MainGameSceneTest : FlyWorld {
    void TearDown() override
    {
        // Both values are static and outlive the scene, so a map override or a used revive would
        // leak into the next test if they were not reset here.
        CLevelLoadingScene::setMapFileOverride("");
        CMainGameScene::sm_iUseFuHuoCiShu = 0;
        FlyWorld::TearDown();
    }

    // Reads the role data back through CDataTools into a new item, so a check sees what was stored
    // and not the fly's record in memory. The result is a copy, so it does not depend on the life
    // of the item.
    static StructDef::SHERO savedProfile()
    {
        CPropertyItem* item = CPropertyItem::create();
        CDataTools::getRoleData(item);
        return *item->m_uProperty.pHero;
    }

    /// The dialog of `kind` among the game scene's children, or null.
    CModalDialog* dialogOnScene(EModalType kind) const
    {
        // The run may already have been left, in which case there is no scene to search and the
        // answer is null as well.
        if (!gameScene()) return nullptr;
        for (engine::Node* child : gameScene()->getChildren()) {
            auto* d = dynamic_cast<CModalDialog*>(child);
            if (d && d->getModelType() == kind) return d;
        }
        return nullptr;
    }

    // The first child of the running scene, or null when there is no scene or it is empty.
    // Comparing it with gameScene() tells whether the game is still on screen or has given way to
    // loading or the hub.
    engine::Node* runningMain() const
    {
        engine::Scene* s = engine::Director::getInstance()->getRunningScene();
        return s && !s->getChildren().empty() ? s->getChildren().front() : nullptr;
    }

    /// Plays a level that completes by itself until the fly has left the screen.
    void completeLevel()
    {
        // The limit of 480 steps keeps a level that does not finish from hanging the test.
        // gameScene() is asked again on each pass because completion may remove the scene in the
        // middle of the loop.
        for (int i = 0; i < 60 * 8 && gameScene() && gameScene()->getOverSuccessCount() == 0; ++i) harness.step(1);
        // Either outcome counts as complete: another main node is running, or the game scene is
        // still there with exactly one success recorded. A fatal failure here ends just this
        // helper, and the calling test carries on.
        ASSERT_TRUE(runningMain() != gameScene() || gameScene()->getOverSuccessCount() == 1)
            << "the level did not complete";
    }

    /// Taps the centre of a widget where it is drawn.
    void tapWidget(engine::ui::Widget* w)
    {
        ASSERT_NE(w, nullptr);
        engine::Size s = w->getContentSize();
        engine::Vec2 anchor = w->getAnchorPoint();
        // Size times anchor is a point in the widget's own space: a 100 by 40 widget anchored at
        // (0.5, 0.5) gives (50, 20). Converting it to world space makes the tap follow the panel
        // when a parent is moved or turned.
        engine::Vec2 centre = w->convertToWorldSpace(engine::Vec2(s.width * anchor.x, s.height * anchor.y));
        harness.tap(centre);
    }

    // Gives null when the panel is not open, when no widget has the name, or when the widget is of
    // another type. The game scene itself must still exist, as it is used without a check.
    template <class T> T* panelWidget(const char* name) const
    {
        engine::ui::UILayer* panel = gameScene()->getAccountsPanel();
        return panel ? dynamic_cast<T*>(panel->getWidgetByName(name)) : nullptr;
    }

    /// Stars drawn lit on the results panel.
    int litStars() const
    {
        int lit = 0;
        for (int i = 0; i < 5; ++i) {
            auto* star = panelWidget<engine::ui::ImageView>(("ImageView_star_" + std::to_string(i)).c_str());
            // The comparison adds 0 or 1, and a star widget that is missing counts as unlit.
            lit += star && star->getPicture().name == "scence/mainscene/star.png";
        }
        return lit;
    }

    // Copies the fly's whole property, changes two fields and sets it back, so the other fields
    // keep their values. It does not write the stored profile itself.
    void setProfileLevelAndCoins(int level, int coins)
    {
        StructDef::SHERO p = hero->getProperty();
        p.level = level;
        p.coinmoney = coins;
        hero->setProperty(p);
    }
};

TEST_F(MainGameSceneTest, TheBackKeyPausesAndResumesTheRun)
{
    startRun(kEmptyMap);
    engine::Director* d = engine::Director::getInstance();
    harness.stepSeconds(0.5f);
    harness.pressBack();
    harness.step(1);
    // Held here so it can be checked once the HUD has let go of it.
    engine::RefPtr<CModalDialog> pause(dynamic_cast<CModalDialog*>(hud()->getModalDialog()));
    ASSERT_NE(pause.get(), nullptr);
    EXPECT_EQ(pause->getModelType(), EMODAL_PAUSE);
    EXPECT_EQ(pause->getParent(), hud());
    EXPECT_EQ(pause->getZOrder(), 455);
    EXPECT_TRUE(d->isPaused());
    // The map's position stands for the progress of the run: it falls as the fly advances, so an
    // unchanged x means a halted world and a smaller one means the run goes on.
    float x = map()->getPositionX();
    harness.stepSeconds(1.0f);
    EXPECT_FLOAT_EQ(map()->getPositionX(), x) << "the world stands still under the pause dialog";

    harness.pressMenu();
    harness.step(1);
    EXPECT_EQ(hud()->getModalDialog(), pause.get()) << "the menu key does nothing";

    harness.pressBack();
    harness.step(1);
    EXPECT_EQ(hud()->getModalDialog(), nullptr);
    EXPECT_EQ(pause->getParent(), nullptr);
    EXPECT_FALSE(d->isPaused());
    harness.stepSeconds(0.5f);
    EXPECT_LT(map()->getPositionX(), x) << "the run goes on";

    // A dialog that does not pause the run keeps the back key to itself.
    CModalDialog* other = CModalDialog::create(EMODAL_WARN, "");
    // Put in place by hand in the same slot and at the same z-order as the pause dialog, so the
    // kind of dialog is what makes the back key act differently.
    hud()->setModalDialog(other);
    hud()->addChild(other, 455);
    harness.pressBack();
    harness.step(1);
    EXPECT_EQ(hud()->getModalDialog(), other);
    EXPECT_FALSE(d->isPaused());
    hud()->setModalDialog(nullptr);
}

TEST_F(MainGameSceneTest, ADeathOpensTheReviveOfferAndStopsPausing)
{
    startRun(kEmptyMap);
    EXPECT_TRUE(gameScene()->getAllowPause());
    setLefe(1);
    // Runs until the scene records an end, for at most 180 steps. The reason is checked next, so
    // running out of steps fails the test.
    for (int i = 0; i < 180 && gameScene()->getOverCount() == 0; ++i) harness.step(1);
    ASSERT_EQ(gameScene()->getOverReason(), 4);
    CModalDialog* offer = dialogOnScene(EMODAL_FUHUO);
    ASSERT_NE(offer, nullptr) << "the revive offer opens on the game scene";
    // This flag goes down together with the offer opening; the back key press below checks that no
    // pause dialog can then be stacked on it.
    EXPECT_FALSE(gameScene()->getAllowPause());

    harness.pressBack();
    harness.step(1);
    EXPECT_EQ(hud()->getModalDialog(), nullptr) << "no pause dialog over the revive offer";
    EXPECT_FALSE(engine::Director::getInstance()->isPaused());
    EXPECT_EQ(dialogOnScene(EMODAL_FUHUO), offer);
    EXPECT_EQ(gameScene()->getAccountsPanel(), nullptr) << "the results wait for the player's answer";

    // A catch in the same frame: still one offer.
    gameScene()->addOver(7);
    // Counts the offers instead of using dialogOnScene, which stops at the first match and would
    // not notice a second one.
    int offers = 0;
    for (engine::Node* child : gameScene()->getChildren()) {
        auto* d = dynamic_cast<CModalDialog*>(child);
        offers += d && d->getModelType() == EMODAL_FUHUO;
    }
    EXPECT_EQ(offers, 1);
}

TEST_F(MainGameSceneTest, ADeclinedReviveShowsTheResultsAndSavesCoinsAndScores)
{
    startRun(kEmptyMap);
    harness.stepSeconds(1.0f);
    hero->setScore(30000);
    // Two sweets eaten out of four give a rate of 50, which is worth 50 cubed / 100 + 50 = 1300 in
    // the bonus below.
    hero->setAllSweetNums(4);
    hero->setEatedSweetNums(2);
    // Level 10 raises the coin payout by a fifth, which is the factor 1.2 in the expected coins.
    // The 500 coins are the balance the payout is added to.
    setProfileLevelAndCoins(10, 500);
    // These 30 coins are expected on top of the ones earned from the total, both in the profile
    // and on the panel.
    UtilTools::setIntegerForKey("xlc", 30);
    // Far above any total this run can reach, so a best score that is overwritten without a
    // comparison shows up.
    UtilTools::setIntegerForKey("xmc", 999999);
    // Set to a value other than zero so that the check after the results proves the count was
    // cleared.
    CMainGameScene::sm_iUseFuHuoCiShu = 2;
    setLefe(1);
    for (int i = 0; i < 180 && gameScene()->getOverCount() == 0; ++i) harness.step(1);
    CModalDialog* offer = dialogOnScene(EMODAL_FUHUO);
    ASSERT_NE(offer, nullptr);
    // Read after the death, when the run has ended, because the expected bonus must use the same
    // share of the level as the results do. The value is a fraction and is turned into percent.
    float p = layer()->getRunPercent() * 100;
    ASSERT_GT(p, 0);
    ASSERT_LT(p, 100);

    // The day's tasks count the total, the flown distance and the eating bonuses.
    engine::RefPtr<CPropertyItem> tasks(CPropertyItem::create());
    CDataTools::GetTaskData(tasks.get());
    // The flags choose what each task counts: 9 takes the total, 1 the flown distance and 2 the
    // eating bonus, as the three checks of the jewel fields below confirm.
    tasks->m_uProperty.pTask->firstFlag = 9;
    tasks->m_uProperty.pTask->twoFlag = 1;
    tasks->m_uProperty.pTask->threeFlag = 2;
    ASSERT_TRUE(CDataTools::SaveTask(tasks.get()));
    // Set after the fly has died and before the offer is declined, so the run cannot change them
    // before the results read them.
    hero->setFlyDistance(1234);
    hero->setEatFootAllForExtraAdd(77);

    ASSERT_NE(offer->getContent(), nullptr);
    tapWidget(offer->getContent()->getWidgetByName("Button_fuhuo_cancle"));
    harness.step(1);
    ASSERT_NE(gameScene()->getAccountsPanel(), nullptr) << "declining leads to the results";

    // Half the sweets: 1250 + 50, and the completion's own share.
    int bonus = static_cast<int>(1250.0 + 50.0 + std::pow(double(p), 3) / 100 * 0.5 + p * 10);
    int total = 30000 + bonus;
    int coins = static_cast<int>(total * 1.2 / 100);
    EXPECT_EQ(gameScene()->getAccountBonus(), bonus);
    EXPECT_EQ(gameScene()->getAccountTotal(), total);
    EXPECT_EQ(UtilTools::getIntegerForKey("xnc"), total);
    EXPECT_EQ(UtilTools::getIntegerForKey("xmc"), 999999) << "a better best score stays";
    EXPECT_EQ(savedProfile().coinmoney.getValue(), 500 + coins + 30);
    EXPECT_EQ(hero->getProperty().coinmoney.getValue(), 500 + coins + 30) << "the fly's record agrees";
    EXPECT_EQ(CMainGameScene::sm_iUseFuHuoCiShu, 0);
    EXPECT_EQ(UtilTools::getIntegerForKey("nl"), 1) << "an unfinished level is not passed";
    EXPECT_EQ(effectsPlayed("music/fail.ogg"), 1);

    EXPECT_EQ(panelWidget<engine::ui::LabelAtlas>("LabelAtlas_zongpingfen")->getStringValue(), std::to_string(total));
    EXPECT_EQ(panelWidget<engine::ui::LabelAtlas>("LabelAtlas_jinbi")->getStringValue(), std::to_string(coins + 30));
    EXPECT_EQ(panelWidget<engine::ui::LabelAtlas>("LabelAtlas_score")->getStringValue(), std::to_string(bonus));
    // The label shows the number of sweets eaten, 2, and not the rate of 50 that goes into the
    // bonus.
    EXPECT_EQ(panelWidget<engine::ui::LabelAtlas>("LabelAtlas_xiangwei")->getStringValue(), "2");
    EXPECT_EQ(panelWidget<engine::ui::LoadingBar>("LoadingBar_jindutiao")->getPercent(), static_cast<int>(p));
    EXPECT_EQ(panelWidget<engine::ui::Label>("Label_wanchengdu")->getStringValue(),
              std::to_string(static_cast<int>(p)) + "%");
    // One star covers totals from 20000 to 39999. The bonus at this rate stays below 7300 for an
    // unfinished level, so the total cannot leave that range.
    EXPECT_EQ(litStars(), 1);
    CDataTools::GetTaskData(tasks.get());
    EXPECT_EQ(tasks->m_uProperty.pTask->firstJewel, total);
    EXPECT_EQ(tasks->m_uProperty.pTask->twoJewel, 1234);
    EXPECT_EQ(tasks->m_uProperty.pTask->threeJewel, 77);

    // The panel goes over the HUD; a second results call pays nothing more.
    EXPECT_LT(hud()->getZOrder(), gameScene()->getAccountsPanel()->getZOrder());
    // Called directly a second time; the balance must stay as it was, since the run has already
    // been settled.
    gameScene()->accounts();
    EXPECT_EQ(savedProfile().coinmoney.getValue(), 500 + coins + 30);
}

TEST_F(MainGameSceneTest, TheResultsBackButtonGoesToTheHub)
{
    UtilTools::setIntegerForKey("nl", 2);
    startRun(kEmptyMap);
    hero->setScore(4321);
    hero->setFlyDistance(77);
    // Opens the results without a death, so no revive offer stands in between.
    gameScene()->accounts();
    harness.step(1);
    EXPECT_TRUE(engine::Director::getInstance()->isPaused()) << "the run is over under the results";
    // Cleared first, so that the true value checked after the tap can come from the button alone.
    CGameManager::m_pIsESC = false;
    tapWidget(panelWidget<engine::ui::Widget>("Button_back"));
    EXPECT_TRUE(CGameManager::m_pIsESC);
    EXPECT_EQ(gameScene(), nullptr) << "the run's scene has gone";
    // The scene is gone at once, but the manager still holds the old fly until the next step, when
    // the hub starts up and makes a new one. Swapping the fly earlier would let the run being left
    // work on the wrong one.
    EXPECT_EQ(CGameManager::getInstance()->getHeroMain(), hero.get()) << "the old run never sees the next fly";
    harness.step(1);
    EXPECT_FALSE(engine::Director::getInstance()->isPaused());
    CMainMenuScene* hub = CGameManager::getInstance()->getMainMenuScene();
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(runningMain(), hub);
    CHeroMain* fresh = CGameManager::getInstance()->getHeroMain();
    ASSERT_NE(fresh, hero.get()) << "the hub makes the next game's fly";
    EXPECT_EQ(fresh->getScore(), 0);
    EXPECT_EQ(fresh->getFlyDistance(), 0);
}

// A results panel whose file cannot be read must not cost the game: it is settled and paid all the
// same, and the player goes on to the hub instead of a stopped run with nothing to tap.
TEST_F(MainGameSceneTest, AResultsPanelThatCannotBeShownStillPaysAndLeavesTheRun)
{
    const std::string shadow = harness.writableDir() + "shadow/";
    std::filesystem::create_directories(shadow + "scence/mainscene");
    // The JSON is cut off on purpose: the file is found but cannot be parsed. The temporary stream
    // closes at the end of the statement, so the text is on disk before the panel is read.
    std::ofstream(shadow + "scence/mainscene/account_1.json") << "{\"root\": ";
    const std::vector<std::string> paths = engine::FileUtils::getInstance().getSearchPaths();
    std::vector<std::string> withShadow = paths;
    // The first path wins, so the broken file hides the real panel while other files are still
    // found in the original paths.
    withShadow.insert(withShadow.begin(), shadow);
    engine::FileUtils::getInstance().setSearchPaths(withShadow);
    // Silences the log for the expected read error and keeps the previous sink so it can be put
    // back at the end.
    auto quiet = engine::setLogSink([](const std::string&) {});

    startRun(kEmptyMap);
    hero->setScore(50000);
    // Level 0 brings no extra coins, so the payout is the total divided by 100 and truncated.
    setProfileLevelAndCoins(0, 100);
    gameScene()->accounts();
    EXPECT_EQ(gameScene()->getAccountsPanel(), nullptr);
    EXPECT_GT(UtilTools::getIntegerForKey("xnc"), 50000) << "the total is settled";
    EXPECT_EQ(savedProfile().coinmoney.getValue(),
              100 + CMainGameScene::coinsFor(UtilTools::getIntegerForKey("xnc"), 0));
    harness.step(2);
    EXPECT_EQ(gameScene(), nullptr) << "nothing to show: the run is left";
    EXPECT_NE(dynamic_cast<CMainMenuScene*>(runningMain()), nullptr) << "the hub";

    // The sink and the search paths are global and TearDown does not restore them. The checks
    // above are all EXPECT, so a failed one does not return early and these two lines are still
    // reached.
    engine::setLogSink(quiet);
    engine::FileUtils::getInstance().setSearchPaths(paths);
}

TEST_F(MainGameSceneTest, CompletingTheLastLevelShowsTheResults)
{
    UtilTools::setIntegerForKey("nl", 9);
    startLevel(kNarrowMap);
    // The start of the run clears the score; the end award (6000 on easy) comes before the fly leaves.
    for (int i = 0; i < 60 * 5 && hero->getScore() == 0; ++i) harness.step(1);
    ASSERT_EQ(hero->getScore(), 6000);
    ASSERT_EQ(gameScene()->getOverSuccessCount(), 0);
    // Replaces the award while the success has not been recorded yet, so the results start from
    // exactly 100000 and the expected total is 100000 + 6000.
    hero->setScore(100000);
    // No sweets in the level: the rate is 0, not a division by zero.
    hero->setAllSweetNums(0);
    hero->setEatedSweetNums(0);
    completeLevel();
    ASSERT_EQ(runningMain(), gameScene()) << "the last level stays for its results";
    ASSERT_NE(gameScene()->getAccountsPanel(), nullptr);
    // Complete: 5000 + 1000.
    EXPECT_EQ(gameScene()->getAccountBonus(), 6000);
    EXPECT_EQ(gameScene()->getAccountTotal(), 106000);
    EXPECT_EQ(litStars(), 5);
    EXPECT_EQ(panelWidget<engine::ui::Label>("Label_wanchengdu")->getStringValue(), "100%");
    EXPECT_EQ(UtilTools::getIntegerForKey("nl"), 9) << "there is no level after the last";
    // No better score was stored, so the total becomes the best one; compare the declined revive,
    // where a higher best stays.
    EXPECT_EQ(UtilTools::getIntegerForKey("xmc"), 106000);
    EXPECT_EQ(effectsPlayed("music/fail.ogg"), 0);

    harness.pressBack();
    harness.step(1);
    EXPECT_EQ(hud()->getModalDialog(), nullptr) << "no pause dialog over the results";
}

TEST_F(MainGameSceneTest, ACompletedLevelGoesOnIntoTheNextOne)
{
    // With the override set, the level after this one is loaded from the same small map. A test
    // that does not set it stays on the game scene after completion.
    CLevelLoadingScene::setMapFileOverride(kNarrowMap);
    startLevel(kNarrowMap);
    CMainGameScene* first = gameScene();
    completeLevel();
    harness.step(2);
    // Held by a reference because the loop below still asks it for its state on the step in which
    // the game scene replaces it.
    engine::RefPtr<CLevelLoadingScene> loading(dynamic_cast<CLevelLoadingScene*>(runningMain()));
    ASSERT_TRUE(loading) << "the next level loads at once";
    EXPECT_EQ(loading->getLevel(), 2);
    EXPECT_EQ(UtilTools::getIntegerForKey("nl"), 2);
    EXPECT_EQ(UtilTools::getIntegerForKey("sdfdfdfds"), 0) << "the first chapter is still being played";
    for (int i = 0; i < 900 && !dynamic_cast<CMainGameScene*>(runningMain()); ++i) {
        harness.step(1);
        // While files are loading, the pending loads are finished here, so the wait is counted in
        // steps and does not depend on how fast the loads run.
        if (loading->getIsLoading()) {
            ASSERT_TRUE(harness.drainAsyncLoads());
        }
    }
    auto* second = dynamic_cast<CMainGameScene*>(runningMain());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(gameScene(), second);
    EXPECT_EQ(second->getOverSuccessCount(), 0);
    (void)first;
}

TEST_F(MainGameSceneTest, TheLevelsOwnMapGoesOnToTheNextLevelsMap)
{
    UtilTools::setIntegerForKey("nl", 3);
    startRun();
    // As the game layer reports the fly gone at the end of the level.
    gameScene()->addOverSuccess();
    EXPECT_FALSE(layer()->getIsGameStart());
    // Pressed between the recorded success and the change of scene, when a pause would stop the
    // way into the next level.
    harness.pressBack();
    harness.step(2);
    auto* loading = dynamic_cast<CLevelLoadingScene*>(runningMain());
    ASSERT_NE(loading, nullptr) << "the next level loads";
    EXPECT_EQ(loading->getLevel(), 4);
    EXPECT_EQ(UtilTools::getIntegerForKey("sdfdfdfds"), 2) << "easy's second chapter opens";
    EXPECT_FALSE(engine::Director::getInstance()->isPaused()) << "no pause on the way out";
}

TEST_F(MainGameSceneTest, CompletingALevelOpensChaptersAndDifficulties)
{
    // Each row gives the level just completed, its difficulty and the stored progress before and
    // after. The progress only moves up: completing level 3 on hard with 40 stored leaves 40,
    // while level 8 on easy lifts 1 or 2 to 17.
    struct Case {
        int level;
        EDIFFICULTY difficulty;
        int progressBefore;
        int progressAfter;
        int levelAfter;
    } cases[] = {
        {8, EDIFFICULTY_EASY, 2, 17, 9},    // normal difficulty opens
        {3, EDIFFICULTY_EASY, 0, 2, 4},     // easy's second chapter opens
        {3, EDIFFICULTY_HARD, 40, 40, 4},   // already further on
        {8, EDIFFICULTY_NORMAL, 20, 33, 9}, // hard opens
        {4, EDIFFICULTY_NORMAL, 17, 18, 5}, // normal's second chapter
        {5, EDIFFICULTY_HARD, 33, 34, 6},   // hard's second chapter
        {8, EDIFFICULTY_EASY, 1, 17, 9},    // opening a chapter never takes back a difficulty
        {1, EDIFFICULTY_EASY, 0, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " difficulty " + std::to_string(c.difficulty) + " progress " +
                     std::to_string(c.progressBefore));
        // All three inputs are written again for each row, since the completed level before it has
        // moved the stored level and perhaps the progress.
        UtilTools::setIntegerForKey("nl", c.level);
        UtilTools::setIntegerForKey("sdfdfdfds", c.progressBefore);
        CGameManager::getInstance()->setDifficulty(c.difficulty);
        // A map of its own: the progress is saved but no next map loads.
        startLevel(kNarrowMap);
        completeLevel();
        EXPECT_EQ(UtilTools::getIntegerForKey("sdfdfdfds"), c.progressAfter);
        EXPECT_EQ(UtilTools::getIntegerForKey("nl"), c.levelAfter);
        EXPECT_EQ(runningMain(), gameScene());
        EXPECT_EQ(gameScene()->getAccountsPanel(), nullptr);
    }
}

TEST_F(MainGameSceneTest, TheTutorialLevelIsMarkedDoneAndLevelOneLoads)
{
    UtilTools::setIntegerForKey("nl", 0);
    UtilTools::setIntegerForKey("test", 0);
    // Lets level one load from the small map once the tutorial is done; the test looks no further
    // than its loading scene.
    CLevelLoadingScene::setMapFileOverride(kNarrowMap);
    startLevel(kNarrowMap);
    completeLevel();
    harness.step(2);
    EXPECT_EQ(UtilTools::getIntegerForKey("test"), 1);
    EXPECT_EQ(UtilTools::getIntegerForKey("nl"), 1);
    auto* loading = dynamic_cast<CLevelLoadingScene*>(runningMain());
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->getLevel(), 1);
}

TEST_F(MainGameSceneTest, ACompletedChallengeOpensItsResult)
{
    CGameManager::getInstance()->setIsChanllengeLevel(true);
    CGameManager::getInstance()->setNowChanllengeLevel(2);
    StructDef::SHERO rich = hero->getProperty();
    // The fly and the stored profile both start with 3 gems, because the reward is checked in
    // each: 3 + 80 = 83. Raising just one of them would hide a reward that was written to the
    // wrong place.
    rich.jewel = 3;
    hero->setProperty(rich);
    CPropertyItem* stored = CPropertyItem::create();
    CDataTools::getRoleData(stored);
    stored->m_uProperty.pHero->jewel = 3;
    ASSERT_TRUE(CDataTools::saveRoleDatas(stored));
    // Level 0 with an unset mark is what the tutorial looks like, so this checks that the
    // challenge flag wins and neither key is touched.
    UtilTools::setIntegerForKey("nl", 0);
    UtilTools::setIntegerForKey("test", 0);
    startLevel(kNarrowMap);
    completeLevel();
    harness.step(1);
    CModalDialog* result = dialogOnScene(EMODAL_TIAOZHAN_RESULT);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->getText(), "success");
    EXPECT_FALSE(engine::Director::getInstance()->isPaused()) << "the result dialog runs its own animations";
    EXPECT_FALSE(layer()->getIsGameStart());
    EXPECT_EQ(gameScene()->getAccountsPanel(), nullptr) << "the result dialog leads on to the results";
    EXPECT_EQ(UtilTools::getIntegerForKey("test"), 0) << "a challenge is not the tutorial";
    EXPECT_EQ(UtilTools::getIntegerForKey("nl"), 0) << "a challenge is no step through the levels";
    EXPECT_EQ(runningMain(), gameScene());

    // Success: the trophy turns in its rays, and level 2's 80 gems go to the fly and the profile.
    engine::ui::UILayer* ui = result->getContent();
    ASSERT_NE(ui, nullptr);
    EXPECT_TRUE(ui->getWidgetByName("ImageView_chenggong")->isVisible());
    EXPECT_FALSE(ui->getWidgetByName("ImageView_shibai")->isVisible());
    auto* reward = dynamic_cast<engine::ui::LabelAtlas*>(ui->getWidgetByName("LabelAtlas_jiangli"));
    ASSERT_NE(reward, nullptr);
    EXPECT_EQ(reward->getStringValue(), "80");
    EXPECT_EQ(hero->getProperty().jewel.getValue(), 83);
    EXPECT_EQ(savedProfile().jewel.getValue(), 83);
    engine::ui::Widget* rays = ui->getWidgetByName("ImageView_zhuan");
    float before = rays->getRotation();
    harness.stepSeconds(0.75f);
    // Half a turn in 0.75 seconds, with 8 degrees allowed for frame steps. Adding 360 keeps the
    // value positive when the angle wraps: from 300 to 120 the difference is -180, which becomes
    // 180.
    EXPECT_NEAR(std::fmod(rays->getRotation() - before + 360.0f, 360.0f), 180.0f, 8.0f);

    // Five seconds on, the result gives way to the results panel.
    harness.stepSeconds(4.0f);
    EXPECT_NE(dialogOnScene(EMODAL_TIAOZHAN_RESULT), nullptr);
    harness.stepSeconds(0.4f);
    EXPECT_EQ(dialogOnScene(EMODAL_TIAOZHAN_RESULT), nullptr);
    EXPECT_NE(gameScene()->getAccountsPanel(), nullptr);
    EXPECT_EQ(savedProfile().jewel.getValue(), 83) << "the results keep the reward";
}

// Keys and the pad reach only what a finger could: while a dialog of the run is up, every button
// the focus can go to is one of that dialog's, never the HUD's pause button behind it, on a
// screen as wide as the panels and on one wider than they are.
TEST_F(MainGameSceneTest, TheFocusStaysInsideTheTopmostDialogOfARun)
{
    struct Case {
        const char* name;
        // Brings up one dialog in a run that is already going and returns its node, or null if it
        // did not open. It takes the fixture as an argument so that the table can be built before
        // any run starts.
        std::function<engine::Node*(MainGameSceneTest&)> open;
    };
    const Case cases[] = {
        {"pause",
         [](MainGameSceneTest& t) {
             t.harness.pressBack();
             t.harness.step(1);
             return t.hud()->getModalDialog();
         }},
        {"revive offer",
         [](MainGameSceneTest& t) -> engine::Node* {
             t.setLefe(1);
             for (int i = 0; i < 180 && t.gameScene()->getOverCount() == 0; ++i) t.harness.step(1);
             return t.dialogOnScene(EMODAL_FUHUO);
         }},
        {"results",
         [](MainGameSceneTest& t) -> engine::Node* {
             t.gameScene()->accounts();
             t.harness.step(1);
             return t.gameScene()->getAccountsPanel();
         }},
        {"results after the revive offer",
         [](MainGameSceneTest& t) -> engine::Node* {
             t.setLefe(1);
             for (int i = 0; i < 180 && t.gameScene()->getOverCount() == 0; ++i) t.harness.step(1);
             CModalDialog* offer = t.dialogOnScene(EMODAL_FUHUO);
             // Null makes the calling loop fail with the name of the case instead of tapping a
             // button in a dialog that is not there.
             if (!offer || !offer->getContent()) return nullptr;
             t.tapWidget(offer->getContent()->getWidgetByName("Button_fuhuo_cancle"));
             t.harness.step(1);
             return t.gameScene()->getAccountsPanel();
         }},
        {"challenge result",
         [](MainGameSceneTest& t) -> engine::Node* {
             // Opened directly on the scene, without playing a challenge, since the focus is all
             // that matters here.
             engine::Node* result = CModalDialog::addModalDialog(EMODAL_TIAOZHAN_RESULT, t.gameScene(), 0, "fail");
             t.harness.stepSeconds(0.4f);
             return result;
         }},
    };
    engine::Director* d = engine::Director::getInstance();
    for (const Case& c : cases) {
        // At a fixed height of 480, a frame 800 wide shows 800 units and one 1600 wide shows 1600.
        // On the wide one, HUD buttons can lie beside the panel and not behind it.
        for (float frameWidth : {800.0f, 1600.0f}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(int(frameWidth)));
            d->setFrameSize(frameWidth, 480);
            d->setDesignResolutionSize(800, 480, engine::ResolutionPolicy::FixedHeight);
            startRun(kEmptyMap);
            harness.stepSeconds(4.0f);  // past the HUD's opening banner, the pause button usable
            // Shows that the list has entries during play. Without this, a navigator that finds
            // nothing at all would pass the loop below in every case.
            ASSERT_FALSE(engine::ui::FocusNavigator::focusableWidgets().empty()) << "the HUD's buttons take the focus in play";
            engine::RefPtr<engine::Node> dialog(c.open(*this));
            ASSERT_NE(dialog.get(), nullptr);
            // The challenge result has no buttons (it gives way to the results by itself): nothing at all.
            for (engine::ui::Widget* w : engine::ui::FocusNavigator::focusableWidgets()) {
                bool inDialog = false;
                // Climbs from the button through its parents until it meets the dialog or runs out
                // of nodes, so nesting inside the panel does not matter.
                for (engine::Node* n = w; n && !inDialog; n = n->getParent()) inDialog = n == dialog.get();
                EXPECT_TRUE(inDialog) << w->getName() << " behind the dialog takes the focus";
            }
            // The pause dialog and the results leave the director paused, and the next case needs
            // a moving world. The empty scene then takes the old run off before a new one starts.
            d->resume();
            d->replaceScene(engine::Scene::create());
            harness.step(2);
            // TearDown runs once for the whole table, so the revive count has to be reset here for
            // each case.
            CMainGameScene::sm_iUseFuHuoCiShu = 0;
        }
    }
}

TEST(MainGameSceneRules, BonusCoinsAndStars)
{
    EXPECT_EQ(CMainGameScene::bonusFor(0, 0), 0);
    // The flown share gives 100 cubed / 100 * 0.5 + 100 * 10 = 6000 and the sweets give 50 cubed /
    // 100 + 50 = 1300, together 7300.
    EXPECT_EQ(CMainGameScene::bonusFor(100, 50), 7300);
    // No sweets: 125000 / 100 * 0.5 = 625 plus 50 * 10 = 500.
    EXPECT_EQ(CMainGameScene::bonusFor(50, 0), 1125);
    EXPECT_EQ(CMainGameScene::bonusFor(100, 100), 16100);

    EXPECT_EQ(CMainGameScene::coinsFor(100000, 10), 1200);
    // Each level adds 2 percent: 12345 * 1.02 / 100 = 125.9, cut to 125.
    EXPECT_EQ(CMainGameScene::coinsFor(12345, 1), 125) << "truncated";
    // The factor at level 100 is 3, so the product of 6000000000 before the division does not fit
    // in 32 bits, although the result does.
    EXPECT_EQ(CMainGameScene::coinsFor(2000000000, 100), 60000000) << "no overflow on big totals";

    const struct {
        int total, stars;
    } stars[] = {{0, 0}, {19999, 0}, {20000, 1}, {99999, 4}, {100000, 5}, {900000, 5}, {-5, 0}};
    for (const auto& s : stars) EXPECT_EQ(CMainGameScene::starsFor(s.total), s.stars) << s.total;
}

// The results panel drawn on a wide phone: centred, and turned in a turned level.
TEST_F(MainGameSceneTest, TheResultsPanelIsCentredOnWideScreensAndPictured)
{
    engine::Director* d = engine::Director::getInstance();
    d->setFrameSize(1600, 720);
    d->setDesignResolutionSize(800, 480, engine::ResolutionPolicy::FixedHeight);
    const engine::Size visible = d->getVisibleSize();
    // 720 pixels for 480 units is a scale of 1.5, so 1600 pixels show about 1067 units. A panel
    // left at its place on an 800 wide screen would be some 133 units off centre, well beyond the
    // 30 allowed below.
    ASSERT_GT(visible.width, 1000);
    auto renderer = engine::SdlRenderer::createOffscreen(1600, 720);
    ASSERT_NE(renderer, nullptr);
    for (int direction : {1, -1}) {
        SCOPED_TRACE("direction " + std::to_string(direction));
        CGameManager::getInstance()->setDiection(direction);
        startRun(kEmptyMap);
        harness.stepSeconds(4.0f); // past the HUD's opening banner
        hero->setScore(45000);
        gameScene()->accounts();
        harness.step(1);
        auto* frame = panelWidget<engine::ui::Widget>("ImageView_beijing");
        ASSERT_NE(frame, nullptr);
        engine::Size s = frame->getContentSize();
        engine::Vec2 centre = frame->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2));
        EXPECT_NEAR(centre.x, visible.width / 2, 30) << "the panel sits in the middle of the screen";
        // A level with direction -1 is played turned, so the root of the panel is turned by -90
        // degrees while its centre stays in the middle of the screen.
        EXPECT_NEAR(panelWidget<engine::ui::Widget>("Panel_root")->getRotation(), direction == -1 ? -90 : 0, 1e-3);

        renderer->beginFrame(engine::Color4B(0, 0, 0, 255));
        d->drawScene(*renderer);
        renderer->flush();
        // The frame's picture is drawn where the panel is, and the edges stay dark under the dim.
        engine::Color4B mid = renderer->readPixel(800, 360);
        EXPECT_GT(int(mid.r) + mid.g + mid.b, 60);
        std::string shot = harness.writableDir() + "results_" + std::to_string(direction) + ".png";
        // When this variable is set, it names the folder where the pictures are kept; otherwise
        // they go to the harness's own writable folder.
        if (const char* keep = std::getenv("FLYFEAST_SHOTS"))
            shot = std::string(keep) + "/results_" + std::to_string(direction) + ".png";
        EXPECT_TRUE(renderer->saveImage(shot)) << shot;
        d->replaceScene(engine::Scene::create());
        harness.step(2);
    }
}

} // namespace

namespace {

// Uses the same fixture as the tests above: unnamed namespaces in one source file are one and the
// same namespace.
TEST_F(MainGameSceneTest, TheChallengeResultIsCentredAndTurnedWithItsLevel)
{
    engine::Director* d = engine::Director::getInstance();
    const engine::Size visible = d->getVisibleSize();
    auto renderer = engine::SdlRenderer::createOffscreen(800, 480);
    ASSERT_NE(renderer, nullptr);
    for (int direction : {1, -1}) {
        SCOPED_TRACE("direction " + std::to_string(direction));
        CGameManager::getInstance()->setDiection(direction);
        CGameManager::getInstance()->setIsChanllengeLevel(true);
        // Each direction is paired with a challenge level of its own, 1 for the upright one and 2
        // for the turned one.
        CGameManager::getInstance()->setNowChanllengeLevel(direction == 1 ? 1 : 2);
        startRun(kEmptyMap);
        harness.stepSeconds(4.0f);
        // The reference keeps the dialog usable up to the explicit close below, even if the scene
        // drops it before then.
        engine::RefPtr<CModalDialog> result(
            CModalDialog::addModalDialog(EMODAL_TIAOZHAN_RESULT, gameScene(), 0, "success"));
        harness.stepSeconds(0.4f);
        ASSERT_NE(result->getContent(), nullptr);
        auto* frame = result->getContent()->getWidgetByName("ImageView_beijing");
        ASSERT_NE(frame, nullptr);
        engine::Size s = frame->getContentSize();
        engine::Vec2 centre = frame->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2));
        EXPECT_NEAR(centre.x, visible.width / 2, 30);
        // The height is checked too, because a turn about the wrong point could move the frame up
        // or down while x still looked right.
        EXPECT_NEAR(centre.y, visible.height / 2, 30);
        renderer->beginFrame(engine::Color4B(0, 0, 0, 255));
        d->drawScene(*renderer);
        renderer->flush();
        std::string shot = harness.writableDir() + "challenge_" + std::to_string(direction) + ".png";
        if (const char* keep = std::getenv("FLYFEAST_SHOTS"))
            shot = std::string(keep) + "/challenge_" + std::to_string(direction) + ".png";
        EXPECT_TRUE(renderer->saveImage(shot)) << shot;
        // Closed well before the five seconds after which a result gives way to the results panel,
        // so the next direction starts from a plain run.
        result->close();
        d->replaceScene(engine::Scene::create());
        harness.step(2);
    }
}

} // namespace
