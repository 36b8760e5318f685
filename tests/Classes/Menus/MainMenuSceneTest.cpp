// The hub through the harness: stamina points and their clock, the dialog stack and back key, choosing a game.
#include "Classes/Data/CDataTools.h"
#include "Classes/Data/CPropertyItem.h"
#include "Classes/Data/Language.h"
#include "Classes/Data/SettingsKeys.h"
#include "Classes/Data/UtilTools.h"
#include "Classes/Flies/CHeroMain.h"
#include "Classes/Menus/CMainMenuScene.h"
#include "Classes/Menus/CModalDialog.h"
#include "Classes/Run/AppDelegate.h"
#include "Classes/Run/CGameManager.h"
#include "Classes/Run/CLevelLoadingScene.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Director.h"
#include "engine/testing/Harness.h"
#include "engine/ui/FocusNavigator.h"
#include "engine/ui/Label.h"
#include "engine/ui/UILayer.h"
#include "engine/ui/Widget.h"

#include "tests/Classes/Menus/PressButton.h"
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using menustest::press;

using engine::RefPtr;
using engine::ui::Widget;

// The time the saved stamp is counted back from. The exact seconds in the first test hold only if
// the game's clock reads this value while the hub opens.
constexpr long kNow = 1767225600;

// Hub tests with a harness of their own. The save is written through the game's own data tools, so
// the hub reads it the way it would in play.
struct MainMenuSceneTest : ::testing::Test {
    engine::Harness harness;

    // The frame size is a parameter so that the derived fixtures can open the same hub on narrower
    // and wider screens.
    explicit MainMenuSceneTest(engine::Size frame = engine::Size(800, 480)) : harness(frame) {}

    void SetUp() override
    {
        engine::AudioEngine::getInstance()->useRecordingBackend();
        UtilTools::setIntegerForKey("es", 1);
        // Seconds spent in the background, kept in a global. Left over from another test they
        // would be turned into stamina points.
        inbacktime = 0;
    }
    void TearDown() override
    {
        // Running an empty scene makes the hub leave the stage while the harness still exists;
        // after that the manager's hero pointer can be cleared.
        harness.runScene(engine::Scene::create());
        harness.step(2);
        CGameManager::getInstance()->setHeroMain(nullptr);
        inbacktime = 0;
    }

    // Loads the profile first and overwrites just three fields, so the rest of the save stays as
    // it was. A failed save ends this helper and marks the test failed, but the calling test goes
    // on.
    static void saveProfile(int points, int potions = 0, int gems = 0)
    {
        RefPtr<CPropertyItem> item(CPropertyItem::create());
        CDataTools::getRoleData(item.get());
        item->m_uProperty.pHero->xingdongli = points;
        item->m_uProperty.pHero->xingdongliyao = potions;
        item->m_uProperty.pHero->jewel = gems;
        ASSERT_TRUE(CDataTools::saveRoleDatas(item.get()));
    }
    static StructDef::SHERO savedProfile()
    {
        RefPtr<CPropertyItem> item(CPropertyItem::create());
        CDataTools::getRoleData(item.get());
        // Returned by value, because the item that holds the hero goes away with this function.
        return *item->m_uProperty.pHero;
    }

    CMainMenuScene* openHub()
    {
        engine::Scene* scene = CMainMenuScene::scene();
        // An EXPECT, since googletest's ASSERT macros cannot be used in a function that returns a
        // value.
        EXPECT_NE(scene, nullptr);
        // No frame is stepped afterwards, so a test can read the hub as it stands right after it
        // was entered, before its timers add anything.
        harness.runScene(scene);
        return CGameManager::getInstance()->getMainMenuScene();
    }

};

