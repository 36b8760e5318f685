// The HUD over real runs: its start of the run, numbers, gauges, icons, pause button and turned layout.
#include "tests/Classes/Flies/FlyWorld.h"

#include "Classes/Audio/MusicManager.h"
#include "Classes/Menus/CModalDialog.h"
#include "Classes/View/VisibleRect.h"
#include "engine/armature/Armature.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/Sprite.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Label.h"
#include "engine/ui/LabelAtlas.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UILayer.h"

#include <filesystem>

namespace {

using engine::ui::LabelAtlas;
using engine::ui::LoadingBar;
using engine::ui::Widget;
using flytest::FlyWorld;

// Adds HUD lookups to the flying-level fixture. The widget helpers search the HUD's tree by name
// at each call instead of keeping pointers, so a test that starts several levels in a loop reads
// the HUD of the current one. They need a started level, because the tree is used without a null
// check.
struct UILayerTest : FlyWorld {
    Widget* widget(const char* name) const { return hud()->getWidgetTree()->getWidgetByName(name); }
    // A missing widget, or one of another type, yields a marker text with its name, so the
    // comparison fails readably instead of dereferencing null.
    std::string atlasText(const char* name) const
    {
        auto* label = dynamic_cast<LabelAtlas*>(widget(name));
        return label ? label->getStringValue() : "<missing " + std::string(name) + ">";
    }
    // Null when the widget is absent or not a loading bar; the tests use the result unchecked.
    LoadingBar* powerBar() const { return dynamic_cast<LoadingBar*>(widget("LoadingBar_48")); }
    // Takes half the content size in the widget's own coordinates and converts that point to world
    // space, so the result can serve as a tap position or, once scaled, as a pixel position.
    engine::Vec2 centreOf(Widget* w) const
    {
        const engine::Size s = w->getContentSize();
        return w->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2));
    }
    // Reads the whole property struct, changes the two stamina values and writes it back, so the
    // fly's other properties survive. The bar is not touched here: callers step frames before they
    // look at it.
    void setStamina(int maxLefe, float value)
    {
        StructDef::SHERO p = hero->getProperty();
        p.maxLefe = maxLefe;
        p.lefe = value;
        hero->setProperty(p);
    }
    // Keeps the run from draining stamina behind the test's back.
    void holdStamina() { hero->unschedule(schedule_selector(CHeroMain::updateLefe)); }
};

// The two steps bracket the start: after 1.15 s nothing may have begun, after 1.25 s the fly and
// banner must be there. The later checks fall at 2.25 s, with the run going under the moving
// banner, and at 8.25 s, when the movement is over.
TEST_F(UILayerTest, TheRunStartsAtOnePointTwoSecondsWithTheLevelBanner)
{
    UtilTools::setIntegerForKey("nl", 7);
    startLevel(flytest::kEmptyMap);
    ASSERT_NE(hud()->getWidgetTree(), nullptr);
    EXPECT_EQ(hud()->getWidgetTree()->getParent(), hud());
    EXPECT_EQ(atlasText("LabelAtlas_77"), "192") << "chapter 1, level 2 of it, zero-based";
    EXPECT_FALSE(widget("ImageView_61")->isVisible());
    harness.stepSeconds(1.15f);
    EXPECT_FALSE(hero->isVisible()) << "the run has not started yet";
    EXPECT_EQ(hud()->getBanner(), nullptr);
    harness.stepSeconds(0.1f);
    EXPECT_TRUE(hero->isVisible());
    ASSERT_NE(hud()->getBanner(), nullptr);
    EXPECT_EQ(hud()->getBanner()->getParent(), hud());
    EXPECT_EQ(hud()->getBanner()->getZOrder(), 10);
    EXPECT_TRUE(widget("ImageView_61")->isVisible());
    EXPECT_EQ(atlasText("LabelAtlas_64"), "2");
    EXPECT_EQ(atlasText("LabelAtlas_65"), "2");
    harness.stepSeconds(1.0f);
    EXPECT_TRUE(layer()->getIsGameStart()) << "the banner does not hold the run back";
    harness.stepSeconds(6.0f);
    EXPECT_FALSE(widget("ImageView_61")->isVisible()) << "the title goes when the banner's movement ends";
    EXPECT_EQ(hud()->getBanner()->getParent(), hud()) << "the banner stays on the HUD";
}

