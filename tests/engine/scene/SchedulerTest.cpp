// Timers and per-frame updates: firing rules, the stage, pausing and changes made mid-frame.
#include "engine/base/RefPtr.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scheduler.h"
#include "engine/testing/Harness.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using engine::Director;
using engine::Harness;
using engine::Node;
using engine::Scene;

// Checks when scheduled callbacks fire by advancing whole frames and comparing what the callbacks
// recorded. The first group goes through the stage: a harness runs a scene, nodes are added to it,
// and stepping the harness drives the director's scheduler. The SchedulerAlone group calls
// update() on a scheduler of its own with plain reference-counted targets, so order, pausing and
// lifetime show without nodes. One step adds kFrame, a sixtieth of a second, so frame counts
// convert directly to intervals: 6 frames make 0.1 s.
constexpr float kFrame = Harness::kFrame;

/// A node that records when its timers fire.
class Ticker : public Node {
public:
    // The node comes back autoreleased, so a test that keeps it across frames must give it an
    // owner, either the scene or a RefPtr.
    static Ticker* create() { return engine::createAutoreleased<Ticker>(); }
    void tick(float dt) { ticks.push_back(dt); }
    void once(float dt) { onces.push_back(dt); }
    void update(float dt) override { updates.push_back(dt); }
    // Separate lists let a test tell which callback ran, and each entry is the dt that call
    // received.
    std::vector<float> ticks, onces, updates;
};

struct SchedulerTest : ::testing::Test {
    Harness harness;
    Scene* scene = nullptr;
    void SetUp() override
    {
        scene = Scene::create();
        harness.runScene(scene);
    }
    // Returns a borrowed pointer: the scene owns the node, so the pointer is good only while the
    // node stays a child.
    Ticker* addTicker()
    {
        Ticker* t = Ticker::create();
        scene->addChild(t);
        return t;
    }
};

TEST_F(SchedulerTest, IntervalShorterThanAFrameFiresOncePerFrameWithTheFrameTime)
{
    Ticker* t = addTicker();
    // The interval fits into one frame about sixteen times, yet the timer must not catch up with
    // several calls: five frames give five calls, each passed the whole frame time.
    t->schedule(schedule_selector(Ticker::tick), 0.001f);
    harness.step(5);
    ASSERT_EQ(t->ticks.size(), 5u);
    for (float dt : t->ticks) EXPECT_FLOAT_EQ(dt, kFrame);
}

TEST_F(SchedulerTest, RepeatingTimerReceivesTheTimeSinceItLastFired)
{
    Ticker* t = addTicker();
    t->schedule(schedule_selector(Ticker::tick), 0.1f);
    harness.step(5);
    EXPECT_TRUE(t->ticks.empty());
    harness.step(1);  // 6 frames = 0.1 s
    ASSERT_EQ(t->ticks.size(), 1u);
    EXPECT_NEAR(t->ticks[0], 0.1f, 1e-5f);
    harness.step(6);
    ASSERT_EQ(t->ticks.size(), 2u);
    // The second value is 0.1 and not 0.2, because the elapsed time starts again at each firing.
    EXPECT_NEAR(t->ticks[1], 0.1f, 1e-5f);
}

TEST_F(SchedulerTest, OneSecondTimerFiresEverySixtyFrames)
{
    Ticker* t = addTicker();
    t->schedule(schedule_selector(Ticker::tick), 1.0f);
    // 59 frames come to about 0.983 s, just short of the interval. The sixtieth must fire even
    // though the time is a sum of rounded floats, and 180 frames in all give three calls.
    harness.step(59);
    EXPECT_TRUE(t->ticks.empty());
    harness.step(1);
    EXPECT_EQ(t->ticks.size(), 1u);
    harness.step(120);
    EXPECT_EQ(t->ticks.size(), 3u);
}

TEST_F(SchedulerTest, OneShotFiresOnceAfterItsDelay)
{
    Ticker* t = addTicker();
    t->scheduleOnce(schedule_selector(Ticker::once), 0.5f);
    harness.step(29);
    EXPECT_TRUE(t->onces.empty());
    harness.step(1);
    ASSERT_EQ(t->onces.size(), 1u);
    EXPECT_NEAR(t->onces[0], 0.5f, 1e-5f);
    // A one-shot removes itself once it has fired, so the selector no longer counts as scheduled
    // and the next 120 frames add nothing.
    EXPECT_FALSE(t->isScheduled(schedule_selector(Ticker::once)));
    harness.step(120);
    EXPECT_EQ(t->onces.size(), 1u);
}

