// Work run on the game thread at the start of every frame. It lives at the bottom of the engine so
// services below the director (the HTTP client) can hand results to the game thread without
// knowing about scenes; the director runs the hooks once per frame, paused or not.
#pragma once

#include <cstddef>
#include <functional>

namespace engine {

/// The process-wide list of frame hooks. Game thread only.
class FrameHooks {
public:
    /// Registers `hook`; returns an id for remove(). A hook added while the hooks run waits for
    /// the next frame.
    static int add(std::function<void()> hook);
    /// Unregisters a hook; removed while the hooks run, it is not called again, not even later in
    /// the same walk. Unknown ids are ignored.
    static void remove(int id);
    /// Runs every hook once, in the order they were added (the director calls this each frame).
    static void runAll();
    /// Hooks registered (those waiting for the next frame included).
    static std::size_t count();
};

} // namespace engine
