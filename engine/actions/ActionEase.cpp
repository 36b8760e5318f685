// Easing curves.
#include "engine/actions/ActionEase.h"

#include <cmath>

namespace engine {

namespace {
// Lets an eased action stand in for the one it wraps: start and stop are passed on, and progress
// goes through the subclass's curve before it reaches the inner action. The inner action is
// retained and lends its duration to the wrapper. A null inner action makes the creators return
// null, and the new wrapper is deleted before it enters the autorelease pool.
template <class T>
T* wrap(T* ease, ActionInterval* action)
{
    if (ease->initWithAction(action)) {
        ease->autorelease();
        return ease;
    }
    delete ease;
    return nullptr;
}
} // namespace

ActionEase::~ActionEase() { ENGINE_SAFE_RELEASE_NULL(m_inner); }

bool ActionEase::initWithAction(ActionInterval* action)
{
    if (!action) return false;
    m_inner = action;
    action->retain();
    return initWithDuration(action->getDuration());
}

void ActionEase::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_inner->startWithTarget(target);
}

// The end bypasses the curve, so the inner action receives exactly 1 and can finish whatever
// rounding the curve has.
void ActionEase::update(float t) { m_inner->update(t >= 1.0f ? 1.0f : ease(t)); }

void ActionEase::stop()
{
    m_inner->stop();
    ActionInterval::stop();
}

EaseBounceOut* EaseBounceOut::create(ActionInterval* action) { return wrap(new EaseBounceOut(), action); }

// Four parabolas joined at about 0.364, 0.727 and 0.909, where the value touches 1. Between them
// it dips to 0.75, 0.9375 and 0.984375, so progress also runs backwards: t = 0.5 gives about
// 0.766.
float EaseBounceOut::ease(float t) const
{
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

EaseExponentialInOut* EaseExponentialInOut::create(ActionInterval* action)
{
    return wrap(new EaseExponentialInOut(), action);
}

float EaseExponentialInOut::ease(float t) const
{
    // The plain formula stops 2^-10 short of both ends; pin them.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    // Each half of t fills one branch, and they meet at 0.5. For example, t = 0.25 gives 0.5 *
    // 2^-5 = 0.015625, and t = 0.75 gives 0.984375.
    float u = t * 2;
    if (u < 1) return 0.5f * std::pow(2.0f, 10 * (u - 1));
    return 0.5f * (2 - std::pow(2.0f, -10 * (u - 1)));
}

EaseIn* EaseIn::create(ActionInterval* action, float rate)
{
    auto* e = new EaseIn();
    e->m_rate = rate;
    return wrap(e, action);
}

// With rate 2, t = 0.5 gives 0.25; rate 1 leaves progress unchanged.
float EaseIn::ease(float t) const { return std::pow(t, m_rate); }

EaseOut* EaseOut::create(ActionInterval* action, float rate)
{
    auto* e = new EaseOut();
    e->m_rate = rate;
    return wrap(e, action);
}

// The inverse of EaseIn at the same rate: with rate 2, t = 0.25 gives 0.5.
float EaseOut::ease(float t) const { return std::pow(t, 1 / m_rate); }

} // namespace engine