TEST_F(SchedulerTest, RepeatCountFiresRepeatPlusOneTimes)
{
    Ticker* t = addTicker();
    // The arguments after the selector are interval, repeat count and delay. The count is of extra
    // calls: 2 repeats after the first make 3 calls, although 10 frames run.
    t->schedule(schedule_selector(Ticker::tick), 0.0f, 2, 0.0f);
    harness.step(10);
    EXPECT_EQ(t->ticks.size(), 3u);
}

TEST_F(SchedulerTest, NodeOffTheStageRunsNoTimersUntilItJoins)
{
    // The RefPtr keeps the node alive while it has no parent, both here and between the removals
    // below.
    engine::RefPtr<Ticker> t(Ticker::create());
    t->schedule(schedule_selector(Ticker::tick), 0.0f);
    t->scheduleUpdate();
    harness.step(10);
    EXPECT_TRUE(t->ticks.empty());
    EXPECT_TRUE(t->updates.empty());
    scene->addChild(t.get());
    harness.step(2);
    // Exactly two calls: the ten frames spent off the stage are not made up on joining.
    EXPECT_EQ(t->ticks.size(), 2u);
    EXPECT_EQ(t->updates.size(), 2u);
    // Removed without clean-up: paused, not forgotten.
    t->removeFromParentAndCleanup(false);
    harness.step(5);
    EXPECT_EQ(t->ticks.size(), 2u);
    scene->addChild(t.get());
    harness.step(1);
    EXPECT_EQ(t->ticks.size(), 3u);
    // Removed with clean-up: gone for good.
    t->removeFromParentAndCleanup(true);
    scene->addChild(t.get());
    harness.step(5);
    EXPECT_EQ(t->ticks.size(), 3u);
}

TEST_F(SchedulerTest, PausedDirectorStopsTimersAndTheirTimeDoesNotCount)
{
    Ticker* t = addTicker();
    t->schedule(schedule_selector(Ticker::tick), 0.5f);
    harness.step(20);
    Director::getInstance()->pause();
    // 600 frames would be 10 s, enough for twenty firings, but none of it counts. The 20 frames
    // before the pause are kept, so 10 more reach 30 frames, which is 0.5 s.
    harness.step(600);
    EXPECT_TRUE(t->ticks.empty());
    Director::getInstance()->resume();
    harness.step(9);
    EXPECT_TRUE(t->ticks.empty());
    harness.step(1);
    EXPECT_EQ(t->ticks.size(), 1u);
}

TEST_F(SchedulerTest, UpdatesRunByPriorityThenTimers)
{
    std::vector<std::string> order;
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    scene->addChild(a);
    scene->addChild(b);
    scene->addChild(c);
    auto* s = Director::getInstance()->getScheduler();
    // The lower number runs first, so b goes ahead of a although it was scheduled later. Nodes a
    // and c share priority 5 and keep the order in which they were scheduled.
    s->scheduleUpdate(a, 5, false, [&](float) { order.push_back("a5"); });
    s->scheduleUpdate(b, -1, false, [&](float) { order.push_back("b-1"); });
    s->scheduleUpdate(c, 5, false, [&](float) { order.push_back("c5"); });
    a->schedule("t", [&](float) { order.push_back("timer"); });
    harness.step(1);
    EXPECT_EQ(order, (std::vector<std::string>{"b-1", "a5", "c5", "timer"}));
}

TEST_F(SchedulerTest, ChangesMadeInsideACallBackTakeEffectSafely)
{
    Ticker* t = addTicker();
    int fired = 0, late = 0;
    t->schedule("self-removing", [&](float) {
        ++fired;
        // The callback unschedules the timer that is running it and then still uses its captures,
        // so the closure has to survive until the call returns.
        t->unschedule("self-removing");
        t->schedule("added", [&](float) { ++late; });
    });
    harness.step(1);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(late, 0);  // a timer added mid-frame starts next frame
    harness.step(3);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(late, 3);
}

