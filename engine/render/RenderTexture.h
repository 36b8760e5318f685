// Draws the running scene off screen at window size and saves it as JPEG or PNG.
#pragma once

#include <string>

namespace engine {

/// Captures frames of the running scene.
class RenderTexture {
public:
    /// Renders the running scene at the window's pixel size and writes it to `path`
    /// (".jpg"/".jpeg" as JPEG, otherwise PNG). Relative paths go to the writable folder.
    /// False when nothing could be written.
    static bool saveScene(const std::string& path);
};

} // namespace engine
