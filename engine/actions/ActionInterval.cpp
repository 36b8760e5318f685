// Timed actions.
#include "engine/actions/ActionInterval.h"

#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Sixty frames of 1/60 s sum to a hair under 1 in float arithmetic.
constexpr float kDoneSlack = 1e-5f;

// Takes charge of a freshly allocated action for the create() functions. On success it goes to the
// autorelease pool, so a caller that wants to keep it longer must retain it. On failure it is
// deleted and the caller gets null. Being a template, it hands back the concrete type without a
// cast.
template <class T>
T* finish(T* action, bool ok)
{
    if (ok) {
        action->autorelease();
        return action;
    }
    delete action;
    return nullptr;
}
} // namespace

bool ActionInterval::initWithDuration(float duration)
{
    // Negative durations become zero, which isDone() treats as finished from the outset, so the
    // first step() jumps straight to the end state.
    m_duration = std::max(duration, 0.0f);
    return true;
}

// Resetting the elapsed time lets one action object run again. Subclasses call this first and then
// read their starting values from the target, which must not be null.
void ActionInterval::startWithTarget(Node* target)
{
    Action::startWithTarget(target);
    m_elapsed = 0;
}

void ActionInterval::step(float dt)
{
    m_elapsed += dt;
    // isDone() is tested before the division, so a zero duration never divides by zero. It also
    // makes the last step pass exactly 1, so a 2 s move at 1.999995 s lands on its end point
    // rather than just short of it.
    update(isDone() ? 1.0f : std::clamp(m_elapsed / m_duration, 0.0f, 1.0f));
}

bool ActionInterval::isDone() const { return m_elapsed + kDoneSlack >= m_duration; }

// --- moves ------------------------------------------------------------------------------

MoveBy* MoveBy::create(float duration, const Vec2& delta)
{
    auto* a = new MoveBy();
    a->m_delta = delta;
    return finish(a, a->initWithDuration(duration));
}

void MoveBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // The start is read here rather than in create(), because the node may have moved between the
    // two.
    m_start = target->getPosition();
}

void MoveBy::update(float t)
{
    // Each position is computed from the stored start, not added to the current one, so rounding
    // does not build up. Anything else that moves the node meanwhile is overwritten. From x = 10
    // with a delta of 40, t = 0.25 gives 20.
    if (m_target) m_target->setPosition(m_start + m_delta * t);
}

MoveTo* MoveTo::create(float duration, const Vec2& position)
{
    auto* a = new MoveTo();
    a->m_end = position;
    return finish(a, a->initWithDuration(duration));
}

void MoveTo::startWithTarget(Node* target)
{
    MoveBy::startWithTarget(target);
    // Must follow the base call, which fills m_start. Once the offset is known the inherited
    // update() does the rest, and a rerun from another place gets a new offset.
    m_delta = m_end - m_start;
}

// --- curves -----------------------------------------------------------------------------

namespace {
// One coordinate of a cubic Bézier in Bernstein form. The weights sum to 1: at t = 0.5 they are
// 1/8, 3/8, 3/8 and 1/8. The curve meets a at t = 0 and d at t = 1, but is only pulled towards b
// and c.
float bezierAt(float a, float b, float c, float d, float t)
{
    float u = 1 - t;
    return u * u * u * a + 3 * t * u * u * b + 3 * t * t * u * c + t * t * t * d;
}
} // namespace

BezierBy* BezierBy::create(float duration, const BezierConfig& config)
{
    auto* a = new BezierBy();
    a->m_config = config;
    return finish(a, a->initWithDuration(duration));
}

void BezierBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_start = target->getPosition();
}

void BezierBy::update(float t)
{
    if (!m_target) return;
    const BezierConfig& c = m_config;
    // The first point is 0 because the configuration holds offsets from m_start, which is added
    // back when the position is set.
    float x = bezierAt(0, c.controlPoint_1.x, c.controlPoint_2.x, c.endPosition.x, t);
    float y = bezierAt(0, c.controlPoint_1.y, c.controlPoint_2.y, c.endPosition.y, t);
    m_target->setPosition(m_start + Vec2(x, y));
}

BezierTo* BezierTo::create(float duration, const BezierConfig& config)
{
    auto* a = new BezierTo();
    // The absolute points are kept apart from m_config, which startWithTarget() overwrites with
    // offsets. A second run can therefore convert them again from a new start.
    a->m_absolute = config;
    return finish(a, a->initWithDuration(duration));
}

void BezierTo::startWithTarget(Node* target)
{
    BezierBy::startWithTarget(target);
    m_config.controlPoint_1 = m_absolute.controlPoint_1 - m_start;
    m_config.controlPoint_2 = m_absolute.controlPoint_2 - m_start;
    m_config.endPosition = m_absolute.endPosition - m_start;
}

// --- fades ------------------------------------------------------------------------------

FadeTo* FadeTo::create(float duration, std::uint8_t opacity)
{
    auto* a = new FadeTo();
    a->m_to = opacity;
    return finish(a, a->initWithDuration(duration));
}

void FadeTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_from = target->getOpacity();
}

