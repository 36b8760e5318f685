// Targeted touch dispatch: priorities, drawing order, swallowing and changes during dispatch.
#include "engine/base/RefPtr.h"
#include "engine/input/Touch.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/testing/Harness.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using engine::Director;
using engine::Harness;
using engine::Layer;
using engine::Touch;
using engine::Vec2;

// Sends simulated touches through a harness to layers on a scene and compares the callbacks they
// log with the expected order. The log is global, so the fixture clears it before each test and
// then runs an empty scene. Pads differ in priority, in whether they swallow and in whether they
// claim, and a hook in the began callback lets a test change the stage in the middle of a
// dispatch.
std::vector<std::string> g_log;

/// A layer that logs the touches it sees and claims those inside its rectangle.
class Pad : public Layer {
public:
    static Pad* create(const std::string& name, int priority, bool swallow)
    {
        auto* p = new Pad();
        p->m_label = name;
        p->init();
        p->setTouchPriority(priority);
        p->setSwallowsTouches(swallow);
        p->setTouchEnabled(true);
        p->autorelease();
        return p;
    }
    bool ccTouchBegan(Touch* t) override
    {
        g_log.push_back(m_label + ".began");
        // The hook runs before the claim is decided, so it can add or remove layers while the
        // dispatcher is still offering this touch.
        if (onBegan) onBegan();
        // A claimRect of zero width counts as not set, and the pad then claims a touch anywhere.
        // With claims false it refuses every touch, whatever the rectangle.
        return claims && (claimRect.size.width == 0 || claimRect.containsPoint(t->getLocation()));
    }
    void ccTouchMoved(Touch*) override { g_log.push_back(m_label + ".moved"); }
    void ccTouchEnded(Touch*) override { g_log.push_back(m_label + ".ended"); }
    void ccTouchCancelled(Touch*) override { g_log.push_back(m_label + ".cancelled"); }

    bool claims = true;
    engine::Rect claimRect;
    std::function<void()> onBegan;

private:
    std::string m_label;
};

// googletest builds a new fixture for each test, so the harness and the scene are not carried over
// from one test to the next.
struct TouchDispatchTest : ::testing::Test {
    Harness harness;
    engine::Scene* scene = nullptr;
    void SetUp() override
    {
        g_log.clear();
        scene = engine::Scene::create();
        harness.runScene(scene);
    }
};

TEST_F(TouchDispatchTest, LowerPriorityGoesFirstAndASwallowingClaimStopsTheRest)
{
    Pad* late = Pad::create("late", 10, true);
    Pad* early = Pad::create("early", -5, true);
    scene->addChild(late);
    scene->addChild(early);
    // Priority -5 is asked before 10 although that pad was added second. Its claim swallows the
    // touch, so late sees neither the start nor the later phases.
    harness.touchDown(Vec2(10, 10));
    harness.touchMove(Vec2(20, 10));
    harness.touchUp(Vec2(20, 10));
    EXPECT_EQ(g_log, (std::vector<std::string>{"early.began", "early.moved", "early.ended"}));
}

TEST_F(TouchDispatchTest, EqualPriorityGoesToTheOneDrawnOnTopFirst)
{
    Pad* below = Pad::create("below", 0, true);
    Pad* above = Pad::create("above", 0, true);
    scene->addChild(above, 2);  // added first but drawn later
    scene->addChild(below, 1);
    harness.touchDown(Vec2(10, 10));
    EXPECT_EQ(g_log, (std::vector<std::string>{"above.began"}));

    // Re-ordering changes who is on top for the next touch.
    harness.touchUp(Vec2(10, 10));
    // This lifts below from 1 to 3, past above at 2. The priorities are still equal, so drawing
    // order alone decides the next touch.
    scene->reorderChild(below, 3);
    g_log.clear();
    harness.touchDown(Vec2(10, 10), 1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"below.began"}));
}

TEST_F(TouchDispatchTest, NonSwallowingClaimLetsOthersSeeTheTouchAndOnlyClaimersGetItsMoves)
{
    Pad* watcher = Pad::create("watcher", -1, false);
    Pad* refuser = Pad::create("refuser", 0, true);
    // This pad is set to swallow, but swallowing takes effect only with a claim. It logs its
    // began, the touch goes on to owner, and no moves or end come back to it.
    refuser->claims = false;
    Pad* owner = Pad::create("owner", 1, true);
    scene->addChild(watcher);
    scene->addChild(refuser);
    scene->addChild(owner);
    harness.touchDown(Vec2(5, 5));
    harness.touchMove(Vec2(6, 5));
    harness.touchUp(Vec2(6, 5));
    EXPECT_EQ(g_log, (std::vector<std::string>{"watcher.began", "refuser.began", "owner.began", "watcher.moved",
                                               "owner.moved", "watcher.ended", "owner.ended"}));
}

