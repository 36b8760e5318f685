// Feeds arbitrary bytes to the property-list sheet reader.
#include "engine/render/PlistSheet.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string xml(reinterpret_cast<const char*>(data), size);
    std::vector<engine::ParsedFrame> frames;
    std::string texture, error;
    if (!engine::parsePlistSheet(xml, frames, texture, error)) return 0;
    for (const engine::ParsedFrame& f : frames) {
        // Accepted frames are what the cache will cut out of a texture: no negative extents.
        if (f.rect.size.width < 0 || f.rect.size.height < 0 || f.rect.origin.x < 0 || f.rect.origin.y < 0) {
            __builtin_trap();
        }
    }
    return 0;
}
