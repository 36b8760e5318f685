// Scenario tests of the dialogs over a real level: touch claiming, stacking, the small dialogs and revive.
#include "tests/Classes/Flies/FlyWorld.h"

#include "Classes/Audio/MusicManager.h"
#include "Classes/Data/CDataTools.h"
#include "Classes/Data/CPropertyItem.h"
#include "Classes/Menus/CMainMenuScene.h"
#include "Classes/Menus/CModalDialog.h"
#include "Classes/Run/CLevelLoadingScene.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Random.h"
#include "engine/platform/RecordingSharer.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Label.h"
#include "engine/ui/LabelAtlas.h"

#include "engine/render/SdlRenderer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

using engine::Director;
using engine::RefPtr;
using engine::Vec2;
using engine::ui::Widget;

// Base fixture for the dialog scenarios. It keeps no fields of its own; its helpers find a
// dialog's widgets by name, tap them through the harness, and read the results back from the saved
// profile, the stored keys and the audio log. The pause, revive and drawing fixtures below build
// on it.
struct ModalDialogTest : flytest::FlyWorld {
    void SetUp() override
    {
        FlyWorld::SetUp();
        // "cvzxv" counts the free revives already used: at 0 the revive offer shows 3 left, at 3
        // it asks for gems. "ms" at 1 means music on. Both are set after the base set-up, so these
        // are the values a test body starts from.
        UtilTools::setIntegerForKey("cvzxv", 0);
        UtilTools::setIntegerForKey("ms", 1);
        // The count of paid revives is a static, so it outlives a test. Left over from an earlier
        // one, it would raise the first price from 9 to 17.
        CMainGameScene::sm_iUseFuHuoCiShu = 0;
    }

    void TearDown() override
    {
        // The Director is shared between tests, and a test may end while it is paused, as the
        // turned pause panel's does. Without the resume the next test would start in a stopped
        // world.
        Director::getInstance()->resume();
        FlyWorld::TearDown();
    }

    static Widget* widget(CModalDialog* dialog, const char* name)
    {
        // A null dialog and a dialog without content both give null, so callers can pass the
        // result straight to a null check or a dynamic_cast.
        if (!dialog || !dialog->getContent()) return nullptr;
        return dialog->getContent()->getWidgetByName(name);
    }

    /// Taps the middle of the dialog's widget `name`.
    void tapWidget(CModalDialog* dialog, const char* name)
    {
        Widget* w = widget(dialog, name);
        // A failed ASSERT leaves only this helper, not the test that called it, so the test's
        // later lines still run after a missing widget.
        ASSERT_NE(w, nullptr) << name;
        // The AR conversion measures from the widget's anchor point, so (0, 0) is the middle for a
        // widget anchored at its centre.
        harness.tap(w->convertToWorldSpaceAR(Vec2(0, 0)));
        harness.step(1);
    }

    /// A scene of its own with one plain layer, for the dialogs the hub opens.
    engine::Layer* plainScreen()
    {
        engine::Scene* s = engine::Scene::create();
        engine::Layer* base = engine::Layer::create();
        // The scene holds the layer from here on, so the returned pointer is good only as long as
        // that scene lives.
        s->addChild(base);
        harness.runScene(s);
        return base;
    }

    static std::string picture(CModalDialog* dialog, const char* name)
    {
        // A missing widget, or one that is not an ImageView, gives an empty name, so a comparison
        // fails with a message instead of crashing the test.
        auto* image = dynamic_cast<engine::ui::ImageView*>(widget(dialog, name));
        return image ? image->getPicture().name : "";
    }

    static int gemsSaved()
    {
        // Reads the stored profile into a fresh item, so the result is what was saved and not the
        // count that the living fly carries. The paid revive test checks the two separately.
        RefPtr<CPropertyItem> item(CPropertyItem::create());
        CDataTools::getRoleData(item.get());
        return item->m_uProperty.pHero->jewel.getValue();
    }

    static void saveGems(int gems)
    {
        RefPtr<CPropertyItem> item(CPropertyItem::create());
        // The whole profile is loaded before the one field is changed, because saving writes back
        // the item as a whole and would otherwise replace the other values.
        CDataTools::getRoleData(item.get());
        item->m_uProperty.pHero->jewel = gems;
        ASSERT_TRUE(CDataTools::saveRoleDatas(item.get()));
    }

    /// Whether `dialog` is still on the stage.
    static bool open(const RefPtr<CModalDialog>& dialog)
    {
        // Callers hold the dialog in a RefPtr, so it can still be asked after it has closed. Being
        // open needs both a parent and a running state.
        return dialog && dialog->getParent() && dialog->isRunning();
    }

    static int recorded(const std::string& action, const std::string& path = "")
    {
        // An empty path matches every entry of the action, so recorded("stopMusic") counts all
        // stops, while a given path counts only that sound.
        int n = 0;
        for (const auto& e : engine::AudioEngine::getInstance()->recorded())
            n += e.action == action && (path.empty() || e.path == path);
        return n;
    }
};

// --- Touch claiming ---------------------------------------------------------------------------------------

TEST_F(ModalDialogTest, ADialogClaimsEveryTouchBeneathWhileItsWidgetsStillGetTheirs)
{
    startRun(flytest::kEmptyMap);
    RefPtr<CModalDialog> dialog(CModalDialog::addModalDialog(EMODAL_SET, gameScene(), 0, ""));
    ASSERT_TRUE(dialog);
    harness.step(1);
    ASSERT_NE(widget(dialog.get(), "Button_yinxiao"), nullptr);

    // Drags that would steer the fly, in a corner and across the middle, reach nothing beneath.
    float before = onScreen().y;
    harness.drag(Vec2(20, 20), Vec2(120, 80), 6);
    harness.drag(onScreen(), onScreen() + Vec2(0, 100), 6);
    EXPECT_FLOAT_EQ(onScreen().y, before);

    tapWidget(dialog.get(), "Button_yinxiao");
    // The switch going to 0 shows that the dialog's own button got its touch, though the drags
    // above reached nothing in the level.
    EXPECT_EQ(UtilTools::getIntegerForKey("es"), 0);
    EXPECT_TRUE(open(dialog));

    tapWidget(dialog.get(), "Button_exit");
    EXPECT_FALSE(open(dialog));
    Vec2 onScreenBefore = onScreen();
    // The counterpart of the drags above: the same kind of movement does steer the fly without a
    // dialog, so its standing still was the dialog's doing.
    harness.drag(onScreenBefore, onScreenBefore + Vec2(0, 60), 6);
    EXPECT_GT(onScreen().y, onScreenBefore.y + 20) << "the fly steers again once the dialog is gone";
}

