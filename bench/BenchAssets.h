// The benchmarks find the game's assets as the game does: FLYFEAST_ASSETS, then assets/ beside or above the program.
#pragma once

#include "engine/platform/FileUtils.h"

#include <benchmark/benchmark.h>

#include <string>

namespace bench {

/// Whether the asset folder was found; otherwise the benchmark is skipped with the folders looked in.
inline bool assetsFound(benchmark::State& state)
{
    engine::FileUtils& files = engine::FileUtils::getInstance();
    if (files.isFileExist("roles/hero/cy1cmstandby.ExportJson")) return true;
    std::string looked;
    for (const std::string& dir : files.getSearchPaths()) looked += " " + dir;
    std::string why = "the game's assets were not found (looked in" + looked +
                      "); set FLYFEAST_ASSETS=/path/to/flyfeast/assets";
    state.SkipWithError(why.c_str());
    return false;
}

} // namespace bench
