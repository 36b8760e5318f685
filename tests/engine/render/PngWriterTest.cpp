// PNG pictures written band by band on several threads read back exactly, with any decoder's checks.
#include "engine/render/PngWriter.h"
#include "engine/render/SurfaceImage.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <grp.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <random>

namespace {

using engine::encodePng;
using engine::PixelLayout;

// Checks the PNG writer by encoding generated pictures and decoding them again with SDL_image,
// expecting the very same bytes. makePicture draws the pixels; layPicture builds on it to control
// alpha, byte layout and row padding, and keeps a tightly packed RGBA copy as the expected result.
// Sizes, thread counts and layouts are varied around that round trip, and other tests compare
// encoded sizes, save SDL surfaces and provoke failures. Rows start pitch bytes apart, which may
// be more than w * 4, so comparisons go row by row or use packed copies.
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
    // The generator is seeded by the caller and its sequence is fixed by the C++ standard, so the
    // same arguments give the same picture on every run.
    std::mt19937 random(seed);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint8_t* px = &p.bytes[y * p.pitch + x * 4];
            // Blocks of 7 by 5 pixels form diagonals, and every third one is noise: the block at x
            // = 0, y = 0 is noise, those at x = 7 and x = 14 are smooth, and x = 21 is noise
            // again.
            if ((x / 7 + y / 5) % 3 == 0) {
                for (int c = 0; c < 4; ++c) px[c] = static_cast<std::uint8_t>(random());
            } else {
                // The ramps wrap at 256, which makes the sharp edges: x = 85 gives 255 and x = 86
                // gives 2.
                px[0] = static_cast<std::uint8_t>(x * 3);
                px[1] = static_cast<std::uint8_t>(y * 5);
                px[2] = 200;
                // The right half is fully transparent yet keeps its colours, and the exact
                // comparison requires the writer to preserve them.
                px[3] = x < w / 2 ? 255 : 0;
            }
        }
    }
    return p;
}

// Decoded through SDL_image (libpng: chunk CRCs and the stream's checksum are checked).
std::vector<std::uint8_t> decode(const std::vector<std::uint8_t>& png, int& w, int& h)
{
    // The stream reads straight from png without copying it, so the vector must stay alive and
    // unchanged until the stream is closed.
    SDL_RWops* rw = SDL_RWFromConstMem(png.data(), static_cast<int>(png.size()));
    SDL_Surface* loaded = rw ? IMG_LoadPNG_RW(rw) : nullptr;
    // IMG_LoadPNG_RW leaves the stream open, on success and on failure, so it is closed here
    // before the result is looked at.
    if (rw) SDL_RWclose(rw);
    if (!loaded) return {};
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return {};
    // w and h are set only once decoding has worked. Callers start them at 0, so a failed decode
    // shows up as a wrong size.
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
    // The single row of 300 x 1 and the two rows of 3 x 2 are given 8 threads, more than there are
    // rows to share out. Other cases have padded rows, or heights that do not divide evenly by the
    // thread count, such as 480 on 7.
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
        // The seed comes from the size alone, so a failing case can be repeated by itself.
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

// Where a picture's alpha is below 255, if anywhere.
enum class Alpha { Opaque, Everywhere, FirstPixelOnly, LastPixelOnly };

// A picture as R, G, B, A bytes with no padding, and the same pixels laid out for the writer.
struct Laid {
    // rgba is what a decoder must give back; bytes is what the encoder is handed, with rows pitch
    // bytes apart.
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    std::size_t pitch = 0;
    std::vector<std::uint8_t> bytes;
};

Laid layPicture(int w, int h, Alpha alpha, PixelLayout layout, std::size_t padding, unsigned seed)
{
    // Made without padding, so its bytes can be moved straight into rgba as the packed copy. The
    // padding asked for goes only into l.pitch.
    Picture p = makePicture(w, h, 0, seed);
    Laid l{w, h, std::move(p.bytes), static_cast<std::size_t>(w) * 4 + padding, {}};
    // Index 3 is the first alpha byte. Everywhere keeps makePicture's mix of 255, 0 and noise; the
    // other kinds start out fully opaque.
    for (std::size_t i = 3; i < l.rgba.size(); i += 4) {
        if (alpha != Alpha::Everywhere) l.rgba[i] = 255;
    }
    // 254 is the smallest step from opaque, so a check that looked only for strongly transparent
    // pixels would miss it.
    if (alpha == Alpha::FirstPixelOnly) l.rgba[3] = 254;
    // The last byte of the packed copy is the last pixel's alpha, which a scan for transparency
    // reaches only at its very end.
    if (alpha == Alpha::LastPixelOnly) l.rgba.back() = 0;
    l.bytes.assign(l.pitch * static_cast<std::size_t>(h), 0xEE);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* px = &l.rgba[(static_cast<std::size_t>(y) * w + x) * 4];
            std::uint8_t* out = &l.bytes[y * l.pitch + x * 4];
            if (layout == PixelLayout::Rgba) {
                std::memcpy(out, px, 4);
            } else {
                // One native word 0xAARRGGBB, as SDL keeps ARGB8888 on any byte order.
                const std::uint32_t word = std::uint32_t(px[3]) << 24 | std::uint32_t(px[0]) << 16 |
                                           std::uint32_t(px[1]) << 8 | px[2];
                // Copying the whole word leaves the byte order to the machine: R, G, B, A of 0A,
                // 14, 1E, FF make 0xFF0A141E, stored as 1E 14 0A FF on a little-endian one.
                std::memcpy(out, &word, 4);
            }
        }
    }
    return l;
}