// Level 0 with the "test" key at 0 is the tutorial setup. The head start of 142 sweets against a
// maximum of 150 is 94.67 %, of which the gauge shows the whole part, 94.
TEST_F(UILayerTest, TheTutorialLevelStartsWithoutBannerOrTitleAndWithHalfStamina)
{
    UtilTools::setIntegerForKey("nl", 0);
    UtilTools::setIntegerForKey("test", 0);
    startLevel(flytest::kEmptyMap);
    EXPECT_FALSE(widget("LabelAtlas_77")->isVisible());
    EXPECT_FLOAT_EQ(lefe(), static_cast<float>(hero->getProperty().maxLefe / 2));
    EXPECT_EQ(hero->getSweetIntegral(), 142) << "the easy head start";
    EXPECT_EQ(dynamic_cast<LoadingBar*>(widget("LoadingBar_80"))->getPercent(), 94);
    // Looks past the 1.2 s mark, when an ordinary level has its banner, so the missing banner is
    // not just one that is yet to come.
    harness.stepSeconds(1.25f);
    EXPECT_TRUE(hero->isVisible());
    EXPECT_EQ(hud()->getBanner(), nullptr);
    EXPECT_FALSE(widget("ImageView_61")->isVisible());
}

// The level key holds 0 here as in the tutorial, which gets no banner, so the banner can come only
// from the challenge flag and number. Both are set before the level starts.
TEST_F(UILayerTest, AChallengeLevelShowsItsTitleOnTheBannerThoughTheLevelIsZero)
{
    UtilTools::setIntegerForKey("nl", 0);
    CGameManager::getInstance()->setIsChanllengeLevel(true);
    CGameManager::getInstance()->setNowChanllengeLevel(3);
    startLevel(flytest::kEmptyMap);
    EXPECT_EQ(atlasText("LabelAtlas_77"), ":;92");
    EXPECT_FALSE(widget("LabelAtlas_85")->isVisible());
    harness.stepSeconds(1.25f);
    EXPECT_TRUE(hero->isVisible());
    ASSERT_NE(hud()->getBanner(), nullptr);
    // The challenge has a title label of its own, hidden until the banner comes and carrying the
    // same text as LabelAtlas_77; the image that ordinary levels use stays hidden.
    EXPECT_TRUE(widget("LabelAtlas_85")->isVisible());
    EXPECT_EQ(atlasText("LabelAtlas_85"), ":;92");
    EXPECT_FALSE(widget("ImageView_61")->isVisible());
}

TEST_F(UILayerTest, TheLevelMusicFollowsTheMusicSwitchAndTheBubblesAreLoaded)
{
    for (int music : {1, 0}) {
        SCOPED_TRACE("ms " + std::to_string(music));
        UtilTools::setIntegerForKey("ms", music);
        // The recorder and the current music name outlive a level. Without clearing both, the pass
        // with music off would still count the first pass's playMusic call and could read its
        // path.
        engine::AudioEngine::getInstance()->clearRecorded();
        MusicManager::m_cCurMusic = "";
        startLevel(flytest::kEmptyMap);
        int played = 0;
        for (const auto& e : engine::AudioEngine::getInstance()->recorded())
            played += e.action == "playMusic" && e.path == "music/guanQiaBJ.ogg" && e.loop;
        // The switch value doubles as the expected count: exactly one looping start with 1, none
        // with 0.
        EXPECT_EQ(played, music);
        EXPECT_EQ(std::string(MusicManager::m_cCurMusic), music ? "music/guanQiaBJ.ogg" : "");
        // Checked in both passes, so loading the bubble frames must not depend on the music
        // switch.
        EXPECT_NE(engine::SpriteFrameCache::getInstance()->spriteFrameByName("haoe.png"), nullptr);
    }
}

