// The attribute and task dialogs over the hub: steps and level-ups saved without undoing the hub's
// own saves, the held plus button, the task rows, collecting once and the task button's badges.
#include "Classes/Data/CDataTools.h"
#include "Classes/Data/CPropertyItem.h"
#include "Classes/Data/UtilTools.h"
#include "Classes/Menus/CMainMenuScene.h"
#include "Classes/Menus/CModalDialog.h"
#include "Classes/Run/AppDelegate.h"
#include "Classes/Run/CGameManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/RefPtr.h"
#include "engine/testing/Harness.h"
#include "engine/ui/Label.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Widget.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

using engine::RefPtr;
using engine::ui::TouchEventType;
using engine::ui::Widget;

// 2026-01-01 12:00 UTC.
constexpr long kNoon = 1767225600 + 12 * 3600;

// Drives the hub and its dialogs by calling their click handlers directly, then judges the result
// by reading the stored profile back. The harness starts at kNoon, which the task tests rely on
// for the current day; every test gets a fresh fixture and so a fresh harness.
struct ProgressionDialogsTest : ::testing::Test {
    engine::Harness harness{engine::Size(800, 480), kNoon};

    void SetUp() override
    {
        // Local time must be UTC so that kNoon falls on 2026-01-01 wherever the tests run. tzset
        // follows because the C library keeps the zone it read earlier.
        setenv("TZ", "UTC", 1);
        tzset();
        engine::AudioEngine::getInstance()->useRecordingBackend();
        // A global that outlives the fixture, so a value left by an earlier test must not reach
        // this one.
        inbacktime = 0;
    }
    void TearDown() override
    {
        // The empty scene takes the hub's place and gets two frames before the hero pointer is
        // cleared, because CGameManager is shared by all tests.
        harness.runScene(engine::Scene::create());
        harness.step(2);
        CGameManager::getInstance()->setHeroMain(nullptr);
    }

    // Loads the stored profile, lets the callback alter it and stores the whole again, so fields
    // the callback leaves alone keep their values. Called while a dialog is open, it plays a
    // second writer. A failed save ends this helper, not the calling test.
    static void changeProfile(const std::function<void(StructDef::SHERO&)>& change)
    {
        RefPtr<CPropertyItem> item(CPropertyItem::create());
        CDataTools::getRoleData(item.get());
        change(*item->m_uProperty.pHero);
        ASSERT_TRUE(CDataTools::saveRoleDatas(item.get()));
    }
    // Loads into a new item on each call, so the result is what was stored and not what a hub or
    // dialog holds in memory. It is returned by value because the item is released on return.
    static StructDef::SHERO savedProfile()
    {
        RefPtr<CPropertyItem> item(CPropertyItem::create());
        CDataTools::getRoleData(item.get());
        return *item->m_uProperty.pHero;
    }
    // Overwrites the whole task record of a new item and stores it. To have an effect on the hub
    // this must run before openHub, where the tasks' day is looked at.
    static void saveTasks(const StructDef::STASK& task)
    {
        RefPtr<CPropertyItem> item(CPropertyItem::create());
        *item->resetTask() = task;
        ASSERT_TRUE(CDataTools::SaveTask(item.get()));
    }

