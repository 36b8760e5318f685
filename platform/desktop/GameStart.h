// Which scene the desktop game starts with, from its command line.
#pragma once

#include "platform/desktop/DesktopOptions.h"

namespace engine {
class Scene;
}

namespace flyfeast {

/// The first scene for these options.
engine::Scene* desktopFirstScene(const engine::DesktopOptions& options);

} // namespace flyfeast
