// Widget state, hit testing, lookup and cloning.
#include "engine/ui/Widget.h"

#include "engine/base/RefPtr.h"
#include "engine/input/Touch.h"
#include "engine/scene/Renderer.h"

namespace engine::ui {

// Keeps a widget's state and answers lookups, hit tests and touches, leaving the looks to two
// virtual hooks. Changes of state end in onStateChanged and changes of size in onSizeChanged,
// which are empty in the base and overridden by types that draw pictures. Touch phases first
// update the pressed look and then call the listener, so a call-back sees the new state. Cloning
// makes an instance of the same type, copies its properties and then recurses into its widget
// children.
Widget* Widget::create() { return createAutoreleased<Widget>(); }

bool Widget::init()
{
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

void Widget::setEnabled(bool enabled)
{
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    // Cleared directly rather than through setHighlighted, so the single onStateChanged below
    // covers both changes.
    if (!enabled) m_highlighted = false;
    onStateChanged();
}

void Widget::setBright(bool bright)
{
    if (m_bright == bright) return;
    m_bright = bright;
    onStateChanged();
}

void Widget::setHighlighted(bool highlighted)
{
    if (m_highlighted == highlighted) return;
    m_highlighted = highlighted;
    onStateChanged();
}

void Widget::setContentSize(const Size& s)
{
    // A size from anywhere but adoptPictureSize counts as set by hand, and later pictures no
    // longer change it.
    if (!m_adopting) m_sizeFromPicture = false;
    Node::setContentSize(s);
    onSizeChanged();
}

// With a size set by hand, say 200x50, a 64x64 picture leaves the box at 200x50 and is only laid
// out again. Otherwise the box becomes 64x64 and goes on following later pictures.
void Widget::adoptPictureSize(const Size& size)
{
    if (!m_sizeFromPicture) {
        onSizeChanged();
        return;
    }
    m_adopting = true;
    setContentSize(size);
    m_adopting = false;
}

void Widget::setColor(const Color3B& c)
{
    Node::setColor(c);
    // Pictures are plain children; widget children keep their own tint.
    for (Node* child : getChildren()) {
        if (!dynamic_cast<Widget*>(child)) child->setColor(c);
    }
}

bool Widget::hitTest(const Vec2& worldPoint) const
{
    // Testing in the widget's own space makes the plain box check hold for moved, scaled and
    // turned widgets too.
    Vec2 p = convertToNodeSpace(worldPoint);
    return Rect(0, 0, m_contentSize.width, m_contentSize.height).containsPoint(p);
}

bool Widget::isClippedOut(const Vec2& worldPoint) const
{
    // Starts at the parent: a widget's own clipping cuts its children, not itself.
    for (Node* n = getParent(); n; n = n->getParent()) {
        auto* w = dynamic_cast<Widget*>(n);
        if (w && w->isClippingEnabled() && !w->hitTest(worldPoint)) return true;
    }
    return false;
}

void Widget::visit(Renderer& renderer, const AffineTransform& parentWorld, std::uint8_t parentOpacity)
{
    if (!m_clipping || !m_visible || !isInDrawPart()) {
        Node::visit(renderer, parentWorld, parentOpacity);
        return;
    }
    // Needed for the clip box only; Node::visit gets parentWorld, just as in the unclipped path.
    AffineTransform world = parentWorld * nodeToParentTransform();
    renderer.pushClip(world.apply(Rect(0, 0, m_contentSize.width, m_contentSize.height)));
    Node::visit(renderer, parentWorld, parentOpacity);
    renderer.popClip();
}

Widget* findWidgetByName(const Node* root, const std::string& name)
{
    if (!root || name.empty()) return nullptr;
    // Plain nodes are searched through as well, so a widget below one is still found. A child's
    // whole subtree comes before its next sibling: a match nested in the first child wins over a
    // second child of the same name.
    for (Node* child : root->getChildren()) {
        auto* w = dynamic_cast<Widget*>(child);
        if (w && w->getName() == name) return w;
        if (Widget* found = findWidgetByName(child, name)) return found;
    }
    return nullptr;
}

Widget* Widget::findByName(const std::string& name) const
{
    if (name.empty()) return nullptr;
    if (m_name == name) return const_cast<Widget*>(this);
    return findWidgetByName(this, name);
}

namespace {
// Same order as findWidgetByName, but `root` must not be null and no tag value is refused.
Widget* findTagUnder(const Node* root, int tag)
{
    for (Node* child : root->getChildren()) {
        auto* w = dynamic_cast<Widget*>(child);
        if (w && w->getTag() == tag) return w;
        if (Widget* found = findTagUnder(child, tag)) return found;
    }
    return nullptr;
}
} // namespace

Widget* Widget::findByTag(int tag) const
{
    if (m_tag == tag) return const_cast<Widget*>(this);
    return findTagUnder(this, tag);
}

// --- touches ------------------------------------------------------------------------------

void Widget::emitTouchEvent(TouchEventType type)
{
    if (!m_touchCallback) return;
    // The call-back may remove this widget from its parent; the reference keeps it alive until the
    // call returns.
    RefPtr<Widget> keep(this);
    // A copy, so a call-back that replaces the listener does not destroy what is running.
    TouchCallback callback = m_touchCallback;
    callback(this, type);
}

void Widget::onTouchBegan(Touch*)
{
    setHighlighted(true);
    emitTouchEvent(TouchEventType::Began);
}

void Widget::onTouchMoved(Touch* touch)
{
    Vec2 p = touch->getLocation();
    setHighlighted(hitTest(p) && !isClippedOut(p));
    emitTouchEvent(TouchEventType::Moved);
}

void Widget::onTouchEnded(Touch* touch)
{
    Vec2 p = touch->getLocation();
    bool inside = hitTest(p) && !isClippedOut(p);
    setHighlighted(false);
    // Emitted last, since the widget may be gone once the listener has run; no member is used
    // afterwards.
    emitTouchEvent(inside ? TouchEventType::Ended : TouchEventType::Cancelled);
}

void Widget::onTouchCancelled(Touch*)
{
    setHighlighted(false);
    emitTouchEvent(TouchEventType::Cancelled);
}

bool Widget::interceptTouch(TouchEventType, Widget*, Touch*) { return false; }

// --- cloning ------------------------------------------------------------------------------

Widget* Widget::createCloneInstance() const { return Widget::create(); }

void Widget::copySpecialProperties(const Widget*) {}

// Looks at direct children only, as each clone() copies its own subtree. A widget below a plain
// node is therefore not copied, though lookup finds it.
void Widget::copyClonedWidgetChildren(const Widget* source)
{
    for (Node* child : source->getChildren()) {
        if (auto* w = dynamic_cast<Widget*>(child)) addChild(w->clone(), w->getZOrder(), w->getTag());
    }
}

void Widget::copyProperties(const Widget* source)
{
    setName(source->getName());
    setTag(source->getTag());
    setPosition(source->getPosition());
    setAnchorPoint(source->getAnchorPoint());
    setScaleX(source->getScaleX());
    setScaleY(source->getScaleY());
    setRotation(source->getRotation());
    setVisible(source->isVisible());
    setOpacity(source->getOpacity());
    setIgnoreAnchorPointForPosition(source->isIgnoreAnchorPointForPosition());
    // Set as fields, so no setter hook runs while the copy is half filled; the onStateChanged at
    // the end shows them all at once. The pressed state is left out, so a copy starts unpressed.
    m_enabled = source->m_enabled;
    m_touchEnabled = source->m_touchEnabled;
    m_bright = source->m_bright;
    m_clipping = source->m_clipping;
    copySpecialProperties(source);
    // The size last: pictures loaded above may have set their own.
    m_sizeFromPicture = source->m_sizeFromPicture;
    if (!m_sizeFromPicture) setContentSize(source->getContentSize());
    // Follows the picture loading, because setColor tints only the plain children that already
    // exist.
    setColor(source->getColor());
    onStateChanged();
}

Widget* Widget::clone() const
{
    Widget* copy = createCloneInstance();
    if (!copy) return nullptr;
    copy->copyProperties(this);
    copy->copyClonedWidgetChildren(this);
    return copy;
}

} // namespace engine::ui
