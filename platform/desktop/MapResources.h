// The animations a map's objects need, loaded for a map played in place of its level's own.
#pragma once

#include <string>
#include <vector>

namespace engine {
class TMXTiledMap;
}

namespace flyfeast {

/// One animation a map needs, and the object group that needs it.
struct NeededAnimation {
    std::string group;
    std::string animation;
};

/// The animations the game builds for the objects of `map`, group by group (only groups with
/// objects count). Bubbles list every animation they may draw.
std::vector<NeededAnimation> animationsMapNeeds(const engine::TMXTiledMap& map);

/// Registers, from the animation lists the game ships for its levels, every animation the map's
/// objects need that is not registered yet, so no object of the map is left out for want of its
/// level's list. False, with the animations no list provides, when some cannot be found.
bool loadAnimationsForMap(const engine::TMXTiledMap& map, std::string& error);

} // namespace flyfeast