TEST_F(MainMenuSceneTest, PointsComeBackWhileAwayAndTheCountdownShowsTheRest)
{
    saveProfile(3);
    // That makes 650 s in all. A point takes 600 s, so one is added to the 3 and 50 s remain.
    CDataTools::SaveTime(kNow - 250 - 400); // left with 250 s counted, 400 s ago
    CMainMenuScene* hub = openHub();
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(hub->getXingDongLi(), 4);
    EXPECT_EQ(savedProfile().xingdongli, 4);
    EXPECT_EQ(hub->getElapsedSeconds(), 50);
    // What is left of the current period: 600 - 50 = 550 s, which is 9 minutes 10 seconds.
    EXPECT_EQ(hub->getCountdownText(), "09:10");
    EXPECT_FALSE(isfirst);

    // Leaving the hub keeps the period's start, so the next hub counts on from 50 s.
    harness.runScene(engine::Scene::create());
    harness.step(2);
    EXPECT_TRUE(isfirst);
    // The stored time is when the running period began, not when the hub was left; storing the
    // latter would lose the 50 s already counted.
    EXPECT_EQ(CDataTools::GetTime(), kNow - 50);
}

TEST_F(MainMenuSceneTest, PotionsTopThePointsUpAndTheCountdownShowsWhatIsLeftOver)
{
    // The limit is 5 points, so three of the four potions are used to get from 2 to 5 and one is
    // left.
    saveProfile(2, 4);
    CMainMenuScene* hub = openHub();
    EXPECT_EQ(hub->getXingDongLi(), 5);
    EXPECT_EQ(hub->getXingDongLiYao(), 1);
    // The used potions must already be gone from the save; otherwise the next hub would use them
    // again.
    EXPECT_EQ(savedProfile().xingdongliyao, 1);
    EXPECT_TRUE(CGameManager::sm_IsUseXingDongLiYao);
    EXPECT_EQ(hub->getCountdownText(), "+1");
    EXPECT_FALSE(hub->isMaxSignShown());
    // A static flag that outlives the hub, so it is cleared for the tests that follow.
    CGameManager::sm_IsUseXingDongLiYao = false;
}

TEST_F(MainMenuSceneTest, TenMinutesInTheBackgroundAddAPointAtTheFirstTickAndAreCountedOnce)
{
    saveProfile(3);
    CMainMenuScene* hub = openHub();
    // Lets the hub's timer run first, so the time away reaches a hub that is already counting.
    harness.stepSeconds(1.0f);
    inbacktime = 600; // as the foreground handler records it
    harness.stepSeconds(1.0f);
    EXPECT_EQ(hub->getXingDongLi(), 4);
    // Set back to zero once it is counted in; if it stayed at 600, each further tick would add
    // another point.
    EXPECT_EQ(inbacktime, 0);
    int after = hub->getElapsedSeconds();
    // The 600 s went into the point, so only the few seconds stepped here may remain. The limit
    // leaves room for when exactly the tick falls.
    EXPECT_LE(after, 3);
    harness.stepSeconds(1.0f);
    EXPECT_EQ(hub->getXingDongLi(), 4);
    // One more second of play may add one second at most, which shows that the time away is not
    // counted again.
    EXPECT_LE(hub->getElapsedSeconds(), after + 1);
}

TEST_F(MainMenuSceneTest, FullPointsShowTheMaxSignAndNoTimeAccrues)
{
    // 5 is the limit, so the period must not start: otherwise the time spent at full points would
    // give a free point right after one is used.
    saveProfile(5);
    CMainMenuScene* hub = openHub();
    harness.stepSeconds(3.0f);
    EXPECT_TRUE(hub->isMaxSignShown());
    EXPECT_EQ(hub->getCountdownText(), "");
    EXPECT_EQ(hub->getElapsedSeconds(), 0);
}