// --- Stacking and the back key ----------------------------------------------------------------------------

TEST_F(ModalDialogTest, StackedDialogsCloseFromTheTopByBackKeyAndByTheirButtons)
{
    engine::Layer* base = plainScreen();
    RefPtr<CModalDialog> help(CModalDialog::addModalDialog(EMODAL_HELP, base, 0, ""));
    // The settings are a child of the help dialog, so this is stacking by nesting. Further down
    // two dialogs share one parent instead.
    RefPtr<CModalDialog> set(CModalDialog::addModalDialog(EMODAL_SET, help.get(), 0, ""));
    harness.step(1);
    ASSERT_TRUE(open(help) && open(set));

    // The settings on top take the tap where the help's next button lies beneath them.
    Widget* next = widget(help.get(), "Button_help_jixu");
    ASSERT_NE(next, nullptr);
    harness.tap(next->convertToWorldSpaceAR(Vec2(0, 0)));
    harness.step(1);
    // Page 0 is the first page. Had the tap gone through to the help's next button, the page would
    // be 1.
    EXPECT_EQ(help->getHelpPage(), 0);

    harness.pressBack();
    harness.step(1);
    EXPECT_FALSE(open(set));
    EXPECT_TRUE(open(help)) << "one press closes only the top dialog";
    harness.pressBack();
    harness.step(1);
    EXPECT_FALSE(open(help));

    // Two dialogs side by side on the same screen: the later one is the top.
    RefPtr<CModalDialog> first(CModalDialog::addModalDialog(EMODAL_SET, base, 0, ""));
    // Both have the same parent and the same order 0, so only the order of adding decides which
    // one is on top.
    RefPtr<CModalDialog> second(CModalDialog::addModalDialog(EMODAL_HELP, base, 0, ""));
    harness.step(1);
    tapWidget(second.get(), "Button_exit");
    EXPECT_FALSE(open(second));
    EXPECT_TRUE(open(first));
    harness.pressBack();
    harness.step(1);
    EXPECT_FALSE(open(first));
}

TEST(ModalDialogPlacement, OnAWideScreenEveryStackedDialogIsCentredOnce)
{
    engine::Harness harness(engine::Size(854, 480));
    engine::Scene* s = engine::Scene::create();
    engine::Layer* base = engine::Layer::create();
    // The layer is moved by 10 so that centring cannot pass by accident. The 800 wide dialog
    // belongs at (854 - 800) / 2 = 27 on the screen; simply adding 27 to the parent's place would
    // give 37 for the lower dialog and, nested in a correctly placed one, 54 for the upper.
    base->setPosition(10, 0);
    s->addChild(base);
    harness.runScene(s);
    CModalDialog* lower = CModalDialog::addModalDialog(EMODAL_SET, base, 0, "");
    CModalDialog* upper = CModalDialog::addModalDialog(EMODAL_WARN, lower, 0, "");
    harness.step(1);
    EXPECT_FLOAT_EQ(lower->convertToWorldSpace(Vec2(0, 0)).x, 27);
    EXPECT_FLOAT_EQ(upper->convertToWorldSpace(Vec2(0, 0)).x, 27);
}

TEST_F(ModalDialogTest, ADialogSeedsTheDrawsFromTheGamesClock)
{
    // The same draws as after seeding with the clock's time: a run with a fixed clock replays.
    harness.setClock(1700000000);
    engine::Random::srand48(1700000000);
    const long expected[] = {engine::Random::lrand48(), engine::Random::lrand48(), engine::Random::lrand48()};
    // Another seed throws the generator off the expected sequence, so the draws below can match
    // only if creating the dialog seeds it again from the clock.
    engine::Random::srand48(12345);
    RefPtr<CModalDialog> d(CModalDialog::create(EMODAL_WARN, "x"));
    ASSERT_TRUE(d);
    // All three draws must match from the first on, so creating the dialog must also leave the
    // sequence at its start, with no draw of its own after seeding.
    for (long want : expected) EXPECT_EQ(engine::Random::lrand48(), want);
}

TEST_F(ModalDialogTest, DialogsOpenWithoutAParentOrWithoutContentSafely)
{
    engine::Layer* base = plainScreen();
    // Without a parent there is nothing to show the dialog on, and the caller gets null back, so a
    // result must be checked before use.
    EXPECT_EQ(CModalDialog::addModalDialog(EMODAL_WARN, nullptr, 0, "x"), nullptr);
    // A kind with no content still claims touches and closes by the back key.
    RefPtr<CModalDialog> later(CModalDialog::addModalDialog(static_cast<EModalType>(6), base, 0, ""));
    harness.step(1);
    EXPECT_TRUE(open(later));
    EXPECT_EQ(later->getContent(), nullptr);
    harness.pressBack();
    harness.step(1);
    EXPECT_FALSE(open(later));
}

// --- Warning ----------------------------------------------------------------------------------------------