// The colour type byte of the PNG header: 2 for RGB, 6 for RGBA.
int colourType(const std::vector<std::uint8_t>& png)
{
    // The 8 signature bytes, 4 of length, 4 of type, 4 each of width and height and 1 of bit depth
    // put the colour type at byte 25. Data too short to hold it gives -1, which matches neither
    // expected type.
    return png.size() > 25 ? png[25] : -1;
}

TEST(PngWriter, BothLayoutsReadBackExactlyAndOpaquePicturesAreWrittenAsRgb)
{
    // Heights of 63, 64, 65 and 129 sit around multiples of 64, leaving remainders such as a
    // single row. In the 1 x 1 pictures the first and last pixel are the same one.
    const struct {
        int w, h;
        std::size_t padding;
        unsigned threads;
    } shapes[] = {
        {1, 1, 0, 0},   {1, 1, 4, 8},     {7, 63, 0, 8},    {331, 64, 4, 8},
        {331, 65, 0, 8}, {1279, 129, 8, 3}, {97, 1000, 0, 8}, {1280, 768, 0, 0},
    };
    const struct {
        Alpha alpha;
        const char* name;
    } alphas[] = {
        {Alpha::Opaque, "opaque"},
        {Alpha::Everywhere, "alpha everywhere"},
        {Alpha::FirstPixelOnly, "alpha in the first pixel"},
        {Alpha::LastPixelOnly, "alpha in the last pixel"},
    };
    for (const auto& c : shapes) {
        for (PixelLayout layout : {PixelLayout::Rgba, PixelLayout::Argb8888}) {
            for (const auto& a : alphas) {
                SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " on " + std::to_string(c.threads) +
                             (layout == PixelLayout::Rgba ? ", RGBA, " : ", ARGB8888, ") + a.name);
                Laid l = layPicture(c.w, c.h, a.alpha, layout, c.padding, static_cast<unsigned>(c.w * 7 + c.h));
                std::vector<std::uint8_t> png = encodePng(l.bytes.data(), l.w, l.h, l.pitch, layout, c.threads);
                ASSERT_FALSE(png.empty());
                // One pixel below 255 anywhere is enough to require the alpha channel, even when
                // its alpha is 254.
                EXPECT_EQ(colourType(png), a.alpha == Alpha::Opaque ? 2 : 6);
                int w = 0, h = 0;
                std::vector<std::uint8_t> back = decode(png, w, h);
                ASSERT_EQ(w, c.w);
                ASSERT_EQ(h, c.h);
                // Opaque pictures are stored without alpha, and converting them to RGBA32 fills in
                // 255, which is what layPicture put in rgba.
                EXPECT_TRUE(back == l.rgba) << "pixels differ";
            }
        }
    }
}

