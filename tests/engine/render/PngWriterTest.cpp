// PNG pictures written band by band on several threads read back exactly, with any decoder's checks.
#include "engine/render/PngWriter.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <random>

namespace {

using engine::encodePng;

struct Picture {
    int w = 0, h = 0;
    std::size_t pitch = 0;
    std::vector<std::uint8_t> bytes;
};

// Flat areas, sharp edges and noise, like game art with a few photos in it.
Picture makePicture(int w, int h, std::size_t padding, unsigned seed)
{
    Picture p{w, h, static_cast<std::size_t>(w) * 4 + padding, {}};
    p.bytes.assign(p.pitch * static_cast<std::size_t>(h), 0xEE);  // padding the writer must skip
    std::mt19937 random(seed);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint8_t* px = &p.bytes[y * p.pitch + x * 4];
            if ((x / 7 + y / 5) % 3 == 0) {
                for (int c = 0; c < 4; ++c) px[c] = static_cast<std::uint8_t>(random());
            } else {
                px[0] = static_cast<std::uint8_t>(x * 3);
                px[1] = static_cast<std::uint8_t>(y * 5);
                px[2] = 200;
                px[3] = x < w / 2 ? 255 : 0;
            }
        }
    }
    return p;
}

// Decoded through SDL_image (libpng: chunk CRCs and the stream's checksum are checked).
std::vector<std::uint8_t> decode(const std::vector<std::uint8_t>& png, int& w, int& h)
{
    SDL_RWops* rw = SDL_RWFromConstMem(png.data(), static_cast<int>(png.size()));
    SDL_Surface* loaded = rw ? IMG_LoadPNG_RW(rw) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (!loaded) return {};
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return {};
    w = rgba->w;
    h = rgba->h;
    std::vector<std::uint8_t> out;
    for (int y = 0; y < rgba->h; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch;
        out.insert(out.end(), row, row + rgba->w * 4);
    }
    SDL_FreeSurface(rgba);
    return out;
}

TEST(PngWriter, PicturesOfEveryShapeReadBackExactlyWhateverTheBands)
{
    const struct {
        int w, h;
        std::size_t padding;
        unsigned threads;
    } cases[] = {
        {1, 1, 0, 0},     {3, 2, 0, 8},     {1, 300, 4, 8},  {300, 1, 0, 8},
        {64, 64, 0, 8},   {65, 129, 12, 3}, {200, 640, 8, 8}, {1280, 768, 0, 0},
        {1280, 768, 0, 1}, {1066, 480, 24, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " on " + std::to_string(c.threads));
        Picture p = makePicture(c.w, c.h, c.padding, static_cast<unsigned>(c.w * 31 + c.h));
        std::vector<std::uint8_t> png = encodePng(p.bytes.data(), p.w, p.h, p.pitch, c.threads);
        ASSERT_FALSE(png.empty());
        int w = 0, h = 0;
        std::vector<std::uint8_t> back = decode(png, w, h);
        ASSERT_EQ(w, c.w);
        ASSERT_EQ(h, c.h);
        std::vector<std::uint8_t> expected;
        for (int y = 0; y < p.h; ++y)
            expected.insert(expected.end(), p.bytes.begin() + y * p.pitch, p.bytes.begin() + y * p.pitch + p.w * 4);
        EXPECT_TRUE(back == expected) << "pixels differ";
    }
}

TEST(PngWriter, FlatArtIsSmallAndBandsCostLittle)
{
    Picture p = makePicture(1280, 768, 0, 1);
    for (std::size_t i = 0; i < p.bytes.size(); ++i) p.bytes[i] = static_cast<std::uint8_t>(i / (1280 * 4 * 32));
    const std::size_t one = encodePng(p.bytes.data(), p.w, p.h, p.pitch, 1).size();
    const std::size_t eight = encodePng(p.bytes.data(), p.w, p.h, p.pitch, 8).size();
    EXPECT_LT(one, p.bytes.size() / 50) << "flat bands of colour compress";
    EXPECT_LT(eight, one + 8 * 64) << "each band adds only its flush";
}

TEST(PngWriter, NothingToWriteOrNowhereToWriteIsRefused)
{
    std::vector<std::uint8_t> px(16, 0);
    EXPECT_TRUE(encodePng(px.data(), 0, 4, 0).empty());
    EXPECT_TRUE(encodePng(px.data(), 2, 2, 4).empty()) << "rows shorter than the picture";
    EXPECT_TRUE(encodePng(nullptr, 2, 2, 8).empty());
    std::string error;
    EXPECT_FALSE(engine::writePng("/nonexistent-folder/x.png", px.data(), 2, 2, 8, error));
    EXPECT_NE(error, "");
    EXPECT_FALSE(engine::writePng("/tmp/never.png", px.data(), 0, 0, 0, error));
}

} // namespace
