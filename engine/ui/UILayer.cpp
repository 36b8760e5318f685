// Touch dispatch into widget trees.
#include "engine/ui/UILayer.h"

#include "engine/input/Touch.h"
#include "engine/scene/Director.h"

namespace engine::ui {

// Routes touches from the layer to one widget in the trees under a root the size of the window. A
// touch that begins is matched by pick, and its widget and touch-taking ancestors are stored in
// m_tracked under the touch. Moves are offered to those ancestors first, and one that accepts
// becomes the new owner; finish removes the entry and reports the end. Handlers may change the
// tree, so RefPtrs keep the tracked widgets alive and isInside checks that they still belong here.
UILayer* UILayer::create() { return createAutoreleased<UILayer>(); }

bool UILayer::init()
{
    if (!Layer::init()) return false;
    m_root = Widget::create();
    m_root->setAnchorPoint(Vec2(0, 0));
    m_root->setSize(Director::getInstance()->getWinSize());
    addChild(m_root);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    return true;
}

void UILayer::addWidget(Widget* widget)
{
    if (widget) m_root->addChild(widget);
}

void UILayer::removeWidget(Widget* widget)
{
    // A widget that is not a direct child of the root is left where it is.
    if (widget && widget->getParent() == m_root) m_root->removeChild(widget, true);
}

void UILayer::clear() { m_root->removeAllChildrenWithCleanup(true); }

Widget* UILayer::getWidgetByName(const std::string& name) const { return findWidgetByName(m_root, name); }

Widget* UILayer::getWidgetByTag(int tag) const
{
    // Starts at the root's children, so the root's own tag is never matched; the tree added or
    // ordered first wins.
    for (Node* child : m_root->getChildren()) {
        if (auto* w = dynamic_cast<Widget*>(child)) {
            if (Widget* found = w->findByTag(tag)) return found;
        }
    }
    return nullptr;
}

namespace {
// Topmost first: children drawn over the node (last first), the node, then those under it.
Widget* pick(Node* node, const Vec2& p)
{
    // A hidden node or a disabled widget hides its whole subtree from touches, while one that is
    // merely not touch-enabled still lets its children be hit.
    if (!node->isVisible()) return nullptr;
    auto* widget = dynamic_cast<Widget*>(node);
    if (widget) {
        if (!widget->isEnabled()) return nullptr;
        // Children of a clipping widget cannot be seen outside its box, so a point beyond it rules
        // out the subtree.
        if (widget->isClippingEnabled() && !widget->hitTest(p)) return nullptr;
    }
    const auto& children = node->getChildren();
    // Relies on the children being in z order. With z values -1, 0 and 2 this gives 1, so the
    // search visits 2, then 0, then the node itself, then -1.
    std::size_t firstAbove = 0;
    while (firstAbove < children.size() && children[firstAbove]->getZOrder() < 0) ++firstAbove;
    for (std::size_t i = children.size(); i > firstAbove; --i) {
        if (Widget* hit = pick(children[i - 1], p)) return hit;
    }
    if (widget && widget->isTouchEnabled() && widget->hitTest(p)) return widget;
    for (std::size_t i = firstAbove; i > 0; --i) {
        if (Widget* hit = pick(children[i - 1], p)) return hit;
    }
    return nullptr;
}

bool isInside(const Node* node, const Node* ancestor)
{
    for (const Node* n = node; n; n = n->getParent()) {
        if (n == ancestor) return true;
    }
    return false;
}
} // namespace

Widget* UILayer::widgetAt(const Vec2& worldPoint) const
{
    if (!isVisible()) return nullptr;
    // The root stands for the whole screen; it never takes a touch itself.
    const auto& trees = m_root->getChildren();
    for (std::size_t i = trees.size(); i > 0; --i) {
        if (Widget* hit = pick(trees[i - 1], worldPoint)) return hit;
    }
    return nullptr;
}

Widget* UILayer::trackedWidget(Touch* touch) const
{
    auto it = m_tracked.find(touch);
    if (it == m_tracked.end()) return nullptr;
    Widget* w = it->second.widget.get();
    // The RefPtr keeps a removed widget alive, so being alive is not enough; it must still hang
    // from the root.
    return isInside(w, m_root) ? w : nullptr;
}

bool UILayer::ccTouchBegan(Touch* touch)
{
    Widget* hit = widgetAt(touch->getLocation());
    if (!hit) return false;
    Tracked tracked;
    tracked.widget.reset(hit);
    // Climbing from the parent gives the nearest-first order that offerMove relies on.
    for (Node* n = hit->getParent(); n && n != m_root; n = n->getParent()) {
        auto* ancestor = dynamic_cast<Widget*>(n);
        if (ancestor && ancestor->isEnabled() && ancestor->isTouchEnabled()) tracked.ancestors.emplace_back(ancestor);
    }
    // Handlers called below may change m_tracked, so the loop runs over a copy of the list and the
    // widget is held separately.
    auto ancestors = tracked.ancestors;
    m_tracked[touch] = std::move(tracked);
    RefPtr<Widget> keep(hit);
    for (auto& ancestor : ancestors) ancestor->interceptTouch(TouchEventType::Began, hit, touch);
    hit->onTouchBegan(touch);
    return true;
}

void UILayer::offerMove(Tracked& tracked, Touch* touch)
{
    Widget* widget = tracked.widget.get();
    for (std::size_t i = 0; i < tracked.ancestors.size(); ++i) {
        RefPtr<Widget> ancestor = tracked.ancestors[i];
        if (!isInside(ancestor.get(), m_root)) continue;
        if (!ancestor->interceptTouch(TouchEventType::Moved, widget, touch)) continue;
        // Those nearer than the new owner are now inside it.
        RefPtr<Widget> old = tracked.widget;
        tracked.widget = ancestor;
        // If the second of three ancestors takes over, the first two entries go and the third can
        // still take the touch later.
        tracked.ancestors.erase(tracked.ancestors.begin(), tracked.ancestors.begin() + static_cast<long>(i) + 1);
        old->onTouchCancelled(touch);
        ancestor->onTouchMoved(touch);
        return;
    }
}

void UILayer::ccTouchMoved(Touch* touch)
{
    auto it = m_tracked.find(touch);
    if (it == m_tracked.end()) return;
    RefPtr<Widget> w(trackedWidget(touch));
    if (!w) return;
    Tracked& tracked = it->second;
    offerMove(tracked, touch);
    // An ancestor that took the touch over has had this move already.
    it = m_tracked.find(touch);
    if (it != m_tracked.end() && it->second.widget.get() == w.get()) w->onTouchMoved(touch);
}

void UILayer::finish(TouchEventType type, Touch* touch)
{
    auto it = m_tracked.find(touch);
    if (it == m_tracked.end()) return;
    // The entry leaves the map before any handler runs, so a handler that ends the same touch
    // again finds nothing to finish.
    Tracked tracked = std::move(it->second);
    m_tracked.erase(it);
    Widget* widget = tracked.widget.get();
    // Ancestors hear of the end even if the widget was removed, so they can drop what they noted
    // when the touch began.
    for (auto& ancestor : tracked.ancestors) ancestor->interceptTouch(type, widget, touch);
    if (!isInside(widget, m_root)) return;
    if (type == TouchEventType::Ended) widget->onTouchEnded(touch);
    else widget->onTouchCancelled(touch);
}

void UILayer::ccTouchEnded(Touch* touch) { finish(TouchEventType::Ended, touch); }

void UILayer::ccTouchCancelled(Touch* touch) { finish(TouchEventType::Cancelled, touch); }

void UILayer::onExit()
{
    // Touches still down belong to a stage this layer has left.
    std::vector<Touch*> touches;
    // finish erases from the map, which would invalidate this loop's iterator, so the keys are
    // collected first.
    for (auto& entry : m_tracked) touches.push_back(entry.first);
    for (Touch* touch : touches) finish(TouchEventType::Cancelled, touch);
    Layer::onExit();
}

} // namespace engine::ui
