// A reproducible game run with no window or sound, driven from a recorded input file.
#pragma once

#include "platform/desktop/DesktopOptions.h"

#include <iosfwd>

class CLevelLoadingScene;

namespace flyfeast {

/// The level loading scene the director is running, or null.
CLevelLoadingScene* runningLevelLoadingScene();

/// Waits (at most a minute) until the level loading scene's asynchronous loads have all come
/// back, so the loader thread's speed never decides on which frame a level starts.
void finishLevelLoads(CLevelLoadingScene* loading);

/// Plays the options' level at a fixed 1/60 s step as fast as it computes, writes the JSON
/// summary (to options.summary, else `out`) and returns the exit code: 0 when the run played,
/// 1 when the map, the input or an output cannot be used (the reason goes to `err`).
int runHeadless(const engine::DesktopOptions& options, std::ostream& out, std::ostream& err);

} // namespace flyfeast
