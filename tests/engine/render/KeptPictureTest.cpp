// The director's kept picture: what lies under a front node is drawn once into the renderer's
// picture and copied after, with the same pixels as drawing it all, in the software and GL back-ends.
#include "engine/base/Ref.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/testing/Harness.h"
#include "engine/ui/Widget.h"
#include "tests/engine/render/RenderFixtures.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// SDL's video start-up on X11 opens a D-Bus connection whose library keeps one buffer for the
// life of the process; the leak checker is told it is libdbus's, not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace engine {
namespace {

const Color4B kClear(150, 200, 232, 255);  // not black: the picture must be cleared as the frame is

// A world worth copying exactly: turned, tinted, half-transparent, additive and soft-edged art, a
// clipping panel, a child drawn under its parent; then a dialog: a dim veil and a button.
struct World {
    Scene* scene = nullptr;
    Node* clipped = nullptr;     // a sprite inside the clipping panel, with a sibling after it
    Node* underParent = nullptr; // a child of negative z: its parent draws after it
    Node* dialog = nullptr;      // the last child of the scene, two draw calls
};

World makeWorld()
{
    World w;
    w.scene = Scene::create();
    Texture2D* halves = testing::makeTexture(20, 10, [](int x, int) {
        return x < 10 ? Color4B(255, 0, 0, 255) : Color4B(0, 0, 255, 255);
    }, "halves");
    Texture2D* plain = testing::makeTexture(16, 16, [](int, int) { return Color4B(255, 255, 255, 255); }, "white");
    Texture2D* disc = testing::makeTexture(32, 32, [](int x, int y) {
        float dx = static_cast<float>(x) - 15.5f, dy = static_cast<float>(y) - 15.5f;
        float d = std::sqrt(dx * dx + dy * dy);
        if (d > 15) return Color4B(0, 255, 0, 0);
        return Color4B(250, 240, 40, static_cast<std::uint8_t>(d > 12 ? 255 * (15 - d) / 3 : 200));
    }, "disc");

    Sprite* turned = Sprite::createWithTexture(halves);
    turned->setPosition(150, 300);
    turned->setRotation(30);
    turned->setScale(2);
    w.scene->addChild(turned);
    Sprite* tinted = Sprite::createWithTexture(plain);
    tinted->setColor(Color3B(255, 128, 0));
    tinted->setOpacity(128);
    tinted->setScale(5);
    tinted->setPosition(400, 300);
    w.scene->addChild(tinted);
    Sprite* glow = Sprite::createWithTexture(plain);
    glow->setColor(Color3B(100, 0, 0));
    glow->setAdditiveBlend(true);
    glow->setScale(5);
    glow->setPosition(440, 300);
    w.scene->addChild(glow);

    ui::Widget* panel = ui::Widget::create();
    panel->setContentSize(Size(120, 60));
    panel->setPosition(500, 100);
    panel->setClippingEnabled(true);
    w.scene->addChild(panel);
    Sprite* inside = Sprite::createWithTexture(disc);
    inside->setScale(3);
    inside->setPosition(20, 30);
    panel->addChild(inside);
    Sprite* insideAfter = Sprite::createWithTexture(halves);
    insideAfter->setPosition(100, 20);
    insideAfter->setScale(3);
    panel->addChild(insideAfter);
    w.clipped = inside;

    Sprite* parent = Sprite::createWithTexture(disc);
    parent->setPosition(650, 250);
    parent->setScale(2);
    w.scene->addChild(parent);
    Sprite* below = Sprite::createWithTexture(halves);
    below->setPosition(16, 16);
    parent->addChild(below, -1);
    w.underParent = below;

    Layer* dialog = Layer::create();
    dialog->addChild(LayerColor::create(Color4B(0, 0, 0, 140)));
    Sprite* button = Sprite::createWithTexture(plain);
    button->setColor(Color3B(40, 200, 90));
    button->setScale(4);
    button->setPosition(400, 240);
    dialog->addChild(button);
    w.scene->addChild(dialog, 10);
    w.dialog = dialog;
    return w;
}

struct Pixels {
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
};

Pixels pixelsOf(SDL_Surface* s)
{
    Pixels p;
    if (!s) return p;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!rgba) return p;
    p.w = rgba->w;
    p.h = rgba->h;
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch;
        p.rgba.insert(p.rgba.end(), row, row + 4 * rgba->w);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return p;
}

