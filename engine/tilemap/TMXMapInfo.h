// The in-memory form of a Tiled map: tilesets, tile layers and object groups, objects in y-up points.
#pragma once

#include "engine/base/Geometry.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace engine {

/// Named string values: map, layer, group and object properties, and whole objects.
using ValueMap = std::map<std::string, std::string>;

/// The flags Tiled keeps in the top bits of a tile id.
constexpr std::uint32_t kTileFlippedHorizontally = 0x80000000u;
constexpr std::uint32_t kTileFlippedVertically = 0x40000000u;
constexpr std::uint32_t kTileFlippedDiagonally = 0x20000000u;
/// Everything above the id itself (the fourth bit is for hexagonal maps and is ignored).
constexpr std::uint32_t kTileFlagsMask = 0xF0000000u;

/// One tileset: which ids it owns and where their pictures lie in its image.
struct TMXTilesetInfo {
    std::string name;
    std::uint32_t firstGid = 1;
    /// Size of one tile of the image, in pixels.
    Size tileSize;
    int spacing = 0;
    int margin = 0;
    /// 0 when the file does not say (the map works it out from the image).
    int tileCount = 0;
    int columns = 0;
    /// The image path, resolved against the map's (or the .tsx file's) folder; empty for none.
    std::string imageSource;
    /// 0 × 0 when the file does not say.
    Size imageSize;
    /// Tiled's drawing offset of every tile (x right, y down).
    Vec2 tileOffset;

    /// The pixel rectangle (origin top-left) of tile `gid` (flags stripped) in the image, for
    /// a tileset with known columns.
    Rect rectForGid(std::uint32_t gid) const;
};

/// One tile layer; gids are stored as in the file, flags included, row by row from the top.
struct TMXLayerInfo {
    std::string name;
    int width = 0, height = 0;
    std::vector<std::uint32_t> gids;
    bool visible = true;
    /// 0–1.
    float opacity = 1;
    /// Offset in points, y up.
    Vec2 offset;
    ValueMap properties;
};

/// One object group with its objects, each a dictionary of strings.
struct TMXObjectGroupInfo {
    std::string name;
    ValueMap properties;
    std::vector<ValueMap> objects;
};

/// A whole map.
struct TMXMapInfo {
    /// In tiles.
    int width = 0, height = 0;
    /// In points.
    Size tileSize;
    ValueMap properties;
    /// Sorted by first gid.
    std::vector<TMXTilesetInfo> tilesets;
    /// In file order (drawing order), groups flattened.
    std::vector<TMXLayerInfo> layers;
    std::vector<TMXObjectGroupInfo> objectGroups;

    /// The tileset that owns `gid` (flags stripped), or null.
    const TMXTilesetInfo* tilesetForGid(std::uint32_t gid) const;
    /// Map height in points.
    float heightInPoints() const { return static_cast<float>(height) * tileSize.height; }
};

} // namespace engine
