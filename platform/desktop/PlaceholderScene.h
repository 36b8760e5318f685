// What the host shows until the game supplies its first scene.
#pragma once

namespace engine {

class Scene;

/// A sky-coloured scene with a title label and a small fly circling; autoreleased.
Scene* createPlaceholderScene();

} // namespace engine
