// The desktop's own little settings file.
#include "platform/desktop/WindowState.h"

#include <sstream>

namespace engine {

const char* const kWindowStateFile = "desktop-window.txt";

// The result is built from defaults, not from what `out` holds, so a text without a fullscreen
// line gives false. The size line is required.
bool parseWindowState(const std::string& text, WindowState& out)
{
    WindowState s;
    bool sawSize = false, sawFullscreen = false;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        std::istringstream words(line);
        std::string key, value, rest;
        // Exactly two words to a line: a third word fails the text, and so does a line of blanks
        // alone.
        if (!(words >> key >> value) || (words >> rest)) return false;
        // A repeated key fails its saw flag and falls through to the refusal below.
        if (key == "size" && !sawSize) {
            int w = 0, h = 0;
            char x = 0, extra = 0;
            std::istringstream v(value);
            // "1280x768" reads as 1280, x, 768. Reading one more character must fail, so
            // "1280x768p" is refused.
            if (!(v >> w >> x >> h) || x != 'x' || (v >> extra)) return false;
            if (w < 16 || h < 16 || w > 16384 || h > 16384) return false;
            s.width = w;
            s.height = h;
            sawSize = true;
        } else if (key == "fullscreen" && !sawFullscreen && (value == "0" || value == "1")) {
            s.fullscreen = value == "1";
            sawFullscreen = true;
        } else {
            return false;
        }
    }
    if (!sawSize) return false;
    out = s;
    return true;
}

std::string formatWindowState(const WindowState& state)
{
    return "size " + std::to_string(state.width) + "x" + std::to_string(state.height) + "\nfullscreen " +
           (state.fullscreen ? "1" : "0") + "\n";
}

} // namespace engine
