// Sequences, spawns and repeats.
#include "engine/actions/ActionComposite.h"

#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Drives child actions from the progress or time given to their parent, starting, updating and
// stopping each child as its share is reached. A composite retains its children from creation to
// destruction. A null m_target means it has been stopped, and the loops test it again after
// calling a child because a call-back may stop the parent. The slack absorbs float rounding, so
// that a child ending at 0.3 is not held back a frame by a time of 0.299999.
constexpr float kSlack = 1e-5f;

// Leaves out null entries, so the loops over the children need no null checks. The references
// taken here are given back by releaseAll in the destructors.
std::vector<FiniteTimeAction*> retainAll(const std::vector<FiniteTimeAction*>& in)
{
    std::vector<FiniteTimeAction*> out;
    for (FiniteTimeAction* a : in) {
        if (!a) continue;
        a->retain();
        out.push_back(a);
    }
    return out;
}

void releaseAll(std::vector<FiniteTimeAction*>& actions)
{
    for (FiniteTimeAction* a : actions) a->release();
    actions.clear();
}
} // namespace

// --- Sequence ---------------------------------------------------------------------------

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions)
{
    return create(std::vector<FiniteTimeAction*>(actions));
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions)
{
    auto* s = new Sequence();
    s->m_actions = retainAll(actions);
    float t = 0;
    for (FiniteTimeAction* a : s->m_actions) {
        // Durations 0.5, 0 and 1 give the starts 0, 0.5 and 0.5 and a total of 1.5.
        s->m_starts.push_back(t);
        t += a->getDuration();
    }
    s->initWithDuration(t);
    s->autorelease();
    return s;
}

Sequence::~Sequence() { releaseAll(m_actions); }

void Sequence::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // Children are not started here but when update reaches them, so each one starts from the
    // state its predecessor left on the target.
    m_index = 0;
    m_currentStarted = false;
}

// Finishes each child whose end has passed, then gives the current one its local progress. With
// two children of 0.5 and t = 0.75, the first gets 1 and is stopped, and the second starts and
// gets (0.75 - 0.5) / 0.5 = 0.5. A long frame can finish several children, in order and without
// skipping any. The index does not move back if t falls, so finished children are not run again.
void Sequence::update(float t)
{
    const float now = t * m_duration;
    // Keep this sequence alive: a call-back inside may stop it and drop the last reference.
    retain();
    while (m_target && m_index < m_actions.size()) {
        FiniteTimeAction* a = m_actions[m_index];
        if (!m_currentStarted) {
            a->startWithTarget(m_target);
            m_currentStarted = true;
        }
        float end = m_starts[m_index] + a->getDuration();
        // At t = 1 the remaining children finish whatever rounding did to the summed times.
        if (t >= 1.0f || now + kSlack >= end) {
            a->update(1.0f);
            if (!m_target) break;  // stopped from inside the call
            a->stop();
            m_currentStarted = false;
            ++m_index;
            continue;
        }
        float local = a->getDuration() > 0 ? (now - m_starts[m_index]) / a->getDuration() : 1.0f;
        a->update(std::clamp(local, 0.0f, 1.0f));
        break;
    }
    release();
}

void Sequence::stop()
{
    if (m_currentStarted && m_index < m_actions.size()) {
        // Cleared before the child is stopped, so a nested call to stop does not stop the same
        // child twice.
        m_currentStarted = false;
        m_actions[m_index]->stop();
    }
    ActionInterval::stop();
}

// --- Spawn ------------------------------------------------------------------------------

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions)
{
    return create(std::vector<FiniteTimeAction*>(actions));
}

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions)
{
    auto* s = new Spawn();
    s->m_actions = retainAll(actions);
    float d = 0;
    for (FiniteTimeAction* a : s->m_actions) d = std::max(d, a->getDuration());
    s->initWithDuration(d);
    s->autorelease();
    return s;
}

Spawn::~Spawn() { releaseAll(m_actions); }

// Unlike a sequence, this starts all children up front. The flags are reset here, which also makes
// the action ready to run again.
void Spawn::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_finished.assign(m_actions.size(), false);
    for (FiniteTimeAction* a : m_actions) a->startWithTarget(target);
}

