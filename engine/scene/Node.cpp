// Scene graph nodes.
#include "engine/scene/Node.h"

#include "engine/input/Touch.h"
#include "engine/scene/Action.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/Director.h"

#include <algorithm>

namespace engine {

namespace {
// Keeps the tree of nodes and walks it for stage events, drawing and draw numbering. A parent
// retains its children, while a child's pointer back to its parent is not retained. Children are
// sorted lazily by z order and then by arrival, a number drawn from this counter that all nodes
// share. Local transforms and boxes are cached until geometry changes. Entering the stage resumes
// timers and actions, leaving pauses them, and cleanup removes them. Split drawing relies on
// file-level state that setDrawPart must set before each walk.
unsigned long g_arrival = 0;
}

Node* Node::create() { return createAutoreleased<Node>(); }

Node::Node()
    : m_scheduler(Director::getInstance()->getScheduler()),
      m_actionManager(Director::getInstance()->getActionManager())
{
}

Node::~Node()
{
    // Timers do not own their targets: leave none behind.
    m_scheduler->unscheduleAllForTarget(this);
    // A child that someone else retains outlives this node, so its parent pointer is cleared
    // before the release.
    for (Node* child : m_children) {
        child->m_parent = nullptr;
        child->release();
    }
    ENGINE_SAFE_RELEASE_NULL(m_userObject);
}

// --- children ---------------------------------------------------------------------------

void Node::addChild(Node* child, int zOrder, int tag)
{
    if (!child || child == this) return;
    if (child->m_parent) {
        // A node has one parent; moving it is a programming error we survive by detaching.
        child->removeFromParentAndCleanup(false);
    }
    child->retain();
    child->m_parent = this;
    child->m_zOrder = zOrder;
    // Passing kInvalidTag leaves the tag the child already has.
    if (tag != kInvalidTag) child->m_tag = tag;
    child->m_orderOfArrival = ++g_arrival;
    m_children.push_back(child);
    m_reorderDirty = true;
    // A child joining a parent on stage gets both entry calls here, after it is in the list with
    // its parent set, so its callbacks can already use the parent.
    if (m_running) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::detachChild(Node* child, std::size_t index, bool cleanup)
{
    // The exit calls and the cleanup run while the parent pointer is still set, so they can reach
    // the parent. Without cleanup the timers and actions stay, paused by onExit.
    if (m_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    // onExit may have changed the children; find the child again.
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it != m_children.end()) m_children.erase(it);
    (void)index;
    child->m_parent = nullptr;
    child->release();
}

void Node::removeChild(Node* child, bool cleanup)
{
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end()) return;
    detachChild(child, static_cast<std::size_t>(it - m_children.begin()), cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup)
{
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup)
{
    std::vector<Node*> children;
    // Emptying the list first keeps the loop valid whatever the callbacks do to m_children. A
    // child that a callback adds goes into the fresh list and stays.
    children.swap(m_children);
    for (Node* child : children) {
        if (m_running) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanup) child->cleanup();
        child->m_parent = nullptr;
        child->release();
    }
}

void Node::removeFromParentAndCleanup(bool cleanup)
{
    if (m_parent) m_parent->removeChild(this, cleanup);
}

void Node::reorderChild(Node* child, int zOrder)
{
    if (!child || child->m_parent != this) return;
    child->m_zOrder = zOrder;
    // A new arrival number puts the child after siblings of equal z, even when its z is unchanged:
    // with A and B both at 0, reorderChild(A, 0) draws A over B.
    child->m_orderOfArrival = ++g_arrival;
    m_reorderDirty = true;
}

void Node::setZOrder(int z)
{
    // Going through the parent also renews the arrival number and marks the list for sorting.
    // Without a parent only the value is stored, and a later addChild writes its own zOrder over
    // it.
    if (m_parent) m_parent->reorderChild(this, z);
    else m_zOrder = z;
}

Node* Node::getChildByTag(int tag) const
{
    // Looks at direct children only and takes the first match. The list may not be sorted yet, so
    // with duplicate tags the winner can change after a sort.
    for (Node* child : m_children) {
        if (child->m_tag == tag) return child;
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const
{
    for (Node* child : m_children) {
        if (child->m_name == name) return child;
    }
    return nullptr;
}

void Node::sortChildren() const
{
    if (!m_reorderDirty) return;
    std::stable_sort(m_children.begin(), m_children.end(), [](const Node* a, const Node* b) {
        if (a->m_zOrder != b->m_zOrder) return a->m_zOrder < b->m_zOrder;
        return a->m_orderOfArrival < b->m_orderOfArrival;
    });
    m_reorderDirty = false;
}

// Returns the live list, not a copy. Callers that run code able to add or remove children must
// copy it first, as the stage methods below do.
const std::vector<Node*>& Node::getChildren() const
{
    sortChildren();
    return m_children;
}

// --- geometry ---------------------------------------------------------------------------

void Node::setPosition(const Vec2& p)
{
    m_position = p;
    transformChanged();
}

void Node::setAnchorPoint(const Vec2& a)
{
    m_anchorPoint = a;
    transformChanged();
}

void Node::setContentSize(const Size& s)
{
    m_contentSize = s;
    transformChanged();
}

void Node::setScaleX(float s)
{
    m_scaleX = s;
    transformChanged();
}

void Node::setScaleY(float s)
{
    m_scaleY = s;
    transformChanged();
}

void Node::setRotation(float degrees)
{
    m_rotation = degrees;
    transformChanged();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore)
{
    m_ignoreAnchor = ignore;
    transformChanged();
}

// Rebuilds the matrix only when dirty. A point is shifted by the anchor, scaled, rotated, then
// moved: with an anchor of (50, 20) points, scale 2 and position (200, 100), the local corner (0,
// 0) goes to (-50, -20), then (-100, -40), and ends at (100, 60).
const AffineTransform& Node::nodeToParentTransform() const
{
    if (!m_transformDirty) return m_transform;
    Vec2 anchor = m_ignoreAnchor ? Vec2() : getAnchorPointInPoints();
    // translate(position) · rotate · scale · translate(−anchor)
    AffineTransform t = AffineTransform::translation(m_position.x, m_position.y);
    if (m_rotation != 0) t = t * AffineTransform::rotationDegrees(m_rotation);
    if (m_scaleX != 1 || m_scaleY != 1) t = t * AffineTransform::scaling(m_scaleX, m_scaleY);
    if (anchor.x != 0 || anchor.y != 0) t = t * AffineTransform::translation(-anchor.x, -anchor.y);
    m_transform = t;
    m_transformDirty = false;
    return m_transform;
}

AffineTransform Node::nodeToWorldTransform() const
{
    // Composed from the cached local transforms, nearest parent first, so the result is the
    // same to the last bit as composing freshly computed ones.
    AffineTransform t = nodeToParentTransform();
    for (const Node* p = m_parent; p; p = p->m_parent) t = p->nodeToParentTransform() * t;
    return t;
}

Rect Node::boundingBox() const
{
    // The box needs its own flag: nodeToParentTransform clears m_transformDirty for whoever asks
    // first, which would leave an old box behind if the two shared one.
    if (m_boxDirty) {
        m_box = nodeToParentTransform().apply(Rect(0, 0, m_contentSize.width, m_contentSize.height));
        m_boxDirty = false;
    }
    return m_box;
}

Vec2 Node::convertToNodeSpace(const Vec2& world) const { return worldToNodeTransform().apply(world); }
Vec2 Node::convertToWorldSpace(const Vec2& local) const { return nodeToWorldTransform().apply(local); }
// Measures from the anchor instead of the lower-left corner: with an anchor of (50, 20) points,
// the node-space point (60, 20) becomes (10, 0).
Vec2 Node::convertToNodeSpaceAR(const Vec2& world) const { return convertToNodeSpace(world) - getAnchorPointInPoints(); }
Vec2 Node::convertToWorldSpaceAR(const Vec2& local) const { return convertToWorldSpace(local + getAnchorPointInPoints()); }
Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const { return convertToNodeSpace(touch->getLocation()); }
Vec2 Node::convertTouchToNodeSpaceAR(const Touch* touch) const { return convertToNodeSpaceAR(touch->getLocation()); }

void Node::setUserObject(Ref* o)
{
    // Retaining first matters when the same object is set again: releasing it first could destroy
    // it if this node held the last reference.
    if (o) o->retain();
    if (m_userObject) m_userObject->release();
    m_userObject = o;
}

// --- stage ------------------------------------------------------------------------------

void Node::onEnter()
{
    // Set before the children enter, so a node added here by a child's onEnter is entered by
    // addChild itself. It is not in the copy below, so the loop does not enter it again.
    m_running = true;
    resumeSchedulerAndActions();
    // Copy: a child's onEnter may add or remove siblings.
    std::vector<Node*> children = getChildren();
    // The extra retain keeps a child alive if a sibling's callback removes it; the parent check
    // then skips it.
    for (Node* c : children) c->retain();
    for (Node* c : children) {
        if (c->m_parent == this) c->onEnter();
    }
    for (Node* c : children) c->release();
}

void Node::onEnterTransitionDidFinish()
{
    std::vector<Node*> children = getChildren();
    for (Node* c : children) c->retain();
    for (Node* c : children) {
        if (c->m_parent == this) c->onEnterTransitionDidFinish();
    }
    for (Node* c : children) c->release();
}

void Node::onExitTransitionDidStart()
{
    std::vector<Node*> children = getChildren();
    for (Node* c : children) c->retain();
    for (Node* c : children) {
        if (c->m_parent == this) c->onExitTransitionDidStart();
    }
    for (Node* c : children) c->release();
}

void Node::onExit()
{
    // Timers and actions are paused, not removed, so the node can enter again and go on. With
    // m_running cleared before the children exit, a node added here from a child's onExit is not
    // entered.
    pauseSchedulerAndActions();
    m_running = false;
    std::vector<Node*> children = getChildren();
    for (Node* c : children) c->retain();
    for (Node* c : children) {
        if (c->m_parent == this) c->onExit();
    }
    for (Node* c : children) c->release();
}

void Node::cleanup()
{
    stopAllActions();
    unscheduleAllSelectors();
    std::vector<Node*> children = m_children;
    for (Node* c : children) c->retain();
    // There is no parent check here, so a child that a sibling's cleanup has just removed is still
    // cleaned.
    for (Node* c : children) c->cleanup();
    for (Node* c : children) c->release();
}

// --- scheduling -------------------------------------------------------------------------

void Node::scheduleUpdateWithPriority(int priority)
{
    // Scheduled off stage, the timer starts paused and waits for onEnter to resume it. The lambda
    // holds a plain pointer to this node, which is why the destructor must unschedule everything.
    m_scheduler->scheduleUpdate(this, priority, !m_running, [this](float dt) { update(dt); });
}

void Node::unscheduleUpdate() { m_scheduler->unscheduleUpdate(this); }

void Node::update(float) {}

void Node::schedule(SEL_SCHEDULE selector, float interval)
{
    schedule(selector, interval, kRepeatForever, 0);
}

void Node::schedule(SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay)
{
    m_scheduler->schedule(this, selector, interval, repeat, delay, !m_running);
}

// A repeat of 0 gives a single run once the delay has passed.
void Node::scheduleOnce(SEL_SCHEDULE selector, float delay) { schedule(selector, 0, 0, delay); }

void Node::unschedule(SEL_SCHEDULE selector) { m_scheduler->unschedule(this, selector); }

void Node::schedule(const std::string& key, std::function<void(float)> fn, float interval, unsigned int repeat,
                    float delay)
{
    m_scheduler->schedule(this, key, std::move(fn), interval, repeat, delay, !m_running);
}

void Node::scheduleOnce(const std::string& key, std::function<void(float)> fn, float delay)
{
    schedule(key, std::move(fn), 0, 0, delay);
}

void Node::unschedule(const std::string& key) { m_scheduler->unschedule(this, key); }

bool Node::isScheduled(SEL_SCHEDULE selector) const
{
    return m_scheduler->isScheduled(const_cast<Node*>(this), selector);
}

bool Node::isScheduled(const std::string& key) const
{
    return m_scheduler->isScheduled(const_cast<Node*>(this), key);
}

void Node::unscheduleAllSelectors() { m_scheduler->unscheduleAllForTarget(this); }

void Node::pauseSchedulerAndActions()
{
    m_scheduler->pauseTarget(this);
    m_actionManager->pauseTarget(this);
}

void Node::resumeSchedulerAndActions()
{
    m_scheduler->resumeTarget(this);
    m_actionManager->resumeTarget(this);
}

// --- actions ----------------------------------------------------------------------------

Action* Node::runAction(Action* action)
{
    // An action given to a node off stage starts paused, and onEnter resumes it.
    m_actionManager->addAction(action, this, !m_running);
    return action;
}

void Node::stopAction(Action* action) { m_actionManager->removeAction(action); }
void Node::stopActionByTag(int tag) { m_actionManager->removeActionByTag(tag, this); }
void Node::stopAllActions() { m_actionManager->removeAllActionsFromTarget(this); }
Action* Node::getActionByTag(int tag) const { return m_actionManager->getActionByTag(tag, const_cast<Node*>(this)); }
std::size_t Node::numberOfRunningActions() const
{
    return m_actionManager->numberOfRunningActionsInTarget(const_cast<Node*>(this));
}

// --- drawing ----------------------------------------------------------------------------

void Node::draw(Renderer&, const AffineTransform&, std::uint8_t) {}

namespace {
// The split walk: which part, where it splits, and whether the walk has met the front yet.
Node::DrawPart g_drawPart = Node::DrawPart::All;
const Node* g_drawFront = nullptr;
// Once visit meets the front this stays true until the next setDrawPart, so nodes met later in the
// walk count as behind the split.
bool g_frontReached = false;

// Whether a node's own content falls in the part being drawn, at this point of the walk.
bool ownContentDrawn()
{
    if (g_drawPart == Node::DrawPart::All) return true;
    // Draws when both sides agree: front not met and first part, or front met and second part. An
    // ancestor whose front lies in a child of negative z draws its own content after that child,
    // so it falls in the second part.
    return g_frontReached == (g_drawPart == Node::DrawPart::FromFront);
}
} // namespace

// Call before each walk, since the front-reached flag is reset only here. The choice stays in
// force until the next call, and a null front means drawing everything whatever the part. The
// front is not retained, so it must live through the walk.
void Node::setDrawPart(DrawPart part, const Node* front)
{
    g_drawPart = front ? part : DrawPart::All;
    g_drawFront = front;
    g_frontReached = false;
}

// A node counts as its own ancestor, and null gives false.
bool Node::isAncestorOf(const Node* node) const
{
    for (; node; node = node->m_parent)
        if (node == this) return true;
    return false;
}

// Decides whether visit enters this subtree at all, and the answer depends on how far the walk has
// come. The front's ancestors are entered in both parts, because their children lie on both sides
// of the split; ownContentDrawn then settles their own content.
bool Node::isInDrawPart() const
{
    if (g_drawPart == DrawPart::All) return true;
    const bool from = g_drawPart == DrawPart::FromFront;
    if (this == g_drawFront || g_frontReached) return from;
    // Before the front: all of it is in the first part; of the second only the front's ancestors.
    return !from || isAncestorOf(g_drawFront);
}

void Node::visit(Renderer& renderer, const AffineTransform& parentWorld, std::uint8_t parentOpacity)
{
    if (g_drawPart != DrawPart::All) {
        const bool inPart = isInDrawPart();
        // Set before the early return and the visibility test, so the first part stops here and a
        // hidden front still splits the walk.
        if (this == g_drawFront) g_frontReached = true;
        if (!inPart) return;
    }
    if (!m_visible) return;
    AffineTransform world = parentWorld * nodeToParentTransform();
    // Adding 127 rounds to the nearest value: 200 under 150 gives 30127 / 255 = 118, where plain
    // division would give 117. Two values of 255 stay at 255.
    auto opacity = static_cast<std::uint8_t>((static_cast<unsigned>(parentOpacity) * m_opacity + 127) / 255);
    sortChildren();
    std::size_t i = 0;
    // Sorting has put negative z first, so these children are drawn behind the node's own content.
    // The index carries on into the second loop, where z 0 and above is drawn over it.
    for (; i < m_children.size() && m_children[i]->m_zOrder < 0; ++i) {
        m_children[i]->visit(renderer, world, opacity);
    }
    if (ownContentDrawn()) draw(renderer, world, opacity);
    for (; i < m_children.size(); ++i) m_children[i]->visit(renderer, world, opacity);
}

// Numbers nodes in the order visit draws them, but counts hidden ones too. From a counter of 0, a
// node with children at z -1 and 0 gives the first child 1, itself 2 and the other child 3.
void Node::assignDrawOrder(long& counter)
{
    sortChildren();
    std::size_t i = 0;
    for (; i < m_children.size() && m_children[i]->m_zOrder < 0; ++i) m_children[i]->assignDrawOrder(counter);
    m_drawOrder = ++counter;
    for (; i < m_children.size(); ++i) m_children[i]->assignDrawOrder(counter);
}

} // namespace engine
