// The scene graph node: transform, children, hooks, timers and actions.
#pragma once

#include "engine/base/AffineTransform.h"
#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/scene/Scheduler.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Action;
class ActionManager;
class Renderer;
class Touch;

/// A node of the scene graph. Positions are in the parent's space, origin bottom-left, y up;
/// rotation is in degrees, positive clockwise. A node owns (retains) its children.
class Node : public Ref {
public:
    Node();
    /// Tag of a node that has none.
    static constexpr int kInvalidTag = -1;

    /// A new autoreleased empty node.
    static Node* create();
    ~Node() override;
    /// Second construction phase; subclasses chain to it.
    virtual bool init() { return true; }

    // --- children -----------------------------------------------------------------------
    /// Adds `child` (retained) with a z-order and tag; ties in z keep insertion order.
    virtual void addChild(Node* child, int zOrder = 0, int tag = kInvalidTag);
    /// Removes `child`; with `cleanup` its actions and timers (and its subtree's) stop for good.
    virtual void removeChild(Node* child, bool cleanup = true);
    /// Removes the first child with `tag`.
    void removeChildByTag(int tag, bool cleanup = true);
    /// Removes every child.
    virtual void removeAllChildrenWithCleanup(bool cleanup = true);
    /// Removes this node from its parent.
    void removeFromParentAndCleanup(bool cleanup = true);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    /// Changes a child's z-order; it goes after the others of the same z.
    void reorderChild(Node* child, int zOrder);
    /// The first child with `tag`, or null.
    Node* getChildByTag(int tag) const;
    /// The first child named `name`, or null.
    Node* getChildByName(const std::string& name) const;
    /// Children in drawing order (sorted by z, ties by insertion).
    const std::vector<Node*>& getChildren() const;
    std::size_t getChildrenCount() const { return m_children.size(); }
    /// The parent (not owned), or null.
    Node* getParent() const { return m_parent; }

