// Reads Tiled's TMX maps (and the .tsx tilesets they name) into TMXMapInfo; pure, so it needs no textures.
#pragma once

#include "engine/tilemap/TMXMapInfo.h"

#include <functional>
#include <optional>
#include <string>

namespace engine {

/// The TMX reader: orthogonal, finite maps with layer data in XML, CSV, base64, base64+zlib
/// or base64+gzip; embedded and external tilesets; properties on the map, layers, groups and
/// objects. Image layers are skipped; group layers are flattened into their children.
///
/// Objects are delivered in y-up map points (H is the map height in points, Tiled's y runs
/// down from the top): a rectangle or ellipse has its bottom-left corner at
/// (x, H − y − height); a tile object (one with a gid) is anchored by Tiled at the bottom-left
/// of its picture, so it lands at (x, H − y); a point, polygon or polyline keeps its
/// reference point at (x, H − y).
class TMXReader {
public:
    /// Reads a file's bytes; nothing when it cannot be read.
    using FileLoader = std::function<std::optional<std::string>(const std::string& path)>;

    /// Parses map text; `folder` (empty or ending in '/') resolves tileset and image names and
    /// `load` reads external tilesets. False with a one-line reason in `error` when the map is
    /// broken or uses something unsupported.
    static bool parse(const std::string& xml, const std::string& folder, const FileLoader& load, TMXMapInfo& out,
                      std::string& error);

    /// Reads the map file at `path` through the file utilities (assets or absolute paths).
    static bool parseFile(const std::string& path, TMXMapInfo& out, std::string& error);
};

} // namespace engine