TEST_F(MainMenuSceneTest, TheBackKeyClosesTheTopDialogThenTheNextThenOpensAndClosesTheQuitDialog)
{
    CMainMenuScene* hub = openHub();
    RefPtr<CModalDialog> attributes(hub->addModalDialog(EMODAL_SHUXING, engine::Vec2(), ""));
    harness.step(1);
    // The warning hangs on the attributes dialog, not on the hub, yet the hub has to report it as
    // the topmost. The references let the test ask for a parent after a dialog has been removed.
    RefPtr<CModalDialog> warning(CModalDialog::addModalDialog(EMODAL_WARN, attributes.get(), 0, "x"));
    harness.step(1);
    EXPECT_EQ(hub->getModalDialog(), warning.get());

    // Pressed well within the second after which a warning closes itself, so it is the key that
    // closes it.
    harness.pressBack();
    harness.step(1);
    EXPECT_EQ(warning->getParent(), nullptr);
    EXPECT_NE(attributes->getParent(), nullptr);
    EXPECT_EQ(hub->getModalDialog(), attributes.get());

    harness.pressBack();
    harness.step(1);
    EXPECT_EQ(attributes->getParent(), nullptr);
    EXPECT_EQ(hub->getModalDialog(), nullptr);
    // Closing the last dialog uses up the key press; the quit dialog needs another one.
    EXPECT_EQ(hub->getQuitDialog(), nullptr);

    harness.pressBack();
    harness.step(1);
    ASSERT_NE(hub->getQuitDialog(), nullptr);
    EXPECT_EQ(hub->getQuitDialog()->getModelType(), EMODAL_QUIT);
    EXPECT_TRUE(CGameManager::m_pIsESC);

    harness.pressBack();
    harness.step(1);
    EXPECT_EQ(hub->getQuitDialog(), nullptr);
    // Another static flag, raised by the quit dialog opened with the back key, so it is lowered
    // again for later tests.
    CGameManager::m_pIsESC = false;
}

TEST_F(MainMenuSceneTest, AClosedDialogNeverStaysTheTopmost)
{
    CMainMenuScene* hub = openHub();
    RefPtr<CModalDialog> levels(hub->addModalDialog(EMODAL_NANDU, engine::Vec2(), ""));
    harness.step(1);
    // A warning closes itself after a second; the dialog under it is on top again.
    RefPtr<CModalDialog> warning(CModalDialog::addModalDialog(EMODAL_WARN, levels.get(), 0, "x"));
    // A little more than the second a warning stays, so that it has closed on its own.
    harness.stepSeconds(1.2f);
    EXPECT_EQ(warning->getParent(), nullptr);
    // The hub must have dropped the warning and gone back to the dialog under it; a pointer kept
    // to the closed one would send the next back key to the wrong place.
    EXPECT_EQ(hub->getModalDialog(), levels.get());
    // The exit button closes through the hub.
    press(levels.get(), "Button_exit");
    harness.step(1);
    EXPECT_EQ(levels->getParent(), nullptr);
    EXPECT_EQ(hub->getModalDialog(), nullptr);
}

TEST_F(MainMenuSceneTest, BeginOpensTheDifficultyChoiceOrWarnsWithoutAPoint)
{
    saveProfile(0);
    CMainMenuScene* hub = openHub();
    press(hub, "Button_begin");
    harness.step(1);
    ASSERT_NE(hub->getModalDialog(), nullptr);
    EXPECT_EQ(hub->getModalDialog()->getModelType(), EMODAL_WARN);
    // The trailing space belongs to the text, here and in the other warnings compared below.
    EXPECT_EQ(hub->getModalDialog()->getText(), "行动力不足 ");
    EXPECT_EQ(savedProfile().xingdongli, 0);

    harness.stepSeconds(1.2f);
    // The save changes while the hub stays open, so the button has to go by the saved points and
    // not by a count the hub kept from when it was opened.
    saveProfile(1);
    press(hub, "Button_begin");
    harness.step(1);
    ASSERT_NE(hub->getModalDialog(), nullptr);
    EXPECT_EQ(hub->getModalDialog()->getModelType(), EMODAL_NANDU);
    EXPECT_EQ(savedProfile().xingdongli, 1); // spent when the run starts, not here
}

