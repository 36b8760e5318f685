// The scheduler: updates by priority, then timers, with removal safe during a frame.
#include "engine/scene/Scheduler.h"

#include <algorithm>

namespace engine {

namespace {
// Float sums of 1/60 drift; a timer due within this much counts as due.
constexpr float kDueSlack = 1e-5f;
} // namespace

Scheduler::~Scheduler() { unscheduleAll(); }

void Scheduler::scheduleUpdate(Ref* target, int priority, bool paused, std::function<void(float)> fn)
{
    for (auto& e : m_updates) {
        if (e->target == target && !e->removed) e->removed = true;
    }
    m_updates.push_back(std::make_unique<UpdateEntry>(UpdateEntry{target, priority, paused, false, std::move(fn)}));
    m_updatesDirty = true;
    if (!m_updating) purgeUpdates();
}

void Scheduler::unscheduleUpdate(Ref* target)
{
    for (auto& e : m_updates) {
        if (e->target == target && !e->removed) {
            e->removed = true;
            m_updatesDirty = true;
        }
    }
    if (!m_updating) purgeUpdates();
}

Scheduler::Timer* Scheduler::findTimer(Ref* target, SEL_SCHEDULE selector, const std::string& key) const
{
    auto it = m_timersByTarget.find(target);
    if (it == m_timersByTarget.end()) return nullptr;
    for (Timer* t : it->second) {
        if (t->selector == selector && t->key == key) return t;
    }
    return nullptr;
}

void Scheduler::removeTimer(Timer& t)
{
    if (t.removed) return;
    t.removed = true;
    ++m_removedTimers;
    auto it = m_timersByTarget.find(t.target);
    if (it != m_timersByTarget.end()) {
        auto& list = it->second;
        list.erase(std::remove(list.begin(), list.end(), &t), list.end());
        if (list.empty()) m_timersByTarget.erase(it);
    }
    // Outside a frame no call-back is running, so what it holds can go now, as if swept.
    if (!m_updating) t.fn = nullptr;
    else m_removedInFrame.push_back(&t);
}

namespace {
template <class T> bool bySeq(const T* a, std::uint64_t seq) { return a->seq < seq; }
} // namespace

void Scheduler::addTimer(std::unique_ptr<Timer> t)
{
    t->seq = m_nextSeq++;
    Timer* raw = t.get();
    m_timers.push_back(std::move(t));
    m_timersByTarget[raw->target].push_back(raw);
    // The newest timer always goes last.
    if (!raw->paused) {
        m_active.push_back(raw);
        m_activeChanged = true;
    }
}

void Scheduler::activate(Timer* t)
{
    auto it = std::lower_bound(m_active.begin(), m_active.end(), t->seq, bySeq<Timer>);
    if (it != m_active.end() && *it == t) return;
    m_active.insert(it, t);
    m_activeChanged = true;
}

void Scheduler::deactivate(Timer* t)
{
    auto it = std::lower_bound(m_active.begin(), m_active.end(), t->seq, bySeq<Timer>);
    if (it == m_active.end() || *it != t) return;
    m_active.erase(it);
    m_activeChanged = true;
}

void Scheduler::schedule(Ref* target, SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay,
                         bool paused)
{
    if (Timer* t = findTimer(target, selector, {})) {
        t->interval = interval;
        return;
    }
    addTimer(std::make_unique<Timer>(
        Timer{target, selector, {}, nullptr, interval, delay, repeat, 0, 0, paused, false, delay <= 0, 0}));
}

void Scheduler::schedule(Ref* target, const std::string& key, std::function<void(float)> fn, float interval,
                         unsigned int repeat, float delay, bool paused)
{
    if (Timer* t = findTimer(target, nullptr, key)) {
        // Never replace a call-back in place: it may be the one running now.
        const bool updating = m_updating;
        m_updating = true; // keep its call-back until the sweep, as before
        removeTimer(*t);
        m_updating = updating;
    }
    addTimer(std::make_unique<Timer>(
        Timer{target, nullptr, key, std::move(fn), interval, delay, repeat, 0, 0, paused, false, delay <= 0, 0}));
}

void Scheduler::unschedule(Ref* target, SEL_SCHEDULE selector)
{
    if (Timer* t = findTimer(target, selector, {})) removeTimer(*t);
    if (!m_updating) sweepTimers(false);
}

void Scheduler::unschedule(Ref* target, const std::string& key)
{
    if (Timer* t = findTimer(target, nullptr, key)) removeTimer(*t);
    if (!m_updating) sweepTimers(false);
}

void Scheduler::unscheduleAllForTarget(Ref* target)
{
    auto it = m_timersByTarget.find(target);
    if (it != m_timersByTarget.end()) {
        // removeTimer edits the list; work from a copy of this target's few timers.
        std::vector<Timer*> timers = it->second;
        for (Timer* t : timers) removeTimer(*t);
    }
    m_pausedTargets.erase(target);
    unscheduleUpdate(target);
    if (!m_updating) sweepTimers(false);
}

void Scheduler::unscheduleAll()
{
    for (auto& t : m_timers) {
        if (!t->removed) {
            t->removed = true;
            ++m_removedTimers;
            if (m_updating) m_removedInFrame.push_back(t.get());
        }
    }
    m_timersByTarget.clear();
    for (auto& e : m_updates) e->removed = true;
    m_pausedTargets.clear();
    m_updatesDirty = true;
    if (!m_updating) {
        purgeUpdates();
        sweepTimers(true);
    }
}

bool Scheduler::isScheduled(Ref* target, SEL_SCHEDULE selector) const
{
    return findTimer(target, selector, {}) != nullptr;
}

bool Scheduler::isScheduled(Ref* target, const std::string& key) const
{
    return findTimer(target, nullptr, key) != nullptr;
}

bool Scheduler::hasUpdate(Ref* target) const
{
    return std::any_of(m_updates.begin(), m_updates.end(),
                       [&](const auto& e) { return e->target == target && !e->removed; });
}

void Scheduler::pauseTarget(Ref* target)
{
    for (auto& e : m_updates) {
        if (e->target == target) e->paused = true;
    }
    auto it = m_timersByTarget.find(target);
    if (it != m_timersByTarget.end()) {
        for (Timer* t : it->second) {
            t->paused = true;
            deactivate(t);
        }
    }
    m_pausedTargets.insert(target);
}

void Scheduler::resumeTarget(Ref* target)
{
    for (auto& e : m_updates) {
        if (e->target == target) e->paused = false;
    }
    auto it = m_timersByTarget.find(target);
    if (it != m_timersByTarget.end()) {
        for (Timer* t : it->second) {
            t->paused = false;
            activate(t);
        }
    }
    m_pausedTargets.erase(target);
}

bool Scheduler::isTargetPaused(Ref* target) const { return m_pausedTargets.count(target) != 0; }

void Scheduler::fire(Timer& t, float dt)
{
    // The target stays alive for its own call-back even if the call-back releases it.
    Ref* target = t.target;
    target->retain();
    if (t.selector) (target->*t.selector)(dt);
    else t.fn(dt);
    target->release();
}

void Scheduler::update(float rawDt)
{
    const float dt = rawDt * m_timeScale;
    m_updating = true;

    // Entries added during this walk start next frame.
    const std::size_t updateCount = m_updates.size();
    for (std::size_t i = 0; i < updateCount; ++i) {
        UpdateEntry& e = *m_updates[i];
        if (e.removed || e.paused) continue;
        e.target->retain();
        e.fn(dt);
        e.target->release();
    }

    // Timers scheduled during this walk start next frame. A call-back may pause, resume or add
    // timers; the walk then finds its place again by seq, so each timer is visited once.
    const std::uint64_t seqLimit = m_nextSeq;
    m_activeChanged = false;
    for (std::size_t i = 0; i < m_active.size();) {
        Timer& t = *m_active[i];
        if (t.seq >= seqLimit) break;
        const std::uint64_t seq = t.seq;
        if (!t.removed && !t.paused) {
            t.elapsed += dt;
            float due = t.delayDone ? t.interval : t.delay;
            if (t.elapsed + kDueSlack >= due) {
                t.delayDone = true;
                float elapsed = t.elapsed;
                t.elapsed = 0;
                ++t.timesFired;
                if (t.repeat != kRepeatForever && t.timesFired > t.repeat) removeTimer(t);
                fire(t, elapsed);
            }
        }
        if (m_activeChanged) {
            m_activeChanged = false;
            i = static_cast<std::size_t>(
                std::upper_bound(m_active.begin(), m_active.end(), seq,
                                 [](std::uint64_t s, const Timer* x) { return s < x->seq; }) -
                m_active.begin());
        } else {
            ++i;
        }
    }

    m_updating = false;
    purgeUpdates();
    // What the removed call-backs hold goes now; releasing it may unschedule more.
    std::vector<Timer*> removed;
    removed.swap(m_removedInFrame);
    for (Timer* t : removed) t->fn = nullptr;
    // The walk list is short: keep it free of removed timers every frame.
    if (!removed.empty())
        m_active.erase(std::remove_if(m_active.begin(), m_active.end(), [](const Timer* t) { return t->removed; }),
                       m_active.end());
    sweepTimers(false);
}

void Scheduler::purgeUpdates()
{
    if (!m_updatesDirty) return;
    m_updatesDirty = false;
    m_updates.erase(std::remove_if(m_updates.begin(), m_updates.end(), [](const auto& e) { return e->removed; }),
                    m_updates.end());
    std::stable_sort(m_updates.begin(), m_updates.end(),
                     [](const auto& a, const auto& b) { return a->priority < b->priority; });
}

void Scheduler::sweepTimers(bool always)
{
    if (m_removedTimers == 0) return;
    // Tearing down one target at a time must not rescan every timer each time.
    if (!always && m_removedTimers * 2 < m_timers.size()) return;
    m_removedTimers = 0;
    m_active.erase(std::remove_if(m_active.begin(), m_active.end(), [](const Timer* t) { return t->removed; }),
                   m_active.end());
    m_removedInFrame.clear(); // all of them go now
    m_timers.erase(std::remove_if(m_timers.begin(), m_timers.end(), [](const auto& t) { return t->removed; }),
                   m_timers.end());
}

} // namespace engine
