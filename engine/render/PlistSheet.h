// Reading sprite sheets in the XML property-list format texture packers write.
#pragma once

#include "engine/base/Geometry.h"

#include <string>
#include <vector>

namespace engine {

/// One frame as the sheet describes it.
struct ParsedFrame {
    std::string name;
    /// Texture pixels, origin top-left; the size is the frame's unrotated (on-screen) size.
    Rect rect;
    /// Stored turned 90° clockwise, so it covers rect.size.height × rect.size.width texels.
    bool rotated = false;
    /// The trimmed centre's offset from the untrimmed centre, y up.
    Vec2 offset;
    /// The untrimmed size.
    Size originalSize;
};

/// Parses a sheet (formats 0 to 3). On success fills `out` and `textureName` (empty when the
/// metadata names none); on failure returns false with a reason in `error`.
bool parsePlistSheet(const std::string& xml, std::vector<ParsedFrame>& out, std::string& textureName,
                     std::string& error);

} // namespace engine