TEST_F(ModalDialogTest, AWarningShowsItsTextForExactlyOneSecondAndClosesAlone)
{
    engine::Layer* base = plainScreen();
    RefPtr<CModalDialog> set(CModalDialog::addModalDialog(EMODAL_SET, base, 0, ""));
    std::string message = "金币不足 ";
    RefPtr<CModalDialog> warn(CModalDialog::addModalDialog(EMODAL_WARN, set.get(), 0, message.c_str()));
    // The buffer that was passed in changes before the first frame. The label can show the old
    // text only if the dialog took its own copy and did not keep the pointer.
    message = "changed";
    harness.step(1);
    auto* label = dynamic_cast<engine::ui::Label*>(widget(warn.get(), "Label_xinxi"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getStringValue(), "金币不足 ");

    // One frame and 0.9 seconds stay short of the full second; the 0.15 added next bring it to a
    // little over 1.05. The two checks enclose the moment of closing.
    harness.stepSeconds(0.9f);
    EXPECT_TRUE(open(warn));
    harness.stepSeconds(0.15f);
    EXPECT_FALSE(open(warn));
    EXPECT_TRUE(open(set)) << "the dialog beneath stays, and is the top for the back key again";
    harness.pressBack();
    harness.step(1);
    EXPECT_FALSE(open(set));
}

// --- Settings ---------------------------------------------------------------------------------------------

TEST_F(ModalDialogTest, SettingsSwitchTheMusicAndEffectsAndShowTheirState)
{
    engine::Layer* base = plainScreen();
    RefPtr<CModalDialog> set(CModalDialog::addModalDialog(EMODAL_SET, base, 0, ""));
    harness.step(1);
    EXPECT_EQ(picture(set.get(), "ImageView_yinyue_kai"), "scence/mainscene/kai.png");

    struct Step {
        const char* button;
        int ms, es;
        const char* musicImage;
        const char* effectsImage;
    };
    // From both on, the four taps pass through every combination of the two switches and end at
    // both on again. Each row also names the state of the switch that was not tapped, so a button
    // that changed the other key or picture would fail.
    const Step steps[] = {
        {"Button_yinyue", 0, 1, "scence/mainscene/guan.png", "scence/mainscene/kai.png"},
        {"Button_yinxiao", 0, 0, "scence/mainscene/guan.png", "scence/mainscene/guan.png"},
        {"Button_yinyue", 1, 0, "scence/mainscene/kai.png", "scence/mainscene/guan.png"},
        {"Button_yinxiao", 1, 1, "scence/mainscene/kai.png", "scence/mainscene/kai.png"},
    };
    for (const Step& s : steps) {
        tapWidget(set.get(), s.button);
        EXPECT_EQ(UtilTools::getIntegerForKey("ms"), s.ms) << s.button;
        EXPECT_EQ(UtilTools::getIntegerForKey("es"), s.es) << s.button;
        EXPECT_EQ(picture(set.get(), "ImageView_yinyue_kai"), s.musicImage);
        EXPECT_EQ(picture(set.get(), "ImageView_yinxiao_kai"), s.effectsImage);
    }
    auto* music = dynamic_cast<engine::ui::Button*>(widget(set.get(), "Button_yinyue"));
    ASSERT_NE(music, nullptr);
    // The on or off state is shown by the separate image only; the button keeps its own picture
    // after being switched off and on.
    EXPECT_EQ(music->getNormalPicture().name, "scence/mainscene/yinyue.png");

    // Music off stopped it at once; on again started the menu music looping.
    EXPECT_EQ(recorded("stopMusic"), 1);
    const auto& log = engine::AudioEngine::getInstance()->recorded();
    // Finds the first music start in the log. The music was switched on once, by the third tap,
    // after the first had stopped it.
    auto played = std::find_if(log.begin(), log.end(), [](const auto& e) { return e.action == "playMusic"; });
    ASSERT_NE(played, log.end());
    EXPECT_EQ(played->path, "music/begin_bj.ogg");
    EXPECT_TRUE(played->loop);
    EXPECT_STREQ(MusicManager::m_cCurMusic, "music/begin_bj.ogg");
    // The button click sounds only while effects were on.
    EXPECT_EQ(recorded("playEffect", "music/anniu.ogg"), 2);
}

// --- Help -------------------------------------------------------------------------------------------------

TEST_F(ModalDialogTest, HelpPagesStepForwardAndBackAndTheLastNextCloses)
{
    engine::Layer* base = plainScreen();
    RefPtr<CModalDialog> help(CModalDialog::addModalDialog(EMODAL_HELP, base, 0, ""));
    harness.step(1);
    tapWidget(help.get(), "Button_help_houtui");
    EXPECT_EQ(help->getHelpPage(), 0) << "nothing before the first page";
    // Pages count from 0 and pictures from 1, so page 6 shows 7.png. With the first page that
    // makes seven pages.
    for (int page = 1; page <= 6; ++page) {
        tapWidget(help.get(), "Button_help_jixu");
        EXPECT_EQ(help->getHelpPage(), page);
        EXPECT_EQ(picture(help.get(), "ImageView_help_exp"), "scence/mainscene/" + std::to_string(page + 1) + ".png");
    }
    tapWidget(help.get(), "Button_help_houtui");
    EXPECT_EQ(picture(help.get(), "ImageView_help_exp"), "scence/mainscene/6.png");
    tapWidget(help.get(), "Button_help_jixu");
    EXPECT_TRUE(open(help));
    // Coming back to page 5 and going on to page 6 leaves the dialog open; the next button closes
    // it only when pressed on the last page.
    tapWidget(help.get(), "Button_help_jixu");
    EXPECT_FALSE(open(help));
}

// --- Pause and quit ---------------------------------------------------------------------------------------

struct PauseTest : ModalDialogTest {
    // Holds the dialog past its closing, so that a test can still ask whether it is open.
    RefPtr<CModalDialog> pause;

    // Opens the pause dialog as the HUD's pause button does.
    void openPause()
    {
        startRun(flytest::kEmptyMap);
        // Pause does not go through addModalDialog. It is created alone, registered with the HUD
        // and added there as a child, so the HUD's pointer has to be cleared again when it closes,
        // which the continue test checks.
        pause.reset(CModalDialog::create(EMODAL_PAUSE, ""));
        ASSERT_TRUE(pause);
        hud()->setModalDialog(pause.get());
        hud()->addChild(pause.get(), 455);
        // Stops the world but not the dialog: the harness steps that follow still deliver taps to
        // its buttons.
        Director::getInstance()->pause();
        harness.step(1);
    }
};

TEST_F(PauseTest, ContinueResumesTheRunWhereItStood)
{
    openPause();
    float mapX = map()->getPositionX();
    harness.drag(Vec2(30, 30), Vec2(200, 200), 5);
    harness.step(30);
    // Compared exactly, because a paused map must not move at all, neither by the drag nor by the
    // 30 frames.
    EXPECT_EQ(map()->getPositionX(), mapX) << "paused";
    tapWidget(pause.get(), "Button_73");
    EXPECT_FALSE(Director::getInstance()->isPaused());
    EXPECT_FALSE(open(pause));
    EXPECT_EQ(hud()->getModalDialog(), nullptr);
    harness.step(30);
    EXPECT_LT(map()->getPositionX(), mapX) << "the world scrolls again";
}

TEST_F(PauseTest, ToTheHubLeavesTheRunForTheHub)
{
    // Starts from a value other than 0, so the 0 found at the end shows that going to the hub
    // really wrote the key.
    UtilTools::setIntegerForKey("nl", 3);
    openPause();
    tapWidget(pause.get(), "Button_74");
    EXPECT_EQ(CGameManager::getInstance()->getMainGameScene(), nullptr) << "the run's scene has gone";
    harness.step(1);
    EXPECT_FALSE(Director::getInstance()->isPaused());
    CMainMenuScene* hub = CGameManager::getInstance()->getMainMenuScene();
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(Director::getInstance()->getRunningScene()->getChildren().front(), hub);
    // The fixture still holds the old fly, so its address cannot have been used again for the new
    // one, and comparing the pointers is meaningful.
    EXPECT_NE(CGameManager::getInstance()->getHeroMain(), hero.get()) << "the hub makes the next game's fly";
    EXPECT_EQ(UtilTools::getIntegerForKey("nl"), 0);
}

TEST_F(PauseTest, InATurnedLevelThePanelIsTurned)
{
    // The direction is set before the run starts and the dialog is made, so both are built for the
    // turned level.
    CGameManager::getInstance()->setDiection(-1);
    openPause();
    Widget* tree = pause->getContent()->getWidgetByName("Panel_root");
    ASSERT_NE(tree, nullptr);
    EXPECT_FLOAT_EQ(tree->getRotation(), -90);
    // Half of the 480 high screen is 240, and the turned pause panel stands 30 above it.
    EXPECT_FLOAT_EQ(tree->getPositionY(), 240 + 30);
}

TEST_F(ModalDialogTest, QuitEndsTheAppOrStays)
{
    engine::Layer* base = plainScreen();
    RefPtr<CModalDialog> stay(CModalDialog::addModalDialog(EMODAL_QUIT, base, 0, ""));
    harness.step(1);
    tapWidget(stay.get(), "Button_24");
    EXPECT_FALSE(open(stay));
    EXPECT_FALSE(Director::getInstance()->isEnded());

    // The first dialog has closed, so the other answer needs a new one. Button_24 only closes the
    // dialog, Button_23 ends the app.
    RefPtr<CModalDialog> quit(CModalDialog::addModalDialog(EMODAL_QUIT, base, 0, ""));
    harness.step(1);
    tapWidget(quit.get(), "Button_23");
    EXPECT_TRUE(Director::getInstance()->isEnded());
}

// --- Revive -----------------------------------------------------------------------------------------------

struct ReviveTest : ModalDialogTest {
    // The latest offer. The helpers below look up their widgets in it, so they are of use only
    // after dieAndOffer has run.
    RefPtr<CModalDialog> offer;

    // The fly runs out of stamina and the revive offer opens over the stopped world.
    void dieAndOffer(int reason = 4)
    {
        // The count of game overs is taken first and compared as a difference, since a test may
        // let the fly die several times in one run.
        int ends = gameScene()->getOverCount();
        hero->die("cy1cmdeath1");
        harness.stepSeconds(1.5f);
        ASSERT_EQ(gameScene()->getOverCount(), ends + 1);
        // The game scene opens the offer itself once it does; otherwise open it as it would.
        offer.reset();
        // Only a running revive dialog counts, so one that has already closed is not picked up
        // again. When the scene has opened the offer itself, the reason argument goes unused.
        for (engine::Node* child : gameScene()->getChildren()) {
            auto* d = dynamic_cast<CModalDialog*>(child);
            if (d && d->getModelType() == EMODAL_FUHUO && d->isRunning()) offer.reset(d);
        }
        if (!offer) offer.reset(CModalDialog::addModalDialog(EMODAL_FUHUO, gameScene(), reason, ""));
        ASSERT_TRUE(offer);
        harness.step(1);
    }

    std::string atlas(const char* name)
    {
        auto* a = dynamic_cast<engine::ui::LabelAtlas*>(widget(offer.get(), name));
        // A text no counter would show, so that a missing widget reads differently from an empty
        // number.
        return a ? a->getStringValue() : "<missing>";
    }
    bool shown(const char* name)
    {
        Widget* w = widget(offer.get(), name);
        // A widget that is missing counts as not shown, so a false result alone does not prove
        // that the name exists in the layout.
        return w && w->isVisible();
    }
};

TEST_F(ReviveTest, ThreeFreeRevivesEachContinueWithADash)
{
    startRun(flytest::kEmptyMap);
    for (int i = 0; i < 3; ++i) {
        dieAndOffer();
        EXPECT_TRUE(shown("ImageView_fuhuo_free"));
        EXPECT_FALSE(shown("ImageView_fuhuo_buy"));
        // The offer shows what is left and the key stores what is used: 3, 2, 1 on the label
        // against 1, 2, 3 in "cvzxv" after each revive.
        EXPECT_EQ(atlas("LabelAtlas_freeCiShu"), std::to_string(3 - i));
        float mapX = map()->getPositionX();
        harness.step(20);
        EXPECT_EQ(map()->getPositionX(), mapX) << "the world stands while the offer is open";

        tapWidget(offer.get(), "Button_fuhuo_ok");
        EXPECT_FALSE(open(offer));
        EXPECT_EQ(hero->getStatus(), STATUS_SUPER_ALL);
        EXPECT_EQ(UtilTools::getIntegerForKey("cvzxv"), i + 1);
        EXPECT_EQ(effectsPlayed("music/fuHuo.ogg"), i + 1);
        harness.step(20);
        EXPECT_LT(map()->getPositionX(), mapX) << "the run goes on";
    }
    // Free revives do not touch the count of paid ones, so the fourth offer, the first to ask for
    // gems, starts at the lowest price, 9.
    EXPECT_EQ(CMainGameScene::sm_iUseFuHuoCiShu, 0);
    dieAndOffer();
    EXPECT_FALSE(shown("ImageView_fuhuo_free"));
    EXPECT_TRUE(shown("ImageView_fuhuo_buy"));
    EXPECT_EQ(atlas("LabelAtlas_zuanshi"), "9");
}

TEST_F(ReviveTest, PaidRevivesCostMoreEachTimeAndAShortageChangesNothing)
{
    UtilTools::setIntegerForKey("cvzxv", 3);
    saveGems(5);
    startRun(flytest::kEmptyMap);
    dieAndOffer();
    ASSERT_EQ(atlas("LabelAtlas_zuanshi"), "9");

    tapWidget(offer.get(), "Button_fuhuo_ok");
    // 5 gems do not cover the price of 9. The offer must stay open, with the fly, the saved gems
    // and the paid count as they were, so the player can try again or decline.
    EXPECT_TRUE(open(offer));
    EXPECT_EQ(hero->getStatus(), STATUS_DIE);
    EXPECT_EQ(gemsSaved(), 5);
    EXPECT_EQ(CMainGameScene::sm_iUseFuHuoCiShu, 0);
    // The shortage warning is added to the offer itself, not to the scene, so it is looked for
    // among the offer's children.
    RefPtr<CModalDialog> warning;
    for (engine::Node* child : offer->getChildren())
        if (auto* d = dynamic_cast<CModalDialog*>(child)) warning.reset(d);
    ASSERT_TRUE(warning);
    EXPECT_EQ(warning->getModelType(), EMODAL_WARN);
    auto* label = dynamic_cast<engine::ui::Label*>(widget(warning.get(), "Label_xinxi"));
    ASSERT_NE(label, nullptr);
    EXPECT_NE(label->getStringValue().find("不足"), std::string::npos);
    harness.stepSeconds(1.1f);
    EXPECT_FALSE(open(warning));
    EXPECT_TRUE(open(offer)) << "the warning closed alone";

    // 9 + 17 gems: two paid revives, leaving 3 in both the profile and the fly.
    saveGems(29);
    // The gems were raised while the offer stood open, so the price is checked against the saved
    // profile at the moment of the tap: 29 - 9 = 20. The fly's own count must follow to 20, or a
    // later save from it could undo the payment.
    tapWidget(offer.get(), "Button_fuhuo_ok");
    EXPECT_FALSE(open(offer));
    EXPECT_EQ(gemsSaved(), 20);
    EXPECT_EQ(hero->getProperty().jewel.getValue(), 20);
    EXPECT_EQ(CMainGameScene::sm_iUseFuHuoCiShu, 1);

    dieAndOffer();
    // One paid revive has been used, so the price is now 17, and 20 - 17 leaves 3.
    EXPECT_EQ(atlas("LabelAtlas_zuanshi"), "17");
    tapWidget(offer.get(), "Button_fuhuo_ok");
    EXPECT_EQ(gemsSaved(), 3);
    EXPECT_EQ(hero->getProperty().jewel.getValue(), 3);
    EXPECT_EQ(hero->getStatus(), STATUS_SUPER_ALL);
    EXPECT_EQ(UtilTools::getIntegerForKey("cvzxv"), 3) << "paid revives leave the free count";
}

TEST(RevivePrice, RisesWithEachPaidReviveAndStaysAtTheTop)
{
    // Each pair is the number of paid revives already used and the price of the next. A negative
    // count is taken as 0, and from 4 on the price stays at 53, so a large count never reads past
    // the last price.
    const int expected[][2] = {{-1, 9}, {0, 9}, {1, 17}, {2, 26}, {3, 37}, {4, 53}, {5, 53}, {40, 53}};
    for (const auto& c : expected) EXPECT_EQ(CModalDialog::fuHuoPrice(c[0]), c[1]) << c[0];
}

TEST_F(ReviveTest, OnTheTutorialLevelAFreeReviveIsNotCounted)
{
    // With "nl" at 0 the offer shows neither the free count nor a price, and accepting it leaves
    // "cvzxv" at 0, so the three free revives remain for later levels.
    UtilTools::setIntegerForKey("nl", 0);
    startRun(flytest::kEmptyMap);
    dieAndOffer();
    EXPECT_FALSE(shown("ImageView_fuhuo_free"));
    EXPECT_FALSE(shown("ImageView_fuhuo_buy"));
    tapWidget(offer.get(), "Button_fuhuo_ok");
    EXPECT_FALSE(open(offer));
    EXPECT_EQ(UtilTools::getIntegerForKey("cvzxv"), 0);
}

TEST_F(ReviveTest, DecliningKeepsTheWorldStoppedAndEndsTheGame)
{
    startRun(flytest::kEmptyMap);
    dieAndOffer();
    tapWidget(offer.get(), "Button_fuhuo_cancle");
    EXPECT_FALSE(open(offer));
    // The offer had stopped the layer. Declining must not start it again, or the world would run
    // on behind the results panel.
    EXPECT_FALSE(layer()->isRunning());
    EXPECT_EQ(hero->getStatus(), STATUS_DIE);
    EXPECT_EQ(UtilTools::getIntegerForKey("cvzxv"), 0);
    EXPECT_NE(gameScene()->getAccountsPanel(), nullptr) << "the results panel is up";
    EXPECT_FALSE(gameScene()->getAllowPause());
}

TEST_F(ReviveTest, ARevivedRunMayBePausedAgain)
{
    startRun(flytest::kEmptyMap);
    dieAndOffer();
    // Pausing is barred while the offer is open. A revive has to lift this again, while declining
    // leaves it in place.
    EXPECT_FALSE(gameScene()->getAllowPause());
    tapWidget(offer.get(), "Button_fuhuo_ok");
    EXPECT_TRUE(gameScene()->getAllowPause());
}

TEST_F(ReviveTest, DecliningAChallengeOpensTheChallengeResult)
{
    // Set before the run starts. In a challenge, declining leads first to the challenge result and
    // only then to the results panel.
    CGameManager::getInstance()->setIsChanllengeLevel(true);
    startRun(flytest::kEmptyMap);
    dieAndOffer();
    tapWidget(offer.get(), "Button_fuhuo_cancle");
    EXPECT_FALSE(open(offer));
    CModalDialog* result = nullptr;
    for (engine::Node* child : gameScene()->getChildren())
        if (auto* d = dynamic_cast<CModalDialog*>(child)) result = d;
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->getModelType(), EMODAL_TIAOZHAN_RESULT);
    // The text carries the outcome: empty stands for a failed challenge, and the drawing test
    // below passes "success" for the other case.
    EXPECT_EQ(result->getText(), "");
    int gems = hero->getProperty().jewel.getValue();
    // Keeps the dialog alive after it removes itself, so that its parent can still be read as null
    // below.
    RefPtr<CModalDialog> held(result);

    // The failure picture for two seconds, no reward, then the results panel.
    harness.step(1);
    ASSERT_NE(result->getContent(), nullptr);
    EXPECT_FALSE(result->getContent()->getWidgetByName("ImageView_chenggong")->isVisible());
    EXPECT_TRUE(result->getContent()->getWidgetByName("ImageView_shibai")->isVisible());
    // Together with the frames before it this stays just under two seconds, and the next 0.3 pass
    // them. The panel must be missing at the first check and present at the second.
    harness.stepSeconds(1.8f);
    EXPECT_EQ(result->getParent(), gameScene());
    EXPECT_EQ(gameScene()->getAccountsPanel(), nullptr);
    harness.stepSeconds(0.3f);
    EXPECT_EQ(result->getParent(), nullptr);
    EXPECT_NE(gameScene()->getAccountsPanel(), nullptr);
    EXPECT_EQ(hero->getProperty().jewel.getValue(), gems) << "a failed challenge pays nothing";
}