// With children of 1 and 2 seconds and t = 0.25, the time is 0.5 and they get 0.5 and 0.25. A
// child that has ended is stopped at once and skipped from then on, while longer ones continue.
void Spawn::update(float t)
{
    const float now = t * m_duration;
    retain();
    for (std::size_t i = 0; i < m_actions.size() && m_target; ++i) {
        if (m_finished[i]) continue;
        FiniteTimeAction* a = m_actions[i];
        float d = a->getDuration();
        bool done = t >= 1.0f || now + kSlack >= d;
        // A child of zero duration counts as done on the first update, so the division is not
        // reached with d = 0.
        a->update(done ? 1.0f : now / d);
        if (done && m_target) {
            m_finished[i] = true;
            a->stop();
        }
    }
    release();
}

void Spawn::stop()
{
    for (std::size_t i = 0; i < m_actions.size(); ++i) {
        // The size test covers a stop before any start, when the flags are still empty. Children
        // that ended during update were stopped there and are passed over.
        if (i < m_finished.size() && !m_finished[i]) {
            m_finished[i] = true;
            m_actions[i]->stop();
        }
    }
    ActionInterval::stop();
}

// --- Repeat -----------------------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times)
{
    if (!action) return nullptr;
    auto* r = new Repeat();
    r->m_inner = action;
    action->retain();
    // A count of 0 is raised to 1, so the inner action runs at least once.
    r->m_times = std::max(times, 1u);
    r->initWithDuration(action->getDuration() * static_cast<float>(r->m_times));
    r->autorelease();
    return r;
}

Repeat::~Repeat() { ENGINE_SAFE_RELEASE_NULL(m_inner); }

void Repeat::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_done = 0;
    m_inner->startWithTarget(target);
}

// Turns progress into a number of passes. With 3 times and t = 0.5 that is 1.5: one pass is
// completed, the inner action restarts, and it is updated with 0.5. Here the slack is a fraction
// of a pass, not seconds.
void Repeat::update(float t)
{
    float passes = t >= 1.0f ? static_cast<float>(m_times) : t * static_cast<float>(m_times);
    retain();
    while (m_target && m_done < m_times && static_cast<float>(m_done + 1) <= passes + kSlack) {
        m_inner->update(1.0f);
        if (!m_target) break;
        m_inner->stop();
        ++m_done;
        // No restart after the last pass, so the inner action ends stopped and stop() has nothing
        // left to do for it.
        if (m_done < m_times) m_inner->startWithTarget(m_target);
    }
    if (m_target && m_done < m_times) m_inner->update(passes - static_cast<float>(m_done));
    release();
}

void Repeat::stop()
{
    if (m_done < m_times) m_inner->stop();
    // Marks all passes as done, so a second stop leaves the inner action alone.
    m_done = m_times;
    ActionInterval::stop();
}

// --- RepeatForever ----------------------------------------------------------------------

RepeatForever* RepeatForever::create(ActionInterval* action)
{
    if (!action) return nullptr;
    auto* r = new RepeatForever();
    r->m_inner = action;
    action->retain();
    r->autorelease();
    return r;
}

RepeatForever::~RepeatForever() { ENGINE_SAFE_RELEASE_NULL(m_inner); }

void RepeatForever::startWithTarget(Node* target)
{
    Action::startWithTarget(target);
    m_inner->startWithTarget(target);
}

void RepeatForever::step(float dt)
{
    // A call-back in the inner step may stop this action and drop its last reference; the extra
    // one keeps the members valid until the end.
    retain();
    m_inner->step(dt);
    if (m_target && m_inner->isDone()) {
        // Taken before the restart begins a new pass. If a 0.5 second action has reached 0.6,
        // about 0.1 is carried into the next pass; an overshoot of 1.2 carries 0.2, and the two
        // whole passes in between are not played.
        float over = m_inner->getElapsed() - m_inner->getDuration();
        m_inner->stop();
        m_inner->startWithTarget(m_target);
        // Zero-length inner actions would spin: only carry real overshoot.
        if (over > 0 && m_inner->getDuration() > 0) m_inner->step(std::fmod(over, m_inner->getDuration()));
    }
    release();
}

void RepeatForever::stop()
{
    m_inner->stop();
    Action::stop();
}

} // namespace engine
