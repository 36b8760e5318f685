// Picture files from read-back frames.
#include "engine/render/SurfaceImage.h"

#include "engine/base/Log.h"
#include "engine/render/PngWriter.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cctype>

namespace engine {

bool saveSurfaceImage(SDL_Surface* rgba, const std::string& path)
{
    if (!rgba) return false;
    std::string lower = path;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    auto endsWith = [&](const char* suffix) {
        std::size_t n = std::char_traits<char>::length(suffix);
        return lower.size() >= n && lower.compare(lower.size() - n, n, suffix) == 0;
    };
    std::string error;
    bool ok;
    if (endsWith(".jpg") || endsWith(".jpeg")) {
        // JPEG has no alpha; hand it plain RGB.
        SDL_Surface* rgb = SDL_ConvertSurfaceFormat(rgba, SDL_PIXELFORMAT_RGB24, 0);
        ok = rgb && IMG_SaveJPG(rgb, path.c_str(), 90) == 0;
        if (!ok) error = SDL_GetError();
        if (rgb) SDL_FreeSurface(rgb);
    } else {
        ok = writePng(path, static_cast<const std::uint8_t*>(rgba->pixels), rgba->w, rgba->h,
                      static_cast<std::size_t>(rgba->pitch), error);
    }
    SDL_FreeSurface(rgba);
    if (!ok) log("renderer: cannot save \"%s\": %s", path.c_str(), error.c_str());
    return ok;
}

} // namespace engine
