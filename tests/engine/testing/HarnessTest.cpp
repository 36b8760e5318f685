// The harness's control over background loads: held loads wait for the test, a drain delivers
// everything, and nothing outlives the harness into the next case.
#include "engine/testing/Harness.h"

#include "engine/base/Log.h"
#include "engine/render/TextureCache.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace {

using engine::Harness;
using engine::Texture2D;
using engine::TextureCache;

/// Writes a `w` × `h` grey PNG.
bool writePng(const std::string& path, int w, int h)
{
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 90, 90, 90, 255));
    // IMG_SavePNG returns 0 on success. The result is kept so that the surface is freed whether or
    // not the file was written.
    bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

// Each test gets a new harness, but the texture cache is one shared instance, so it is emptied
// after each test to keep textures from reaching the next.
struct HarnessLoadsTest : ::testing::Test {
    Harness harness;
    TextureCache* cache = TextureCache::getInstance();
    std::vector<std::string> arrived;

    void SetUp() override
    {
        // The width of 64 is what a successful load later reports, as in "a.png:64".
        for (const char* name : {"a.png", "b.png", "c.png"}) ASSERT_TRUE(writePng(harness.writableDir() + name, 64, 32));
    }
    void TearDown() override { cache->removeAllTextures(); }

    /// Asks for `name` in the harness's folder; its arrival is written down with the texture's width.
    void request(const std::string& name)
    {
        // The name is captured by value because the load completes after request() has returned. A
        // load that fails still calls back, with a null texture, and is written down as ":none".
        cache->addImageAsync(harness.writableDir() + name, [this, name](Texture2D* t) {
            arrived.push_back(name + (t ? ":" + std::to_string(t->getPixelsWide()) : ":none"));
        });
    }
};

TEST_F(HarnessLoadsTest, HeldLoadsWaitThroughAnyNumberOfFramesUntilDrained)
{
    // Silences the log while a missing file is requested. setLogSink returns the sink it replaces,
    // which is put back below.
    auto quiet = engine::setLogSink([](const std::string&) {});
    harness.holdAsyncLoads(true);
    request("a.png");
    request("b.png");
    request("missing.png");
    // Waits for the decoding only and delivers nothing, so the frames that follow have finished
    // loads on hand that only the hold keeps back.
    ASSERT_TRUE(cache->waitForAsyncDecodes(30000));
    harness.step(120);
    EXPECT_TRUE(arrived.empty()) << "a held load arrived during a frame";
    // The missing file counts as pending too, until its callback has been answered.
    EXPECT_EQ(cache->pendingAsyncLoads(), 3u);
    EXPECT_TRUE(harness.drainAsyncLoads());
    std::sort(arrived.begin(), arrived.end());  // a missing file answers without queueing
    EXPECT_EQ(arrived, (std::vector<std::string>{"a.png:64", "b.png:64", "missing.png:none"}));
    EXPECT_EQ(cache->pendingAsyncLoads(), 0u);
    engine::setLogSink(quiet);

    // Released, a finished load arrives with the next frame again.
    harness.holdAsyncLoads(false);
    arrived.clear();
    request("c.png");
    ASSERT_TRUE(cache->waitForAsyncDecodes(30000));
    // A finished decode is not enough for delivery: the callback waits for the next frame.
    EXPECT_TRUE(arrived.empty());
    harness.step(1);
    EXPECT_EQ(arrived, (std::vector<std::string>{"c.png:64"}));
}

TEST_F(HarnessLoadsTest, ADrainDeliversTheLoadsACompletionAsksForAndRunsOnTheGameThread)
{
    std::vector<std::thread::id> threads;
    // Each completion asks for the next file, a then b then c, so the drain has to look again for
    // new loads after delivering one. The first two callbacks also note the thread they run on.
    cache->addImageAsync(harness.writableDir() + "a.png", [&](Texture2D*) {
        threads.push_back(std::this_thread::get_id());
        arrived.push_back("a.png");
        cache->addImageAsync(harness.writableDir() + "b.png", [&](Texture2D*) {
            threads.push_back(std::this_thread::get_id());
            arrived.push_back("b.png");
            request("c.png");
        });
    });
    EXPECT_TRUE(harness.drainAsyncLoads());
    EXPECT_EQ(arrived, (std::vector<std::string>{"a.png", "b.png", "c.png:64"}));
    for (auto id : threads) EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_EQ(cache->pendingAsyncLoads(), 0u);
    EXPECT_TRUE(harness.drainAsyncLoads()) << "nothing left to wait for";
}

TEST(HarnessLoads, NothingRequestedUnderOneHarnessArrivesUnderTheNext)
{
    // Declared outside the block because the callbacks write to it while the first harness is
    // being destroyed.
    std::vector<std::string> arrived;
    {
        Harness first;
        ASSERT_TRUE(writePng(first.writableDir() + "a.png", 8, 8));
        first.holdAsyncLoads(true);
        // Three requests for one path must each get an answer of their own, hence the count of 3.
        for (int i = 0; i < 3; ++i)
            TextureCache::getInstance()->addImageAsync(first.writableDir() + "a.png",
                                                       [&](Texture2D*) { arrived.push_back("a.png"); });
    }
    EXPECT_EQ(arrived.size(), 3u) << "answered when the first harness ended";
    EXPECT_EQ(TextureCache::getInstance()->pendingAsyncLoads(), 0u);
    Harness second;
    EXPECT_FALSE(TextureCache::getInstance()->areAsyncCompletionsHeld()) << "a hold does not carry over";
    second.step(5);
    EXPECT_EQ(arrived.size(), 3u);
}

} // namespace
