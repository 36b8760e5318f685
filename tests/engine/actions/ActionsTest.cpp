// Actions driven frame by frame: timing, composition, easing, call-backs and stopping.
#include "engine/actions/Actions.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/testing/Harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace engine;

// Drives actions on a node one frame at a time and checks the node's state after a chosen number
// of frames. Each test starts with a running scene that holds a single node; it attaches actions,
// steps the harness, then reads back position, rotation, visibility or the count of running
// actions. Step counts assume 60 frames a second, so a 0.5 second action needs 30 steps. The
// fixture keeps plain pointers to the scene and node and takes no reference of its own.
struct ActionsTest : ::testing::Test {
    Harness harness;
    Scene* scene = nullptr;
    Node* node = nullptr;
    void SetUp() override
    {
        scene = Scene::create();
        harness.runScene(scene);
        node = Node::create();
        scene->addChild(node);
    }
};

TEST_F(ActionsTest, OneSecondMoveEndsExactlyOnItsTargetAfterSixtyFrames)
{
    node->setPosition(10, 20);
    node->runAction(MoveTo::create(1.0f, Vec2(70, 140)));
    harness.step(59);
    EXPECT_NE(node->getPosition(), Vec2(70, 140));
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
    harness.step(1);
    // Compared exactly, so the last frame must land on the target itself and not on a sum of 60
    // rounded steps.
    EXPECT_EQ(node->getPosition(), Vec2(70, 140));
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, RelativeActionsStartFromWhereTheNodeIsWhenTheyStart)
{
    node->setPosition(100, 100);
    node->setScale(2);
    node->setRotation(350);
    // All four run side by side, so 30 frames finish the lot: x is 100 - 50 = 50, y is 100 + 10 =
    // 110 and scale is 2 * 1.5 = 3.
    node->runAction(Spawn::create({MoveBy::create(0.5f, Vec2(-50, 10)), ScaleBy::create(0.5f, 1.5f),
                                   RotateTo::create(0.5f, 10), FadeTo::create(0.5f, 55)}));
    harness.step(30);
    EXPECT_EQ(node->getPosition(), Vec2(50, 110));
    EXPECT_FLOAT_EQ(node->getScale(), 3.0f);
    EXPECT_NEAR(std::fmod(node->getRotation() + 360, 360.0f), 10, 1e-3f);  // the short way: +20°, not −340°
    EXPECT_EQ(node->getOpacity(), 55);
}

TEST_F(ActionsTest, SequenceRunsInTurnAndFiresInstantsWhenReached)
{
    std::vector<int> frames;
    node->runAction(Sequence::create({MoveBy::create(0.5f, Vec2(30, 0)),
                                      CallFunc::create([&] { frames.push_back(static_cast<int>(
                                                                 Director::getInstance()->getTotalFrames())); }),
                                      DelayTime::create(0.25f), MoveBy::create(0.25f, Vec2(0, 30))}));
    // Read before the first step. During the 30th step only 29 frames have been counted, which is
    // why the call-back sees start + 29.
    unsigned long start = Director::getInstance()->getTotalFrames();
    harness.step(30);
    EXPECT_EQ(node->getPosition(), Vec2(30, 0));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(static_cast<unsigned long>(frames[0]), start + 29);  // in the frame the move ended
    // These 15 frames are used up by the 0.25 second delay, so the node must not move; the next 15
    // carry the second move.
    harness.step(15);
    EXPECT_EQ(node->getPosition(), Vec2(30, 0));
    harness.step(15);
    EXPECT_EQ(node->getPosition(), Vec2(30, 30));
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, RepeatForeverCarriesTheOvershootIntoTheNextPass)
{
    node->runAction(RepeatForever::create(RotateBy::create(1.0f, 360)));
    harness.step(90);
    // 90 frames are 1.5 seconds, so 1.5 * 360 = 540; the angle keeps growing and is not wrapped at
    // a full turn.
    EXPECT_NEAR(node->getRotation(), 540, 1e-2f);  // the second pass starts where the first ended
    harness.step(600);
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
}

TEST_F(ActionsTest, RepeatRunsItsInnerActionTheGivenNumberOfTimes)
{
    int calls = 0;
    node->runAction(Repeat::create(Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] { ++calls; })}), 3));
    // Three passes of 0.1 seconds need about 18 frames; the remaining ones would expose a fourth
    // pass.
    harness.step(60);
    EXPECT_EQ(calls, 3);
}

TEST_F(ActionsTest, EasingsStartAndEndExactlyWhereTheInnerActionDoes)
{
    // These two are never run: the curve is called directly, so the inner move can have a zero
    // offset.
    auto* bounce = EaseBounceOut::create(MoveBy::create(1, Vec2()));
    auto* expo = EaseExponentialInOut::create(MoveBy::create(1, Vec2()));
    for (ActionEase* e : {static_cast<ActionEase*>(bounce), static_cast<ActionEase*>(expo)}) {
        EXPECT_FLOAT_EQ(e->ease(0), 0);
        EXPECT_FLOAT_EQ(e->ease(1), 1);
    }
    EXPECT_NEAR(expo->ease(0.5f), 0.5f, 1e-6f);
    EXPECT_LT(expo->ease(0.1f), 0.01f);   // slow start
    EXPECT_GT(bounce->ease(0.9f), 0.95f);  // fast arrival, small bounces
    node->setPosition(0, 0);
    node->runAction(EaseExponentialInOut::create(MoveTo::create(0.5f, Vec2(100, 0))));
    harness.step(30);
    EXPECT_EQ(node->getPosition(), Vec2(100, 0));
}