TEST_F(TouchDispatchTest, DelegateRemovedDuringDispatchGetsNothingMore)
{
    Pad* first = Pad::create("first", 0, false);
    Pad* second = Pad::create("second", 1, false);
    scene->addChild(first);
    scene->addChild(second);
    // first does not swallow, so second would be offered the same touch next if it were still on
    // the stage.
    first->onBegan = [&] { second->removeFromParent(); };  // leaving the stage unregisters it
    harness.touchDown(Vec2(5, 5));
    harness.touchUp(Vec2(5, 5));
    EXPECT_EQ(g_log, (std::vector<std::string>{"first.began", "first.ended"}));
}

TEST_F(TouchDispatchTest, ClaimerRemovedMidTouchGetsNoEndAndADelegateAddedMidTouchWaits)
{
    Pad* owner = Pad::create("owner", 0, true);
    scene->addChild(owner);
    Pad* newcomer = nullptr;
    // The newcomer's priority of -10 would put it ahead of owner, but it joins while this touch is
    // being dispatched and must not be offered it.
    owner->onBegan = [&] {
        newcomer = Pad::create("newcomer", -10, true);
        scene->addChild(newcomer);
    };
    harness.touchDown(Vec2(5, 5));
    EXPECT_EQ(g_log, (std::vector<std::string>{"owner.began"}));
    // The claimer leaves before the touch ends. The newcomer never claimed this touch, so the end
    // reaches nobody and the log keeps its single entry.
    owner->removeFromParent();
    harness.touchUp(Vec2(5, 5));
    EXPECT_EQ(g_log.size(), 1u);
    owner->onBegan = nullptr;
    // A new touch does see the newcomer, which by now is registered like any other layer.
    harness.touchDown(Vec2(5, 5), 2);
    EXPECT_EQ(g_log.back(), "newcomer.began");
}

TEST_F(TouchDispatchTest, LayerTakesTouchesOnlyWhileOnTheStage)
{
    // The RefPtr keeps the pad alive while it has no parent, both before it is added and after it
    // is removed; the last check still needs its pointer.
    engine::RefPtr<Pad> pad(Pad::create("pad", 0, true));
    harness.touchDown(Vec2(5, 5));
    harness.touchUp(Vec2(5, 5));
    EXPECT_TRUE(g_log.empty());
    scene->addChild(pad.get());
    harness.tap(Vec2(5, 5));
    EXPECT_EQ(g_log, (std::vector<std::string>{"pad.began", "pad.ended"}));
    pad->removeFromParent();
    EXPECT_FALSE(Director::getInstance()->getTouchDispatcher()->isRegistered(pad.get()));
}

TEST_F(TouchDispatchTest, TouchCarriesItsStartAndPreviousLocation)
{
    // Tracker inherits the began callback with claims true and no rectangle set, so it claims the
    // touch and receives its moves. It needs its own factory because Pad::create builds a plain
    // Pad.
    struct Tracker : Pad {
        static Tracker* make()
        {
            auto* t = new Tracker();
            t->init();
            t->setTouchEnabled(true);
            t->autorelease();
            return t;
        }
        void ccTouchMoved(Touch* t) override
        {
            // Each move overwrites these values. After the second one, start is still the
            // touch-down point (100, 50), while previous is where the first move ended, (110, 50).
            start = t->getStartLocation();
            previous = t->getPreviousLocation();
            now = t->getLocation();
        }
        Vec2 start, previous, now;
    };
    Tracker* tracker = Tracker::make();
    scene->addChild(tracker);
    harness.touchDown(Vec2(100, 50));
    harness.touchMove(Vec2(110, 50));
    harness.touchMove(Vec2(130, 40));
    EXPECT_EQ(tracker->start, Vec2(100, 50));
    EXPECT_EQ(tracker->previous, Vec2(110, 50));
    EXPECT_EQ(tracker->now, Vec2(130, 40));
}

} // namespace