TEST_F(UILayerTest, ScoreAndDistanceAddUpOverTheLevelsOfOneGame)
{
    // Score and distance are put on the fly before the level starts, as if carried over from an
    // earlier level; the HUD has to begin from them and not from 0.
    hero->setScore(500);
    hero->setFlyDistance(40);
    startLevel(flytest::kEmptyMap);
    EXPECT_EQ(atlasText("LabelAtlas_49"), "500");
    EXPECT_EQ(atlasText("LabelAtlas_68"), "40:;");
    // Adding 0 must leave 500: a HUD that added the carried score again on an update would show
    // 1000 here.
    hud()->SetShowScore(0);
    EXPECT_EQ(hero->getScore(), 500);
    hud()->SetShowScore(30);
    EXPECT_EQ(atlasText("LabelAtlas_49"), "530");
    EXPECT_EQ(hero->getScore(), 530);
    hud()->SetShowDistance(7);
    EXPECT_EQ(atlasText("LabelAtlas_68"), "47:;");
    EXPECT_EQ(hero->getFlyDistance(), 47);

    harness.stepSeconds(4.0f);
    // Counts from the carried 40, not from the 47 forced above, so it is this level's own share of
    // the total.
    const int flown = hud()->getShownDistance() - 40;
    EXPECT_GT(flown, 0) << "the game layer reports the scrolling";
    EXPECT_EQ(atlasText("LabelAtlas_68"), std::to_string(40 + flown) + ":;");
    auto* marker = dynamic_cast<engine::ui::Slider*>(widget("Slider_74"));
    ASSERT_NE(marker, nullptr);
    // The marker's scale ends at 90, not 100, and fractions are cut off: a run percent of 0.5 puts
    // it at 45.
    EXPECT_EQ(marker->getPercent(), static_cast<int>(layer()->getRunPercent() * 90));
    EXPECT_FALSE(marker->isTouchEnabled());
}

TEST_F(UILayerTest, BonusNumberShowsForOnePointTwoSecondsFromTheLatestBonus)
{
    startLevel(flytest::kEmptyMap);
    Widget* number = widget("LabelAtlas_73");
    Widget* image = widget("ImageView_71");
    EXPECT_FALSE(number->isVisible());
    EXPECT_FALSE(image->isVisible());
    hud()->playBounds(12);
    EXPECT_EQ(atlasText("LabelAtlas_73"), ":12");
    EXPECT_TRUE(number->isVisible() && image->isVisible());
    // At the last visible check the first bonus is 2.0 s old, past its 1.2 s, while the second is
    // 1.0 s old. A timer left over from the first would have hidden the number already. Another
    // 0.3 s makes the second 1.3 s old, and it must be gone.
    harness.stepSeconds(1.0f);
    hud()->playBounds(20);
    harness.stepSeconds(1.0f);
    EXPECT_TRUE(hud()->isBonusShowing()) << "the second bonus gets its full time";
    harness.stepSeconds(0.3f);
    EXPECT_FALSE(number->isVisible() || image->isVisible() || hud()->isBonusShowing());
}

TEST_F(UILayerTest, StaminaBarTakesItsStateFromTheStaminaAndThePercent)
{
    struct Case {
        int maxLefe;
        float lefe;
        int tag;
        const char* picture;
        bool blinking;
        const char* bubble;
    };
    // The first three rows are 60 %, 40 % and 25 % of 200. The rows with a maximum of 80 show that
    // points count beside the percentage: 45 of 80 is 56.25 %, more than the 40 % that is merely
    // low with a maximum of 200, and is critical all the same.
    const Case cases[] = {
        {200, 120, CUILayer::POWER_NORMAL, "scence/fightUI_1/nengliang.png", false, ""},
        {200, 80, CUILayer::POWER_LOW, "scence/fightUI_1/huangse.png", false, "haoe.png"},
        {200, 50, CUILayer::POWER_CRITICAL, "scence/fightUI_1/hong.png", true, "esile.png"},
        {80, 60, CUILayer::POWER_NORMAL, "scence/fightUI_1/nengliang.png", false, ""},
        // 56 %, yet at most 50 points: critical; with a maximum of 80 the low bar can never show.
        {80, 45, CUILayer::POWER_CRITICAL, "scence/fightUI_1/hong.png", true, "esile.png"},
        {80, 30, CUILayer::POWER_CRITICAL, "scence/fightUI_1/hong.png", true, "esile.png"},
    };
    startRun(flytest::kEmptyMap);
    // With the drain running, the stamina would shrink between setting it and reading the bar, and
    // the exact percentages would no longer match.
    holdStamina();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lefe) + " of " + std::to_string(c.maxLefe));
        setStamina(c.maxLefe, c.lefe);
        harness.step(2);
        LoadingBar* bar = powerBar();
        EXPECT_EQ(bar->getTag(), c.tag);
        EXPECT_EQ(bar->getPicture().name, c.picture);
        // The fraction is cut, not rounded: 30 of 80 is 37.5 % and shows as 37.
        EXPECT_EQ(bar->getPercent(), static_cast<int>(c.lefe * 100 / c.maxLefe));
        EXPECT_EQ(bar->getActionByTag(CUILayer::BLINK_CRITICAL) != nullptr, c.blinking);
        // Rows for the normal state name no bubble, so the fly's last one is left unchecked for
        // them.
        if (*c.bubble) {
            EXPECT_EQ(hero->getLastLittleFace(), c.bubble);
        }
        // Back to normal between cases, so each case enters its state afresh.
        setStamina(200, 200);
        harness.step(2);
        EXPECT_EQ(bar->getTag(), CUILayer::POWER_NORMAL);
        EXPECT_EQ(bar->getActionByTag(CUILayer::BLINK_CRITICAL), nullptr);
        EXPECT_EQ(bar->getOpacity(), 255) << "a stopped blink leaves the bar opaque";
    }
}

