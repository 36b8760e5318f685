// Nodes: bounding boxes, space conversions, drawing order and child management.
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "engine/testing/Harness.h"

#include <gtest/gtest.h>

namespace {

using engine::Harness;
using engine::Node;
using engine::Rect;
using engine::Size;
using engine::Vec2;

// Checks node geometry and tree handling against hand-worked numbers or against a second node
// built from scratch. Rectangles from hand-worked cases are compared here within a small
// tolerance, while transforms that a node may keep between calls are compared exactly with fresh
// ones. The transform tests read a value first, then change the node or one of its parents, so
// that a stale result would show. The remaining tests cover sibling order, ownership of children
// and the spread of enter and exit through a subtree.
void expectRect(const Rect& r, float x, float y, float w, float h)
{
    EXPECT_NEAR(r.origin.x, x, 1e-3f);
    EXPECT_NEAR(r.origin.y, y, 1e-3f);
    EXPECT_NEAR(r.size.width, w, 1e-3f);
    EXPECT_NEAR(r.size.height, h, 1e-3f);
}

struct NodeTest : ::testing::Test {
    Harness harness;
};

TEST_F(NodeTest, BoundingBoxFollowsAnchorScaleAndRotation)
{
    // Each node is 40x20 at (100, 200), and the position is where the anchor lands. A centred
    // anchor gives 100 - 20 = 80 and 200 - 10 = 190. Doubling the width to 80 moves the left edge
    // to 100 - 40 = 60. Turning that 80x20 box by 90 degrees makes it 20x80, with its corner at
    // 100 - 10 = 90 and 200 - 40 = 160.
    struct Case {
        Vec2 anchor;
        float sx, sy, rotation;
        Rect expected;
    } cases[] = {
        {{0, 0}, 1, 1, 0, {100, 200, 40, 20}},
        {{0.5f, 0.5f}, 1, 1, 0, {80, 190, 40, 20}},
        {{0.5f, 0.5f}, 2, 1, 0, {60, 190, 80, 20}},
        {{0.5f, 0.5f}, -2, 1, 0, {60, 190, 80, 20}},  // a flip keeps the box
        {{0.5f, 0.5f}, 2, 1, 90, {90, 160, 20, 80}},   // scale is applied before the turn
        {{0, 0}, 1, 1, 90, {100, 160, 20, 40}},        // clockwise about the anchor: hangs below it
    };
    for (const Case& c : cases) {
        Node* n = Node::create();
        n->setContentSize(Size(40, 20));
        n->setPosition(100, 200);
        n->setAnchorPoint(c.anchor);
        n->setScaleX(c.sx);
        n->setScaleY(c.sy);
        n->setRotation(c.rotation);
        // Failures are reported from inside the shared helper, so the trace is what tells one row
        // from another.
        SCOPED_TRACE(testing::Message() << "scale " << c.sx << "," << c.sy << " rotation " << c.rotation);
        expectRect(n->boundingBox(), c.expected.origin.x, c.expected.origin.y, c.expected.size.width,
                   c.expected.size.height);
    }
}

TEST_F(NodeTest, WorldAndNodeSpaceConvertThroughEveryParent)
{
    Node* parent = Node::create();
    parent->setPosition(100, 50);
    parent->setScale(2);
    Node* child = Node::create();
    child->setContentSize(Size(10, 10));
    child->setAnchorPoint(Vec2(0.5f, 0.5f));
    child->setPosition(10, 0);
    child->setRotation(90);
    parent->addChild(child);

    // The centre is also the anchor, so the rotation leaves it at the child's position (10, 0).
    // The parent doubles that to (20, 0) and adds (100, 50), giving (120, 50).
    Vec2 world = child->convertToWorldSpace(Vec2(5, 5));  // the child's centre
    EXPECT_NEAR(world.x, 120, 1e-3f);
    EXPECT_NEAR(world.y, 50, 1e-3f);
    Vec2 back = child->convertToNodeSpace(Vec2(120, 50));
    EXPECT_NEAR(back.x, 5, 1e-3f);
    EXPECT_NEAR(back.y, 5, 1e-3f);
    // This variant measures from the anchor instead of the corner: (5, 5) less the anchor's own
    // (5, 5) is (0, 0).
    Vec2 ar = child->convertToNodeSpaceAR(Vec2(120, 50));
    EXPECT_NEAR(ar.x, 0, 1e-3f);
    EXPECT_NEAR(ar.y, 0, 1e-3f);
}

// The terms of a node's local transform, applied to a node through its setters.
struct Pose {
    Vec2 position, anchor;
    Size size;
    float scaleX, scaleY, rotation;
    bool ignoreAnchor;

