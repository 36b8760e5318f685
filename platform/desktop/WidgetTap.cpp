// Widget taps for recorded input.
#include "platform/desktop/WidgetTap.h"

#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"

namespace flyfeast {

namespace {

// The finger of taps: apart from the scripted finger (0) and the autopilot's, so a held drag
// is not lifted by a press elsewhere.
const int kTapFinger = 7;

bool onScreen(const engine::Vec2& p)
{
    engine::Director* d = engine::Director::getInstance();
    engine::Vec2 origin = d->getVisibleOrigin();
    engine::Size size = d->getVisibleSize();
    return p.x >= origin.x && p.x <= origin.x + size.width && p.y >= origin.y && p.y <= origin.y + size.height;
}

// Walks in drawing order, so the last match is the one drawn on top.
void search(engine::Node* node, const std::string& name, bool parentsEnabled, engine::ui::Widget*& found)
{
    if (!node->isVisible()) return;
    auto* widget = dynamic_cast<engine::ui::Widget*>(node);
    bool enabled = parentsEnabled && (!widget || widget->isEnabled());
    if (widget && enabled && widget->getName() == name && widget->isTouchEnabled()) {
        engine::Size s = widget->getContentSize();
        engine::Vec2 centre = widget->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2));
        // A row scrolled out of its list is drawn cut away and takes no touch there.
        if (onScreen(centre) && !widget->isClippedOut(centre)) found = widget;
    }
    for (engine::Node* child : node->getChildren()) search(child, name, enabled, found);
}

} // namespace

engine::ui::Widget* findTappableWidget(const std::string& name)
{
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    engine::ui::Widget* found = nullptr;
    if (scene && !name.empty()) search(scene, name, true, found);
    return found;
}

bool tapWidget(const std::string& name)
{
    engine::ui::Widget* widget = findTappableWidget(name);
    if (!widget) return false;
    engine::Size s = widget->getContentSize();
    engine::Vec2 centre = widget->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2));
    engine::Director* d = engine::Director::getInstance();
    d->dispatchTouch(engine::TouchPhase::Began, kTapFinger, centre);
    d->dispatchTouch(engine::TouchPhase::Ended, kTapFinger, centre);
    return true;
}

} // namespace flyfeast
