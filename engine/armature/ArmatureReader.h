// Reads animation files (.ExportJson) into ArmatureData; pure, so it needs no textures.
#pragma once

#include "engine/armature/ArmatureData.h"

#include <string>

namespace engine {

/// The animation file reader (the format is documented beside it in FORMAT.md).
class ArmatureReader {
public:
    /// Parses `text`; sheet paths are resolved against `folder` (empty or ending in '/').
    /// On failure returns false with a one-line reason in `error` and leaves `out` unspecified.
    static bool parse(const std::string& text, const std::string& folder, ArmatureData& out, std::string& error);
};

} // namespace engine