TEST_F(UILayerTest, StayingInAStateKeepsTheBarAndLeavingCriticalDropsTheBubble)
{
    startRun(flytest::kEmptyMap);
    holdStamina();
    setStamina(200, 80);
    harness.step(2);
    LoadingBar* bar = powerBar();
    ASSERT_EQ(bar->getTag(), CUILayer::POWER_LOW);
    // A picture swapped in from outside survives frames in the same state: the bar is not reloaded.
    bar->loadTexture("scence/fightUI_1/nengliang.png");
    // 70 of 200 is 35 %, still low like the 40 % before. The percentage must follow while the
    // swapped picture stays, which tells an update of the value from a reload of the bar.
    setStamina(200, 70);
    harness.step(3);
    EXPECT_EQ(bar->getPicture().name, "scence/fightUI_1/nengliang.png");
    EXPECT_EQ(bar->getPercent(), 35);

    setStamina(200, 40);
    harness.step(2);
    ASSERT_EQ(bar->getTag(), CUILayer::POWER_CRITICAL);
    ASSERT_NE(bar->getActionByTag(CUILayer::BLINK_CRITICAL), nullptr);
    // The blink changes the opacity over time, so a few frames must pass before the bar is visibly
    // below 255.
    harness.step(6);
    EXPECT_LT(bar->getOpacity(), 255) << "the critical bar blinks";
    // 90 of 200 is 45 %, so the bar goes from critical to low without passing through normal. The
    // low picture has to be loaded again, the blink stopped with full opacity restored, and the
    // critical bubble replaced by the low one.
    setStamina(200, 90);
    harness.step(2);
    EXPECT_EQ(bar->getTag(), CUILayer::POWER_LOW);
    EXPECT_EQ(bar->getPicture().name, "scence/fightUI_1/huangse.png");
    EXPECT_EQ(bar->getActionByTag(CUILayer::BLINK_CRITICAL), nullptr);
    EXPECT_EQ(bar->getOpacity(), 255);
    EXPECT_EQ(hero->getLastLittleFace(), "haoe.png");
}

TEST_F(UILayerTest, TheTutorialPageMakesTheBarBlinkUntilTheTutorialIsPassed)
{
    UtilTools::setIntegerForKey("nl", 0);
    UtilTools::setIntegerForKey("test", 0);
    startRun(flytest::kEmptyMap);
    holdStamina();
    // The flag is set directly, so the blink is tested without reaching a tutorial page in a map.
    layer()->setIsNewPlayer(true);
    harness.step(2);
    LoadingBar* bar = powerBar();
    EXPECT_NE(bar->getActionByTag(CUILayer::BLINK_TUTORIAL), nullptr);
    EXPECT_EQ(bar->getPicture().name, "scence/fightUI_1/nengliang.png");
    layer()->setIsNewPlayer(false);
    // 150 of 200 is 75 %, a normal state without a blink of its own, so the checks below speak for
    // the tutorial blink alone.
    setStamina(200, 150);
    harness.step(2);
    EXPECT_EQ(bar->getActionByTag(CUILayer::BLINK_TUTORIAL), nullptr);
    EXPECT_EQ(bar->getOpacity(), 255);
}

