// The layer that holds widget trees and hands them their touches.
#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"

#include <map>
#include <vector>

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
    /// A touch there lands on one of its widgets.
    bool wouldClaimTouchAt(const Vec2& point) const override { return widgetAt(point) != nullptr; }
    void ccTouchMoved(Touch* touch) override;
    void ccTouchEnded(Touch* touch) override;
    void ccTouchCancelled(Touch* touch) override;
    void onExit() override;

    UILayer() = default;

private:
    /// Who a touch goes to: the widget that claimed it and the ancestors that may take it over,
    /// nearest first, as they were when it began.
    struct Tracked {
        RefPtr<Widget> widget;
        std::vector<RefPtr<Widget>> ancestors;
    };
    /// The widget claiming a touch, if it is still in this layer's trees.
    Widget* trackedWidget(Touch* touch) const;
    /// Offers a move to the ancestors; the first that takes the touch over gets it from now on.
    void offerMove(Tracked& tracked, Touch* touch);
    /// Tells the ancestors a touch is over, even when its widget has left the tree meanwhile.
    void finish(TouchEventType type, Touch* touch);

    Widget* m_root = nullptr;
    std::map<Touch*, Tracked> m_tracked;
};

/// Another name for the UI layer.
using TouchGroup = UILayer;

} // namespace engine::ui