    // --- geometry -----------------------------------------------------------------------
    virtual void setPosition(const Vec2& p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return m_position; }
    float getPositionX() const { return m_position.x; }
    float getPositionY() const { return m_position.y; }
    void setPositionX(float x) { setPosition(Vec2(x, m_position.y)); }
    void setPositionY(float y) { setPosition(Vec2(m_position.x, y)); }
    /// The point of the content placed at the position, normalised (0.5, 0.5 is the centre).
    virtual void setAnchorPoint(const Vec2& a);
    const Vec2& getAnchorPoint() const { return m_anchorPoint; }
    /// The anchor in content points.
    Vec2 getAnchorPointInPoints() const { return {m_anchorPoint.x * m_contentSize.width, m_anchorPoint.y * m_contentSize.height}; }
    virtual void setContentSize(const Size& s);
    const Size& getContentSize() const { return m_contentSize; }
    void setScale(float s) { setScaleX(s); setScaleY(s); }
    /// The uniform scale (the x scale when they differ).
    float getScale() const { return m_scaleX; }
    virtual void setScaleX(float s);
    virtual void setScaleY(float s);
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    virtual void setRotation(float degrees);
    float getRotation() const { return m_rotation; }
    /// Turns off the anchor's effect on placement (layers and scenes sit at their corner).
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return m_ignoreAnchor; }

    /// The content rectangle through this node's transform, as a box in the parent's space; kept
    /// as long as the transform is.
    Rect boundingBox() const;
    Rect getBoundingBox() const { return boundingBox(); }
    /// Content space to parent space; kept until the position, rotation, scale, anchor or
    /// content size changes.
    const AffineTransform& nodeToParentTransform() const;
    /// Content space to world (screen design points).
    AffineTransform nodeToWorldTransform() const;
    AffineTransform worldToNodeTransform() const { return nodeToWorldTransform().inverted(); }
    Vec2 convertToNodeSpace(const Vec2& world) const;
    Vec2 convertToWorldSpace(const Vec2& local) const;
    /// As above, relative to the anchor point.
    Vec2 convertToNodeSpaceAR(const Vec2& world) const;
    Vec2 convertToWorldSpaceAR(const Vec2& local) const;
    /// A touch's location in this node's content space.
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    Vec2 convertTouchToNodeSpaceAR(const Touch* touch) const;

    // --- appearance ---------------------------------------------------------------------
    virtual void setVisible(bool v) { m_visible = v; }
    bool isVisible() const { return m_visible; }
    /// Opacity 0–255; it multiplies down the tree when drawn.
    virtual void setOpacity(std::uint8_t o) { m_opacity = o; }
    std::uint8_t getOpacity() const { return m_opacity; }
    /// Tint multiplied into what the node draws.
    virtual void setColor(const Color3B& c) { m_color = c; }
    const Color3B& getColor() const { return m_color; }
    int getZOrder() const { return m_zOrder; }
    /// Sets z-order through the parent so its drawing order stays right.
    void setZOrder(int z);

    // --- identity -----------------------------------------------------------------------
    int getTag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    const std::string& getName() const { return m_name; }
    void setName(const std::string& name) { m_name = name; }
    /// A pointer the game may hang on the node (not owned).
    void* getUserData() const { return m_userData; }
    void setUserData(void* d) { m_userData = d; }
    /// An object the game may hang on the node (retained).
    Ref* getUserObject() const { return m_userObject; }
    void setUserObject(Ref* o);

    // --- stage --------------------------------------------------------------------------
    /// Whether the node is on the running scene.
    bool isRunning() const { return m_running; }
    /// Called when the node joins the stage: resumes its timers and actions, then children.
    virtual void onEnter();
    /// Called once a transition into the scene has finished.
    virtual void onEnterTransitionDidFinish();
    /// Called when a transition out of the scene starts.
    virtual void onExitTransitionDidStart();
    /// Called when the node leaves the stage: pauses its timers and actions, children first.
    virtual void onExit();
    /// Stops actions and timers of this node and its subtree for good.
    virtual void cleanup();

    // --- scheduling ---------------------------------------------------------------------
    /// Calls update(dt) every frame (priority 0).
    void scheduleUpdate() { scheduleUpdateWithPriority(0); }
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    /// The per-frame update; empty by default.
    virtual void update(float dt);
    /// A repeating timer: every `interval` s (0: every frame), forever.
    void schedule(SEL_SCHEDULE selector, float interval = 0);
    /// A timer fired `repeat`+1 times after `delay`.
    void schedule(SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay);
    /// Fires once after `delay`.
    void scheduleOnce(SEL_SCHEDULE selector, float delay);
    void unschedule(SEL_SCHEDULE selector);
    /// Lambda timers identified by `key`.
    void schedule(const std::string& key, std::function<void(float)> fn, float interval = 0,
                  unsigned int repeat = kRepeatForever, float delay = 0);
    void scheduleOnce(const std::string& key, std::function<void(float)> fn, float delay);
    void unschedule(const std::string& key);
    bool isScheduled(SEL_SCHEDULE selector) const;
    bool isScheduled(const std::string& key) const;
    /// Removes the update and every timer.
    void unscheduleAllSelectors();
    /// Pauses or resumes this node's timers and actions (the stage does it on enter and exit).
    void pauseSchedulerAndActions();
    void resumeSchedulerAndActions();

    // --- actions ------------------------------------------------------------------------
    /// Runs `action` on this node and returns it.
    Action* runAction(Action* action);
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActions();
    Action* getActionByTag(int tag) const;
    std::size_t numberOfRunningActions() const;

    // --- drawing ------------------------------------------------------------------------
    /// Draws this node's own content; `world` maps content points to screen design points.
    virtual void draw(Renderer& renderer, const AffineTransform& world, std::uint8_t opacity);
    /// Draws this node and its subtree (children of negative z under it, the rest above).
    virtual void visit(Renderer& renderer, const AffineTransform& parentWorld, std::uint8_t parentOpacity);
    /// Numbers the subtree in drawing order from `counter`; touch dispatch uses it.
    void assignDrawOrder(long& counter);
    /// This node's place in the last numbering (later is drawn on top).
    long getDrawOrder() const { return m_drawOrder; }

    /// Which part of a tree visits draw, split at one node in drawing order: everything before
    /// it, or it and everything after it (the director keeps the first part as a picture).
    enum class DrawPart { All, BeforeFront, FromFront };
    /// Sets the part the following visits draw and resets the walk; `front` is not retained.
    static void setDrawPart(DrawPart part, const Node* front);
    /// Whether this node is `node` or holds it in its subtree.
    bool isAncestorOf(const Node* node) const;

protected:
    /// Sorts children if a z-order changed.
    void sortChildren() const;
    /// Whether the current draw part reaches into this node's subtree (no side effects).
    bool isInDrawPart() const;
    void detachChild(Node* child, std::size_t index, bool cleanup);

    Vec2 m_position;
    Vec2 m_anchorPoint;
    Size m_contentSize;
    float m_scaleX = 1, m_scaleY = 1;
    float m_rotation = 0;
    bool m_ignoreAnchor = false;
    // The local transform and the box through it: drawing and collision ask for them many times
    // a frame, and they rarely change.
    mutable bool m_transformDirty = true;
    mutable bool m_boxDirty = true;
    mutable AffineTransform m_transform;
    mutable Rect m_box;
    void transformChanged() { m_transformDirty = m_boxDirty = true; }
    bool m_visible = true;
    std::uint8_t m_opacity = 255;
    Color3B m_color;
    int m_zOrder = 0;
    int m_tag = kInvalidTag;
    std::string m_name;
    void* m_userData = nullptr;
    Ref* m_userObject = nullptr;
    bool m_running = false;
    Node* m_parent = nullptr;
    mutable std::vector<Node*> m_children;
    mutable bool m_reorderDirty = false;
    unsigned long m_orderOfArrival = 0;
    long m_drawOrder = 0;
    Scheduler* m_scheduler;
    ActionManager* m_actionManager;
};

} // namespace engine