TEST_F(UILayerTest, SweetGaugeMeasuresAgainstTheLevelsMaximum)
{
    struct Case {
        bool challenge;
        int level;
        EDIFFICULTY difficulty;
        int sweets;
        int percent;
    };
    // The percentages imply a different maximum per level and difficulty: 200 of 250 is 80 %, 300
    // of 400 is 75 %, 150 of 300 and 250 of 500 are 50 %. In the challenge row 299 of 300 is 99.67
    // % and shows 99, so the gauge does not claim to be full one sweet early.
    const Case cases[] = {
        {false, 2, EDIFFICULTY_NORMAL, 200, 80}, // the dash starts here, at 80 % of the gauge
        {false, 3, EDIFFICULTY_HARD, 300, 75},
        {false, 6, EDIFFICULTY_NORMAL, 150, 50},
        {false, 10, EDIFFICULTY_HARD, 250, 50},
        {false, 12, EDIFFICULTY_EASY, 350, 100},
        {true, 0, EDIFFICULTY_HARD, 299, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " difficulty " + std::to_string(c.difficulty));
        UtilTools::setIntegerForKey("nl", c.level);
        CGameManager::getInstance()->setIsChanllengeLevel(c.challenge);
        CGameManager::getInstance()->setNowChanllengeLevel(c.challenge ? 1 : 0);
        CGameManager::getInstance()->setDifficulty(c.difficulty);
        startLevel(flytest::kEmptyMap);
        // Set after the start, because starting an easy level can write a head start over the
        // fly's sweets. No frame is stepped before the checks, so it is the score call below that
        // refreshes the gauge.
        hero->setSweetIntegral(c.sweets);
        hud()->SetShowScore(30);
        EXPECT_EQ(dynamic_cast<LoadingBar*>(widget("LoadingBar_80"))->getPercent(), c.percent);
        EXPECT_EQ(dynamic_cast<engine::ui::Label*>(widget("Label_82"))->getStringValue(),
                  std::to_string(c.percent) + "%");
    }
}