TEST_F(MainMenuSceneTest, DifficultiesAndChaptersOpenWithProgressAndChooseTheirLevel)
{
    // One way through the two dialogs. EMODAL_LOADING serves only as a mark for a level start and
    // no dialog of that type is looked for; level is -1 where nothing starts.
    struct Case {
        int unlocks;
        int tutorialDone;
        const char* difficulty;
        const char* chapter;
        EModalType opens; // what opens over the level dialog, or EMODAL_LOADING for a level start
        int level;
    };
    // The number of unlocks opens chapter two at 2 on easy, 18 on normal and 34 on hard, so each
    // difficulty lies 16 above the one before. The stored level does not include the difficulty:
    // chapter one starts at 1 and chapter two at 5 on each of those tried.
    const Case cases[] = {
        {0, 0, "Button_easy", "Button_one", EMODAL_LOADING, 0},   // a new player: the tutorial level
        {0, 1, "Button_easy", "Button_one", EMODAL_LOADING, 1},
        {0, 1, "Button_easy", "Button_two", EMODAL_JIESUO, -1},   // chapter two still locked
        {2, 1, "Button_easy", "Button_two", EMODAL_LOADING, 5},
        {17, 0, "Button_normal", "Button_one", EMODAL_LOADING, 1}, // the tutorial belongs to easy
        {17, 0, "Button_normal", "Button_two", EMODAL_JIESUO, -1},
        {18, 0, "Button_normal", "Button_two", EMODAL_LOADING, 5},
        {34, 0, "Button_hard", "Button_two", EMODAL_LOADING, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.difficulty) + " " + c.chapter + " at " + std::to_string(c.unlocks));
        UtilTools::setIntegerForKey("sdfdfdfds", c.unlocks);
        UtilTools::setIntegerForKey("test", c.tutorialDone);
        // Each case needs a hub of its own, because a level start takes the previous one down.
        CMainMenuScene* hub = openHub();
        RefPtr<CModalDialog> difficulty(hub->addModalDialog(EMODAL_NANDU, engine::Vec2(), ""));
        harness.step(1);
        press(difficulty.get(), c.difficulty);
        harness.step(1);
        // Fetched from the hub, since choosing a difficulty brings up another dialog and the one
        // held above is no longer the topmost.
        CModalDialog* levels = hub->getModalDialog();
        ASSERT_NE(levels, nullptr);
        ASSERT_EQ(levels->getModelType(), EMODAL_SELECT_GUANQIA);
        press(levels, c.chapter);
        harness.step(1);
        if (c.opens == EMODAL_LOADING) {
            // The hub has taken itself out of the manager, so the local pointer must not be used
            // in this branch.
            EXPECT_EQ(CGameManager::getInstance()->getMainMenuScene(), nullptr); // the hub has gone
            EXPECT_EQ(UtilTools::getIntegerForKey("nl"), c.level);
        } else {
            ASSERT_NE(hub->getModalDialog(), nullptr);
            EXPECT_EQ(hub->getModalDialog()->getModelType(), c.opens);
        }
        harness.runScene(engine::Scene::create());
        harness.step(2);
    }
}

TEST_F(MainMenuSceneTest, LockedDifficultiesWarnAndSetNothing)
{
    // 15 still keeps normal locked and 31, set further down, keeps hard locked; the cases of the
    // test above get through at 17 and 34.
    UtilTools::setIntegerForKey("sdfdfdfds", 15);
    CMainMenuScene* hub = openHub();
    RefPtr<CModalDialog> difficulty(hub->addModalDialog(EMODAL_NANDU, engine::Vec2(), ""));
    harness.step(1);
    // Set to a known value, so that a locked button which changed the difficulty before warning
    // would be noticed.
    CGameManager::getInstance()->setDifficulty(EDIFFICULTY_EASY);
    press(difficulty.get(), "Button_normal");
    harness.step(1);
    ASSERT_NE(hub->getModalDialog(), nullptr);
    EXPECT_EQ(hub->getModalDialog()->getText(), "通过普通难度后开启 ");
    EXPECT_EQ(CGameManager::getInstance()->getDifficulty(), EDIFFICULTY_EASY);
    harness.stepSeconds(1.2f);
    // Raised while the same dialog is open, so the hard button is judged by the count as it is
    // when pressed.
    UtilTools::setIntegerForKey("sdfdfdfds", 31);
    press(difficulty.get(), "Button_hard");
    harness.step(1);
    EXPECT_EQ(hub->getModalDialog()->getText(), "通过困难难度后开启 ");
}

