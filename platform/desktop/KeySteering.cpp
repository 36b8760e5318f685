// The synthetic finger of the keyboard and the game pad.
#include "platform/desktop/KeySteering.h"

#include "engine/scene/Director.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace engine {

bool KeySteering::key(int sdlKeycode, bool down)
{
    switch (sdlKeycode) {
    case SDLK_LEFT:
    case SDLK_a: m_left = down; return true;
    case SDLK_RIGHT:
    case SDLK_d: m_right = down; return true;
    case SDLK_UP:
    case SDLK_w: m_up = down; return true;
    case SDLK_DOWN:
    case SDLK_s: m_down_ = down; return true;
    default: return false;
    }
}

void KeySteering::stick(float x, float y)
{
    // Sticks rest a little off centre.
    auto dead = [](float v) { return std::fabs(v) < 0.2f ? 0.0f : std::clamp(v, -1.0f, 1.0f); };
    m_stick = Vec2(dead(x), -dead(y));
}

Vec2 KeySteering::direction() const
{
    Vec2 d(static_cast<float>(m_right) - static_cast<float>(m_left), static_cast<float>(m_up) - static_cast<float>(m_down_));
    d = d + m_stick;
    float len = std::sqrt(d.x * d.x + d.y * d.y);
    // Diagonals and a stick pushed into a corner go no faster than straight.
    return len > 1 ? Vec2(d.x / len, d.y / len) : d;
}

void KeySteering::step(float dt)
{
    Vec2 d = direction();
    bool held = d.x != 0 || d.y != 0;
    Vec2 fly;
    if (!held || !locateFly || !locateFly(fly)) {
        release();
        return;
    }
    Director* director = Director::getInstance();
    // Keys mean directions on the screen: through a turned view they move the frame's fly its way.
    Vec2 turned = director->getScreenTransform().inverted().applyVector(d);
    float len = std::sqrt(turned.x * turned.x + turned.y * turned.y);
    float want = std::sqrt(d.x * d.x + d.y * d.y);
    if (len > 0) d = Vec2(turned.x / len * want, turned.y / len * want);
    if (!m_down) {
        m_finger = fly;
        m_down = true;
        director->dispatchTouch(TouchPhase::Began, kTouchId, m_finger);
    }
    Rect view(director->getVisibleOrigin(), director->getVisibleSize());
    m_finger.x = std::clamp(m_finger.x + d.x * kSpeed * dt, view.getMinX(), view.getMaxX());
    m_finger.y = std::clamp(m_finger.y + d.y * kSpeed * dt, view.getMinY(), view.getMaxY());
    director->dispatchTouch(TouchPhase::Moved, kTouchId, m_finger);
}

void KeySteering::reset()
{
    release();
    m_left = m_right = m_up = m_down_ = false;
    m_stick = Vec2();
}

void KeySteering::release()
{
    if (!m_down) return;
    m_down = false;
    Director::getInstance()->dispatchTouch(TouchPhase::Ended, kTouchId, m_finger);
}

} // namespace engine
