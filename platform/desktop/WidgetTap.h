// Pressing a UI widget by its name, the way a player's finger would, for recorded input.
#pragma once

#include <string>

namespace engine::ui {
class Widget;
}

namespace flyfeast {

/// The topmost widget called `name` in the running scene that a player could press now: it and
/// every parent shown, it and every parent widget enabled, it taking touches, its centre on the
/// screen. Null when there is none.
engine::ui::Widget* findTappableWidget(const std::string& name);

/// A touch down and up at the centre of that widget through the director's normal dispatch
/// (so a dialog above it swallows the press as it would a player's). False when no such widget
/// is on screen.
bool tapWidget(const std::string& name);

} // namespace flyfeast