TEST(PngWriter, RgbOfAnOpaqueFrameIsSmallerThanRgba)
{
    Laid opaque = layPicture(640, 384, Alpha::Opaque, PixelLayout::Argb8888, 0, 5);
    // The same size and seed as the opaque picture, so the two differ only in the last alpha byte;
    // the gap in size comes from storing a fourth channel.
    Laid almost = layPicture(640, 384, Alpha::LastPixelOnly, PixelLayout::Argb8888, 0, 5);
    const std::size_t rgb = encodePng(opaque.bytes.data(), 640, 384, opaque.pitch, PixelLayout::Argb8888).size();
    const std::size_t rgba = encodePng(almost.bytes.data(), 640, 384, almost.pitch, PixelLayout::Argb8888).size();
    EXPECT_LT(rgb, rgba);
}

// A surface of any format saved as PNG decodes to what SDL itself reads from that surface.
TEST(PngWriter, SurfacesOfEveryFormatAreSavedAsTheyLook)
{
    const std::string dir = ::testing::TempDir();
    Laid l = layPicture(203, 130, Alpha::Everywhere, PixelLayout::Rgba, 0, 9);
    for (Uint32 format : {SDL_PIXELFORMAT_RGBA32, SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ABGR8888,
                          SDL_PIXELFORMAT_BGRA8888, SDL_PIXELFORMAT_RGB24}) {
        SCOPED_TRACE(SDL_GetPixelFormatName(format));
        // This surface borrows l.rgba instead of copying it, so freeing it leaves the pixels
        // alone. The conversion that follows makes a surface with memory of its own.
        SDL_Surface* rgba = SDL_CreateRGBSurfaceWithFormatFrom(l.rgba.data(), l.w, l.h, 32, l.w * 4,
                                                               SDL_PIXELFORMAT_RGBA32);
        ASSERT_TRUE(rgba);
        SDL_Surface* s = SDL_ConvertSurfaceFormat(rgba, format, 0);
        SDL_FreeSurface(rgba);
        ASSERT_TRUE(s);
        // The expected pixels are taken from the converted surface, not from l, because RGB24 has
        // already lost the alpha by then.
        SDL_Surface* expected = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        const std::string path = dir + "surface.png";
        ASSERT_TRUE(engine::saveSurfaceImage(s, path));
        EXPECT_EQ(s->w, l.w) << "the surface is still the caller's";
        SDL_FreeSurface(s);

        SDL_Surface* raw = IMG_Load(path.c_str());
        ASSERT_TRUE(raw) << IMG_GetError();
        SDL_Surface* back = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(raw);
        ASSERT_EQ(back->w, expected->w);
        ASSERT_EQ(back->h, expected->h);
        bool same = true;
        for (int y = 0; y < back->h && same; ++y)
            same = std::memcmp(static_cast<Uint8*>(back->pixels) + y * back->pitch,
                               static_cast<Uint8*>(expected->pixels) + y * expected->pitch, back->w * 4) == 0;
        EXPECT_TRUE(same) << "pixels differ";
        SDL_FreeSurface(back);
        SDL_FreeSurface(expected);
    }
}

TEST(PngWriter, FlatArtIsSmallAndBandsCostLittle)
{
    Picture p = makePicture(1280, 768, 0, 1);
    // 1280 * 4 * 32 bytes are 32 whole rows, so each group of 32 rows holds one value, from 0 to
    // 23. This overwrites everything makePicture drew and keeps only its size and pitch.
    for (std::size_t i = 0; i < p.bytes.size(); ++i) p.bytes[i] = static_cast<std::uint8_t>(i / (1280 * 4 * 32));
    const std::size_t one = encodePng(p.bytes.data(), p.w, p.h, p.pitch, 1).size();
    const std::size_t eight = encodePng(p.bytes.data(), p.w, p.h, p.pitch, 8).size();
    EXPECT_LT(one, p.bytes.size() / 50) << "flat bands of colour compress";
    // Eight threads may cost at most 8 * 64 = 512 bytes more than one.
    EXPECT_LT(eight, one + 8 * 64) << "each band adds only its flush";
}

