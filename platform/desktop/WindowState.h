// The window's size and fullscreen state, kept between starts in the data folder.
#pragma once

#include <string>

namespace engine {

struct WindowState {
    int width = 1280;
    int height = 768;
    bool fullscreen = false;
};

/// The file's name in the data folder.
extern const char* const kWindowStateFile;

/// Reads "size WxH" and "fullscreen 0|1" lines; false (and `out` untouched) when the text is not
/// such a file or a size is out of 16–16384.
bool parseWindowState(const std::string& text, WindowState& out);
std::string formatWindowState(const WindowState& state);

} // namespace engine
