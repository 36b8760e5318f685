// Whole flows across scenes with the real levels and assets, driven by touches the way a player
// drives them: a death, the revive offer declined, the results and their back button, and the pause
// dialog's home button, each ending at the hub, from which the next game can be played.
#include "Classes/Data/CDataTools.h"
#include "Classes/Data/UtilTools.h"
#include "Classes/Flies/CHeroMain.h"
#include "Classes/Menus/CMainMenuScene.h"
#include "Classes/Menus/CModalDialog.h"
#include "Classes/Run/CGameLayer.h"
#include "Classes/Run/CGameManager.h"
#include "Classes/Run/CLevelLoadingScene.h"
#include "Classes/Run/CMainGameScene.h"
#include "Classes/Run/CUILayer.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/testing/Harness.h"
#include "engine/tilemap/TMXTiledMap.h"
#include "engine/ui/LabelAtlas.h"
#include "engine/ui/UILayer.h"

#include "tests/Classes/Run/RunTeardown.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

using engine::Vec2;

struct RunFlowTest : ::testing::Test {
    engine::Harness harness;
    CGameManager* gm = CGameManager::getInstance();

    void SetUp() override
    {
        runtest::readyForAnEasyRun();
        gm->setIsChanllengeLevel(false);
        gm->setNowChanllengeLevel(0);
        CLevelLoadingScene::setMapFileOverride("");
    }

    void TearDown() override
    {
        runtest::leaveForAnEmptyScene(harness);
        runtest::dropLevelCaches();
    }

    /// Starts a game as the level dialog does: a fresh fly held for the manager, the stamina
    /// refilled, the level set and the level loading scene run.
    void startGame(int level, bool challenge = false)
    {
        runtest::leaveForAnEmptyScene(harness);
        engine::ArmatureDataManager::getInstance()->addArmatureFileInfo(
            "roles/hero/cy1cmstandby0.png", "roles/hero/cy1cmstandby0.plist", "roles/hero/cy1cmstandby.ExportJson");
        CHeroMain* fly = CHeroMain::create("cy1cmstandby");
        ASSERT_NE(fly, nullptr);
        gm->setHeroMain(fly);
        gm->setIsChanllengeLevel(challenge);
        gm->setNowChanllengeLevel(challenge ? level : 0);
        CDataTools::AlterHeroPropertyLefe();
        UtilTools::setIntegerForKey("nl", challenge ? 0 : level);
        UtilTools::setIntegerForKey("xls", 0);
        UtilTools::setIntegerForKey("xlc", 0);
        fly->initHeroProperty();
        harness.runScene(CLevelLoadingScene::scene(challenge ? level : 1));
    }

    CMainGameScene* game() const { return gm->getMainGameScene(); }
    CHeroMain* fly() const { return gm->getHeroMain(); }
    CGameLayer* world() const { return gm->getGameLayer(); }
    CUILayer* hud() const { return gm->getUILayer(); }

    engine::Node* runningMain() const
    {
        engine::Scene* s = engine::Director::getInstance()->getRunningScene();
        return s && !s->getChildren().empty() ? s->getChildren().front() : nullptr;
    }

