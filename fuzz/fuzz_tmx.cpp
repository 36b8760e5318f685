// Feeds arbitrary bytes to the TMX reader, then walks what it accepted the way drawing does.
#include "engine/tilemap/TMXReader.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Every external tileset a map names reads as this one, so the code after a tileset load is reached.
const char* const kTileset = R"(<?xml version="1.0" encoding="UTF-8"?>
<tileset name="t" tilewidth="16" tileheight="16" spacing="1" margin="2" tilecount="8" columns="4">
 <tileoffset x="0" y="4"/>
 <image source="t.png" width="70" height="36"/>
</tileset>)";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string xml(reinterpret_cast<const char*>(data), size);
    engine::TMXReader::FileLoader load = [](const std::string& path) -> std::optional<std::string> {
        if (path.find("missing") != std::string::npos) return std::nullopt;
        return std::string(kTileset);
    };
    engine::TMXMapInfo map;
    std::string error;
    if (!engine::TMXReader::parse(xml, "maps/", load, map, error)) return 0;
    volatile float sink = 0;
    for (const engine::TMXLayerInfo& layer : map.layers) {
        if (layer.gids.size() != static_cast<std::size_t>(layer.width) * static_cast<std::size_t>(layer.height)) {
            __builtin_trap();
        }
        for (std::uint32_t gid : layer.gids) {
            if (const engine::TMXTilesetInfo* ts = map.tilesetForGid(gid)) {
                sink = sink + ts->rectForGid(gid & ~engine::kTileFlagsMask).origin.x;
            }
        }
    }
    return 0;
}