    CMainMenuScene* openHub()
    {
        harness.runScene(CMainMenuScene::scene());
        return CGameManager::getInstance()->getMainMenuScene();
    }
    // The widget is a stand-alone one with nothing but its name set, so this skips hit testing and
    // exercises just the handler's choice by name.
    static void press(CMainMenuScene* hub, const char* name)
    {
        RefPtr<Widget> button(Widget::create());
        button->setName(name);
        hub->onClick(button.get(), TouchEventType::Ended);
    }
    // The dialog's own widget, so its handler sees what a finger would press.
    static Widget* widget(CModalDialog* dialog, const char* name)
    {
        // A missing dialog, content or widget is recorded as a failure under its name and gives
        // null, which the helpers below turn into a harmless value instead of a crash.
        Widget* w = dialog && dialog->getContent() ? dialog->getContent()->getWidgetByName(name) : nullptr;
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // The release is the default. The plus button also needs Began, which makes the first step and
    // starts the repetition; Ended then has to follow unless the test wants the button held.
    static void press(CModalDialog* dialog, const char* name, TouchEventType type = TouchEventType::Ended)
    {
        if (Widget* w = widget(dialog, name)) dialog->onClick(w, type);
    }
    // A missing widget or one that isn't a Label reads as an empty string.
    static std::string text(CModalDialog* dialog, const char* name)
    {
        auto* label = dynamic_cast<engine::ui::Label*>(widget(dialog, name));
        return label ? label->getStringValue() : "";
    }
    // -1 lies outside the range of a bar, so a missing or wrongly typed widget can't pass for a
    // real percentage.
    static int percent(CModalDialog* dialog, const char* name)
    {
        auto* bar = dynamic_cast<engine::ui::LoadingBar*>(widget(dialog, name));
        return bar ? bar->getPercent() : -1;
    }
    // Counts direct children of the parent with exactly this text. The match includes trailing
    // spaces, so the expected strings must keep theirs.
    static int warnings(engine::Node* parent, const std::string& message)
    {
        int n = 0;
        for (engine::Node* child : parent->getChildren())
            if (auto* d = dynamic_cast<CModalDialog*>(child); d && d->getModelType() == EMODAL_WARN && d->getText() == message)
                ++n;
        return n;
    }
};

TEST_F(ProgressionDialogsTest, StepsAndLevelUpsKeepWhatTheHubSavedMeanwhile)
{
    // The dialog opens on stamina 3. Any later save made from a copy taken at that moment would
    // bring the 3 back, which the checks at the end would notice.
    changeProfile([](StructDef::SHERO& h) {
        h.xingdongli = 3;
        h.leavesPoint = 2;
        h.coinmoney = 10000;
    });
    CMainMenuScene* hub = openHub();
    press(hub, "Button_shuxing");
    CModalDialog* dialog = hub->getModalDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->getModelType(), EMODAL_SHUXING);

    // The hub's stamina tick and a potion purchase save while the dialog is open.
    changeProfile([](StructDef::SHERO& h) {
        h.xingdongli = 5;
        h.xingdongliyao = 2;
    });
    // Picks the attribute that the plus button raises.
    press(dialog, "Button_tili");
    press(dialog, "Button_jia", TouchEventType::Began);
    press(dialog, "Button_jia", TouchEventType::Ended);
    press(dialog, "Button_shengji");
    // Another outside save, now after the level-up, so the second step has to start from the
    // stored profile too.
    changeProfile([](StructDef::SHERO& h) { h.xingdongli = 4; });
    press(dialog, "Button_jia", TouchEventType::Began);
    press(dialog, "Button_jia", TouchEventType::Ended);
    press(dialog, "Button_exit");

    StructDef::SHERO saved = savedProfile();
    // 4 is the last value saved from outside; 3 would mean the dialog wrote its opening copy back,
    // 5 that it kept the one from the first step.
    EXPECT_EQ(saved.xingdongli, 4);
    EXPECT_EQ(saved.xingdongliyao, 2);
    EXPECT_EQ(saved.maxLefe, 208);
    EXPECT_EQ(saved.level, 2);
    // The level-up costs 100 of the 10000 coins.
    EXPECT_EQ(saved.coinmoney.getValue(), 9900);
    // Two points, less one for the first step, plus five from the level-up, less one for the
    // second step: 5.
    EXPECT_EQ(saved.leavesPoint, 2 - 1 + 5 - 1);
    EXPECT_EQ(hub->getModalDialog(), nullptr);
}