// The first pixel that differs, and how many do, as text; empty when both pictures are the same.
std::string firstDifference(const Pixels& a, const Pixels& b)
{
    if (a.w != b.w || a.h != b.h || a.rgba.empty()) return "sizes differ or nothing was read";
    std::string first;
    int count = 0, worst = 0;
    for (std::size_t i = 0; i < a.rgba.size(); i += 4) {
        if (std::memcmp(&a.rgba[i], &b.rgba[i], 3) == 0) continue;
        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(a.rgba[i + c] - b.rgba[i + c]));
        if (count++ > 0) continue;
        int px = static_cast<int>(i / 4);
        first = "pixel (" + std::to_string(px % a.w) + ", " + std::to_string(px / a.w) + ")";
    }
    if (!count) return "";
    return first + " and " + std::to_string(count - 1) + " more, by up to " + std::to_string(worst);
}

// Draws one frame through the director into a software or GL back-end and reads it back.
template <class R>
Pixels frame(R& r)
{
    r.beginFrame(kClear);
    Director::getInstance()->drawScene(r);
    r.flush();
    return pixelsOf(r.readSurface());
}

class KeptPictureTest : public ::testing::Test {
protected:
    void SetUp() override { liveBefore = Ref::liveCount(); }
    void TearDown() override
    {
        Director::getInstance()->setPictureFront(nullptr);
        Director::getInstance()->reset();
        TextureCache::getInstance()->removeAllTextures();
    }
    Harness h{Size(960, 540)};
    std::int64_t liveBefore = 0;
};

// Split anywhere in the tree (after the whole world, inside a clipping panel, under a parent
// that draws after its child), a picture frame equals a frame drawn all live, in both back-ends.
TEST_F(KeptPictureTest, PictureFramesEqualLiveFramesWhereverTheFrontIs)
{
    auto sdl = SdlRenderer::createOffscreen(960, 540);
    auto gl = GlRenderer::createOffscreen(960, 540);
    ASSERT_TRUE(sdl);
    ASSERT_TRUE(gl) << "no GL ES 2 through EGL (Mesa's libegl-mesa0 and libgl1-mesa-dri)";
    World w = makeWorld();
    h.runScene(w.scene);
    const Pixels liveSdl = frame(*sdl);
    const Pixels liveGl = frame(*gl);
    const struct {
        const char* where;
        Node* front;
    } cases[] = {{"the dialog", w.dialog}, {"inside a clipping panel", w.clipped}, {"under its parent", w.underParent}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        Director::getInstance()->setPictureFront(c.front);
        for (int i = 0; i < 3; ++i) {  // the frame that makes the picture and two that copy it
            EXPECT_EQ(firstDifference(frame(*sdl), liveSdl), "") << "software, frame " << i;
            EXPECT_EQ(firstDifference(frame(*gl), liveGl), "") << "GL, frame " << i;
        }
        EXPECT_TRUE(sdl->hasPicture());
        EXPECT_TRUE(gl->hasPicture());
    }
}

// Made once and copied over N frames, when only the dialog's two draw calls are made; made again
// after an invalidation or a frame size change; dropped, and everything drawn live, once the
// front goes; nothing outlives the scene.
TEST_F(KeptPictureTest, MadeOnceRemadeWhenInvalidatedDroppedWithTheFront)
{
    auto r = SdlRenderer::createOffscreen(960, 540);
    ASSERT_TRUE(r);
    {
        World w = makeWorld();
        h.runScene(w.scene);
        frame(*r);
        const long liveCalls = r->getStats().drawCalls;
        Director* d = Director::getInstance();
        d->setPictureFront(w.dialog);
        r->resetStats();
        const int kFrames = 30;
        for (int i = 0; i < kFrames; ++i) frame(*r);
        EXPECT_EQ(r->getStats().picturesMade, 1);
        EXPECT_EQ(r->getStats().picturesShown, kFrames);
        // The first frame draws the world into the picture, every frame draws the dialog.
        EXPECT_EQ(r->getStats().drawCalls, liveCalls + (kFrames - 1) * 2L);

        const struct {
            const char* what;
            std::function<void()> change;
        } changes[] = {{"invalidated", [d] { d->invalidatePicture(); }},
                       {"frame size", [d] { d->setFrameSize(800, 540); }}};
        for (const auto& c : changes) {
            SCOPED_TRACE(c.what);
            r->resetStats();
            c.change();
            frame(*r);
            frame(*r);
            EXPECT_EQ(r->getStats().picturesMade, 1);
            EXPECT_EQ(r->getStats().picturesShown, 2);
        }
        d->setFrameSize(960, 540);

        // A front taken off the stage is ignored: all is drawn live and the picture freed.
        r->resetStats();
        w.dialog->removeFromParent();
        frame(*r);
        EXPECT_FALSE(r->hasPicture());
        EXPECT_EQ(r->getStats().picturesShown, 0);
        w.scene->addChild(w.dialog, 10);
        frame(*r);
        EXPECT_TRUE(r->hasPicture());

        r->resetStats();
        d->setPictureFront(nullptr);
        frame(*r);
        EXPECT_FALSE(r->hasPicture());
        EXPECT_EQ(r->getStats().drawCalls, liveCalls);
        EXPECT_EQ(r->getStats().picturesShown, 0);
    }
    Director::getInstance()->reset();
    TextureCache::getInstance()->removeAllTextures();
    h.step(1);
    EXPECT_EQ(Ref::liveCount(), liveBefore) << "the front or the world outlived the scene";
}

