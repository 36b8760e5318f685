// Keyboard and game pad focus over the buttons a finger could press: moving, pressing, the outline.
#pragma once

#include "engine/base/AffineTransform.h"
#include "engine/base/RefPtr.h"
#include "engine/ui/Widget.h"

#include <vector>

namespace engine {
class Renderer;
}

namespace engine::ui {

/// Focus for players without a pointer. The focusable widgets are found, not named: every shown,
/// enabled widget with a touch call-back (buttons, check boxes, images used as buttons, text
/// fields) whose centre is on screen and whom a touch at that centre would really reach through
/// the touch dispatch. So only the topmost dialog's buttons are focusable while it is open (it
/// claims every touch beneath its own widgets), and the hub's when none is. A row scrolled out of
/// its list counts when the list is reachable; focusing it scrolls it into view.
/// A press is a real touch at the focused widget's centre, so swallowing and order hold.
class FocusNavigator {
public:
    enum class Move { Left, Right, Up, Down, Next, Previous };
    /// The touch id of presses (apart from the mouse, fingers and the steering finger).
    static constexpr int kTouchId = 91;

    FocusNavigator() = default;
    ~FocusNavigator();
    FocusNavigator(const FocusNavigator&) = delete;
    FocusNavigator& operator=(const FocusNavigator&) = delete;

    /// The widgets focus can go to now, in reading order (top row first, left to right).
    static std::vector<Widget*> focusableWidgets();

    /// The focused widget while it is still focusable; otherwise focus goes to the first
    /// focusable one (null when there is none).
    Widget* refresh();
    Widget* focused() const { return m_focused.get(); }
    /// Moves focus; the first move with nothing focused only focuses the first widget.
    /// False when there is nothing to focus.
    bool move(Move move);
    /// The finger of a press goes down on the focused widget's centre; false when the focused widget
    /// can no longer be pressed (focus then moves on, as refresh() does). With nothing focusable at
    /// all it goes down in the middle of the screen when something there takes a tap anywhere (a
    /// page that a tap turns over); false when nothing would.
    bool pressDown();
    /// The press's finger lifts where it went down; nothing when no press is held.
    void pressUp();
    /// The held press is taken away (cancelled, not lifted): the widget does not fire.
    void cancelPress();
    /// Down and up at once.
    bool press();
    bool pressHeld() const { return m_pressHeld; }
    /// Forgets the focus (a held press is cancelled first).
    void clear();

    /// Whether the outline shows; hosts hide it while the pointer is used or keys steer the fly.
    void setShown(bool shown) { m_shown = shown; }
    bool isShown() const { return m_shown; }
    /// Draws the outline round the focused widget when shown; install it with Director::addOverlay.
    void drawOutline(Renderer& renderer, const AffineTransform& screen);

    /// The focused widget's box on screen (design points), empty when nothing is focused.
    static Rect screenBox(const Widget* widget);

private:
    bool pressScreen();

    RefPtr<Widget> m_focused;
    bool m_shown = false;
    bool m_pressHeld = false;
    Vec2 m_pressAt;
};

} // namespace engine::ui
