// Recorded input for headless runs: one touch or key event per line, keyed by frame number.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace engine {

/// One recorded event.
struct InputEvent {
    /// What happened: a finger down, moved or up at (x, y) in design points, a phone key, or a
    /// press (down and up) at the centre of the widget named `widget`, a hold until that widget
    /// can be pressed, a keyboard key or game pad button going down or up (`code`), or the pad's
    /// left stick moved to (x, y).
    enum class Kind { Down, Move, Up, Back, Menu, Tap, Wait, KeyDown, KeyUp, PadDown, PadUp, Stick };
    /// The frame before whose step the event is delivered (0 is the first frame).
    int frame = 0;
    Kind kind = Kind::Down;
    float x = 0;
    float y = 0;
    /// The widget a tap presses or a wait holds for.
    std::string widget;
    /// The key (an SDL key code) or the pad button (a KeyControls::PadButton).
    int code = 0;
    /// Shift held with the key.
    bool shift = false;
    /// The line of the file it came from, for errors found while the run plays.
    int line = 0;
};

/// Reads "FRAME down|move|up X Y", "FRAME back|menu", "FRAME tap|wait NAME", "FRAME keydown|keyup KEY",
/// "FRAME paddown|padup BUTTON" and "FRAME stick X Y" lines, with '#' comments and blank lines.
/// Frames must not go backwards. False with "line N: why" in `error` at the first bad line.
bool readInputScript(std::istream& in, std::vector<InputEvent>& out, std::string& error);
/// The same from a file; a file that cannot be opened is an error too.
bool readInputScriptFile(const std::string& path, std::vector<InputEvent>& out, std::string& error);

} // namespace engine
