// Saving a read-back frame as a picture file, the same way for every renderer.
#pragma once

#include <string>

struct SDL_Surface;

namespace engine {

/// Writes an RGBA32 surface to `path`: JPEG (quality 90, no alpha) for .jpg/.jpeg, PNG otherwise.
/// Frees the surface either way; false (logged with the reason) when it cannot be written.
bool saveSurfaceImage(SDL_Surface* rgba, const std::string& path);

} // namespace engine
