// Targeted touch dispatch.
#include "engine/input/TouchDispatcher.h"

#include "engine/base/Ref.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDelegate.h"

#include <algorithm>

namespace engine {

namespace {
// Touches are offered to handlers sorted by priority and drawing order, and a handler that claims
// one in the Began phase gets its later phases. Handlers hold their own list of claimed touches.
// Removal marks a handler, and the entry is erased and its delegate released only when no dispatch
// is running, so a delegate that is a Ref stays alive through the dispatch that removes it. The
// query methods walk the same sorted list without delivering anything.
void retainDelegate(TouchDelegate* d)
{
    if (auto* r = dynamic_cast<Ref*>(d)) r->retain();
}
void releaseDelegate(TouchDelegate* d)
{
    if (auto* r = dynamic_cast<Ref*>(d)) r->release();
}
} // namespace

// Gives back the reference held on each delegate that is a Ref.
TouchDispatcher::~TouchDispatcher() { removeAllDelegates(); }

TouchDispatcher::Handler* TouchDispatcher::find(const TouchDelegate* delegate)
{
    for (Handler& h : m_handlers) {
        // Marked entries are passed over, so a delegate removed and added again during a dispatch
        // gets a fresh entry with its own retain. The pointer returned is good only until the list
        // next grows, is sorted or is purged.
        if (h.delegate == delegate && !h.removed) return &h;
    }
    return nullptr;
}

void TouchDispatcher::addTargetedDelegate(TouchDelegate* delegate, int priority, bool swallowsTouches)
{
    if (!delegate) return;
    if (Handler* h = find(delegate)) {
        h->priority = priority;
        h->swallows = swallowsTouches;
        return;
    }
    retainDelegate(delegate);
    // Appending never invalidates a dispatch under way: it walks a snapshot of indices.
    m_handlers.push_back(Handler{delegate, priority, swallowsTouches, false, {}, 0});
}

void TouchDispatcher::removeDelegate(TouchDelegate* delegate)
{
    Handler* h = find(delegate);
    if (!h) return;
    h->removed = true;
    // Its claims go too, so no later move or end can reach it.
    h->claimed.clear();
    if (m_dispatching == 0) purgeRemoved();
}

void TouchDispatcher::removeAllDelegates()
{
    for (Handler& h : m_handlers) {
        h.removed = true;
        h.claimed.clear();
    }
    if (m_dispatching == 0) purgeRemoved();
}

void TouchDispatcher::setPriority(int priority, TouchDelegate* delegate)
{
    // Takes effect at the next sort; a dispatch under way keeps its order.
    if (Handler* h = find(delegate)) h->priority = priority;
}

bool TouchDispatcher::isRegistered(const TouchDelegate* delegate) const
{
    return std::any_of(m_handlers.begin(), m_handlers.end(),
                       [&](const Handler& h) { return h.delegate == delegate && !h.removed; });
}

void TouchDispatcher::purgeRemoved()
{
    std::vector<TouchDelegate*> gone;
    auto it = std::remove_if(m_handlers.begin(), m_handlers.end(), [&](const Handler& h) {
        if (h.removed) gone.push_back(h.delegate);
        return h.removed;
    });
    // The list is consistent again before any release, since a delegate's destructor may call back
    // into this dispatcher and purge once more.
    m_handlers.erase(it, m_handlers.end());
    // Release after erasing: a release may destroy a delegate that unregisters others.
    for (TouchDelegate* d : gone) releaseDelegate(d);
}

void TouchDispatcher::sortHandlers()
{
    // Asked afresh at each sort, because drawing order can change between touches. Without a
    // provider all keys are 0 and priority alone decides.
    for (Handler& h : m_handlers) h.order = m_drawOrder ? m_drawOrder(h.delegate) : 0;
    std::stable_sort(m_handlers.begin(), m_handlers.end(), [](const Handler& a, const Handler& b) {
        // With (priority 0, order 5), (0, 9) and (-1, 1), the result is (-1, 1), (0, 9), (0, 5).
        // Full ties keep their present relative order.
        if (a.priority != b.priority) return a.priority < b.priority;
        return a.order > b.order;
    });
}

bool TouchDispatcher::wouldReach(const TouchDelegate* target, const Vec2& point)
{
    if (!m_enabled || !target) return false;
    // Not sorted during a dispatch; the query then uses the list as it stands.
    if (m_dispatching == 0) sortHandlers();
    for (const Handler& h : m_handlers) {
        if (h.removed) continue;
        bool claims = h.delegate->wouldClaimTouchAt(point);
        // The target's own answer is final, whether or not it swallows.
        if (h.delegate == target) return claims;
        // A delegate that claims without swallowing does not block the ones after it.
        if (claims && h.swallows) return false;
    }
    return false;
}

TouchDelegate* TouchDispatcher::claimantAt(const Vec2& point)
{
    if (!m_enabled) return nullptr;
    if (m_dispatching == 0) sortHandlers();
    for (const Handler& h : m_handlers) {
        if (!h.removed && h.delegate->wouldClaimTouchAt(point)) return h.delegate;
    }
    return nullptr;
}

int TouchDispatcher::dispatchRank(const TouchDelegate* delegate)
{
    if (m_dispatching == 0) sortHandlers();
    // Counts live handlers only, so entries waiting to be purged leave no gaps in the ranks.
    int rank = 0;
    for (const Handler& h : m_handlers) {
        if (h.removed) continue;
        if (h.delegate == delegate) return rank;
        ++rank;
    }
    return -1;
}

void TouchDispatcher::handleTouch(TouchPhase phase, Touch* touch)
{
    if (!m_enabled || !touch) return;
    // Held until the end, so a handler that drops its reference cannot destroy the touch while
    // others are still to be called.
    touch->retain();
    ++m_dispatching;
    // Only a new touch needs the order settled; later phases go by who claimed it.
    if (phase == TouchPhase::Began) sortHandlers();
    // Walk by index over the handlers present now; ones added meanwhile wait for the next touch.
    const std::size_t count = m_handlers.size();
    std::vector<TouchDelegate*> order;
    order.reserve(count);
    for (std::size_t i = 0; i < count; ++i) order.push_back(m_handlers[i].delegate);

    for (TouchDelegate* delegate : order) {
        // Looked up anew each time, because an earlier handler may have removed this delegate or
        // moved the entries in memory.
        Handler* h = find(delegate);
        if (!h) continue;
        bool swallow = false;
        if (phase == TouchPhase::Began) {
            bool claimed = delegate->ccTouchBegan(touch);
            h = find(delegate);  // the handler list may have grown during the call
            if (claimed && h) {
                h->claimed.push_back(touch);
                swallow = h->swallows;
            }
        } else {
            auto it = std::find(h->claimed.begin(), h->claimed.end(), touch);
            if (it == h->claimed.end()) continue;
            // Copied before the callback, which may grow the list and leave h dangling.
            bool swallows = h->swallows;
            // The claim ends before the callback runs, while the iterator is still valid.
            if (phase != TouchPhase::Moved) h->claimed.erase(it);
            if (phase == TouchPhase::Moved) delegate->ccTouchMoved(touch);
            else if (phase == TouchPhase::Ended) delegate->ccTouchEnded(touch);
            else delegate->ccTouchCancelled(touch);
            swallow = swallows;
        }
        if (swallow) break;
    }
    --m_dispatching;
    if (m_dispatching == 0) purgeRemoved();
    touch->release();
}

} // namespace engine