TEST_F(SchedulerTest, NodeDestroyedInsideItsOwnTimerIsSafe)
{
    Ticker* t = addTicker();
    int fired = 0;
    // Once this has run, t points to a destroyed node, so the checks after the step look only at
    // the counter and the scene.
    t->schedule("bye", [&, t](float) {
        ++fired;
        t->removeFromParent();  // drops the last owner while its timer runs
    });
    harness.step(3);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

/// Takes over the creator's reference.
template <class T>
engine::RefPtr<T> adopt(T* object)
{
    // The RefPtr takes its own reference before the creator's is released. The other way round,
    // the count would reach zero and the object would be destroyed before it could be returned.
    engine::RefPtr<T> owned(object);
    object->release();
    return owned;
}

/// A bare scheduler target, no node or director involved.
struct Target : engine::Ref {
    std::vector<float> fired;
    void tick(float dt) { fired.push_back(dt); }
};

TEST(SchedulerAlone, TearingDownTargetsOneByOneLeavesTheOthersFiringInOrder)
{
    engine::RefPtr<engine::Scheduler> s(adopt(new engine::Scheduler()));
    std::vector<engine::RefPtr<Target>> targets;
    std::vector<int> order;
    for (int i = 0; i < 40; ++i) {
        targets.push_back(adopt(new Target()));
        // All forty timers share the key "k", so it is the target together with the key that
        // identifies a timer. The index is captured by value because the loop variable changes
        // before any callback runs.
        s->schedule(targets.back().get(), "k", [&order, i](float) { order.push_back(i); }, 0, engine::kRepeatForever,
                    0, false);
    }
    // Remove the even ones outside a frame, one at a time, as a level teardown does.
    for (int i = 0; i < 40; i += 2) s->unscheduleAllForTarget(targets[i].get());
    // One update runs the twenty survivors, 1, 3, 5 up to 39, in the order they were scheduled:
    // removals must not reorder what is left.
    s->update(kFrame);
    std::vector<int> odd;
    for (int i = 1; i < 40; i += 2) odd.push_back(i);
    EXPECT_EQ(order, odd);
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(s->isScheduled(targets[i].get(), "k"), i % 2 == 1) << i;
    }
    // A removed target can be scheduled again, and runs after the survivors.
    s->schedule(targets[0].get(), "k", [&order](float) { order.push_back(100); }, 0, engine::kRepeatForever, 0,
                false);
    order.clear();
    s->update(kFrame);
    odd.push_back(100);
    EXPECT_EQ(order, odd);
}

TEST(SchedulerAlone, UnscheduledCallBackLetsGoOfWhatItHoldsAtOnce)
{
    engine::RefPtr<engine::Scheduler> s(adopt(new engine::Scheduler()));
    engine::RefPtr<Target> owner(adopt(new Target()));
    std::vector<engine::RefPtr<Target>> others;
    // The other timers make sure the one under test is removed from a scheduler that stays
    // populated.
    for (int i = 0; i < 10; ++i) {
        others.push_back(adopt(new Target()));
        s->schedule(others.back().get(), schedule_selector(Target::tick), 0, engine::kRepeatForever, 0, false);
    }
    engine::RefPtr<Target> held(adopt(new Target()));
    // Taken while `held` is still owned locally, so the count already includes the object that the
    // closure will share.
    const std::int64_t before = engine::Ref::liveCount();
    s->schedule(owner.get(), "hold", [h = held](float) { (void)h; }, 0, engine::kRepeatForever, 0, false);
    // The closure's copy is now the only owner. The live count stays the same here and drops by
    // one at unschedule(), with no update in between to do the clean-up.
    held = nullptr;
    EXPECT_EQ(engine::Ref::liveCount(), before);
    s->unschedule(owner.get(), "hold");
    EXPECT_EQ(engine::Ref::liveCount(), before - 1);
}