TEST_F(UILayerTest, EasyLevelsGiveAHeadStartOfSweets)
{
    // 105 is 70 % of 150 and 175 is 70 % of 250, so the head start grows with the level's maximum.
    // Level 2 gets none.
    const struct {
        int level, sweets, percent;
    } cases[] = {{1, 105, 70}, {5, 175, 70}, {2, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        UtilTools::setIntegerForKey("nl", c.level);
        // The fly is kept between cases: without this reset level 2 would still hold the 175
        // sweets of level 5.
        hero->setSweetIntegral(0);
        startLevel(flytest::kEmptyMap);
        EXPECT_EQ(hero->getSweetIntegral(), c.sweets);
        EXPECT_EQ(dynamic_cast<engine::ui::Label*>(widget("Label_82"))->getStringValue(),
                  std::to_string(c.percent) + "%");
    }
}

// Each power-up shown has an icon and a frame, found by tag: icon 1 goes with frame 7, and the
// chocolate's icon 6 with frame 13. ShowIcon builds the row from the flags when called, so every
// change of flags here is followed by a call.
TEST_F(UILayerTest, PowerUpIconsFollowTheFlagsInARowFromTheMiddle)
{
    startLevel(flytest::kEmptyMap);
    engine::ui::UILayer* tree = hud()->getWidgetTree();
    for (int tag = 1; tag <= 13; ++tag) EXPECT_EQ(tree->getChildByTag(tag), nullptr) << tag;

    CHeroMain::SPROPHEROMAIN flags;
    flags.isChiHuoZhengShuTimely = true; // picked up: the pair's second flag shows the same icon
    flags.isShouHu = true;
    flags.isQiaoKeLi = true;
    hero->setPropHeroMain(flags);
    hud()->ShowIcon();
    const engine::Size view = VisibleRect::getVisibleRect().size;
    auto* firstFrame = dynamic_cast<engine::Sprite*>(tree->getChildByTag(7));
    ASSERT_NE(firstFrame, nullptr);
    EXPECT_FLOAT_EQ(firstFrame->getPositionX(), view.width * 0.5f + 90);
    EXPECT_FLOAT_EQ(firstFrame->getPositionY(), view.height / 1.05f);
    ASSERT_NE(tree->getChildByTag(1), nullptr);
    EXPECT_FLOAT_EQ(tree->getChildByTag(1)->getScale(), 0.4f);
    // Neighbouring frames overlap by 3 units. The frames tagged 7, 11 and 13 stand at 0, 1 and 2
    // steps, so power-ups that are off leave no gap in the row.
    const float step = firstFrame->getContentSize().width - 3;
    ASSERT_NE(tree->getChildByTag(11), nullptr) << "the guardian's frame";
    EXPECT_FLOAT_EQ(tree->getChildByTag(11)->getPositionX(), firstFrame->getPositionX() + step);
    ASSERT_NE(tree->getChildByTag(13), nullptr) << "the chocolate's frame";
    EXPECT_FLOAT_EQ(tree->getChildByTag(13)->getPositionX(), firstFrame->getPositionX() + 2 * step);
    ASSERT_NE(tree->getChildByTag(6), nullptr) << "the chocolate shares the stamina potion's tag";
    // Frame 12 is absent although icon 6 is there: the chocolate borrows the icon tag but has a
    // frame tag of its own.
    for (int tag : {2, 3, 4, 8, 9, 10, 12}) EXPECT_EQ(tree->getChildByTag(tag), nullptr) << tag;

    // Rebuilding twice leaves one set, and clearing the flags removes them.
    hud()->ShowIcon();
    int tagged = 0;
    // Counts children instead of asking by tag, since a lookup by tag returns one node and would
    // hide a duplicate set. Three icons and three frames make 6.
    for (engine::Node* child : tree->getChildren()) tagged += child->getTag() >= 1 && child->getTag() <= 13;
    EXPECT_EQ(tagged, 6);
    hero->setPropHeroMain(CHeroMain::SPROPHEROMAIN());
    hud()->ShowIcon();
    for (int tag = 1; tag <= 13; ++tag) EXPECT_EQ(tree->getChildByTag(tag), nullptr) << tag;
}

TEST_F(UILayerTest, ThePauseButtonOpensThePauseDialogAndPausesOnce)
{
    startRun(flytest::kEmptyMap);
    Widget* button = widget("Button_51");
    ASSERT_NE(button, nullptr);
    const engine::Vec2 at = centreOf(button);
    harness.tap(at);
    auto* dialog = dynamic_cast<CModalDialog*>(hud()->getModalDialog());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getModelType(), EMODAL_PAUSE);
    EXPECT_EQ(dialog->getParent(), hud());
    EXPECT_EQ(dialog->getZOrder(), CUILayer::kPauseDialogDepth);
    EXPECT_TRUE(engine::Director::getInstance()->isPaused());
    const float mapX = map()->getPositionX();
    harness.step(10);
    EXPECT_FLOAT_EQ(map()->getPositionX(), mapX) << "the run is held";

    // Neither an open dialog nor a paused director lets a second dialog open.
    harness.tap(at);
    EXPECT_EQ(hud()->getModalDialog(), dialog);
    // Takes the dialog away by hand but leaves the director paused, so the next call meets the
    // paused director as its one obstacle. The handler is then called directly, which leaves touch
    // delivery out of the question.
    hud()->removeChild(dialog);
    hud()->setModalDialog(nullptr);
    hud()->onPause(button, engine::ui::TouchEventType::Ended);
    EXPECT_EQ(hud()->getModalDialog(), nullptr) << "the director is still paused";
    // With the director running and no dialog open, the touch phase is the one thing left that can
    // stop the pause.
    engine::Director::getInstance()->resume();
    hud()->onPause(button, engine::ui::TouchEventType::Began);
    EXPECT_EQ(hud()->getModalDialog(), nullptr) << "only the end of a touch pauses";

    // Once the revive offer is up the run cannot be paused.
    gameScene()->addOver(4);
    // This is an ended touch with no dialog and a running director, the conditions under which the
    // first tap paused, so the refusal comes from the revive offer.
    hud()->onPause(button, engine::ui::TouchEventType::Ended);
    EXPECT_EQ(hud()->getModalDialog(), nullptr);
    EXPECT_FALSE(engine::Director::getInstance()->isPaused());
}

