// Actions that take time: moves, curves, fades, scales, rotations, blinking and waiting.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/scene/Action.h"

#include <cstdint>

namespace engine {

/// An action spread over its duration: step() accumulates time and update(t) applies progress.
class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    /// Done once the elapsed time reaches the duration (within float drift of 1/60 steps).
    bool isDone() const override;
    /// Seconds run so far.
    float getElapsed() const { return m_elapsed; }

protected:
    ActionInterval() = default;
    bool initWithDuration(float duration);
    float m_elapsed = 0;
};

/// Moves the node by a fixed offset.
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 m_delta;
    Vec2 m_start;
};

/// Moves the node to a position.
class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& position);
    void startWithTarget(Node* target) override;

private:
    Vec2 m_end;
};

/// Control points of a cubic Bézier curve, relative to the start for BezierBy.
struct BezierConfig {
    Vec2 endPosition;
    Vec2 controlPoint_1;
    Vec2 controlPoint_2;
};

/// Moves the node along a cubic Bézier curve relative to where it starts.
class BezierBy : public ActionInterval {
public:
    static BezierBy* create(float duration, const BezierConfig& config);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    BezierConfig m_config;
    Vec2 m_start;
};

/// Moves the node along a cubic Bézier curve in absolute positions.
class BezierTo : public BezierBy {
public:
    static BezierTo* create(float duration, const BezierConfig& config);
    void startWithTarget(Node* target) override;

private:
    BezierConfig m_absolute;
};

/// Changes opacity to a value.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, std::uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    std::uint8_t m_to = 255;
    std::uint8_t m_from = 255;
};

/// Fades to fully opaque.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
};

/// Fades to fully transparent.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
};

/// Scales to given factors.
class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float sx, float sy);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float m_endX = 1, m_endY = 1;
    float m_startX = 1, m_startY = 1;
    float m_deltaX = 0, m_deltaY = 0;
};

/// Multiplies the scale by given factors.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float scale);
    static ScaleBy* create(float duration, float sx, float sy);
    void startWithTarget(Node* target) override;
};

/// Rotates by an angle in degrees (positive clockwise).
class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float deltaAngle);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float m_delta = 0;
    float m_start = 0;
};

/// Rotates to an angle the short way round.
class RotateTo : public RotateBy {
public:
    static RotateTo* create(float duration, float angle);
    void startWithTarget(Node* target) override;

private:
    float m_end = 0;
};

/// Toggles visibility `times` times over the duration; restores visibility when stopped.
class Blink : public ActionInterval {
public:
    static Blink* create(float duration, unsigned int times);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

private:
    unsigned int m_times = 1;
    bool m_originalVisible = true;
};

/// Does nothing for its duration (a pause in a sequence).
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    void update(float t) override;
};

} // namespace engine