TEST_F(MainMenuSceneTest, TheGemUnlockOpensTheNextChapterOrWarnsAndTakesNothing)
{
    struct Case {
        int gems;
        int unlocksBefore;
        int unlocksAfter;
        int gemsAfter;
    };
    // An unlock costs 38 gems: 100 - 38 leaves 62, exactly 38 leaves 0, and 37 is one too few.
    // From 0 the count jumps to 2, the value that opens chapter two on easy, while 17 and 33 go up
    // by one to reach it on normal and hard.
    const Case cases[] = {{38, 17, 18, 0}, {40, 0, 2, 2}, {100, 33, 34, 62}, {37, 17, 17, 37}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unlocksBefore);
        saveProfile(5, 0, c.gems);
        UtilTools::setIntegerForKey("sdfdfdfds", c.unlocksBefore);
        CMainMenuScene* hub = openHub();
        RefPtr<CModalDialog> unlock(hub->addModalDialog(EMODAL_JIESUO, engine::Vec2(), ""));
        harness.step(1);
        press(unlock.get(), "Button_jewelJieSuo");
        harness.step(1);
        EXPECT_EQ(UtilTools::getIntegerForKey("sdfdfdfds"), c.unlocksAfter);
        EXPECT_EQ(savedProfile().jewel.getValue(), c.gemsAfter);
        // The hub's static gem count has to follow the save, whether the gems were spent or not.
        EXPECT_EQ(CMainMenuScene::s_iRMB, c.gemsAfter);
        // An unchanged count marks the refused purchase: the warning then lies over the unlock
        // dialog, which stays open. After a paid unlock the dialog is gone.
        if (c.unlocksAfter == c.unlocksBefore) {
            ASSERT_NE(hub->getModalDialog(), nullptr);
            EXPECT_EQ(hub->getModalDialog()->getText(), "宝石不足 ");
            EXPECT_NE(unlock->getParent(), nullptr);
        } else {
            EXPECT_EQ(unlock->getParent(), nullptr);
        }
        harness.runScene(engine::Scene::create());
        harness.step(2);
    }
}

TEST_F(MainMenuSceneTest, AChallengeIsPaidInGemsAndStartsAsItsOwnMode)
{
    saveProfile(5, 0, 8);
    // Hard is set on purpose, so that the check for easy below shows the challenge choosing its
    // own difficulty rather than keeping the player's.
    CGameManager::getInstance()->setDifficulty(EDIFFICULTY_HARD);
    CMainMenuScene* hub = openHub();
    EXPECT_FALSE(CGameManager::getInstance()->getIsChanllengeLevel());
    RefPtr<CModalDialog> list(hub->addModalDialog(EMODAL_TIAOZHAN, engine::Vec2(), ""));
    harness.step(1);
    press(list.get(), "Button_tiaozhan_0");
    harness.step(1);
    CGameManager* gm = CGameManager::getInstance();
    // The eight gems are the exact price of this challenge, and they are taken when it starts.
    EXPECT_EQ(savedProfile().jewel.getValue(), 0);
    EXPECT_TRUE(gm->getIsChanllengeLevel());
    EXPECT_EQ(gm->getNowChanllengeLevel(), 2);
    EXPECT_EQ(gm->getDifficulty(), EDIFFICULTY_EASY);
    EXPECT_EQ(UtilTools::getIntegerForKey("nl"), 0);
    EXPECT_EQ(gm->getMainMenuScene(), nullptr);
    // The manager outlives the test, and a challenge flag left on would change the mode of later
    // runs.
    gm->setIsChanllengeLevel(false);
}

TEST_F(MainMenuSceneTest, TooFewGemsForAChallengeWarnsAndStartsNothing)
{
    saveProfile(5, 0, 4);
    CMainMenuScene* hub = openHub();
    RefPtr<CModalDialog> list(hub->addModalDialog(EMODAL_TIAOZHAN, engine::Vec2(), ""));
    harness.step(1);
    press(list.get(), "Button_tiaozhan");
    harness.step(1);
    // Gems and mode are both checked, because a refused challenge must neither take part of the
    // price nor leave the flag set.
    EXPECT_EQ(savedProfile().jewel.getValue(), 4);
    EXPECT_FALSE(CGameManager::getInstance()->getIsChanllengeLevel());
    ASSERT_NE(hub->getModalDialog(), nullptr);
    EXPECT_EQ(hub->getModalDialog()->getText(), "宝石不足 ");
}

} // namespace

