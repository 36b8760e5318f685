// One finger on the screen, in design points (origin bottom-left, y up).
#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

/// A touch: its id and where it is, was a moment ago and started.
class Touch : public Ref {
public:
    Touch() = default;

    /// The finger's id, stable from began to ended.
    int getID() const { return m_id; }
    /// Where the finger is now.
    Vec2 getLocation() const { return m_location; }
    /// Where the finger was at the previous event.
    Vec2 getPreviousLocation() const { return m_previous; }
    /// Where the finger went down.
    Vec2 getStartLocation() const { return m_start; }
    /// The move since the previous event.
    Vec2 getDelta() const { return m_location - m_previous; }

    /// Starts the touch at `p`.
    void begin(int id, const Vec2& p)
    {
        m_id = id;
        m_start = m_previous = m_location = p;
    }
    /// Moves the touch to `p`.
    void moveTo(const Vec2& p)
    {
        m_previous = m_location;
        m_location = p;
    }

private:
    int m_id = 0;
    Vec2 m_location, m_previous, m_start;
};

} // namespace engine
