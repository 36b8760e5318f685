// Saving a read-back frame as a picture file, the same way for every renderer.
#pragma once

#include "engine/render/PngWriter.h"

#include <string>

struct SDL_Surface;

namespace engine {

/// Writes a surface to `path`: JPEG (quality 90, no alpha) for .jpg/.jpeg, PNG otherwise. RGBA32
/// and ARGB8888 surfaces go to the writers as they are; other formats are converted first.
/// `alpha` says whether the PNG keeps the surface's alpha. The surface stays the caller's; false
/// (logged with the reason) when it cannot be written.
bool saveSurfaceImage(SDL_Surface* surface, const std::string& path, Alpha alpha = Alpha::AsStored);

} // namespace engine