#include "engine/render/SdlRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Adds real drawing to the hub tests. The default frame matches the 800 x 480 picture that the
// plain drawing test asks for.
struct MainMenuSceneDrawTest : MainMenuSceneTest {
    explicit MainMenuSceneDrawTest(engine::Size frame = engine::Size(800, 480)) : MainMenuSceneTest(frame) {}

    // Drawn once; saved under $HUB_SHOTS when it is set, to look at.
    std::unique_ptr<engine::SdlRenderer> draw(int width, const std::string& name)
    {
        // The width should be that of the fixture's frame, as both callers pass it; the height is
        // fixed at 480 like the frames.
        std::unique_ptr<engine::SdlRenderer> renderer = engine::SdlRenderer::createOffscreen(width, 480);
        renderer->beginFrame();
        // Attached for a single frame and detached at once. The caller owns the returned renderer
        // and may drop it right away, so the harness must not keep a pointer to it.
        harness.setRenderer(renderer.get());
        harness.step(1);
        harness.setRenderer(nullptr);
        if (const char* dir = std::getenv("HUB_SHOTS")) renderer->saveImage(std::string(dir) + "/" + name + ".png");
        return renderer;
    }
};

TEST_F(MainMenuSceneDrawTest, TheHubAndItsDialogsAreDrawn)
{
    // With 3 points the begin button leads to the difficulty choice; with none it would bring up
    // the warning and the pictures below would show the wrong dialogs.
    saveProfile(3, 0, 25);
    UtilTools::setStringForKey("nm", "小飞");
    CMainMenuScene* hub = openHub();
    harness.step(2);
    draw(800, "hub-800");
    press(hub, "Button_beizhan");
    harness.step(1);
    draw(800, "hub-beizhan");
    press(hub, "Button_begin");
    harness.step(1);
    draw(800, "hub-nandu");
    press(hub->getModalDialog(), "Button_easy");
    harness.step(1);
    draw(800, "hub-guanqia");
    // Chapter two has not been unlocked here, so the press leads to the unlock dialog instead of
    // starting a level.
    press(hub->getModalDialog(), "Button_two");
    harness.step(1);
    draw(800, "hub-jiesuo");
}

// The hub on the narrowest and the widest phones: every button on screen, none over the fly.
struct MainMenuSceneShapesTest : MainMenuSceneDrawTest, ::testing::WithParamInterface<int> {
    // GetParam() is static in googletest and its value is set before the fixture is built, so the
    // frame can already depend on it in the constructor.
    MainMenuSceneShapesTest() : MainMenuSceneDrawTest(engine::Size(GetParam(), 480)) {}

    // Maps two opposite corners to the screen and sorts them, so a node that is mirrored by its
    // own or a parent's negative scale still gives a box with a positive size.
    static engine::Rect worldBox(const engine::Node* node)
    {
        engine::Size size = node->getContentSize();
        engine::Vec2 a = node->convertToWorldSpace(engine::Vec2(0, 0));
        engine::Vec2 b = node->convertToWorldSpace(engine::Vec2(size.width, size.height));
        return engine::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
    }
    static void collectButtons(Widget* w, std::vector<Widget*>& out)
    {
        // Stops at a hidden widget along with what lies under it, so buttons of closed panels are
        // not held against the layout.
        if (!w->isVisible()) return;
        if (w->getName().rfind("Button_", 0) == 0) out.push_back(w);
        for (engine::Node* child : w->getChildren())
            if (auto* c = dynamic_cast<Widget*>(child)) collectButtons(c, out);
    }
};

