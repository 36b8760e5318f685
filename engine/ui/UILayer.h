// The layer that holds widget trees and hands them their touches.
#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"

#include <map>

namespace engine::ui {

/// A layer of widget trees. It claims a touch that begins on one of its enabled, visible,
/// touch-enabled widgets (topmost first) and sends that widget the rest of the touch; touches
/// that land on no such widget go on to whatever lies beneath. Registers at priority 0,
/// swallowing, while on the stage.
class UILayer : public Layer {
public:
    /// An empty group taking touches.
    static UILayer* create();
    bool init() override;

    /// Adds a widget tree (retained) over the ones already added.
    void addWidget(Widget* widget);
    /// Removes a widget tree.
    void removeWidget(Widget* widget);
    /// Removes every widget tree.
    void clear();
    /// The widget all trees hang from.
    Widget* getRootWidget() const { return m_root; }
    /// The first widget named `name` in any tree; null when missing.
    Widget* getWidgetByName(const std::string& name) const;
    /// The first widget tagged `tag` in any tree; null when missing.
    Widget* getWidgetByTag(int tag) const;
    /// Touch priority (lower goes first); the same as setTouchPriority.
    void setPriority(int priority) { setTouchPriority(priority); }
    int getPriority() const { return getTouchPriority(); }

    /// The widget a touch at the world point would go to, or null.
    Widget* widgetAt(const Vec2& worldPoint) const;

    bool ccTouchBegan(Touch* touch) override;
    void ccTouchMoved(Touch* touch) override;
    void ccTouchEnded(Touch* touch) override;
    void ccTouchCancelled(Touch* touch) override;
    void onExit() override;

    UILayer() = default;

private:
    /// The widget claiming a touch, if it is still in this layer's trees.
    Widget* trackedWidget(Touch* touch) const;
    /// Lets the claimed widget's ancestors take the touch over.
    void offerToAncestors(TouchEventType type, Widget* widget, Touch* touch);

    Widget* m_root = nullptr;
    std::map<Touch*, RefPtr<Widget>> m_tracked;
};

/// Another name for the UI layer.
using TouchGroup = UILayer;

} // namespace engine::ui
