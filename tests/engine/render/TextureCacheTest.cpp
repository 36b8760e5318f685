// The texture cache: loading, sharing, asynchronous loads delivered on the game thread, purging.
#include "engine/render/TextureCache.h"

#include "engine/base/Log.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "engine/testing/Harness.h"
#include "tests/engine/render/RenderFixtures.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace engine {
namespace {

// Drives the shared texture cache with real image files written to a scratch directory, so
// decoding, sharing and failure take the same path as in the program. SetUp empties the cache and
// writes one opaque image, one half-transparent image and one that cannot be decoded; the tests
// then load them directly, through sprites or through sprite frames. Results of asynchronous loads
// arrive only when the harness steps a frame, and the same step drains the autorelease pool. Tests
// about unused textures therefore step once before purging, and keep what must survive with an
// explicit retain.
class TextureCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The cache is a singleton, so a texture left from an earlier test could answer a load
        // here and hide a failure.
        cache->removeAllTextures();
        dir = h.writableDir();
        ASSERT_TRUE(testing::writePng(dir + "a.png", 16, 8, [](int, int) { return Color4B(255, 0, 0, 255); }));
        ASSERT_TRUE(testing::writePng(dir + "b.png", 4, 4, [](int, int) { return Color4B(0, 0, 255, 128); }));
        // The file exists and begins with the PNG signature, so it fails in decoding, which is a
        // different path from a file that cannot be opened.
        ASSERT_TRUE(testing::writeText(dir + "broken.png", "\x89PNG\r\n\x1a\n truncated"));
    }
    void TearDown() override
    {
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        cache->removeAllTextures();
    }
    // Steps frames until the loader has answered everything (the loader is real, so wait for it).
    void stepUntilLoaded()
    {
        // The step delivers finished loads and the sleep gives the loader time to work. The bound
        // of 400 rounds at 5 ms allows at least two seconds, so a stuck load fails the test
        // instead of hanging it.
        for (int i = 0; i < 400 && cache->pendingAsyncLoads() > 0; ++i) {
            h.step();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // An ASSERT in a helper leaves only the helper. The caller goes on, so it needs its own
        // check on how many answers came.
        ASSERT_EQ(cache->pendingAsyncLoads(), 0u);
    }
    Harness h{Size(800, 480)};
    TextureCache* cache = TextureCache::getInstance();
    std::string dir;
};

TEST_F(TextureCacheTest, LoadsOnceAsRgbaAndFailsSoftly)
{
    Texture2D* a = cache->addImage(dir + "a.png");
    ASSERT_TRUE(a);
    EXPECT_EQ(cache->addImage(dir + "a.png"), a);
    EXPECT_EQ(cache->textureForKey(dir + "a.png"), a);
    EXPECT_EQ(a->getPixelsWide(), 16);
    EXPECT_EQ(a->getPixelsHigh(), 8);
    // RGBA32 is SDL's alias for bytes in R, G, B, A order in memory, whichever packed format that
    // is on the platform.
    EXPECT_EQ(a->getSurface()->format->format, static_cast<Uint32>(SDL_PIXELFORMAT_RGBA32));
    // JPEG comes in as RGBA too.
    SDL_Surface* rgb = SDL_CreateRGBSurfaceWithFormat(0, 12, 6, 24, SDL_PIXELFORMAT_RGB24);
    // The source surface has 24 bits and no alpha, so an RGBA texture later can only come from a
    // conversion on load. JPEG is lossy, which is why size and format are checked but not colours.
    SDL_FillRect(rgb, nullptr, SDL_MapRGB(rgb->format, 0, 128, 255));
    ASSERT_EQ(IMG_SaveJPG(rgb, (dir + "c.jpg").c_str(), 95), 0);
    SDL_FreeSurface(rgb);
    Texture2D* c = cache->addImage(dir + "c.jpg");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->getPixelsWide(), 12);
    EXPECT_EQ(c->getSurface()->format->format, static_cast<Uint32>(SDL_PIXELFORMAT_RGBA32));
    std::vector<std::string> lines;
    // The sink captures a local by reference, so the previous one must be put back before the test
    // returns.
    auto old = setLogSink([&](const std::string& l) { lines.push_back(l); });
    EXPECT_EQ(cache->addImage(dir + "missing.png"), nullptr);
    EXPECT_EQ(cache->addImage(dir + "broken.png"), nullptr);
    EXPECT_EQ(Sprite::create(dir + "missing.png"), nullptr);
    setLogSink(old);
    // Three failing calls give three lines in total: two from the cache and one for the sprite,
    // which must not report the same failure a second time.
    EXPECT_EQ(lines.size(), 3u);
}

