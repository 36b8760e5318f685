// Test fixtures for drawing tests.
#include "tests/engine/render/RenderFixtures.h"

#include "engine/render/Texture2D.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

namespace engine::testing {

namespace {

// Paints images pixel by pixel for the drawing tests and compares colours within a tolerance.
// makeTexture and writePng both get their surface from paint, which returns null when SDL cannot
// create one. The caller of paint takes over the surface: writePng frees it after saving, and
// makeTexture passes it on to the texture.
SDL_Surface* paint(int w, int h, const std::function<Color4B(int x, int y)>& colorAt)
{
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    for (int y = 0; y < h; ++y) {
        // The pitch is in bytes and may exceed w * 4, so the row offset is added before the cast
        // to 32-bit pixels.
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < w; ++x) {
            Color4B c = colorAt(x, y);
            row[x] = SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a);
        }
    }
    return s;
}

} // namespace

Texture2D* makeTexture(int w, int h, const std::function<Color4B(int x, int y)>& colorAt, const std::string& key)
{
    return Texture2D::createWithSurface(paint(w, h, colorAt), key);
}

bool writePng(const std::string& path, int w, int h, const std::function<Color4B(int x, int y)>& colorAt)
{
    SDL_Surface* s = paint(w, h, colorAt);
    if (!s) return false;
    // IMG_SavePNG returns 0 on success.
    bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

bool writeText(const std::string& path, const std::string& text)
{
    // Binary mode keeps line ends exactly as given on every platform.
    std::ofstream out(path, std::ios::binary);
    out << text;
    // A file that could not be opened leaves the stream failed, which gives false here.
    return static_cast<bool>(out);
}

::testing::AssertionResult near(const Color4B& got, const Color4B& want, int tolerance)
{
    // The channels widen to int first, so 10 - 250 gives -240 instead of wrapping.
    auto close = [&](int a, int b) { return std::abs(a - b) <= tolerance; };
    if (close(got.r, want.r) && close(got.g, want.g) && close(got.b, want.b) && close(got.a, want.a)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "got rgba(" << int(got.r) << ", " << int(got.g) << ", " << int(got.b)
                                         << ", " << int(got.a) << ") want rgba(" << int(want.r) << ", "
                                         << int(want.g) << ", " << int(want.b) << ", " << int(want.a) << ")";
}

// floor, unlike a plain cast, takes -0.5 to -1 and not to 0, so a point left of the edge stays
// outside.
int pixelX(const SdlRenderer& r, float x) { return static_cast<int>(std::floor(x * r.getScale())); }

int pixelY(const SdlRenderer& r, float y)
{
    // At 768 pixels and scale 1.6, y 48 becomes 768 - 76.8 = 691.2, so row 691.
    return static_cast<int>(std::floor(static_cast<float>(r.getPixelHeight()) - y * r.getScale()));
}

} // namespace engine::testing