    /// Steps through whatever lies between here and a running level (the level loading scene and its
    /// asynchronous loads, the HUD's start) until the fly can be steered. False after 30 s.
    bool waitForRun()
    {
        for (int i = 0; i < 60 * 30; ++i) {
            auto* loading = dynamic_cast<CLevelLoadingScene*>(runningMain());
            if (loading && loading->getIsLoading() && !loading->getIsDone()) {
                engine::TextureCache::getInstance()->processAsyncCompletions();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            auto* scene = dynamic_cast<CMainGameScene*>(runningMain());
            if (scene && scene == game() && world() && world()->getIsGameStart() && fly() && fly()->getIsOperate() &&
                !engine::Director::getInstance()->isPaused())
                return true;
            harness.step(1);
        }
        return false;
    }

    Vec2 flyOnScreen() const { return world()->getTmxMap()->convertToWorldSpace(fly()->getPosition()); }

    /// Taps the middle of a widget where it is drawn.
    void tapWidget(engine::ui::Widget* w)
    {
        ASSERT_NE(w, nullptr);
        engine::Size s = w->getContentSize();
        engine::Vec2 anchor = w->getAnchorPoint();
        harness.tap(w->convertToWorldSpace(Vec2(s.width * anchor.x, s.height * anchor.y)));
        harness.step(1);
    }

    static engine::ui::Widget* widgetOf(engine::ui::UILayer* ui, const char* name)
    {
        return ui ? ui->getWidgetByName(name) : nullptr;
    }

    /// The open dialog of `kind` on the game scene, or null.
    CModalDialog* dialogOnScene(EModalType kind) const
    {
        if (!game()) return nullptr;
        for (engine::Node* child : game()->getChildren()) {
            auto* d = dynamic_cast<CModalDialog*>(child);
            if (d && d->getModelType() == kind && d->isRunning()) return d;
        }
        return nullptr;
    }

    /// Flies a few seconds and earns a score, so a run that carries it over shows.
    void playAWhile()
    {
        harness.stepSeconds(3.0f);
        hud()->SetShowScore(1500);
        ASSERT_GT(fly()->getFlyDistance(), 0);
        ASSERT_EQ(fly()->getScore(), 1500);
    }

    /// The hub runs after the run was left, with the next game's fly made.
    void expectHub(const engine::RefPtr<CHeroMain>& oldFly)
    {
        for (int i = 0; i < 10 && !gm->getMainMenuScene(); ++i) harness.step(1);
        CMainMenuScene* hub = gm->getMainMenuScene();
        ASSERT_NE(hub, nullptr) << "the hub after the run";
        EXPECT_EQ(runningMain(), hub);
        EXPECT_EQ(game(), nullptr);
        EXPECT_NE(fly(), oldFly.get()) << "the hub makes the next game's fly";
        EXPECT_EQ(UtilTools::getIntegerForKey("nl"), 0);
        EXPECT_FALSE(engine::Director::getInstance()->isPaused());
    }

    /// A fresh game is being played: a new fly in flight, nothing carried over, the world scrolling
    /// from 0 under it and the fly following a drag.
    void expectFreshPlayableRun(const engine::RefPtr<CHeroMain>& oldFly)
    {
        ASSERT_TRUE(waitForRun()) << "no playable run";
        EXPECT_NE(fly(), oldFly.get()) << "a fresh fly";
        EXPECT_EQ(fly()->getStatus(), STATUS_FLY);
        EXPECT_EQ(game()->getOverCount(), 0);
        EXPECT_EQ(game()->getAccountsPanel(), nullptr);
        EXPECT_EQ(fly()->getScore(), 0);
        EXPECT_EQ(hud()->getScoreTotal(), 0);
        auto* score = dynamic_cast<engine::ui::LabelAtlas*>(widgetOf(hud()->getWidgetTree(), "LabelAtlas_49"));
        ASSERT_NE(score, nullptr);
        EXPECT_EQ(score->getStringValue(), "0");
        EXPECT_LE(hud()->getShownDistance(), 2) << "the distance starts from 0";
        EXPECT_EQ(fly()->getProperty().lefe, fly()->getProperty().maxLefe) << "full stamina";

        float mapX = world()->getTmxMap()->getPositionX();
        int distance = hud()->getShownDistance();
        harness.stepSeconds(2.0f);
        EXPECT_NE(world()->getTmxMap()->getPositionX(), mapX) << "the level scrolls";
        EXPECT_GT(hud()->getShownDistance(), distance) << "the distance grows";
        EXPECT_EQ(fly()->getFlyDistance(), hud()->getShownDistance());

        Vec2 from = flyOnScreen();
        Vec2 to = from + Vec2(0, from.y < 240 ? 90 : -90);
        harness.drag(from, to, 12);
        EXPECT_NEAR(flyOnScreen().y, to.y, 30) << "the fly follows the finger";
        EXPECT_EQ(game()->getOverCount(), 0);
    }
};

// The player dies (caught by a frog or a web, or out of stamina), turns the revive down, reads the
// results and taps back: the hub opens, and a game started from there can be played.
TEST_F(RunFlowTest, DeathDeclineResultsBackGoesToTheHubAndTheNextGamePlays)
{
    const struct Case {
        const char* what;
        int level;
        bool challenge;
        int reason; // -1: out of stamina
    } cases[] = {
        {"frog, easy 1", 1, false, 0},       {"web, easy 1", 1, false, 1},      {"stamina, easy 2", 2, false, -1},
        {"web, turned easy 6", 6, false, 1}, {"frog, challenge 1", 1, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startGame(c.level, c.challenge);
        ASSERT_TRUE(waitForRun()) << "the first run never started";
        playAWhile();
        engine::RefPtr<CHeroMain> oldFly(fly()); // held, so a fresh fly cannot take its address
        if (c.reason >= 0) {
            fly()->catched("", c.reason); // as the hazard catches it
        } else {
            StructDef::SHERO p = fly()->getProperty();
            p.lefe = 0;
            fly()->setProperty(p);
        }
        for (int i = 0; i < 180 && !dialogOnScene(EMODAL_FUHUO); ++i) harness.step(1);
        CModalDialog* offer = dialogOnScene(EMODAL_FUHUO);
        ASSERT_NE(offer, nullptr) << "no revive offer";
        tapWidget(widgetOf(offer->getContent(), "Button_fuhuo_cancle"));
        // A challenge shows its failure first, then the results.
        for (int i = 0; i < 60 * 3 && !game()->getAccountsPanel(); ++i) harness.step(1);
        ASSERT_NE(game()->getAccountsPanel(), nullptr) << "no results";
        harness.stepSeconds(0.5f);
        tapWidget(widgetOf(game()->getAccountsPanel(), "Button_back"));
        expectHub(oldFly);
        startGame(c.level, c.challenge);
        expectFreshPlayableRun(oldFly);
        EXPECT_EQ(gm->getIsChanllengeLevel(), c.challenge);
        EXPECT_EQ(gm->getDiection(), c.level >= 5 && !c.challenge ? -1 : 1);
        if (c.challenge) {
            EXPECT_EQ(gm->getNowChanllengeLevel(), c.level);
        }
        if (HasFatalFailure()) return;
    }
}

// The pause dialog's home button leads to the hub, twice in a row.
TEST_F(RunFlowTest, PauseHomeGoesToTheHubAndTheNextGamePlays)
{
    startGame(3);
    ASSERT_TRUE(waitForRun());
    playAWhile();
    engine::RefPtr<CHeroMain> oldFly(fly()); // held, so a fresh fly cannot take its address
    tapWidget(widgetOf(hud()->getWidgetTree(), "Button_51"));
    auto* pause = dynamic_cast<CModalDialog*>(hud()->getModalDialog());
    ASSERT_NE(pause, nullptr) << "the pause button opens the pause dialog";
    ASSERT_TRUE(engine::Director::getInstance()->isPaused());
    tapWidget(widgetOf(pause->getContent(), "Button_74"));
    expectHub(oldFly);
    startGame(3);
    expectFreshPlayableRun(oldFly);

    // And from there the flow works again: a second way out ends in a third fresh game.
    oldFly.reset(fly());
    harness.pressBack();
    harness.step(1);
    ASSERT_NE(hud()->getModalDialog(), nullptr) << "the back key pauses";
    tapWidget(widgetOf(dynamic_cast<CModalDialog&>(*hud()->getModalDialog()).getContent(), "Button_74"));
    expectHub(oldFly);
    startGame(3);
    expectFreshPlayableRun(oldFly);
}

} // namespace