TEST(PngWriter, NothingToWriteOrNowhereToWriteIsRefused)
{
    std::vector<std::uint8_t> px(16, 0);
    EXPECT_TRUE(encodePng(px.data(), 0, 4, 0).empty());
    // Two pixels need 8 bytes a row, so a pitch of 4 would make the rows overlap.
    EXPECT_TRUE(encodePng(px.data(), 2, 2, 4).empty()) << "rows shorter than the picture";
    EXPECT_TRUE(encodePng(nullptr, 2, 2, 8).empty());
    EXPECT_TRUE(encodePng(px.data(), 2, 2, 4, PixelLayout::Argb8888).empty()) << "rows shorter than the picture";
    std::string error;
    EXPECT_FALSE(engine::writePng("/nonexistent-folder/x.png", px.data(), 2, 2, 8, error));
    EXPECT_NE(error, "");
    EXPECT_FALSE(engine::writePng("/tmp/never.png", px.data(), 0, 0, 0, error));
}

// Runs `write` in a child that file permissions apply to (root gives up its rights for nobody's,
// after `dir` is handed to nobody); true when the child reports the write refused with a reason.
bool refusedWithoutPrivileges(const std::string& dir, const std::function<bool()>& write)
{
    const uid_t nobody = 65534;
    // Root is not held back by permission bits, so the child must become an ordinary user for the
    // test to mean anything. If the folder cannot be handed over, the result is false and the test
    // fails.
    if (::geteuid() == 0 && ::chown(dir.c_str(), nobody, nobody) != 0) return false;
    pid_t pid = ::fork();
    // The child works on its own copy of the memory, so write sees the same pixels. It leaves
    // through _exit, which skips the exit handlers and stream flushing inherited from the test
    // program.
    if (pid == 0) {
        // The user id goes last, because once it is given up the process may no longer change its
        // groups. A failure here exits with 2, which is not taken for a refused write.
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0))
            ::_exit(2);
        ::_exit(write() ? 0 : 1);
    }
    int status = 0;
    // pid is tested first, since waitpid with the -1 of a failed fork would wait for any child. A
    // child killed by a signal counts as a failure too.
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(PngWriter, WritesThatFailAreReportedWithTheirReason)
{
    Laid l = layPicture(300, 200, Alpha::Opaque, PixelLayout::Argb8888, 0, 3);
    // The process id in the name keeps test programs running side by side out of each other's
    // folder.
    const std::string dir = ::testing::TempDir() + "png-writes-" + std::to_string(::getpid()) + "/";
    ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
    // An ordinary file, used below as if it were a folder, to get a different error from that of a
    // missing path.
    std::FILE* plain = std::fopen((dir + "plain").c_str(), "w");
    ASSERT_TRUE(plain);
    std::fclose(plain);
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {dir + "no/such/folder/x.png", "No such file"},
        {dir + "plain/x.png", "Not a directory"},
        {"/dev/full", "No space left"},  // opens, then every write fails
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(engine::writePng(c.path, l.bytes.data(), l.w, l.h, l.pitch, error, PixelLayout::Argb8888))
            << c.path;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.path << ": " << error;
    }

    const std::string locked = dir + "locked";
    // Mode 0555 allows listing and entering the folder but not creating files in it.
    ASSERT_EQ(::mkdir(locked.c_str(), 0555), 0);
    EXPECT_TRUE(refusedWithoutPrivileges(dir, [&] {
        std::string error;
        return !engine::writePng(locked + "/x.png", l.bytes.data(), l.w, l.h, l.pitch, error, PixelLayout::Argb8888) &&
               error.find("Permission denied") != std::string::npos;
    })) << "a read-only folder took the picture";
    // Checked from the parent: the refused write must not have left even an empty file behind.
    struct stat st {};
    EXPECT_NE(::stat((locked + "/x.png").c_str(), &st), 0);
}

} // namespace
