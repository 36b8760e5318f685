// Pictures read through libpng and libjpeg: the same pixels a general image library gives for
// every picture the game ships, and a clear refusal of anything broken.
#include "engine/render/ImageFile.h"

#include "engine/testing/Harness.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace engine {
namespace {

namespace fs = std::filesystem;

// Checks picture reading and writing against sources other than the code under test. Each asset
// ending in .png or .jpg is decoded twice, once through readImageFile and once through SDL_image,
// and compared byte by byte as RGBA32. Real assets are then damaged in memory and passed to
// decodeImage, while bad paths go to readImageFile; both must return null and fill in the error
// text. Last, a made-up picture goes out through writeJpeg and back through readImageFile, and is
// compared within a tolerance.
std::vector<std::uint8_t> bytesOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The first pixel where two RGBA32 surfaces differ, or "" when they are the same picture.
std::string firstDifference(SDL_Surface* a, SDL_Surface* b)
{
    if (a->w != b->w || a->h != b->h) return "sizes differ";
    for (int y = 0; y < a->h; ++y) {
        const auto* ra = static_cast<const std::uint8_t*>(a->pixels) + y * a->pitch;
        const auto* rb = static_cast<const std::uint8_t*>(b->pixels) + y * b->pitch;
        // x counts bytes, and x | 3 is the alpha byte of the pixel that byte belongs to: bytes 4
        // to 7 all look at byte 7. A pixel transparent in only one picture is still compared, and
        // differs at its alpha byte at the latest.
        for (int x = 0; x < a->w * 4; ++x) {
            // A fully transparent pixel's colour is nobody's business.
            if (ra[x | 3] == 0 && rb[x | 3] == 0) continue;
            if (ra[x] != rb[x]) return "pixel " + std::to_string(x / 4) + "," + std::to_string(y);
        }
    }
    return "";
}

TEST(ImageFile, EveryShippedPictureDecodesToTheSamePixelsAsSdlImage)
{
    int pictures = 0;
    for (const auto& entry : fs::recursive_directory_iterator(FLYFEAST_ASSETS_DIR)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".png" && ext != ".jpg") continue;
        const std::string path = entry.path().string();
        std::string error;
        SDL_Surface* ours = readImageFile(path, error);
        ASSERT_NE(ours, nullptr) << path << ": " << error;
        EXPECT_EQ(ours->format->format, static_cast<Uint32>(SDL_PIXELFORMAT_RGBA32)) << path;
        SDL_Surface* raw = IMG_Load(path.c_str());
        ASSERT_NE(raw, nullptr) << path;
        // IMG_Load returns whatever format suits the file, such as a palette or RGB without alpha,
        // so it is converted before bytes can be compared.
        SDL_Surface* theirs = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
        EXPECT_EQ(firstDifference(ours, theirs), "") << path;
        SDL_FreeSurface(theirs);
        SDL_FreeSurface(raw);
        SDL_FreeSurface(ours);
        ++pictures;
    }
    // Without this count a folder holding no pictures would pass, since the loop would check
    // nothing.
    EXPECT_GT(pictures, 100) << "the assets were not found at " FLYFEAST_ASSETS_DIR;
}

