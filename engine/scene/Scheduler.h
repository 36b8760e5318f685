// Per-frame updates and timers, all on the game thread.
#pragma once

#include "engine/base/Ref.h"

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine {

/// A member function that receives the time elapsed since it last ran.
using SEL_SCHEDULE = void (Ref::*)(float);
/// Turns `&Class::method` into a timer selector.
#define schedule_selector(_SELECTOR) static_cast<engine::SEL_SCHEDULE>(&_SELECTOR)

/// Repeat count of a timer that repeats until unscheduled.
constexpr unsigned int kRepeatForever = UINT_MAX - 1;

/// Runs per-frame updates (by priority, lower first) and then timers, once per frame.
///
/// A repeating timer fires at most once per frame and is handed the time elapsed since it last
/// fired (or since it was scheduled); an interval of 0 fires every frame. Paused targets neither
/// update nor fire, and their time does not count. Targets are not retained while scheduled,
/// only during their own call-backs; an object leaving must unschedule itself (nodes do).
class Scheduler : public Ref {
public:
    Scheduler() = default;
    ~Scheduler() override;

    /// Calls `fn(dt)` every frame for `target`; one update per target.
    void scheduleUpdate(Ref* target, int priority, bool paused, std::function<void(float)> fn);
    /// Stops `target`'s per-frame update.
    void unscheduleUpdate(Ref* target);

    /// Fires `(target->*selector)(elapsed)` every `interval` seconds after `delay`, `repeat`+1
    /// times in all (kRepeatForever: until unscheduled). Scheduling it again changes the interval.
    void schedule(Ref* target, SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay, bool paused);
    /// The same timer with a call-back identified by `key`.
    void schedule(Ref* target, const std::string& key, std::function<void(float)> fn, float interval,
                  unsigned int repeat, float delay, bool paused);
    /// Removes one timer.
    void unschedule(Ref* target, SEL_SCHEDULE selector);
    void unschedule(Ref* target, const std::string& key);
    /// Removes the update and every timer of `target`.
    void unscheduleAllForTarget(Ref* target);
    /// Removes everything.
    void unscheduleAll();

    /// Whether a timer is scheduled.
    bool isScheduled(Ref* target, SEL_SCHEDULE selector) const;
    bool isScheduled(Ref* target, const std::string& key) const;
    /// Whether `target` has a per-frame update.
    bool hasUpdate(Ref* target) const;

    /// Pauses or resumes `target`'s update and timers.
    void pauseTarget(Ref* target);
    void resumeTarget(Ref* target);
    bool isTargetPaused(Ref* target) const;

    /// Advances one frame.
    void update(float dt);

    /// Scales every dt handed out (1 by default).
    void setTimeScale(float s) { m_timeScale = s; }
    float getTimeScale() const { return m_timeScale; }

    /// Priority the action manager uses so actions run before game updates.
    static constexpr int kSystemPriority = INT_MIN;

private:
    struct UpdateEntry {
        Ref* target;
        int priority;
        bool paused;
        bool removed;
        std::function<void(float)> fn;
    };
    struct Timer {
        Ref* target;
        SEL_SCHEDULE selector;
        std::string key;
        std::function<void(float)> fn;
        float interval;
        float delay;
        unsigned int repeat;
        unsigned int timesFired;
        float elapsed;
        bool paused;
        bool removed;
        bool delayDone;
        std::uint64_t seq; // scheduling order, the order timers fire in
    };
    void fire(Timer& t, float dt);
    void purgeUpdates();
    void sweepTimers(bool always);
    void removeTimer(Timer& t);
    void addTimer(std::unique_ptr<Timer> t);
    void activate(Timer* t);
    void deactivate(Timer* t);
    Timer* findTimer(Ref* target, SEL_SCHEDULE selector, const std::string& key) const;

    // Entries live behind pointers so a call-back that schedules more never moves the one running.
    std::vector<std::unique_ptr<UpdateEntry>> m_updates;
    std::vector<std::unique_ptr<Timer>> m_timers;
    // The timers the frame walks, by seq: paused ones (targets off the stage) stay out of it.
    std::vector<Timer*> m_active;
    // Removed during a frame; their call-backs are let go once it ends.
    std::vector<Timer*> m_removedInFrame;
    std::uint64_t m_nextSeq = 0;
    bool m_activeChanged = false;
    // Live timers by target, so finding or dropping one target's timers never walks them all.
    std::unordered_map<Ref*, std::vector<Timer*>> m_timersByTarget;
    std::unordered_set<Ref*> m_pausedTargets;
    // Removed timers still in m_timers; outside a frame they are swept only once they are half of it.
    std::size_t m_removedTimers = 0;
    float m_timeScale = 1.0f;
    bool m_updating = false;
    bool m_updatesDirty = false;
};

} // namespace engine
