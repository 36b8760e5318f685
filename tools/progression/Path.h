// The simulated player's way through the levels: the order it meets them in and where a game starts.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace progression {

/// One level of one difficulty.
struct Stop {
    std::string difficulty;
    int level;
};

/// Easy 0 to 9, then (unless `easyOnly`) normal and hard 1 to 9: the order the unlocks open them in.
std::vector<Stop> levelOrder(bool easyOnly);

/// Where the next game starts after one that ended at `at`: the first level of its chapter (the
/// tutorial on easy 0, else 1 or 5), since the level dialog offers no other start.
std::size_t chapterStart(const std::vector<Stop>& stops, std::size_t at);

} // namespace progression