// A lost GL context takes the picture with it: the next frame makes it again, just as right.
TEST_F(KeptPictureTest, GlPictureIsMadeAgainAfterALostContext)
{
    auto gl = GlRenderer::createOffscreen(960, 540);
    ASSERT_TRUE(gl) << "no GL ES 2 through EGL";
    World w = makeWorld();
    h.runScene(w.scene);
    const Pixels live = frame(*gl);
    Director::getInstance()->setPictureFront(w.dialog);
    frame(*gl);
    ASSERT_TRUE(gl->recreateOffscreenContext());
    EXPECT_FALSE(gl->hasPicture());
    gl->resetStats();
    EXPECT_EQ(firstDifference(frame(*gl), live), "");
    EXPECT_EQ(gl->getStats().picturesMade, 1);
}

// The same in real windows (both renderers on the display's GL), when a display is there.
TEST_F(KeptPictureTest, WindowFramesEqualLiveFrames)
{
    const char* driver = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 ? SDL_GetCurrentVideoDriver() : nullptr;
    if (!driver || std::string(driver) == "offscreen" || std::string(driver) == "dummy")
        GTEST_SKIP() << "needs a display (run under Xvfb)";
    World w = makeWorld();
    h.runScene(w.scene);
    for (bool gl : {false, true}) {
        SCOPED_TRACE(gl ? "GL renderer" : "SDL renderer");
        SDL_Window* window = SDL_CreateWindow("kept picture", 0, 0, 960, 540, gl ? SDL_WINDOW_OPENGL : 0);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        {
            std::unique_ptr<SdlRenderer> sdl = gl ? nullptr : SdlRenderer::createForWindow(window);
            std::unique_ptr<GlRenderer> glr = gl ? GlRenderer::createForWindow(window) : nullptr;
            ASSERT_TRUE(sdl || glr);
            auto draw = [&] { return sdl ? frame(*sdl) : frame(*glr); };
            Director::getInstance()->setPictureFront(nullptr);
            const Pixels live = draw();
            Director::getInstance()->setPictureFront(w.dialog);
            EXPECT_EQ(firstDifference(draw(), live), "") << "the frame that makes the picture";
            EXPECT_EQ(firstDifference(draw(), live), "") << "a frame that copies it";
            EXPECT_TRUE(sdl ? sdl->hasPicture() : glr->hasPicture());
        }
        SDL_DestroyWindow(window);
    }
}

// A back-end that keeps no pictures is simply drawn everything, every frame.
TEST_F(KeptPictureTest, ABackEndWithoutPicturesDrawsEverythingLive)
{
    struct Counting : Renderer {
        void drawTriangles(Texture2D*, const Vertex*, int, const int*, int) override { ++m_stats.drawCalls; }
        void pushClip(const Rect&) override {}
        void popClip() override {}
    } counting;
    World w = makeWorld();
    h.runScene(w.scene);
    Director::getInstance()->drawScene(counting);
    const long live = counting.getStats().drawCalls;
    ASSERT_GT(live, 2);
    Director::getInstance()->setPictureFront(w.dialog);
    counting.resetStats();
    Director::getInstance()->drawScene(counting);
    Director::getInstance()->drawScene(counting);
    EXPECT_EQ(counting.getStats().drawCalls, 2 * live);
}

} // namespace
} // namespace engine
