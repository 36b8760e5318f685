// The application's lifecycle: background time, music on return, and the hub's time-away count.
#include "Classes/Data/CDataTools.h"
#include "Classes/Data/UtilTools.h"
#include "Classes/Run/AppDelegate.h"
#include "engine/audio/AudioEngine.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/testing/Harness.h"

#include <gtest/gtest.h>

namespace {

using engine::AudioEngine;

// Drives the application through launch, background and return, and observes the effects on the
// director, the saved time and the recorded audio actions. The harness supplies a clock the tests
// move by hand, so time away is exact. The globals isfirst and inbacktime, the scene factory and
// the audio backend outlive a test, so the fixture resets them. The harness is declared before the
// app and so is built first and destroyed last.
struct AppDelegateTest : ::testing::Test {
    engine::Harness harness;
    AppDelegate app;
    void SetUp() override
    {
        AudioEngine::getInstance()->useRecordingBackend();
        AudioEngine::getInstance()->clearRecorded();
        isfirst = true;
        inbacktime = 0;
    }
    void TearDown() override
    {
        isfirst = true;
        inbacktime = 0;
        AppDelegate::setFirstSceneFactory(nullptr);
        AudioEngine::getInstance()->setBackend(nullptr);
    }
    // Counts since the last clearRecorded, so a figure covers the whole test and not just the
    // latest step.
    int count(const std::string& action)
    {
        int n = 0;
        for (const auto& e : AudioEngine::getInstance()->recorded()) n += e.action == action;
        return n;
    }
};

TEST_F(AppDelegateTest, LaunchSetsTheDesignAndRunsTheFirstScene)
{
    engine::Scene* first = engine::Scene::create();
    AppDelegate::setFirstSceneFactory([first] { return first; });
    engine::Director::getInstance()->setFrameSize(1920, 1080);
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), first);
    // The frame is 1080 high, yet the visible height stays at the design's 480.
    EXPECT_EQ(engine::Director::getInstance()->getVisibleSize().height, 480);
    EXPECT_NEAR(engine::Director::getInstance()->getAnimationInterval(), 1.0 / 60, 1e-9);
    EXPECT_FALSE(engine::Director::getInstance()->isDisplayStats());
}

TEST_F(AppDelegateTest, BackgroundSavesTheTimeStopsTheLoopAndPausesTheMusic)
{
    harness.setClock(1800000000);
    app.applicationDidEnterBackground();
    EXPECT_FALSE(engine::Director::getInstance()->isAnimating());
    EXPECT_EQ(CDataTools::GetInBackTime(), 1800000000);
    EXPECT_EQ(count("pauseMusic"), 1);
}

TEST_F(AppDelegateTest, ReturningCountsTimeAwayOnlyWhileAHubExists)
{
    harness.setClock(1800000000);
    app.applicationDidEnterBackground();
    harness.advanceClock(125);
    app.applicationWillEnterForeground();  // no hub: isfirst is still true
    EXPECT_TRUE(engine::Director::getInstance()->isAnimating());
    EXPECT_EQ(inbacktime, 0);

    isfirst = false;  // what the hub does while it exists
    // Going to the background again saves a new time, 1800000125. The return therefore counts 600
    // seconds and not 725, and the first absence stays uncounted.
    app.applicationDidEnterBackground();
    harness.advanceClock(600);
    app.applicationWillEnterForeground();
    EXPECT_EQ(inbacktime, 600);
}

TEST_F(AppDelegateTest, MusicResumesOnReturnOnlyWhenSwitchedOn)
{
    UtilTools::setIntegerForKey("ms", 0);
    app.applicationDidEnterBackground();
    app.applicationWillEnterForeground();
    EXPECT_EQ(count("resumeMusic"), 0);
    // The first round trip left the count at 0, so the 1 expected below belongs to this one alone.
    UtilTools::setIntegerForKey("ms", 1);
    app.applicationDidEnterBackground();
    app.applicationWillEnterForeground();
    EXPECT_EQ(count("resumeMusic"), 1);
}

} // namespace
