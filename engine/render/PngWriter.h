// Writing RGBA pictures as PNG quickly: screenshots and headless shots are written often and read
// by people and tests, so speed matters more than the last few per cent of size (SDL_image's writer,
// at zlib's default level with every filter tried, was most of a headless run with shots).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

/// How the four bytes of a source pixel lie in memory.
enum class PixelLayout {
    Rgba,      ///< bytes R, G, B, A (SDL_PIXELFORMAT_RGBA32, GL read-back)
    Argb8888,  ///< native 32-bit words 0xAARRGGBB (SDL_PIXELFORMAT_ARGB8888: bytes B, G, R, A on little-endian)
};

/// What the alpha bytes of a source mean.
enum class Alpha {
    AsStored,  ///< kept; a picture whose every alpha is 255 is still written as RGB
    Opaque,    ///< the picture is opaque (a frame cleared opaque): blending may round alpha a step
               ///< short of 255, but nothing under it shows through, so the alpha is not written
};

/// The PNG bytes of a `width` × `height` picture of 8-bit pixels in `layout`, rows `pitch` bytes
/// apart. Bands of rows are compressed side by side on up to `threads` threads (0: one per core, at
/// most 8) into one zlib stream, so the file is an ordinary PNG. A picture whose every alpha is 255
/// is written as RGB (it decodes to the same pixels, opaque). Empty for a picture of no size.
std::vector<std::uint8_t> encodePng(const std::uint8_t* pixels, int width, int height, std::size_t pitch,
                                    PixelLayout layout, unsigned threads = 0, Alpha alpha = Alpha::AsStored);

/// encodePng of RGBA rows.
inline std::vector<std::uint8_t> encodePng(const std::uint8_t* pixels, int width, int height, std::size_t pitch,
                                           unsigned threads = 0)
{
    return encodePng(pixels, width, height, pitch, PixelLayout::Rgba, threads);
}

/// encodePng written to `path`; false with `error` set when it cannot be written.
bool writePng(const std::string& path, const std::uint8_t* pixels, int width, int height, std::size_t pitch,
              std::string& error, PixelLayout layout = PixelLayout::Rgba, Alpha alpha = Alpha::AsStored);

} // namespace engine
