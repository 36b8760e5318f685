// Hands each touch to targeted delegates in priority order, with swallowing.
#pragma once

#include "engine/base/Geometry.h"

#include <functional>
#include <vector>

namespace engine {

class Touch;
class TouchDelegate;

/// The touch phases a host reports.
enum class TouchPhase { Began, Moved, Ended, Cancelled };

/// Targeted touch dispatch: lower priority values first; at equal priority the delegate drawn
/// topmost first; a swallowing delegate that claims a touch hides it from the rest.
class TouchDispatcher {
public:
    TouchDispatcher() = default;
    ~TouchDispatcher();
    TouchDispatcher(const TouchDispatcher&) = delete;
    TouchDispatcher& operator=(const TouchDispatcher&) = delete;

    /// Registers `delegate`; a delegate that is a Ref is retained until removed. Registering
    /// again changes priority and swallowing.
    void addTargetedDelegate(TouchDelegate* delegate, int priority, bool swallowsTouches);
    /// Unregisters `delegate`; it gets no further events, even within a dispatch under way.
    void removeDelegate(TouchDelegate* delegate);
    /// Unregisters everything.
    void removeAllDelegates();
    /// Changes a registered delegate's priority.
    void setPriority(int priority, TouchDelegate* delegate);
    /// Whether `delegate` is registered.
    bool isRegistered(const TouchDelegate* delegate) const;

    /// Orders delegates of equal priority: a larger key is drawn later, so it goes first.
    /// The director installs one that reads the scene's drawing order.
    void setDrawOrderProvider(std::function<long(TouchDelegate*)> provider) { m_drawOrder = std::move(provider); }
    /// Turns dispatch on or off (off during scene transitions).
    void setDispatchEvents(bool on) { m_enabled = on; }
    bool isDispatchEvents() const { return m_enabled; }

    /// Whether a touch beginning at `point` would be claimed by `target` with no delegate before it
    /// claiming and swallowing it; nothing is delivered.
    bool wouldReach(const TouchDelegate* target, const Vec2& point);

    /// The first delegate, in the order a touch beginning at `point` is offered, that would claim it;
    /// null when none would.
    TouchDelegate* claimantAt(const Vec2& point);
    /// Where `delegate` comes in the order a touch beginning now is offered (0 first); -1 when not registered.
    int dispatchRank(const TouchDelegate* delegate);

    /// Delivers one phase of one touch.
    void handleTouch(TouchPhase phase, Touch* touch);

private:
    struct Handler {
        TouchDelegate* delegate;
        int priority;
        bool swallows;
        bool removed;
        std::vector<Touch*> claimed;
        long order;
    };
    void sortHandlers();
    void purgeRemoved();
    Handler* find(const TouchDelegate* delegate);

    std::vector<Handler> m_handlers;
    std::function<long(TouchDelegate*)> m_drawOrder;
    bool m_enabled = true;
    int m_dispatching = 0;
};

} // namespace engine