TEST_F(UILayerTest, TheTurnedHudLaysItsIconsDownTheRightEdgeAndTurnsTheBanner)
{
    // The direction must be set before the level starts, because the HUD chooses its widget file
    // while starting.
    CGameManager::getInstance()->setDiection(-1);
    startLevel(flytest::kData + "turned.tmx");
    ASSERT_NE(widget("Panel_turned"), nullptr) << "the turned widget file";
    EXPECT_NE(widget("Button_51"), nullptr);
    CHeroMain::SPROPHEROMAIN flags;
    flags.isKuaiDaoWanLi = true;
    flags.isQianNengYaoTimely = true;
    hero->setPropHeroMain(flags);
    hud()->ShowIcon();
    engine::ui::UILayer* tree = hud()->getWidgetTree();
    const engine::Size view = VisibleRect::getVisibleRect().size;
    engine::Node* first = tree->getChildByTag(8);
    engine::Node* second = tree->getChildByTag(9);
    ASSERT_TRUE(first && second);
    EXPECT_FLOAT_EQ(first->getPositionX(), view.width / 1.05f);
    EXPECT_FLOAT_EQ(first->getPositionY(), view.height / 9);
    EXPECT_FLOAT_EQ(second->getPositionX(), first->getPositionX());
    // The column keeps one x and grows upwards from a ninth of the view height, with the same
    // overlap of 3 as the row, here taken from the frame's height.
    EXPECT_FLOAT_EQ(second->getPositionY(), first->getPositionY() + first->getContentSize().height - 3);
    ASSERT_NE(tree->getChildByTag(2), nullptr);
    EXPECT_FLOAT_EQ(tree->getChildByTag(2)->getRotation(), -90);
    harness.stepSeconds(1.25f);
    ASSERT_NE(hud()->getBanner(), nullptr);
    EXPECT_FLOAT_EQ(hud()->getBanner()->getRotation(), -90);
    harness.stepSeconds(1.0f);
    EXPECT_TRUE(layer()->getIsGameStart());
}

TEST_F(UILayerTest, TheHudDrawsOverARunningLevel)
{
    const std::string shots = HUD_SHOTS;
    std::filesystem::create_directories(shots);
    for (int direction : {1, -1}) {
        SCOPED_TRACE("direction " + std::to_string(direction));
        CGameManager::getInstance()->setDiection(direction);
        auto renderer = engine::SdlRenderer::createOffscreen(800, 480);
        ASSERT_NE(renderer, nullptr);
        startRun(direction == 1 ? flytest::kData + "food.tmx" : flytest::kData + "turned.tmx");
        CHeroMain::SPROPHEROMAIN flags;
        flags.isShouHu = true;
        flags.isKuaiDaoWanLi = true;
        hero->setPropHeroMain(flags);
        hud()->ShowIcon();
        hud()->SetShowScore(1230);
        hud()->playBounds(40);
        harness.step(1);
        renderer->beginFrame(engine::Color4B(0, 0, 0, 255));
        engine::Director::getInstance()->drawScene(*renderer);
        renderer->flush();
        const engine::Vec2 button = centreOf(widget("Button_51"));
        const float scale = renderer->getScale();
        // World y grows upwards while pixel rows count from the top, so the row is flipped: at
        // scale 1 and a height of 480, y 400 is row 79.
        const int px = int(button.x * scale), py = renderer->getPixelHeight() - 1 - int(button.y * scale);
        // Read before the second drawing, which goes over the same target.
        const engine::Color4B withHud = renderer->readPixel(px, py);
        EXPECT_TRUE(renderer->saveImage(shots + "/hud_" + (direction == 1 ? "1" : "turned") + ".png"));
        // The pause button is drawn over the world: hiding the HUD changes what shows there.
        hud()->setVisible(false);
        // No frame is stepped between the two drawings, so the world is in the same state in both
        // and a changed pixel must come from the HUD.
        renderer->beginFrame(engine::Color4B(0, 0, 0, 255));
        engine::Director::getInstance()->drawScene(*renderer);
        renderer->flush();
        const engine::Color4B without = renderer->readPixel(px, py);
        EXPECT_TRUE(withHud.r != without.r || withHud.g != without.g || withHud.b != without.b);
        // The level is left before the next pass turns the direction. Score and distance are then
        // zeroed, as the fly is reused and would carry them into the next level.
        engine::Director::getInstance()->replaceScene(engine::Scene::create());
        harness.step(2);
        hero->setScore(0);
        hero->setFlyDistance(0);
    }
}

} // namespace
