// The simulated player's order of levels and the chapters' first levels.
#include "tools/progression/Path.h"

namespace progression {

std::vector<Stop> levelOrder(bool easyOnly)
{
    std::vector<Stop> stops;
    for (int l = 0; l <= 9; ++l) stops.push_back({"easy", l});
    if (!easyOnly)
        for (const char* d : {"normal", "hard"})
            for (int l = 1; l <= 9; ++l) stops.push_back({d, l});
    return stops;
}

std::size_t chapterStart(const std::vector<Stop>& stops, std::size_t at)
{
    // An index past the end comes back unchanged, which also covers an empty list.
    if (at >= stops.size()) return at;
    const Stop& stop = stops[at];
    // From easy 7 the walk passes 6 and stops at 5; from normal 1 only the difficulty check keeps
    // it off easy 9.
    int first = stop.level >= 5 ? 5 : (stop.level == 0 ? 0 : 1);
    while (at > 0 && stops[at - 1].difficulty == stop.difficulty && stops[at - 1].level >= first) --at;
    return at;
}

} // namespace progression