TEST_P(MainMenuSceneShapesTest, EveryButtonIsOnScreenAndClearOfTheFly)
{
    CMainMenuScene* hub = openHub();
    harness.step(2);
    draw(GetParam(), "hub-" + std::to_string(GetParam()));
    std::vector<Widget*> buttons;
    // Starts at the main UI's root, so other things on the hub, such as the fly, are not searched
    // for buttons.
    collectButtons(hub->getMainUI()->getRootWidget(), buttons);
    // Guards the loop below, which would pass without checking anything if no buttons had been
    // collected.
    ASSERT_GE(buttons.size(), 9u);
    engine::Rect screen(0, 0, static_cast<float>(GetParam()), 480);
    engine::Node* fly = nullptr;
    for (engine::Node* child : hub->getChildren())
        if (dynamic_cast<CHeroMain*>(child)) fly = child;
    ASSERT_NE(fly, nullptr);
    // This box is in the hub's coordinates and the buttons' boxes are in the screen's, so the
    // comparison relies on the hub sitting unscaled at the origin.
    engine::Rect flyBox = fly->getBoundingBox();
    for (Widget* button : buttons) {
        SCOPED_TRACE(button->getName());
        engine::Rect box = worldBox(button);
        // Half a unit of slack on each side, so that rounding in the layout does not fail a button
        // that sits flush with the edge.
        EXPECT_GE(box.getMinX(), screen.getMinX() - 0.5f);
        EXPECT_LE(box.getMaxX(), screen.getMaxX() + 0.5f);
        EXPECT_GE(box.getMinY(), -0.5f);
        EXPECT_LE(box.getMaxY(), 480.5f);
        EXPECT_FALSE(box.intersectsRect(flyBox));
    }
}

// The frame widths, each at a height of 480; 800 is the one the other tests use.
INSTANTIATE_TEST_SUITE_P(Widths, MainMenuSceneShapesTest, ::testing::Values(640, 800, 1066));

} // namespace