TEST_F(TextureCacheTest, AsyncLoadsCompleteOnTheGameThreadDuringAFrame)
{
    std::vector<std::pair<std::string, Texture2D*>> done;
    std::vector<std::thread::id> threads;
    auto record = [&](const std::string& name) {
        // The name is copied because the callback runs long after the argument it came from is
        // gone; the two vectors are captured by reference and outlive the stepping below.
        return [&, name](Texture2D* t) {
            done.emplace_back(name, t);
            threads.push_back(std::this_thread::get_id());
        };
    };
    auto old = setLogSink([](const std::string&) {});
    cache->addImageAsync(dir + "a.png", record("a"));
    cache->addImageAsync(dir + "b.png", record("b"));
    cache->addImageAsync(dir + "a.png", record("a again"));
    cache->addImageAsync(dir + "missing.png", record("missing"));
    cache->addImageAsync(dir + "broken.png", record("broken"));
    // The repeated request for a.png and the two that will fail count as pending too, since every
    // request is owed its own callback.
    EXPECT_EQ(cache->pendingAsyncLoads(), 5u);
    // Nothing answers before the director runs a frame, however quick the loader is.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(done.empty());
    stepUntilLoaded();
    setLogSink(old);
    ASSERT_EQ(done.size(), 5u);
    for (auto id : threads) EXPECT_EQ(id, std::this_thread::get_id());
    // The order of completion is left open, so the answers are looked up by label. The labels must
    // differ, hence "a again", or the map would drop one.
    std::map<std::string, Texture2D*> byName(done.begin(), done.end());
    EXPECT_EQ(byName["a"], cache->textureForKey(dir + "a.png"));
    EXPECT_EQ(byName["a again"], byName["a"]);
    ASSERT_TRUE(byName["b"]);
    EXPECT_EQ(byName["b"]->getPixelsWide(), 4);
    // Indexing the map also yields null for a label that is absent, so this means something only
    // because five answers were asserted above.
    EXPECT_EQ(byName["missing"], nullptr);
    EXPECT_EQ(byName["broken"], nullptr);
    // A cached image still answers on a later frame, not inside the call.
    bool answered = false;
    cache->addImageAsync(dir + "b.png", [&](Texture2D* t) { answered = t == byName["b"]; });
    EXPECT_FALSE(answered);
    h.step();
    EXPECT_TRUE(answered);
}

TEST_F(TextureCacheTest, RemovingUnusedKeepsWhatIsHeld)
{
    Sprite* held = Sprite::create(dir + "a.png");
    ASSERT_TRUE(held);
    // Without this the step below would drain the pool and free the sprite, leaving nothing to
    // hold a.png.
    held->retain();
    ASSERT_TRUE(cache->addImage(dir + "b.png"));
    h.step();  // drain the autorelease pool so only real owners count
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->textureForKey(dir + "a.png"), held->getTexture());
    EXPECT_EQ(cache->textureForKey(dir + "b.png"), nullptr);
    // The cache forgets a removed texture but the sprite keeps drawing it.
    cache->removeTextureForKey(dir + "a.png");
    EXPECT_EQ(cache->textureForKey(dir + "a.png"), nullptr);
    EXPECT_EQ(held->getTexture()->getPixelsWide(), 16);
    Texture2D* again = cache->addImage(dir + "a.png");
    // Comparing addresses is sound here because the sprite still keeps the old texture alive, so
    // the new one cannot have been given the same address.
    EXPECT_NE(again, held->getTexture());
    held->release();
}

TEST_F(TextureCacheTest, PurgingDropsUnusedFramesThenTheirTextures)
{
    // Two 8x8 frames side by side cover the 16x8 image. The texture is named without a directory,
    // yet the checks below find it under the full path next to the plist.
    ASSERT_TRUE(testing::writeText(dir + "s.plist",
                                   "<plist><dict><key>frames</key><dict>"
                                   "<key>x</key><dict><key>frame</key><string>{{0,0},{8,8}}</string></dict>"
                                   "<key>y</key><dict><key>frame</key><string>{{8,0},{8,8}}</string></dict>"
                                   "</dict><key>metadata</key><dict><key>textureFileName</key><string>a.png</string>"
                                   "</dict></dict></plist>"));
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile(dir + "s.plist"));
    ASSERT_TRUE(cache->addImage(dir + "b.png"));
    h.step();
    // The frames refer to a.png, so they have to go first; otherwise the texture would still count
    // as used and survive the purge.
    Director::getInstance()->purgeCachedData();
    EXPECT_EQ(SpriteFrameCache::getInstance()->spriteFrameByName("x"), nullptr);
    EXPECT_EQ(cache->textureForKey(dir + "a.png"), nullptr);
    EXPECT_EQ(cache->textureForKey(dir + "b.png"), nullptr);

    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile(dir + "s.plist"));
    Sprite* s = Sprite::createWithSpriteFrameName("x");
    s->retain();
    h.step();
    // The live sprite keeps frame x and its texture. Frame y is cut from the same image but has no
    // user, so it goes while a.png stays.
    Director::getInstance()->purgeCachedData();
    EXPECT_NE(SpriteFrameCache::getInstance()->spriteFrameByName("x"), nullptr);
    EXPECT_EQ(SpriteFrameCache::getInstance()->spriteFrameByName("y"), nullptr);
    EXPECT_NE(cache->textureForKey(dir + "a.png"), nullptr);
    s->release();
}

TEST_F(TextureCacheTest, InfoListsEachTextureAndATotal)
{
    Texture2D* a = cache->addImage(dir + "a.png");
    ASSERT_TRUE(cache->addImage(dir + "b.png"));
    // This makes two owners, the cache and the test, once the step has drained the pool; b.png is
    // left with the cache alone.
    a->retain();
    h.step();
    std::string info = cache->getCachedTextureInfo();
    // Sizes are width by height by four bytes: 16 * 8 * 4 = 512 and 4 * 4 * 4 = 64, together 576.
    EXPECT_NE(info.find("\"" + dir + "a.png\" 16x8 refs=2 512 bytes"), std::string::npos) << info;
    EXPECT_NE(info.find("\"" + dir + "b.png\" 4x4 refs=1 64 bytes"), std::string::npos) << info;
    EXPECT_NE(info.find("2 textures, 576 bytes"), std::string::npos) << info;
    std::vector<std::string> lines;
    auto old = setLogSink([&](const std::string& l) { lines.push_back(l); });
    cache->dumpCachedTextureInfo();
    setLogSink(old);
    // One line for each of the two textures and one for the total.
    EXPECT_EQ(lines.size(), 3u);
    a->release();
}

} // namespace
} // namespace engine
