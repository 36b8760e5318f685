// Small image and sheet files written by tests, and pixel comparisons with a tolerance.
#pragma once

#include "engine/base/Color.h"
#include "engine/render/SdlRenderer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace engine::testing {

/// Writes a PNG of `w` × `h` whose pixel (x, y) (origin top-left) is `colorAt(x, y)`.
bool writePng(const std::string& path, int w, int h, const std::function<Color4B(int x, int y)>& colorAt);

/// An autoreleased texture of `w` × `h` painted by `colorAt` (origin top-left).
class Texture2D* makeTexture(int w, int h, const std::function<Color4B(int x, int y)>& colorAt,
                             const std::string& key = "test");

/// Writes `text` to `path`.
bool writeText(const std::string& path, const std::string& text);

/// Whether every channel of `got` is within `tolerance` of `want`.
::testing::AssertionResult near(const Color4B& got, const Color4B& want, int tolerance = 4);

/// Checks the pixel at (x, y) (origin top-left) of the renderer's output.
#define EXPECT_PIXEL(renderer, x, y, want)                                    \
    EXPECT_TRUE(::engine::testing::near((renderer).readPixel((x), (y)), (want))) \
        << "at pixel (" << (x) << ", " << (y) << ")"

/// The pixel of design point (x, y) (y up) at the renderer's scale.
int pixelX(const SdlRenderer& r, float x);
int pixelY(const SdlRenderer& r, float y);

} // namespace engine::testing
