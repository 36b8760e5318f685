// PNG and JPEG pictures read and JPEG pictures written through libpng and libjpeg directly: the
// game needs no other format, and a general image library would load a dozen codecs' libraries at
// every start.
#pragma once

#include "engine/render/PngWriter.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct SDL_Surface;

namespace engine {

/// The largest picture side read: a texture no GPU holds is refused before its pixels are made.
constexpr int kMaxImageSide = 16384;

/// Decodes a PNG or JPEG file (told apart by their first bytes) to a new RGBA32 surface; null
/// with the reason in `error` for a missing, unreadable, truncated, corrupt or oversized file.
/// Callable from any thread.
SDL_Surface* readImageFile(const std::string& path, std::string& error);

/// The same from bytes in memory.
SDL_Surface* decodeImage(const std::uint8_t* data, std::size_t size, std::string& error);

/// Writes 32-bit pixels in `layout` (alpha dropped) as a baseline JPEG of `quality` (1–100); false
/// with the reason in `error`.
bool writeJpeg(const std::string& path, const std::uint8_t* pixels, int width, int height, std::size_t pitch,
               int quality, std::string& error, PixelLayout layout = PixelLayout::Rgba);

} // namespace engine
