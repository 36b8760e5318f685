// Keys and pad buttons between steering and focus.
#include "platform/desktop/KeyControls.h"

#include "engine/scene/Director.h"

#include <SDL.h>

#include <cmath>

namespace engine {

using Move = engine::ui::FocusNavigator::Move;

KeyControls::KeyControls(KeySteering& steering) : m_steering(steering)
{
    m_overlay = Director::getInstance()->addOverlay(
        [this](Renderer& renderer, const AffineTransform& screen) { m_focus.drawOutline(renderer, screen); });
}

KeyControls::~KeyControls() { Director::getInstance()->removeOverlay(m_overlay); }

bool KeyControls::steeringNow() const
{
    Vec2 fly;
    return m_steering.locateFly && m_steering.locateFly(fly);
}

namespace {

// An arrow means a direction on the screen; through a turned view it is another one in the frame.
Move throughScreen(Move move)
{
    Vec2 v;
    switch (move) {
    case Move::Left: v = Vec2(-1, 0); break;
    case Move::Right: v = Vec2(1, 0); break;
    case Move::Up: v = Vec2(0, 1); break;
    case Move::Down: v = Vec2(0, -1); break;
    default: return move;
    }
    Vec2 f = Director::getInstance()->getScreenTransform().inverted().applyVector(v);
    if (std::fabs(f.x) >= std::fabs(f.y)) return f.x < 0 ? Move::Left : Move::Right;
    return f.y < 0 ? Move::Down : Move::Up;
}

} // namespace

void KeyControls::navigate(Move move)
{
    if (steeringNow()) return;
    move = throughScreen(move);
    // The first key after the pointer only shows where the focus is.
    if (!m_focus.isShown()) {
        m_focus.setShown(true);
        if (m_focus.refresh()) return;
    }
    m_focus.move(move);
}

bool KeyControls::key(int sdlKeycode, bool down, bool shift)
{
    if (down) m_keysInUse = true;
    // Held state goes to the steering whatever shows, so a key held into play steers at once.
    if (m_steering.key(sdlKeycode, down)) {
        if (!down) return true;
        switch (sdlKeycode) {
        case SDLK_LEFT: case SDLK_a: navigate(Move::Left); break;
        case SDLK_RIGHT: case SDLK_d: navigate(Move::Right); break;
        case SDLK_UP: case SDLK_w: navigate(Move::Up); break;
        default: navigate(Move::Down); break;
        }
        return true;
    }
    switch (sdlKeycode) {
    case SDLK_TAB:
        if (down) navigate(shift ? Move::Previous : Move::Next);
        return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_SPACE:
        padButton(PadButton::A, down);
        return true;
    case SDLK_ESCAPE:
    case SDLK_BACKSPACE:
    case SDLK_AC_BACK:
        if (down) padButton(PadButton::B, true);
        return true;
    case SDLK_F1:
    case SDLK_MENU:
        if (down) Director::getInstance()->dispatchKey(KeypadKey::Menu);
        return true;
    default:
        return false;
    }
}

void KeyControls::padButton(PadButton button, bool down)
{
    if (down) m_keysInUse = true;
    switch (button) {
    case PadButton::A:
        if (!down) {
            m_focus.pressUp();
        } else if (!steeringNow()) {
            // A press on a focus nobody can see would be a surprise: show it first. With nothing to
            // focus (a page a tap anywhere turns) there is nothing to show, and the press goes on.
            if (!m_focus.isShown()) {
                m_focus.setShown(true);
                if (m_focus.refresh()) break;
            }
            m_focus.pressDown();
        }
        break;
    case PadButton::B:
    case PadButton::Start:
        if (!down) break;
        // The fly's finger lifts and a held press is taken away before the pause or close they open.
        m_steering.release();
        m_focus.cancelPress();
        Director::getInstance()->dispatchKey(KeypadKey::Back);
        break;
    case PadButton::Up: if (down) navigate(Move::Up); break;
    case PadButton::Down: if (down) navigate(Move::Down); break;
    case PadButton::Left: if (down) navigate(Move::Left); break;
    case PadButton::Right: if (down) navigate(Move::Right); break;
    case PadButton::Other: break;
    }
}

void KeyControls::stick(float x, float y)
{
    m_steering.stick(x, y);
    float ax = std::fabs(x), ay = std::fabs(y);
    if (ax < 0.3f && ay < 0.3f) m_stickArmed = true;
    if (!m_stickArmed || (ax < 0.6f && ay < 0.6f) || steeringNow()) return;
    m_stickArmed = false;
    m_keysInUse = true;
    if (ax >= ay) navigate(x < 0 ? Move::Left : Move::Right);
    else navigate(y < 0 ? Move::Up : Move::Down);  // SDL's y grows downwards
}

void KeyControls::step(float dt)
{
    m_steering.step(dt);
    if (steeringNow()) {
        // In play the keys steer; the outline comes back with the next dialog.
        m_focus.cancelPress();
        m_focus.setShown(false);
        return;
    }
    if (m_keysInUse) m_focus.setShown(true);
    if (m_focus.isShown()) m_focus.refresh();
}

void KeyControls::pointerUsed()
{
    m_keysInUse = false;
    m_focus.setShown(false);
}

void KeyControls::reset()
{
    m_steering.reset();
    m_focus.cancelPress();
}

} // namespace engine
