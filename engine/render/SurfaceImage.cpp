// Picture files from read-back frames.
#include "engine/render/SurfaceImage.h"

#include "engine/base/Log.h"
#include "engine/render/ImageFile.h"
#include "engine/render/PngWriter.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>

namespace engine {

// Picks a picture writer from the path's ending, ignoring case, so "Shot.JPG" becomes a JPEG. The
// pixels are read between a lock and an unlock, either from the caller's surface or from a
// temporary RGBA copy. A failed conversion or lock takes its reason from SDL, a failed write from
// the writer, and one log line at the end reports either.
bool saveSurfaceImage(SDL_Surface* surface, const std::string& path, Alpha alpha)
{
    if (!surface) return false;
    std::string lower = path;
    // The lambda takes unsigned char because tolower is undefined for the negative values plain
    // char can give for non-ASCII bytes.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    auto endsWith = [&](const char* suffix) {
        std::size_t n = std::char_traits<char>::length(suffix);
        return lower.size() >= n && lower.compare(lower.size() - n, n, suffix) == 0;
    };
    // The renderers' own layouts need no conversion pass: both writers reorder as they go.
    const Uint32 format = surface->format->format;
    const bool asItIs = format == SDL_PIXELFORMAT_RGBA32 || format == SDL_PIXELFORMAT_ARGB8888;
    SDL_Surface* converted = asItIs ? nullptr : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_Surface* s = asItIs ? surface : converted;
    std::string error;
    // A failed conversion leaves `s` null; the test keeps it from being locked.
    bool ok = s && SDL_LockSurface(s) == 0;
    if (!ok) {
        error = SDL_GetError();
    } else {
        const auto* pixels = static_cast<const std::uint8_t*>(s->pixels);
        const auto pitch = static_cast<std::size_t>(s->pitch);
        const PixelLayout layout =
            s->format->format == SDL_PIXELFORMAT_ARGB8888 ? PixelLayout::Argb8888 : PixelLayout::Rgba;
        ok = endsWith(".jpg") || endsWith(".jpeg") ? writeJpeg(path, pixels, s->w, s->h, pitch, 90, error, layout)
                                                   : writePng(path, pixels, s->w, s->h, pitch, error, layout, alpha);
        SDL_UnlockSurface(s);
    }
    if (converted) SDL_FreeSurface(converted);
    if (!ok) log("renderer: cannot save \"%s\": %s", path.c_str(), error.c_str());
    return ok;
}

} // namespace engine
