// Tile id lookups over the map model.
#include "engine/tilemap/TMXMapInfo.h"

namespace engine {

// Answers which tileset owns a tile id and where that tile's picture lies in the tileset image,
// counting cells left to right, then down.
Rect TMXTilesetInfo::rectForGid(std::uint32_t gid) const
{
    if (columns <= 0 || gid < firstGid) return Rect();
    std::uint32_t local = gid - firstGid;
    auto cols = static_cast<std::uint32_t>(columns);
    float x = static_cast<float>(margin) + static_cast<float>(local % cols) * (tileSize.width + static_cast<float>(spacing));
    float y = static_cast<float>(margin) + static_cast<float>(local / cols) * (tileSize.height + static_cast<float>(spacing));
    return Rect(x, y, tileSize.width, tileSize.height);
}

const TMXTilesetInfo* TMXMapInfo::tilesetForGid(std::uint32_t gid) const
{
    // Flags sit above the id and would make it larger than every first id.
    gid &= ~kTileFlagsMask;
    if (gid == 0) return nullptr;
    const TMXTilesetInfo* owner = nullptr;
    // The last match wins, which is the right owner only while tilesets are sorted by firstGid.
    for (const TMXTilesetInfo& t : tilesets) {
        if (t.firstGid <= gid) owner = &t;
    }
    if (owner && owner->tileCount > 0 && gid - owner->firstGid >= static_cast<std::uint32_t>(owner->tileCount)) {
        return nullptr;
    }
    return owner;
}

} // namespace engine
