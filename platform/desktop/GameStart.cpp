// The desktop's first scene: the game's start-up flow is still being built, so the host's own
// welcome scene stands in until a level can be started from here.
#include "platform/desktop/GameStart.h"

#include "platform/desktop/PlaceholderScene.h"

namespace flyfeast {

engine::Scene* desktopFirstScene(const engine::DesktopOptions&) { return engine::createPlaceholderScene(); }

} // namespace flyfeast
