// Where the keyboard's and game pad's presses go: steering the fly in play, focus elsewhere.
#pragma once

#include "engine/ui/FocusNavigator.h"
#include "platform/desktop/KeySteering.h"

namespace engine {

/// One place that decides what a key or pad press means, for the window and for recorded runs.
/// While the fly can be steered the arrows, W A S D and the stick steer it; when it cannot (a
/// dialog is open, the hub, the results) they move the focus between the buttons a finger could
/// press, and Enter, Space or the pad's A press the focused one as a touch would. Esc, Backspace,
/// B and Start are the back key, F1 the menu key, in both.
class KeyControls {
public:
    /// The pad's buttons this cares about (SDL's game-controller buttons map onto them).
    enum class PadButton { A, B, Start, Up, Down, Left, Right, Other };

    explicit KeyControls(KeySteering& steering);
    ~KeyControls();
    KeyControls(const KeyControls&) = delete;
    KeyControls& operator=(const KeyControls&) = delete;

    /// A key went down or up (SDL key codes; `shift` held turns Tab backwards). True when it was used.
    bool key(int sdlKeycode, bool down, bool shift = false);
    /// A pad button went down or up.
    void padButton(PadButton button, bool down);
    /// The pad's left stick, each axis -1 to 1, y down as SDL reports it.
    void stick(float x, float y);
    /// Before each frame: steers, and keeps the focus on something pressable while it shows.
    void step(float dt);
    /// The mouse or a finger was used: the focus outline hides until the next key.
    void pointerUsed();
    /// Forgets everything held (the window lost focus and will not hear the keys go up).
    void reset();

    engine::ui::FocusNavigator& focus() { return m_focus; }
    /// Whether keys steer the fly now (it is on screen and can be steered).
    bool steeringNow() const;

private:
    void navigate(engine::ui::FocusNavigator::Move move);

    KeySteering& m_steering;
    engine::ui::FocusNavigator m_focus;
    int m_overlay = 0;
    // The stick moves the focus once per push; it must come back near the centre to move again.
    bool m_stickArmed = true;
    // Keys or the pad were used since the pointer last was: dialogs show the focus at once.
    bool m_keysInUse = false;
};

} // namespace engine