TEST(SchedulerAlone, PausedTargetResumesWithOnlyTheTimeItRan)
{
    engine::RefPtr<engine::Scheduler> s(adopt(new engine::Scheduler()));
    engine::RefPtr<Target> a(adopt(new Target())), b(adopt(new Target()));
    s->schedule(a.get(), schedule_selector(Target::tick), 0.1f, engine::kRepeatForever, 0, false);
    s->schedule(b.get(), schedule_selector(Target::tick), 0.1f, engine::kRepeatForever, 0, false);
    for (int i = 0; i < 3; ++i) s->update(kFrame);
    s->pauseTarget(a.get());
    EXPECT_TRUE(s->isTargetPaused(a.get()));
    EXPECT_FALSE(s->isTargetPaused(b.get()));
    // These 30 frames count for b only. It runs 36 frames in all and fires every 6, hence 6 calls,
    // while a gathers 3 + 3 frames and fires once.
    for (int i = 0; i < 30; ++i) s->update(kFrame);
    EXPECT_TRUE(a->fired.empty());
    s->resumeTarget(a.get());
    EXPECT_FALSE(s->isTargetPaused(a.get()));
    for (int i = 0; i < 3; ++i) s->update(kFrame);
    ASSERT_EQ(a->fired.size(), 1u);
    EXPECT_NEAR(a->fired[0], 6 * kFrame, 1e-5f);  // three frames before the pause, three after
    EXPECT_EQ(b->fired.size(), 6u);
}

TEST(SchedulerAlone, ResumedTimersKeepTheirPlaceInTheFiringOrder)
{
    engine::RefPtr<engine::Scheduler> s(adopt(new engine::Scheduler()));
    std::vector<engine::RefPtr<Target>> t;
    std::vector<int> order;
    for (int i = 0; i < 5; ++i) {
        t.push_back(adopt(new Target()));
        // Odd ones start paused, as timers of a node not yet on the stage do.
        s->schedule(t.back().get(), "k", [&order, i](float) { order.push_back(i); }, 0, engine::kRepeatForever, 0,
                    i % 2 == 1);
    }
    s->update(kFrame);
    EXPECT_EQ(order, (std::vector<int>{0, 2, 4}));
    // Timer 3 is resumed before timer 1, yet 1 fires first: the place in the order comes from
    // scheduling, not from resuming.
    s->resumeTarget(t[3].get());
    s->resumeTarget(t[1].get());
    s->pauseTarget(t[2].get());
    order.clear();
    s->update(kFrame);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 3, 4}));
}

TEST(SchedulerAlone, PausingAndResumingFromACallBackActsOnTimersStillAheadThisFrame)
{
    // Timers 1 and 3 start paused; timer 2 pauses or resumes one as it fires: what is ahead of it in the order is affected at
    // once, what it has already passed from the next frame.
    struct Case {
        const char* what;
        bool pause; // else resume
        // Index of the timer that timer 2 acts on: higher than 2 is still ahead in the frame,
        // lower has been passed.
        int other;
        std::vector<int> firstFrame, secondFrame;
    } cases[] = {
        {"resume one ahead", false, 3, {0, 2, 3, 4}, {0, 2, 3, 4}},
        {"resume one behind", false, 1, {0, 2, 4}, {0, 1, 2, 4}},
        {"pause one ahead", true, 4, {0, 2}, {0, 2}},
        {"pause one behind", true, 0, {0, 2, 4}, {2, 4}},
        {"pause itself", true, 2, {0, 2, 4}, {0, 4}},
    };
    for (const Case& c : cases) {
        engine::RefPtr<engine::Scheduler> s(adopt(new engine::Scheduler()));
        std::vector<engine::RefPtr<Target>> t;
        for (int i = 0; i < 5; ++i) t.push_back(adopt(new Target()));
        std::vector<int> order;
        // Limits the change to the first frame, so the second frame shows only its lasting effect.
        bool acted = false;
        for (int i = 0; i < 5; ++i) {
            s->schedule(t[i].get(), "k",
                        [&, i](float) {
                            // Recorded before acting, so a timer that pauses itself still appears
                            // in the first frame: {0, 2, 4}, then {0, 4}.
                            order.push_back(i);
                            if (i != 2 || acted) return;
                            acted = true;
                            if (c.pause) s->pauseTarget(t[c.other].get());
                            else s->resumeTarget(t[c.other].get());
                        },
                        0, engine::kRepeatForever, 0, i == 1 || i == 3);
        }
        // Resuming 3 from timer 2 gives 0, 2, 3, 4 at once, since 3 is yet to be reached. Resuming
        // 1 gives 0, 2, 4 now and 0, 1, 2, 4 in the next frame.
        s->update(kFrame);
        EXPECT_EQ(order, c.firstFrame) << c.what;
        order.clear();
        s->update(kFrame);
        EXPECT_EQ(order, c.secondFrame) << c.what;
    }
}

} // namespace