namespace {

using engine::ui::FocusNavigator;
using Names = std::vector<std::string>;

// Names in the navigator's own order, with repeats kept: the shop gives Button_buy six times, so
// comparing lists also checks how many rows there are.
Names focusableNames()
{
    Names names;
    for (Widget* w : FocusNavigator::focusableWidgets()) names.push_back(w->getName());
    return names;
}

// Every dialog the hub opens, walked with Tab from the focus it takes when it opens: each of its
// buttons once in reading order, none of the hub's beneath it; then the button that closes it
// pressed through the focus, which closes it as a tap would and hands the focus back to the hub.
TEST_F(MainMenuSceneTest, KeysWalkEachDialogsButtonsAndNothingBeneathIt)
{
    // The buttons are listed in the order Tab should visit them. The closer has to be one of them,
    // since it is reached by moving the focus.
    struct Case {
        EModalType type;
        Names buttons;
        const char* closer;
    };
    const Case cases[] = {
        {EMODAL_SHUXING,
         {"Button_exit", "Button_zhiliang", "Button_tili", "Button_huifu", "Button_chijiu", "Button_kongzhi",
          "Button_eatSpeed", "Button_shengji", "Button_jia"},
         "Button_exit"},
        {EMODAL_SET, {"Button_exit", "Button_yinyue", "Button_yinxiao", "Button_yuyan"}, "Button_exit"},
        {EMODAL_HELP, {"Button_exit", "Button_help_houtui", "Button_help_jixu"}, "Button_exit"},
        {EMODAL_NANDU, {"Button_exit", "Button_easy", "Button_normal", "Button_hard"}, "Button_exit"},
        {EMODAL_SELECT_GUANQIA, {"Button_exit", "Button_one", "Button_two", "Button_three"}, "Button_exit"},
        {EMODAL_TIAOZHAN, {"Button_exit", "Button_tiaozhan", "Button_tiaozhan_0", "Button_tiaozhan_1"}, "Button_exit"},
        {EMODAL_TASK, {"Button_exit"}, "Button_exit"},
        // Every row of the list, those scrolled out of it too.
        {EMODAL_SHOP,
         {"Button_exit", "Button_buy", "Button_buy", "Button_buy", "Button_buy", "Button_buy", "Button_buy"},
         "Button_exit"},
        {EMODAL_QUIT, {"Button_23", "Button_24"}, "Button_24"},
        {EMODAL_EXCHANGE, {"Button_cancel", "Button_ok"}, "Button_cancel"},
        {EMODAL_SHOP_BUY, {"Button_plus", "TextField_num", "Button_add", "Button_quxiao", "Button_sure"}, "Button_quxiao"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        CMainMenuScene* hub = openHub();
        harness.step(1);
        // Taken before the dialog opens, to compare with once it has closed; the check that it is
        // not empty keeps that comparison from passing on two empty lists.
        const Names hubButtons = focusableNames();
        ASSERT_FALSE(hubButtons.empty());
        RefPtr<CModalDialog> dialog(hub->addModalDialog(c.type, engine::Vec2(), "x"));
        harness.step(1);
        // The whole list is compared, so a hub button still reachable under the dialog would show
        // up as an extra name.
        EXPECT_EQ(focusableNames(), c.buttons);

        FocusNavigator focus;
        // refresh() gives the new navigator its first focus; without one there would be no widget
        // to ask for its name below.
        ASSERT_NE(focus.refresh(), nullptr);
        Names walked;
        // The name is noted before each move, so n buttons take n moves and the last one leads
        // back to the start. For the quit dialog that is Button_23, Button_24 and then Button_23
        // again.
        for (std::size_t i = 0; i < c.buttons.size(); ++i) {
            walked.push_back(focus.focused()->getName());
            focus.move(FocusNavigator::Move::Next);
        }
        EXPECT_EQ(walked, c.buttons);
        EXPECT_EQ(focus.focused()->getName(), c.buttons.front()) << "Tab wraps round";

        // Takes no step when the closer is already in focus, as Button_exit is after wrapping
        // round, and gives up after one full round.
        for (std::size_t i = 0; i < c.buttons.size() && focus.focused()->getName() != c.closer; ++i)
            focus.move(FocusNavigator::Move::Next);
        ASSERT_EQ(focus.focused()->getName(), c.closer);
        ASSERT_TRUE(focus.press());
        harness.step(1);
        EXPECT_EQ(dialog->getParent(), nullptr) << c.closer << " closes it";
        EXPECT_EQ(focusableNames(), hubButtons);
        // The focus was on a button of the dialog that has just closed, so it must be chosen anew
        // before its name is read.
        ASSERT_NE(focus.refresh(), nullptr);
        EXPECT_NE(std::find(hubButtons.begin(), hubButtons.end(), focus.focused()->getName()), hubButtons.end());
    }
}

} // namespace

namespace {

// A start straight into a level skips the loading scene, which is what stores a new player's
// name: the hub that follows still names the player, from the save or as a new player.
TEST_F(MainMenuSceneTest, TheTopPanelNamesThePlayerHoweverTheGameStarted)
{
    // stored tells whether the loading scene has saved a name. Where shown is null, the expected
    // text is looked up in the language table instead of being written out here.
    const struct {
        bool stored;
        const char* name;
        const char* language;
        const char* shown;
    } cases[] = {
        {false, "", "zh", "佚名"},  // never through the loading scene
        {false, "", "en", nullptr}, // the anonymous name in English
        {true, "佚名", "zh", "佚名"},
        {true, "小明", "en", "小明"}, // a player's own name is never translated
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.language);
        // The language comes first, because the label gets its text while the hub is being built.
        ASSERT_TRUE(Language::choose(c.language));
        // A name that was never stored is stood for by an empty one, which also wipes out what the
        // case before had saved.
        UtilTools::setStringForKey(SettingsKeys::kName, c.stored ? c.name : "");
        CMainMenuScene* hub = openHub();
        harness.step(1);
        auto* label = dynamic_cast<engine::ui::Label*>(hub->getMainUI()->getWidgetByName("Label_top_name"));
        ASSERT_NE(label, nullptr);
        const std::string expected = c.shown ? c.shown : Language::text("佚名");
        // If the lookup gave an empty text, an empty label would pass the comparison below, so
        // that is ruled out first.
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(label->getStringValue(), expected);
        // The hub is gone before the next pass changes the language and the name, so no open
        // screen sees the change.
        harness.runScene(engine::Scene::create());
        harness.step(2);
    }
    // This fixture's TearDown does not touch the language, so the test puts Chinese back itself;
    // the other hub tests compare Chinese warnings.
    Language::choose(Language::kChinese);
}

} // namespace
