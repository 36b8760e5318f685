// Sharing on the desktop: there is no share sheet, so the game says where the picture is.
#pragma once

#include "engine/platform/Share.h"

#include <ostream>

namespace engine {

/// Tells the player where the picture to share was saved: one line on `out` (standard output in
/// the game) and the same line in the log.
class DesktopSharer : public Sharer {
public:
    /// `out` is not owned and must outlive the sharer.
    explicit DesktopSharer(std::ostream& out) : m_out(out) {}
    /// Prints the picture's absolute path and the text; false when the line could not be written.
    bool share(const std::string& imagePath, const std::string& text) override;

private:
    std::ostream& m_out;
};

} // namespace engine