TEST_F(ReviveTest, TheCauseOfDeathPicksThePicture)
{
    startRun(flytest::kEmptyMap);
    struct Case {
        int reason;
        const char* picture;
    };
    const Case cases[] = {{0, "scence/mainscene/qingwa.png"},      {1, "scence/mainscene/die_zhizhu3.png"},
                          {3, "scence/mainscene/die_zhizhu1.png"}, {4, "scence/mainscene/die_tilibuzu.png"},
                          {6, "scence/mainscene/die_penqi.png"},   {7, "scence/mainscene/hupao.png"}};
    std::string unknown;
    for (const Case& c : cases) {
        RefPtr<CModalDialog> d(CModalDialog::addModalDialog(EMODAL_FUHUO, gameScene(), c.reason, ""));
        harness.step(1);
        EXPECT_EQ(picture(d.get(), "ImageView_tishi"), c.picture) << c.reason;
        d->close();
    }
    // An unknown cause keeps the file's own picture.
    RefPtr<CModalDialog> d(CModalDialog::addModalDialog(EMODAL_FUHUO, gameScene(), 99, ""));
    harness.step(1);
    // Made without any cause, this dialog keeps the picture from its layout. Comparing with it
    // avoids writing that picture's name into the test.
    RefPtr<CModalDialog> plain(CModalDialog::create(EMODAL_FUHUO, ""));
    gameScene()->addChild(plain.get());
    harness.step(1);
    EXPECT_EQ(picture(d.get(), "ImageView_tishi"), picture(plain.get(), "ImageView_tishi"));
}

} // namespace

