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
    m_dirty = true;
    if (!m_updating) purge();
}

void Scheduler::unscheduleUpdate(Ref* target)
{
    for (auto& e : m_updates) {
        if (e->target == target && !e->removed) {
            e->removed = true;
            m_dirty = true;
        }
    }
    if (!m_updating) purge();
}

Scheduler::Timer* Scheduler::findTimer(Ref* target, SEL_SCHEDULE selector, const std::string& key) const
{
    for (const auto& t : m_timers) {
        if (!t->removed && t->target == target && t->selector == selector && t->key == key) return t.get();
    }
    return nullptr;
}

void Scheduler::schedule(Ref* target, SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay,
                         bool paused)
{
    if (Timer* t = findTimer(target, selector, {})) {
        t->interval = interval;
        return;
    }
    m_timers.push_back(std::make_unique<Timer>(
        Timer{target, selector, {}, nullptr, interval, delay, repeat, 0, 0, paused, false, delay <= 0}));
}

void Scheduler::schedule(Ref* target, const std::string& key, std::function<void(float)> fn, float interval,
                         unsigned int repeat, float delay, bool paused)
{
    if (Timer* t = findTimer(target, nullptr, key)) {
        // Never replace a call-back in place: it may be the one running now.
        t->removed = true;
        m_dirty = true;
    }
    m_timers.push_back(std::make_unique<Timer>(
        Timer{target, nullptr, key, std::move(fn), interval, delay, repeat, 0, 0, paused, false, delay <= 0}));
}

void Scheduler::unschedule(Ref* target, SEL_SCHEDULE selector)
{
    if (Timer* t = findTimer(target, selector, {})) {
        t->removed = true;
        m_dirty = true;
    }
    if (!m_updating) purge();
}

void Scheduler::unschedule(Ref* target, const std::string& key)
{
    if (Timer* t = findTimer(target, nullptr, key)) {
        t->removed = true;
        m_dirty = true;
    }
    if (!m_updating) purge();
}

void Scheduler::unscheduleAllForTarget(Ref* target)
{
    for (auto& t : m_timers) {
        if (t->target == target && !t->removed) {
            t->removed = true;
            m_dirty = true;
        }
    }
    m_pausedTargets.erase(std::remove(m_pausedTargets.begin(), m_pausedTargets.end(), target),
                          m_pausedTargets.end());
    unscheduleUpdate(target);
}

void Scheduler::unscheduleAll()
{
    for (auto& t : m_timers) t->removed = true;
    for (auto& e : m_updates) e->removed = true;
    m_pausedTargets.clear();
    m_dirty = true;
    if (!m_updating) purge();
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
    for (auto& t : m_timers) {
        if (t->target == target) t->paused = true;
    }
    if (!isTargetPaused(target)) m_pausedTargets.push_back(target);
}

void Scheduler::resumeTarget(Ref* target)
{
    for (auto& e : m_updates) {
        if (e->target == target) e->paused = false;
    }
    for (auto& t : m_timers) {
        if (t->target == target) t->paused = false;
    }
    m_pausedTargets.erase(std::remove(m_pausedTargets.begin(), m_pausedTargets.end(), target),
                          m_pausedTargets.end());
}

bool Scheduler::isTargetPaused(Ref* target) const
{
    return std::find(m_pausedTargets.begin(), m_pausedTargets.end(), target) != m_pausedTargets.end();
}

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

    const std::size_t timerCount = m_timers.size();
    for (std::size_t i = 0; i < timerCount; ++i) {
        Timer& t = *m_timers[i];
        if (t.removed || t.paused) continue;
        t.elapsed += dt;
        float due = t.delayDone ? t.interval : t.delay;
        if (t.elapsed + kDueSlack < due) continue;
        t.delayDone = true;
        float elapsed = t.elapsed;
        t.elapsed = 0;
        ++t.timesFired;
        if (t.repeat != kRepeatForever && t.timesFired > t.repeat) {
            t.removed = true;
            m_dirty = true;
        }
        fire(t, elapsed);
    }

    m_updating = false;
    purge();
}

void Scheduler::purge()
{
    if (!m_dirty) return;
    m_dirty = false;
    m_timers.erase(std::remove_if(m_timers.begin(), m_timers.end(), [](const auto& t) { return t->removed; }),
                   m_timers.end());
    m_updates.erase(std::remove_if(m_updates.begin(), m_updates.end(), [](const auto& e) { return e->removed; }),
                    m_updates.end());
    std::stable_sort(m_updates.begin(), m_updates.end(),
                     [](const auto& a, const auto& b) { return a->priority < b->priority; });
}

} // namespace engine