TEST_F(ActionsTest, CallBacksReceiveTheNodeAndTheDatum)
{
    struct Receiver : Ref {
        void plain() { ++count; }
        void withNode(Node* n) { seen = n; }
        void withData(Node* n, void* d)
        {
            seen = n;
            datum = d;
        }
        int count = 0;
        Node* seen = nullptr;
        void* datum = nullptr;
    };
    RefPtr<Receiver> r(new Receiver());
    // The new object starts with one reference and the RefPtr adds another; dropping the first
    // leaves the RefPtr as sole owner, so the count below is 1 + 3 = 4.
    r->release();
    int payload = 42;
    node->runAction(Sequence::create({CallFunc::create(r.get(), callfunc_selector(Receiver::plain)),
                                      CallFuncN::create(r.get(), callfuncN_selector(Receiver::withNode)),
                                      CallFuncND::create(r.get(), callfuncND_selector(Receiver::withData), &payload)}));
    EXPECT_EQ(r->getReferenceCount(), 4u);  // each call-back keeps its target
    // Instant actions take no time, so one frame fires all three, and the finished sequence lets
    // go of its targets.
    harness.step(1);
    EXPECT_EQ(r->count, 1);
    EXPECT_EQ(r->seen, node);
    EXPECT_EQ(r->datum, &payload);
    EXPECT_EQ(r->getReferenceCount(), 1u);
}

TEST_F(ActionsTest, RemoveSelfInASequenceEndsTheSequenceAndTheNode)
{
    bool after = false;
    auto before = Ref::liveCount();
    {
        // Holding a reference keeps the node readable after it has removed itself from the scene.
        // The inner scope drops that reference before the live objects are counted again.
        RefPtr<Node> doomed(Node::create());
        scene->addChild(doomed.get());
        doomed->runAction(
            Sequence::create({FadeOut::create(0.1f), RemoveSelf::create(), CallFunc::create([&] { after = true; })}));
        harness.step(10);
        EXPECT_EQ(doomed->getParent(), nullptr);
        EXPECT_EQ(doomed->numberOfRunningActions(), 0u);  // clean-up stopped the rest of the sequence
        harness.step(2);
        EXPECT_FALSE(after);
        EXPECT_EQ(scene->getChildrenCount(), 1u);
    }
    harness.step(1);
    EXPECT_EQ(Ref::liveCount(), before);  // the node and its actions are gone
}

TEST_F(ActionsTest, StopByTagStopsOnlyThatActionAndBlinkRestoresVisibility)
{
    // A plain pointer holds no reference, so it is compared only while the action is still
    // running.
    Action* move = MoveBy::create(1, Vec2(60, 0));
    move->setTag(7);
    node->runAction(move);
    node->runAction(Blink::create(1, 5));
    EXPECT_EQ(node->getActionByTag(7), move);
    harness.step(30);
    node->stopActionByTag(7);
    EXPECT_EQ(node->getActionByTag(7), nullptr);
    // The blink plays out its full second here, while x must stay at 30, half of the 60 the
    // stopped move would have covered.
    harness.step(30);
    EXPECT_NEAR(node->getPositionX(), 30, 1e-3f);
    EXPECT_TRUE(node->isVisible());
    node->runAction(Blink::create(1, 5));
    // Five blinks in 60 frames give 12 frames each, so frame 7 falls in the second half of the
    // first blink.
    harness.step(7);  // mid-blink, hidden
    node->stopAllActions();
    EXPECT_TRUE(node->isVisible());
}

TEST_F(ActionsTest, BezierPassesThroughItsEnds)
{
    node->setPosition(10, 10);
    // The end point comes first, then the two control points.
    BezierConfig c{Vec2(110, 10), Vec2(40, 90), Vec2(80, 90)};
    node->runAction(BezierTo::create(0.5f, c));
    harness.step(15);
    // Halfway along the curve y is (10 + 3 * 90 + 3 * 90 + 10) / 8 = 70.
    EXPECT_GT(node->getPositionY(), 50);  // pulled up by the control points
    harness.step(15);
    EXPECT_TRUE(node->getPosition().fuzzyEquals(Vec2(110, 10), 1e-3f));
}

TEST_F(ActionsTest, ActionsOfANodeOffTheStageWaitUntilItJoins)
{
    RefPtr<Node> loose(Node::create());
    loose->runAction(MoveBy::create(0.5f, Vec2(30, 0)));
    // Twice the move's duration passes, yet none of it counts: after joining, the node still needs
    // the full 30 frames.
    harness.step(60);
    EXPECT_EQ(loose->getPositionX(), 0);
    scene->addChild(loose.get());
    harness.step(30);
    EXPECT_EQ(loose->getPositionX(), 30);
}

} // namespace