// --- Drawn over a level -----------------------------------------------------------------------------------

namespace {

struct ModalDialogDrawTest : ModalDialogTest {
    // Comes back null when no offscreen renderer can be made, so the tests that draw assert it
    // first. The size fits the 800 by 480 screen, so pixels and screen points match one to one.
    std::unique_ptr<engine::SdlRenderer> renderer = engine::SdlRenderer::createOffscreen(800, 480);

    /// Draws the running scene once; saved under $DIALOG_SHOTS when it is set, to look at.
    void draw(const std::string& name)
    {
        // Cleared first: a test map without scenery would show the frame before through it.
        renderer->beginFrame();
        // The renderer is attached for a single frame, so steps run elsewhere in a test draw
        // nothing and the picture stays as the last draw left it.
        harness.setRenderer(renderer.get());
        harness.step(1);
        harness.setRenderer(nullptr);
        if (const char* dir = std::getenv("DIALOG_SHOTS")) renderer->saveImage(std::string(dir) + "/" + name + ".png");
    }

    std::vector<engine::Color4B> samples()
    {
        std::vector<engine::Color4B> out;
        // 20 rows of 25 points, 500 in all, over the middle of the screen. The order is fixed, so
        // the same index means the same pixel in two sets of samples.
        for (int y = 120; y < 360; y += 12)
            for (int x = 250; x < 550; x += 12) out.push_back(renderer->readPixel(x, y));
        return out;
    }
};

TEST_F(ModalDialogDrawTest, EachDialogCoversTheMiddleOfTheLevel)
{
    ASSERT_TRUE(renderer);
    startRun();
    draw("level");
    std::vector<engine::Color4B> level = samples();
    const std::pair<EModalType, const char*> kinds[] = {
        {EMODAL_LOADING, "loading"}, {EMODAL_SET, "settings"}, {EMODAL_WARN, "warning"}, {EMODAL_PAUSE, "pause"},
        {EMODAL_QUIT, "quit"},       {EMODAL_HELP, "help"},    {EMODAL_FUHUO, "revive"}};
    for (const auto& kind : kinds) {
        // One call serves all kinds: the cause 4 matters to the revive offer and the text to the
        // warning.
        RefPtr<CModalDialog> d(CModalDialog::addModalDialog(kind.first, gameScene(), 4, "体力不足 "));
        ASSERT_TRUE(d);
        draw(kind.second);
        std::vector<engine::Color4B> now = samples();
        // A sample counts as changed when its three channel differences add up to more than 30, so
        // slight shifts in colour are left out.
        int changed = 0;
        for (std::size_t i = 0; i < now.size(); ++i)
            changed +=
                std::abs(now[i].r - level[i].r) + std::abs(now[i].g - level[i].g) + std::abs(now[i].b - level[i].b) >
                30;
        // The loading sprite is small; every panel hides most of the middle.
        int share = kind.first == EMODAL_LOADING ? 4 : 2;
        // Of the 500 samples more than 250 must change for a panel, and more than 125 for the
        // loading sprite.
        EXPECT_GT(changed * share, static_cast<int>(now.size())) << kind.second << " covers the middle";
        d->close();
        // The revive offer stopped the world; start it again for the next one.
        if (kind.first == EMODAL_FUHUO) layer()->onEnter();
    }
}

/// The latest drawing number in `node`'s subtree, leaving out `skip`'s.
long lastDrawnIn(engine::Node* node, const engine::Node* skip)
{
    // Leaves out the skipped node together with everything below it. The pause dialog is a child
    // of the HUD, so without this it would be compared with its own drawing number.
    if (node == skip) return 0;
    long last = node->getDrawOrder();
    for (engine::Node* child : node->getChildren()) last = std::max(last, lastDrawnIn(child, skip));
    return last;
}

// Whatever a run opens over itself (the results, the revive offer, pause, a warning, and the hub's
// quit, settings, help, the challenge result) is drawn after the whole HUD and dims it once.
TEST_F(ModalDialogDrawTest, EveryDialogOverARunIsDrawnAboveTheHudAndDimsIt)
{
    ASSERT_TRUE(renderer);
    struct Case {
        const char* name;
        std::function<engine::Node*()> open; // as the run opens it; returns what it added
    };
    // Builds the opener without running it. The scene is looked up when the opener is called, so
    // it is the scene of the run just started and not one that existed when the table was made.
    auto onScene = [this](EModalType kind, const char* text) {
        return
            [this, kind, text]() -> engine::Node* { return CModalDialog::addModalDialog(kind, gameScene(), 4, text); };
    };
    const Case cases[] = {
        {"results",
         [this]() -> engine::Node* {
             gameScene()->accounts();
             return gameScene()->getAccountsPanel();
         }},
        {"revive",
         [this]() -> engine::Node* {
             gameScene()->addOver(4);
             for (engine::Node* child : gameScene()->getChildren())
                 if (auto* d = dynamic_cast<CModalDialog*>(child)) return d;
             return nullptr;
         }},
        {"pause",
         [this]() -> engine::Node* {
             harness.pressBack();
             return hud()->getModalDialog();
         }},
        {"warning", onScene(EMODAL_WARN, "钻石不足 ")},
        {"quit", onScene(EMODAL_QUIT, "")},
        {"settings", onScene(EMODAL_SET, "")},
        {"help", onScene(EMODAL_HELP, "")},
        {"challenge result", onScene(EMODAL_TIAOZHAN_RESULT, "success")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts a new run with this value at its maximum, so nothing used up in the
        // case before carries over.
        setLefe(hero->getProperty().maxLefe);
        startRun(flytest::kEmptyMap);
        harness.stepSeconds(3.0f); // past the opening banner
        Widget* pauseButton = hud()->getWidgetTree()->getWidgetByName("Button_51");
        ASSERT_NE(pauseButton, nullptr);
        Vec2 at = pauseButton->convertToWorldSpaceAR(Vec2(0, 0));
        draw(std::string("hud_") + c.name);
        // Screen points count from the bottom and the renderer's rows from the top, hence 480 - y.
        engine::Color4B plain = renderer->readPixel(static_cast<int>(at.x), static_cast<int>(480 - at.y));
        ASSERT_GT(plain.r + plain.g + plain.b, 300) << "the pause button is bright enough to see a dim";

        // Held here, since the checks below still need the node after another frame has run.
        RefPtr<engine::Node> opened(c.open());
        ASSERT_TRUE(opened);
        draw(std::string("over_hud_") + c.name);
        // The drawing numbers are brought up to date after the node was added; older ones would
        // not show where it now stands.
        Director::getInstance()->refreshDrawOrder();
        EXPECT_GT(opened->getDrawOrder(), lastDrawnIn(hud(), opened.get())) << "drawn after the HUD";

        // One dim of (24, 14, 6) at 150 over the button; the panel itself stays clear of it.
        engine::Color4B dimmed = renderer->readPixel(static_cast<int>(at.x), static_cast<int>(480 - at.y));
        // Ordinary blending with weights 150 and 255 - 150 = 105. A red of 200 becomes (200 * 105
        // + 24 * 150) / 255 = 96. Dimmed twice it would be 53, far outside the tolerance of 6, so
        // the check also catches a second dim.
        auto expected = [](int below, int dim) { return (below * 105 + dim * 150) / 255; };
        EXPECT_NEAR(dimmed.r, expected(plain.r, 24), 6);
        EXPECT_NEAR(dimmed.g, expected(plain.g, 14), 6);
        EXPECT_NEAR(dimmed.b, expected(plain.b, 6), 6);
        // A case may leave the shared Director paused, and the next one needs a running world to
        // get past the opening banner.
        Director::getInstance()->resume();
    }
}

TEST_F(ModalDialogDrawTest, ThePaidOfferShowsItsPriceAndTheShortageWarningStandsOverIt)
{
    ASSERT_TRUE(renderer);
    // With the free revives used up, the offer asks for gems. The test saves none itself, so it
    // counts on the set-up's profile holding fewer than the 9 asked.
    UtilTools::setIntegerForKey("cvzxv", 3);
    startRun();
    RefPtr<CModalDialog> offer(CModalDialog::addModalDialog(EMODAL_FUHUO, gameScene(), 2, ""));
    draw("revive_paid");
    std::vector<engine::Color4B> paid = samples();
    tapWidget(offer.get(), "Button_fuhuo_ok");
    draw("revive_paid_warning");
    std::vector<engine::Color4B> warned = samples();
    int changed = 0;
    for (std::size_t i = 0; i < warned.size(); ++i)
        changed +=
            std::abs(warned[i].r - paid[i].r) + std::abs(warned[i].g - paid[i].g) + std::abs(warned[i].b - paid[i].b) >
            30;
    // The warning is smaller than a panel, so more than 125 of the 500 samples are enough.
    EXPECT_GT(changed * 4, static_cast<int>(warned.size())) << "the warning shows over the offer";
}

TEST_F(ModalDialogDrawTest, InATurnedLevelPauseAndReviveStandTurnedInTheMiddle)
{
    ASSERT_TRUE(renderer);
    CGameManager::getInstance()->setDiection(-1);
    // Any value but 0 keeps this from being the tutorial level, whose revive offer looks
    // different.
    UtilTools::setIntegerForKey("nl", 5);
    startRun();
    draw("turned_level");
    std::vector<engine::Color4B> level = samples();
    for (EModalType kind : {EMODAL_PAUSE, EMODAL_FUHUO}) {
        RefPtr<CModalDialog> d(CModalDialog::addModalDialog(kind, gameScene(), 1, ""));
        draw(kind == EMODAL_PAUSE ? "turned_pause" : "turned_revive");
        std::vector<engine::Color4B> now = samples();
        int changed = 0;
        for (std::size_t i = 0; i < now.size(); ++i)
            changed +=
                std::abs(now[i].r - level[i].r) + std::abs(now[i].g - level[i].g) + std::abs(now[i].b - level[i].b) >
                30;
        EXPECT_GT(changed * 2, static_cast<int>(now.size())) << kind;
        // The panel itself, not only its dimming, stands in the middle of the screen.
        Widget* tree = widget(d.get(), "Panel_root");
        ASSERT_NE(tree, nullptr);
        engine::Size size = tree->getContentSize();
        // Half the content size, measured from the panel's own corner, is its centre whatever its
        // anchor or rotation, so the check holds for the turned panel too.
        Vec2 centre = tree->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
        EXPECT_NEAR(centre.x, 400, 1) << kind;
        EXPECT_NEAR(centre.y, kind == EMODAL_PAUSE ? 270 : 240, 1) << kind;
        EXPECT_FLOAT_EQ(tree->getRotation(), -90);
        d->close();
        // Starts the layer again before the next kind is opened, since the revive offer stops it.
        layer()->onEnter();
    }
}

TEST_F(ModalDialogDrawTest, ShareSavesTheRunningSceneAsAJpegAndOffersItThroughTheHostsSharer)
{
    startRun();
    // The sharer is global. Removing it in a destructor also covers the early return of a failed
    // ASSERT, so no later test finds this one's recorder installed.
    struct SharerRemoved {
        ~SharerRemoved() { engine::Share::setSharer(nullptr); }
    } removed;
    engine::RecordingSharer& sharer = engine::RecordingSharer::install();
    std::string path = harness.writableDir() + "screenshot.jpg";
    EXPECT_TRUE(CModalDialog::share());
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    unsigned char head[2] = {0, 0};
    EXPECT_EQ(std::fread(head, 1, 2, f), 2u);
    std::fclose(f);
    // A JPEG file begins with the bytes FF D8, so this tells a real JPEG from another format saved
    // under the same name.
    EXPECT_EQ(head[0], 0xFF);
    EXPECT_EQ(head[1], 0xD8);
    ASSERT_EQ(sharer.requests().size(), 1u);
    EXPECT_EQ(sharer.requests()[0].imagePath, path);

    // The host's refusal is the share's failure.
    sharer.setAnswer(false);
    EXPECT_FALSE(CModalDialog::share());
    // The refused request is recorded as well, which makes two. The last part relies on this count
    // staying at 2.
    EXPECT_EQ(sharer.requests().size(), 2u);

    // A screenshot that cannot be saved is never offered, not even the one saved before.
    sharer.setAnswer(true);
    // Creates an ordinary file where the next line expects a folder. Nothing can be saved beneath
    // it, so the screenshot is sure to fail.
    std::fclose(std::fopen((harness.writableDir() + "not-a-folder").c_str(), "w"));
    engine::FileUtils::getInstance().setWritablePath(harness.writableDir() + "not-a-folder/");
    EXPECT_FALSE(CModalDialog::share());
    // The writable path is shared, so it is put back before anything else needs to save.
    engine::FileUtils::getInstance().setWritablePath(harness.writableDir());
    EXPECT_EQ(sharer.requests().size(), 2u);
}

} // namespace
