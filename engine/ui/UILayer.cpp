// Touch dispatch into widget trees.
#include "engine/ui/UILayer.h"

#include "engine/input/Touch.h"
#include "engine/scene/Director.h"

namespace engine::ui {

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
    if (widget && widget->getParent() == m_root) m_root->removeChild(widget, true);
}

void UILayer::clear() { m_root->removeAllChildrenWithCleanup(true); }

Widget* UILayer::getWidgetByName(const std::string& name) const { return findWidgetByName(m_root, name); }

Widget* UILayer::getWidgetByTag(int tag) const
{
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
    if (!node->isVisible()) return nullptr;
    auto* widget = dynamic_cast<Widget*>(node);
    if (widget) {
        if (!widget->isEnabled()) return nullptr;
        if (widget->isClippingEnabled() && !widget->hitTest(p)) return nullptr;
    }
    const auto& children = node->getChildren();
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
    Widget* w = it->second.get();
    return isInside(w, m_root) ? w : nullptr;
}

void UILayer::offerToAncestors(TouchEventType type, Widget* widget, Touch* touch)
{
    for (Node* n = widget->getParent(); n && n != m_root; n = n->getParent()) {
        auto* ancestor = dynamic_cast<Widget*>(n);
        if (!ancestor || !ancestor->isEnabled() || !ancestor->isTouchEnabled()) continue;
        if (ancestor->interceptTouch(type, widget, touch) && type == TouchEventType::Moved) {
            RefPtr<Widget> keep(ancestor);
            m_tracked[touch].reset(ancestor);
            widget->onTouchCancelled(touch);
            ancestor->onTouchMoved(touch);
            return;
        }
    }
}

bool UILayer::ccTouchBegan(Touch* touch)
{
    Widget* hit = widgetAt(touch->getLocation());
    if (!hit) return false;
    m_tracked[touch].reset(hit);
    RefPtr<Widget> keep(hit);
    offerToAncestors(TouchEventType::Began, hit, touch);
    hit->onTouchBegan(touch);
    return true;
}

void UILayer::ccTouchMoved(Touch* touch)
{
    Widget* w = trackedWidget(touch);
    if (!w) return;
    RefPtr<Widget> keep(w);
    offerToAncestors(TouchEventType::Moved, w, touch);
    // An ancestor that took the touch over has had this move already.
    if (trackedWidget(touch) == w) w->onTouchMoved(touch);
}

void UILayer::ccTouchEnded(Touch* touch)
{
    RefPtr<Widget> keep(trackedWidget(touch));
    m_tracked.erase(touch);
    if (!keep) return;
    offerToAncestors(TouchEventType::Ended, keep.get(), touch);
    keep->onTouchEnded(touch);
}

void UILayer::ccTouchCancelled(Touch* touch)
{
    RefPtr<Widget> keep(trackedWidget(touch));
    m_tracked.erase(touch);
    if (!keep) return;
    offerToAncestors(TouchEventType::Cancelled, keep.get(), touch);
    keep->onTouchCancelled(touch);
}

void UILayer::onExit()
{
    // Touches still down belong to a stage this layer has left.
    auto tracked = std::move(m_tracked);
    m_tracked.clear();
    for (auto& entry : tracked) {
        if (isInside(entry.second.get(), m_root)) entry.second->onTouchCancelled(entry.first);
    }
    Layer::onExit();
}

} // namespace engine::ui