void FadeTo::update(float t)
{
    if (!m_target) return;
    // Goes through float so that a falling fade has a negative difference. Going from 255 to 0, t
    // = 0.2 gives 204.
    float v = static_cast<float>(m_from) + (static_cast<float>(m_to) - static_cast<float>(m_from)) * t;
    // Clamping comes before the narrowing cast, so a t outside 0..1 cannot wrap the byte: from 255
    // to 0 at t = 1.2 the value is -51 and becomes 0. Rounding turns 127.5 into 128, where a plain
    // cast would cut it to 127.
    m_target->setOpacity(static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f))));
}

FadeIn* FadeIn::create(float duration)
{
    auto* a = new FadeIn();
    // Only the end value is fixed. The fade begins at the opacity the node has when started, so a
    // node that is already opaque shows no change.
    a->m_to = 255;
    return finish(a, a->initWithDuration(duration));
}

FadeOut* FadeOut::create(float duration)
{
    auto* a = new FadeOut();
    a->m_to = 0;
    return finish(a, a->initWithDuration(duration));
}

// --- scales -----------------------------------------------------------------------------

ScaleTo* ScaleTo::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleTo* ScaleTo::create(float duration, float sx, float sy)
{
    auto* a = new ScaleTo();
    a->m_endX = sx;
    a->m_endY = sy;
    return finish(a, a->initWithDuration(duration));
}

void ScaleTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_startX = target->getScaleX();
    m_startY = target->getScaleY();
    // Deltas are worked out once per run, and either axis may grow while the other shrinks.
    m_deltaX = m_endX - m_startX;
    m_deltaY = m_endY - m_startY;
}

void ScaleTo::update(float t)
{
    if (!m_target) return;
    m_target->setScaleX(m_startX + m_deltaX * t);
    m_target->setScaleY(m_startY + m_deltaY * t);
}

ScaleBy* ScaleBy::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleBy* ScaleBy::create(float duration, float sx, float sy)
{
    auto* a = new ScaleBy();
    a->m_endX = sx;
    a->m_endY = sy;
    return finish(a, a->initWithDuration(duration));
}

void ScaleBy::startWithTarget(Node* target)
{
    // Skips ScaleTo::startWithTarget() on purpose: that would take m_endX and m_endY as final
    // scales, while here they hold factors.
    ActionInterval::startWithTarget(target);
    m_startX = target->getScaleX();
    m_startY = target->getScaleY();
    // The factors given are multipliers of where the node starts.
    m_deltaX = m_startX * m_endX - m_startX;
    // With a start of 2 and a factor of 3 the delta is 4, so the inherited update() ends at 6. A
    // start of 0 stays 0 whatever the factor.
    m_deltaY = m_startY * m_endY - m_startY;
}

// --- rotations --------------------------------------------------------------------------

RotateBy* RotateBy::create(float duration, float deltaAngle)
{
    auto* a = new RotateBy();
    a->m_delta = deltaAngle;
    return finish(a, a->initWithDuration(duration));
}

void RotateBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_start = target->getRotation();
}

void RotateBy::update(float t)
{
    if (m_target) m_target->setRotation(m_start + m_delta * t);
}

RotateTo* RotateTo::create(float duration, float angle)
{
    auto* a = new RotateTo();
    a->m_end = angle;
    return finish(a, a->initWithDuration(duration));
}

void RotateTo::startWithTarget(Node* target)
{
    RotateBy::startWithTarget(target);
    // Drops whole turns but keeps the sign, so 370 becomes 10 and -370 becomes -10. The reduced
    // value is also what update() starts from.
    m_start = std::fmod(m_start, 360.0f);
    m_delta = std::fmod(m_end, 360.0f) - m_start;
    // From 350 to 10 the raw difference is -340, which the next line turns into +20. From 10 to
    // 350 it is 340, which becomes -20 here.
    if (m_delta > 180) m_delta -= 360;
    if (m_delta < -180) m_delta += 360;
}

// --- blinking and waiting ---------------------------------------------------------------

Blink* Blink::create(float duration, unsigned int times)
{
    auto* a = new Blink();
    // At least one blink, since update() divides by this count.
    a->m_times = std::max(times, 1u);
    return finish(a, a->initWithDuration(duration));
}

void Blink::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_originalVisible = target->isVisible();
}

void Blink::update(float t)
{
    if (!m_target) return;
    // The end must restore the visibility found at the start, because the pattern below pays no
    // attention to it.
    if (t >= 1.0f) {
        m_target->setVisible(m_originalVisible);
        return;
    }
    float slice = 1.0f / static_cast<float>(m_times);
    float m = std::fmod(t, slice);
    // Each blink is hidden for its first half and shown for its second. With two blinks a slice is
    // 0.5, so the node is hidden up to t = 0.25, shown until 0.5, then hidden again.
    m_target->setVisible(m > slice / 2);
}

void Blink::stop()
{
    // Covers a blink cut short in a hidden half. It runs before the base stop() so that it does
    // not depend on what that does to m_target.
    if (m_target) m_target->setVisible(m_originalVisible);
    ActionInterval::stop();
}

DelayTime* DelayTime::create(float duration)
{
    auto* a = new DelayTime();
    return finish(a, a->initWithDuration(duration));
}

// Nothing to apply: step() still adds up the time and isDone() ends the wait.
void DelayTime::update(float) {}

} // namespace engine
