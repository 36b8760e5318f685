// Feeds arbitrary bytes to the PNG and JPEG reader.
#include "engine/render/ImageFile.h"

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string error;
    SDL_Surface* s = engine::decodeImage(data, size, error);
    if (!s) {
        // A refusal always says why.
        if (error.empty()) __builtin_trap();
        return 0;
    }
    // An accepted picture is a whole RGBA32 surface within the size limit; every row is readable.
    if (s->format->format != SDL_PIXELFORMAT_RGBA32 || s->w <= 0 || s->h <= 0 || s->w > engine::kMaxImageSide ||
        s->h > engine::kMaxImageSide || s->pitch < s->w * 4) {
        __builtin_trap();
    }
    unsigned sum = 0;
    const auto* last = static_cast<const std::uint8_t*>(s->pixels) + static_cast<std::size_t>(s->h - 1) * s->pitch;
    for (int x = 0; x < s->w * 4; ++x) sum += last[x];
    SDL_FreeSurface(s);
    return static_cast<int>(sum & 0);
}