TEST_F(ProgressionDialogsTest, HoldingPlusStepsEveryFifthOfASecondUntilThePointsRunOut)
{
    changeProfile([](StructDef::SHERO& h) {
        h.leavesPoint = 3;
        // A step is worth 0.1 here, so step 4 at 5.3 becomes step 7 at 5.6 once the three points
        // are spent.
        h.fEatSpeed = 5.3f; // step 4
    });
    CMainMenuScene* hub = openHub();
    press(hub, "Button_shuxing");
    CModalDialog* dialog = hub->getModalDialog();
    ASSERT_NE(dialog, nullptr);
    press(dialog, "Button_eatSpeed");
    // Choosing an attribute is passed to the plus button through its tag.
    EXPECT_EQ(widget(dialog, "Button_jia")->getTag(), 5);
    EXPECT_EQ(text(dialog, "Label_zhanshi_num"), "4");

    // The press itself makes a step before any time passes: 3 points become 2. No Ended follows in
    // this test, so the button stays held.
    press(dialog, "Button_jia", TouchEventType::Began);
    EXPECT_EQ(savedProfile().leavesPoint, 2);
    // Just short of the first fifth of a second, so no repetition is due yet.
    harness.stepSeconds(0.19f);
    EXPECT_EQ(savedProfile().leavesPoint, 2);
    // 0.61 seconds in all: the repeats at 0.2 and 0.4 spend the last two points, and the one at
    // 0.6 finds none left and raises the warning.
    harness.stepSeconds(0.42f);
    // Three steps: whole numbers on the labels, never "6.99999".
    EXPECT_EQ(savedProfile().leavesPoint, 0);
    EXPECT_EQ(text(dialog, "Label_eatSpeed"), "7");
    EXPECT_EQ(text(dialog, "Label_zhanshi_num"), "7");
    // Step 7 of 50 is 14 percent.
    EXPECT_EQ(percent(dialog, "LoadingBar_eatSpeed"), 14);
    EXPECT_EQ(text(dialog, "Label_shengyu"), "0");
    EXPECT_EQ(warnings(dialog, "剩余属性不足 "), 1);
    ASSERT_NE(hub->getModalDialog(), nullptr);
    EXPECT_EQ(hub->getModalDialog()->getModelType(), EMODAL_WARN);
    // The repetition stopped with the warning; the warning closes after a second.
    harness.stepSeconds(1.1f);
    EXPECT_EQ(warnings(dialog, "剩余属性不足 "), 0);
    // Once the warning is gone the attribute dialog is the hub's modal dialog again, so the one
    // beneath must have been remembered.
    EXPECT_EQ(hub->getModalDialog(), dialog);
    // A tolerance is needed because sums of 0.1 in floating point are not exact.
    EXPECT_NEAR(savedProfile().fEatSpeed, 5.6f, 1e-5);
}

TEST_F(ProgressionDialogsTest, ATopStepAndTheTopLevelAreRefusedWithTheirWarnings)
{
    changeProfile([](StructDef::SHERO& h) {
        h.leavesPoint = 4;
        h.quality = 75.5f; // step 50
        h.level = 60;
        h.jewel = 100;
    });
    CMainMenuScene* hub = openHub();
    press(hub, "Button_shuxing");
    CModalDialog* dialog = hub->getModalDialog();
    ASSERT_NE(dialog, nullptr);
    // No attribute is picked first, so the plus button works on the one the dialog opens with,
    // here quality at its top step.
    press(dialog, "Button_jia", TouchEventType::Began);
    press(dialog, "Button_jia", TouchEventType::Ended);
    EXPECT_EQ(warnings(dialog, "属性已达到最大值 "), 1);
    // Lets the first warning close, so the level-up is pressed with the attribute dialog in front
    // again.
    harness.stepSeconds(1.1f);
    press(dialog, "Button_shengji");
    EXPECT_EQ(warnings(dialog, "已达到最高级"), 1);
    StructDef::SHERO saved = savedProfile();
    // A refusal must cost nothing: points, level and gems are as they were saved.
    EXPECT_EQ(saved.leavesPoint, 4);
    EXPECT_EQ(saved.level, 60);
    EXPECT_EQ(saved.jewel.getValue(), 100);
}

