// Arrow keys, WASD and a game pad's left stick steering the fly as a finger dragging it would.
#pragma once

#include "engine/base/Geometry.h"

#include <functional>

namespace engine {

/// A synthetic finger sent through the normal touch dispatch: it goes down on the fly when a
/// direction is first held, moves while directions are held, and lifts when none is. Holding it
/// still counts as holding the fly (frogs see a fly that is held and moved).
class KeySteering {
public:
    /// The touch id of the synthetic finger (the mouse is 0, fingers count from 1).
    static constexpr int kTouchId = 90;
    /// Design points a second at full tilt: about a human drag.
    static constexpr float kSpeed = 600;

    /// Where the player's fly is on screen (design points); false while it cannot be steered.
    std::function<bool(Vec2&)> locateFly;

    /// A key went down or up: true when it is one of the steering keys (arrows, W A S D).
    bool key(int sdlKeycode, bool down);
    /// The pad's left stick, each axis -1 to 1 (y down as SDL reports it); a small dead zone is ignored.
    void stick(float x, float y);
    /// Moves the finger for a frame of `dt` seconds; lifts it when nothing is held or the fly cannot
    /// be steered any more.
    void step(float dt);
    /// Lifts the finger at once.
    void release();
    /// Lifts the finger and forgets what was held (the window lost focus and will not hear the keys go up).
    void reset();
    bool fingerDown() const { return m_down; }
    /// The direction held now, each axis -1 to 1 (y up).
    Vec2 direction() const;

private:
    bool m_left = false, m_right = false, m_up = false, m_down_ = false;
    Vec2 m_stick;
    bool m_down = false;
    Vec2 m_finger;
};

} // namespace engine