    // Every term is set, even those equal to a default, so two nodes given the same pose agree
    // whatever state they were in before.
    void applyTo(Node& n) const
    {
        n.setPosition(position);
        n.setAnchorPoint(anchor);
        n.setContentSize(size);
        n.setScaleX(scaleX);
        n.setScaleY(scaleY);
        n.setRotation(rotation);
        n.setIgnoreAnchorPointForPosition(ignoreAnchor);
    }
};

// Exact comparison of floats works only where both sides go through the same arithmetic on the
// same inputs; a value worked out by another route needs a tolerance.
void expectSameTransform(const engine::AffineTransform& got, const engine::AffineTransform& want)
{
    // Bit for bit: a kept transform must be exactly the one computed afresh.
    EXPECT_EQ(got.a, want.a);
    EXPECT_EQ(got.b, want.b);
    EXPECT_EQ(got.c, want.c);
    EXPECT_EQ(got.d, want.d);
    EXPECT_EQ(got.tx, want.tx);
    EXPECT_EQ(got.ty, want.ty);
}

TEST_F(NodeTest, AKeptTransformFollowsEveryChangeOfItsTermsAndOfItsParents)
{
    // The size is not zero and the anchor is centred so that changes to size, anchor or the ignore
    // flag really move the result; on an empty node they would make no difference.
    const Pose start{{10, 20}, {0.5f, 0.5f}, {40, 30}, 1, 1, 0, false};
    struct Case {
        const char* change;
        // A plain function pointer is enough because the lambdas capture nothing, and it lets one
        // change be applied to several nodes.
        void (*apply)(Node&);
    } cases[] = {
        {"moved", [](Node& n) { n.setPosition(-7.5f, 300); }},
        {"moved along x", [](Node& n) { n.setPositionX(55); }},
        {"turned", [](Node& n) { n.setRotation(33); }},
        {"scaled", [](Node& n) { n.setScale(0.25f); }},
        {"stretched", [](Node& n) { n.setScaleY(-2); }},
        {"anchored", [](Node& n) { n.setAnchorPoint(Vec2(0, 1)); }},
        {"resized", [](Node& n) { n.setContentSize(Size(8, 90)); }},
        {"anchor ignored", [](Node& n) { n.setIgnoreAnchorPointForPosition(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        engine::RefPtr<Node> parent(Node::create()), node(Node::create());
        start.applyTo(*parent);
        start.applyTo(*node);
        parent->addChild(node.get());
        (void)node->nodeToWorldTransform(); // fills the kept transforms
        // This has to come after the transforms were read. Otherwise nothing would have been kept,
        // and a setter that forgot to mark its change would go unnoticed.
        c.apply(*node);
        // A node built with the changed terms from scratch is the reference.
        engine::RefPtr<Node> fresh(Node::create());
        // The reference gets the start pose and then the change with no read in between, so its
        // transform is first worked out from the final terms.
        start.applyTo(*fresh);
        c.apply(*fresh);
        expectSameTransform(node->nodeToParentTransform(), fresh->nodeToParentTransform());
        expectRect(node->boundingBox(), fresh->boundingBox().origin.x, fresh->boundingBox().origin.y,
                   fresh->boundingBox().size.width, fresh->boundingBox().size.height);
        // The same change on the parent reaches the child's world transform.
        c.apply(*parent);
        // The child is not touched again after its parent changes, so it can only be right if it
        // notices the parent's change by itself. The reference pair has both changes made before
        // the two are joined.
        engine::RefPtr<Node> freshParent(Node::create()), freshChild(Node::create());
        start.applyTo(*freshParent);
        c.apply(*freshParent);
        start.applyTo(*freshChild);
        c.apply(*freshChild);
        freshParent->addChild(freshChild.get());
        // For "moved along x", a node's corner goes to 55 - 20 = 35 and 20 - 15 = 5. Parent and
        // child both have that offset, so the world corner is (70, 10), where a stale result would
        // keep the earlier (-20, 10).
        expectSameTransform(node->nodeToWorldTransform(), freshChild->nodeToWorldTransform());
        EXPECT_EQ(node->convertToWorldSpace(Vec2(3, 4)), freshChild->convertToWorldSpace(Vec2(3, 4)));
    }
}

TEST_F(NodeTest, AReparentedNodeTakesItsNewParentsTransform)
{
    engine::RefPtr<Node> a(Node::create()), b(Node::create()), child(Node::create());
    Pose{{100, 0}, {}, {10, 10}, 2, 2, 90, false}.applyTo(*a);
    Pose{{0, 50}, {}, {10, 10}, 1, 1, -45, false}.applyTo(*b);
    child->setPosition(5, 5);
    a->addChild(child.get());
    // Reading here fills the child's world transform under a, so the move below has something
    // outdated to replace. The point (5, 5) doubles to (10, 10), turns clockwise to (10, -10) and
    // lands at (110, -10).
    Vec2 underA = child->convertToWorldSpace(Vec2());
    child->removeFromParentAndCleanup(false);
    b->addChild(child.get());
    // b has no parent, so its transform to parent space is also its world transform. The factors
    // are parent first, then child, and swapping them would give a different result.
    expectSameTransform(child->nodeToWorldTransform(), b->nodeToParentTransform() * child->nodeToParentTransform());
    // Under b the point (5, 5) turns 45 degrees the other way to about (0, 7.07), then moves up by
    // 50 to about (0, 57.07), far from where it was under a.
    EXPECT_NE(child->convertToWorldSpace(Vec2()), underA);
    // Moving the new parent after the child's world transform was read moves the child too.
    b->setPosition(0, 80);
    EXPECT_EQ(child->convertToWorldSpace(Vec2()), b->convertToWorldSpace(Vec2(5, 5)));
}

TEST_F(NodeTest, EqualZOrdersKeepInsertionOrderAndNegativeZDrawsUnderTheParent)
{
    Node* parent = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    Node* under = Node::create();
    parent->addChild(a, 1);
    parent->addChild(b, 0);
    parent->addChild(c, 1);
    parent->addChild(under, -1);
    const auto& kids = parent->getChildren();
    ASSERT_EQ(kids.size(), 4u);
    // Children are sorted by z: -1, 0, 1, 1. The two at z 1 stay in the order they were added, a
    // before c, although b was added between them.
    EXPECT_EQ(kids[0], under);
    EXPECT_EQ(kids[1], b);
    EXPECT_EQ(kids[2], a);
    EXPECT_EQ(kids[3], c);

    long counter = 0;
    parent->assignDrawOrder(counter);
    // The parent takes its number between its negative children and the others. Only the relative
    // order matters, so no exact values are checked.
    EXPECT_LT(under->getDrawOrder(), parent->getDrawOrder());
    EXPECT_LT(parent->getDrawOrder(), b->getDrawOrder());
    EXPECT_LT(a->getDrawOrder(), c->getDrawOrder());

    // Re-ordering to the same z puts a child after its peers.
    parent->reorderChild(a, 1);
    // The list is now under, b, c, a. Asking for the z a child already has is therefore not a
    // no-op, as it moves the child in front of its equals.
    EXPECT_EQ(parent->getChildren().back(), a);
}

TEST_F(NodeTest, ChildrenAreOwnedAndFoundByTagAndName)
{
    // Taken before any node exists, so a reference leaked anywhere in the block shows up as a
    // higher count at the end.
    auto before = engine::Ref::liveCount();
    {
        engine::RefPtr<Node> parent(Node::create());
        Node* child = Node::create();
        child->setName("wing");
        parent->addChild(child, 0, 7);
        EXPECT_EQ(parent->getChildByTag(7), child);
        EXPECT_EQ(parent->getChildByName("wing"), child);
        EXPECT_EQ(child->getParent(), parent.get());
        Node* other = Node::create();
        other->addChild(child);  // moving a child detaches it from the old parent
        EXPECT_EQ(parent->getChildrenCount(), 0u);
        EXPECT_EQ(child->getParent(), other);
        // The child is now a grandchild of parent, which sets up the check that removal by tag
        // looks at direct children only.
        parent->addChild(other);
        parent->removeChildByTag(7);  // not a direct child: nothing happens
        EXPECT_EQ(other->getChildrenCount(), 1u);
        // The pool still holds a reference to each node created above. Draining it leaves only the
        // tree and the RefPtr, so closing the block frees parent, then other, then child.
        engine::AutoreleasePool::current().drain();
    }
    EXPECT_EQ(engine::Ref::liveCount(), before);
}

TEST_F(NodeTest, EnterAndExitReachTheWholeSubtree)
{
    engine::Scene* scene = engine::Scene::create();
    harness.runScene(scene);
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    // Having a parent is not enough: a node runs only once the tree it belongs to hangs under a
    // running scene.
    EXPECT_FALSE(child->isRunning());
    // The scene is already running, so the added node enters at once and takes its child with it,
    // without waiting for a frame.
    scene->addChild(parent);
    EXPECT_TRUE(child->isRunning());
    parent->removeFromParentAndCleanup(false);
    // Detaching without cleanup still makes the subtree exit. The pointer stays valid because no
    // frame has run since the nodes were made, so the pool still holds them.
    EXPECT_FALSE(child->isRunning());
}

} // namespace