TEST_F(ProgressionDialogsTest, TaskRowsShowTheirProgressAndAFinishedTaskPaysOnce)
{
    StructDef::STASK task;
    // The flag picks the task of the row and the Jewel field holds the progress. The three rows
    // cover unfinished, finished and already collected.
    task.firstFlag = 1; // 500 m
    task.firstJewel = 320;
    task.twoFlag = 1; // 1500 m, finished
    task.twoJewel = 1600;
    // The collected mark shares the field with the task's number, so both are put together with an
    // or.
    task.threeFlag = 9 | StructDef::STASK::kCollectedBit;
    task.threeJewel = 400000;
    // The harness's own day, which keeps the hub from drawing new tasks over these.
    task.year = 2026;
    task.month = 1;
    task.day = 1;
    saveTasks(task);
    changeProfile([](StructDef::SHERO& h) { h.jewel = 7; });

    CMainMenuScene* hub = openHub();
    Widget* taskButton = hub->getMainUI()->getWidgetByName("Button_renwu");
    ASSERT_NE(taskButton, nullptr);
    EXPECT_EQ(taskButton->getChildByTag(88), nullptr); // the same day: no new draw
    // Tag 88 is the badge for newly drawn tasks, 8888 the one for a reward waiting to be
    // collected.
    EXPECT_NE(taskButton->getChildByTag(8888), nullptr);

    press(hub, "Button_renwu");
    CModalDialog* dialog = hub->getModalDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->getModelType(), EMODAL_TASK);
    EXPECT_EQ(text(dialog, "Label_task_exp"), "飞行距离超过500米。 ");
    EXPECT_EQ(text(dialog, "Label_shu"), "320/500");
    // 320 of 500 is 64 percent.
    EXPECT_EQ(percent(dialog, "LoadingBar_task_jindu"), 64);
    // Progress is capped at the goal for display: 1600 shows as 1500, and 400000 in the third row
    // as 300000.
    EXPECT_EQ(text(dialog, "Label_shu_2"), "1500/1500");
    EXPECT_EQ(percent(dialog, "LoadingBar_task_jindu_2"), 100);
    EXPECT_EQ(text(dialog, "Label_shu_3"), "300000/300000");
    // A row can be touched just when it is finished and not yet collected, which here holds for
    // the second alone.
    EXPECT_FALSE(widget(dialog, "Button_task_lingqu")->isTouchEnabled());
    EXPECT_TRUE(widget(dialog, "Button_task_lingqu_2")->isTouchEnabled());
    EXPECT_FALSE(widget(dialog, "Button_task_lingqu_3")->isTouchEnabled());

    // A double touch delivers the release twice.
    press(dialog, "Button_task_lingqu_2");
    press(dialog, "Button_task_lingqu_2");
    // The task pays 2 gems on top of 7; a second payment would make 11.
    EXPECT_EQ(savedProfile().jewel.getValue(), 9);
    // The hub's static gem count has to follow the stored balance.
    EXPECT_EQ(CMainMenuScene::s_iRMB, 9);
    // Nothing is left to collect, so the badge goes while the hub is still beneath the dialogs.
    EXPECT_EQ(taskButton->getChildByTag(8888), nullptr);
    CModalDialog* reward = hub->getModalDialog();
    ASSERT_NE(reward, nullptr);
    EXPECT_EQ(reward->getModelType(), EMODAL_TASK_LINGQU);
    harness.stepSeconds(1.1f);
    EXPECT_EQ(hub->getModalDialog(), dialog);
}

TEST_F(ProgressionDialogsTest, ANewDayDrawsTasksWithTheBadgeThatTheTaskButtonTakesAway)
{
    // The day before the harness's clock, across a change of month and year.
    StructDef::STASK yesterday;
    yesterday.firstFlag = 2;
    yesterday.firstJewel = 60000; // finished, but yesterday's
    yesterday.year = 2025;
    yesterday.month = 12;
    yesterday.day = 31;
    saveTasks(yesterday);
    CMainMenuScene* hub = openHub();
    Widget* taskButton = hub->getMainUI()->getWidgetByName("Button_renwu");
    ASSERT_NE(taskButton, nullptr);
    EXPECT_NE(taskButton->getChildByTag(88), nullptr);
    // Yesterday's finished task is replaced by the new draw, so its reward no longer counts as
    // waiting.
    EXPECT_EQ(taskButton->getChildByTag(8888), nullptr);
    press(hub, "Button_renwu");
    EXPECT_EQ(taskButton->getChildByTag(88), nullptr);
}

} // namespace
