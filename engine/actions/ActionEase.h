// Easing: wraps a timed action and bends its progress curve.
#pragma once

#include "engine/actions/ActionInterval.h"

namespace engine {

/// Runs an inner action with progress mapped through ease(t); ease(0) = 0 and ease(1) = 1.
class ActionEase : public ActionInterval {
public:
    ~ActionEase() override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    /// The progress curve.
    virtual float ease(float t) const = 0;
    ActionInterval* getInnerAction() const { return m_inner; }
    /// Wraps `action` (retained); false for null.
    bool initWithAction(ActionInterval* action);

protected:
    ActionInterval* m_inner = nullptr;
};

/// Overshoots nothing: falls to the end and bounces there, like a dropped ball.
class EaseBounceOut : public ActionEase {
public:
    static EaseBounceOut* create(ActionInterval* action);
    float ease(float t) const override;
};

/// Slow start, fast middle, slow end, exponentially.
class EaseExponentialInOut : public ActionEase {
public:
    static EaseExponentialInOut* create(ActionInterval* action);
    float ease(float t) const override;
};

/// Slow start: t^rate.
class EaseIn : public ActionEase {
public:
    static EaseIn* create(ActionInterval* action, float rate);
    float ease(float t) const override;

private:
    float m_rate = 2;
};

/// Slow end: t^(1/rate).
class EaseOut : public ActionEase {
public:
    static EaseOut* create(ActionInterval* action, float rate);
    float ease(float t) const override;

private:
    float m_rate = 2;
};

} // namespace engine