TEST(ImageFile, BrokenMissingAndOversizedPicturesAreRefusedWithTheReason)
{
    Harness h;
    const std::string dir = h.writableDir();
    const std::vector<std::uint8_t> png = bytesOf(FLYFEAST_ASSETS_DIR "/ui/logo.png");
    const std::vector<std::uint8_t> jpg = bytesOf(FLYFEAST_ASSETS_DIR "/ui/log.jpg");
    ASSERT_GT(png.size(), 100u);
    ASSERT_GT(jpg.size(), 100u);
    // A PNG whose header claims 100000 × 100000 pixels (its checksum put right, so only the size is wrong).
    std::vector<std::uint8_t> huge = png;
    // Width is at byte 16 of a PNG and height at byte 20, both big-endian: 0x000186A0 is 65536 +
    // 34304 + 160 = 100000.
    for (int i : {16, 20}) {
        huge[i] = 0x00, huge[i + 1] = 0x01, huge[i + 2] = 0x86, huge[i + 3] = 0xA0;
    }
    // A chunk's checksum covers its type and data but not its length: 4 + 13 = 17 bytes from byte
    // 12. It is stored right after them, at 12 + 17 = 29, highest byte first.
    const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, huge.data() + 12, 17));
    for (int k = 0; k < 4; ++k) huge[29 + k] = static_cast<std::uint8_t>(crc >> (24 - 8 * k));
    std::vector<std::uint8_t> flippedPng = png;
    // The header chunk ends at byte 32, so starting at 40 leaves the signature and size intact and
    // the damage is met further in.
    for (std::size_t i = 40; i < flippedPng.size(); i += 7) flippedPng[i] ^= 0x5A;
    std::vector<std::uint8_t> flippedJpg = jpg;
    // Bytes 0 and 1 keep the JPEG start marker, so the data is still recognised as a JPEG and the
    // error must say so.
    for (std::size_t i = 2; i < 400; i += 3) flippedJpg[i] ^= 0xFF;
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* said;
    } cases[] = {
        {"empty", {}, "neither a PNG nor a JPEG"},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, "neither a PNG nor a JPEG"},
        {"signature only", std::vector<std::uint8_t>(png.begin(), png.begin() + 8), "PNG"},
        {"half a PNG", std::vector<std::uint8_t>(png.begin(), png.begin() + png.size() / 2), "PNG"},
        {"scrambled PNG", flippedPng, "PNG"},
        {"PNG of 100000 x 100000", huge, "refused"},
        {"JPEG markers only", {0xFF, 0xD8, 0xFF, 0xD9}, "JPEG"},
        {"scrambled JPEG header", flippedJpg, "JPEG"},
    };
    for (const auto& c : cases) {
        std::string error;
        SDL_Surface* s = decodeImage(c.bytes.data(), c.bytes.size(), error);
        EXPECT_EQ(s, nullptr) << c.name;
        if (s) SDL_FreeSurface(s);
        EXPECT_NE(error.find(c.said), std::string::npos) << c.name << ": " << error;
    }
    // Files: none there, a folder in its place, and one too big to read into memory (sparse).
    const std::string big = dir + "big.png";
    { std::ofstream(big, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), 8); }
    // The stream above is closed by its own braces before the file grows to 300 MiB. Its first 8
    // bytes are a real PNG signature.
    fs::resize_file(big, 300u << 20);
    fs::create_directory(dir + "folder.png");
    for (const std::string& path : {dir + "none.png", dir + "folder.png", big}) {
        std::string error;
        EXPECT_EQ(readImageFile(path, error), nullptr) << path;
        EXPECT_NE(error, "") << path;
    }
}

TEST(ImageFile, AJpegWrittenReadsBackCloseToItsPixelsAndAFailedWriteSaysSo)
{
    Harness h;
    const std::string dir = h.writableDir();
    const int w = 37, hgt = 21;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w * hgt * 4));
    for (int y = 0; y < hgt; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &rgba[static_cast<std::size_t>((y * w + x) * 4)];
            // Red drops from 220 to 30 at column 18, blue climbs by 6 a row to 120, and the alpha
            // of 17 must not survive the trip.
            p[0] = static_cast<std::uint8_t>(x < w / 2 ? 220 : 30), p[1] = 120, p[2] = static_cast<std::uint8_t>(6 * y), p[3] = 17;
        }
    std::string error;
    ASSERT_TRUE(writeJpeg(dir + "out.jpg", rgba.data(), w, hgt, static_cast<std::size_t>(w * 4), 95, error)) << error;
    SDL_Surface* back = readImageFile(dir + "out.jpg", error);
    ASSERT_NE(back, nullptr) << error;
    ASSERT_EQ(back->w, w);
    ASSERT_EQ(back->h, hgt);
    const auto* px = static_cast<const std::uint8_t*>(back->pixels);
    // The points stay at least 12 columns from the red edge, where JPEG compression would smear
    // the colours beyond the tolerance.
    for (auto [x, y] : {std::pair{3, 3}, std::pair{30, 4}, std::pair{5, 17}, std::pair{33, 18}}) {
        const std::uint8_t* p = px + y * back->pitch + x * 4;
        const std::uint8_t* q = &rgba[static_cast<std::size_t>((y * w + x) * 4)];
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], q[k], 12) << x << "," << y << " channel " << k;
        EXPECT_EQ(p[3], 255) << "JPEG has no alpha: read back opaque";
    }
    SDL_FreeSurface(back);
    EXPECT_FALSE(writeJpeg(dir + "no-such-folder/out.jpg", rgba.data(), w, hgt, static_cast<std::size_t>(w * 4), 90, error));
    EXPECT_NE(error, "");
    // The folder exists this time, so the null pixels are the only reason to refuse.
    EXPECT_FALSE(writeJpeg(dir + "x.jpg", nullptr, w, hgt, static_cast<std::size_t>(w * 4), 90, error));
}

} // namespace
} // namespace engine
