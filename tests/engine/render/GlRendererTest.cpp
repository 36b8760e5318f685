// The GL ES 2 back-end drawn offscreen through Mesa (a surfaceless EGL context, no display),
// checked against the software renderer and for the seams linear filtering can open.
#include "engine/render/GlRenderer.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/testing/Harness.h"
#include "engine/tilemap/TMXTiledMap.h"
#include "tests/engine/render/RenderFixtures.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

namespace engine {
namespace {

const Color4B kSky(60, 120, 200, 255);
const Color4B kRed(255, 0, 0, 255);
const Color4B kBlue(0, 0, 255, 255);
const Color4B kYellow(255, 255, 0, 255);
const Color4B kGreen(0, 200, 0, 255);

// The whole output as rows of RGBA, top row first.
struct Picture {
    int w = 0, h = 0;
    std::vector<Color4B> px;
    const Color4B& at(int x, int y) const { return px[static_cast<std::size_t>(y * w + x)]; }
};

Picture pictureOf(SDL_Surface* s)
{
    Picture p;
    if (!s) return p;
    p.w = s->w;
    p.h = s->h;
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w; ++x) p.px.emplace_back(row[4 * x], row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]);
    }
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    return p;
}

int channelDiff(const Color4B& a, const Color4B& b)
{
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

class GlRendererTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gl = GlRenderer::createOffscreen(1280, 768);
        ASSERT_TRUE(gl) << "no GL ES 2 through EGL (Mesa's libegl-mesa0 and libgl1-mesa-dri)";
    }
    void TearDown() override
    {
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        TextureCache::getInstance()->removeAllTextures();
        gl.reset();
    }
    Picture drawGl()
    {
        gl->beginFrame();
        Director::getInstance()->drawScene(*gl);
        gl->flush();
        return pictureOf(gl->readSurface());
    }
    Harness h{Size(1280, 768)};
    std::unique_ptr<GlRenderer> gl;
};

// Every kind of drawing the game does: turned and scaled sprites, a sheet frame, tint and
// opacity, additive light, soft-edged art, and nested clips.
Scene* everyKindOfDrawing()
{
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(kSky));
    Sprite* turned = Sprite::createWithTexture(testing::makeTexture(20, 10, [](int x, int) {
        return x < 10 ? kRed : kBlue;
    }, "halves"));
    turned->setPosition(150, 300);
    turned->setRotation(30);
    turned->setScale(2);
    scene->addChild(turned);

    Texture2D* plain = testing::makeTexture(16, 16, [](int, int) { return Color4B(255, 255, 255, 255); }, "white");
    Sprite* tinted = Sprite::createWithTexture(plain);
    tinted->setColor(Color3B(255, 128, 0));
    tinted->setOpacity(128);
    tinted->setScale(5);
    tinted->setPosition(400, 300);
    scene->addChild(tinted);

    Sprite* glow = Sprite::createWithTexture(plain);
    glow->setColor(Color3B(100, 0, 0));
    glow->setAdditiveBlend(true);
    glow->setScale(5);
    glow->setPosition(440, 300);
    scene->addChild(glow);

    // A disc with a soft rim over fully transparent corners coloured bright green.
    Sprite* disc = Sprite::createWithTexture(testing::makeTexture(32, 32, [](int x, int y) {
        float dx = static_cast<float>(x) - 15.5f, dy = static_cast<float>(y) - 15.5f;
        float d = std::sqrt(dx * dx + dy * dy);
        if (d > 15) return Color4B(0, 255, 0, 0);
        auto a = static_cast<std::uint8_t>(d > 12 ? 255 * (15 - d) / 3 : 255);
        return Color4B(250, 240, 40, a);
    }, "disc"));
    disc->setPosition(650, 250);
    scene->addChild(disc);
    return scene;
}

void nestedClips(Renderer& r)
{
    r.pushClip(Rect(50, 30, 200, 100));
    r.fillRect(AffineTransform(), Size(800, 480), kGreen);
    r.pushClip(Rect(100, 60, 300, 200));  // only its overlap with the outer clip draws
    r.fillRect(AffineTransform(), Size(800, 480), kYellow);
    r.pushClip(Rect(500, 300, 10, 10));   // outside the one around it: nothing
    r.fillRect(AffineTransform(), Size(800, 480), kRed);
    r.popClip();
    r.popClip();
    r.popClip();
}

TEST_F(GlRendererTest, DrawsWhatTheSoftwareRendererDraws)
{
    h.runScene(everyKindOfDrawing());
    // One pixel a point, where linear filtering of a picture at whole points samples texel centres
    // just as the software renderer's copies do.
    auto gl1 = GlRenderer::createOffscreen(800, 480);
    auto sdl = SdlRenderer::createOffscreen(800, 480);
    ASSERT_TRUE(gl1 && sdl);
    auto draw = [](auto& r) {
        r.beginFrame();
        Director::getInstance()->drawScene(r);
        nestedClips(r);
        r.flush();
        return pictureOf(r.readSurface());
    };
    Picture g = draw(*gl1);
    Picture s = draw(*sdl);
    ASSERT_EQ(g.w, s.w);
    ASSERT_EQ(g.h, s.h);
    EXPECT_TRUE(gl1->saveImage(FLYFEAST_TEST_OUTPUT_DIR "/gl-scene.png"));
    // Away from colour edges, where the two rasterisers may cover a pixel differently, every pixel
    // agrees within llvmpipe's rounding.
    int compared = 0, off = 0;
    std::string first;
    for (int y = 2; y + 2 < s.h; ++y) {
        for (int x = 2; x + 2 < s.w; ++x) {
            bool edge = false;
            for (int dy = -2; dy <= 2 && !edge; ++dy)
                for (int dx = -2; dx <= 2 && !edge; ++dx) edge = channelDiff(s.at(x + dx, y + dy), s.at(x, y)) > 24;
            if (edge) continue;
            ++compared;
            if (channelDiff(g.at(x, y), s.at(x, y)) > 3 && off++ == 0) {
                const Color4B& a = g.at(x, y);
                const Color4B& b = s.at(x, y);
                first = "(" + std::to_string(x) + "," + std::to_string(y) + ") gl " + std::to_string(a.r) + "," +
                        std::to_string(a.g) + "," + std::to_string(a.b) + " sdl " + std::to_string(b.r) + "," +
                        std::to_string(b.g) + "," + std::to_string(b.b);
            }
        }
    }
    EXPECT_GT(compared, s.w * s.h * 9 / 10);
    EXPECT_EQ(off, 0) << "first at " << first;

    // The clips, read from the GL picture itself: outer green, overlap yellow, the disjoint one empty.
    auto px = [&](float x, float y) { return g.at(static_cast<int>(x), static_cast<int>(480 - y)); };
    EXPECT_TRUE(testing::near(px(60, 40), kGreen));
    EXPECT_TRUE(testing::near(px(200, 100), kYellow));
    EXPECT_TRUE(testing::near(px(300, 100), kSky));
    EXPECT_TRUE(testing::near(px(505, 305), kSky));
    // The transparent corners' green never shows around the disc.
    for (float x = 630; x < 670; x += 1) {
        const Color4B& c = px(x, 250 + 15);
        EXPECT_LT(c.g, 200) << "at x " << x;
    }
}

TEST_F(GlRendererTest, MagnifiedSoftEdgesShowNothingOfTheirTransparentTexels)
{
    // A yellow disc with a soft rim whose fully transparent texels are bright green: filtered
    // between rim and corner, every pixel must be a mix of yellow and the sky, never greener.
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(kSky));
    const Color4B yellow(250, 240, 40, 255);
    Sprite* disc = Sprite::createWithTexture(testing::makeTexture(32, 32, [&](int x, int y) {
        float dx = static_cast<float>(x) - 15.5f, dy = static_cast<float>(y) - 15.5f;
        float d = std::sqrt(dx * dx + dy * dy);
        if (d > 15) return Color4B(0, 255, 0, 0);
        return Color4B(yellow.r, yellow.g, yellow.b, static_cast<std::uint8_t>(d > 12 ? 255 * (15 - d) / 3 : 255));
    }, "disc"));
    disc->setScale(4.3f);
    disc->setPosition(400.3f, 240.6f);
    scene->addChild(disc);
    h.runScene(scene);
    Picture p = drawGl();
    int rim = 0;
    for (int y = 100; y < 668; ++y) {
        for (int x = 400; x < 900; ++x) {
            const Color4B& c = p.at(x, y);
            float t = static_cast<float>(c.r - kSky.r) / static_cast<float>(yellow.r - kSky.r);
            if (t < 0.05f || t > 0.95f) continue;
            ++rim;
            float g = kSky.g + t * static_cast<float>(yellow.g - kSky.g);
            float b = kSky.b + t * static_cast<float>(yellow.b - kSky.b);
            ASSERT_LT(std::abs(c.g - g), 8) << "pixel " << x << "," << y << " r " << int(c.r) << " g " << int(c.g);
            ASSERT_LT(std::abs(c.b - b), 8) << "pixel " << x << "," << y << " r " << int(c.r) << " b " << int(c.b);
        }
    }
    EXPECT_GT(rim, 300);
}

TEST_F(GlRendererTest, AFrameOfASheetNeverShowsItsNeighbourEvenBatchedWithWholePictures)
{
    // Two frames side by side with no padding: red on the left, blue on the right. The whole
    // sheet drawn first starts the batch, so the frame after it must still be sampled inside.
    Texture2D* sheet = testing::makeTexture(16, 8, [](int x, int) { return x < 8 ? kRed : kBlue; }, "pair");
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(0, 0, 0, 255)));
    Sprite* whole = Sprite::createWithTexture(sheet);
    whole->setPosition(60, 60);
    scene->addChild(whole);
    const Vec2 at(400.37f, 240.61f);
    for (float turn : {0.0f, 17.0f}) {
        Sprite* left = Sprite::createWithSpriteFrame(SpriteFrame::create(sheet, Rect(0, 0, 8, 8), false, Vec2(), Size(8, 8)));
        left->setScale(9.3f);
        left->setRotation(turn);
        left->setPosition(at.x + (turn == 0 ? 0 : 200), at.y);
        scene->addChild(left);
    }
    h.runScene(scene);
    Picture p = drawGl();
    int red = 0;
    for (int y = 0; y < p.h; ++y) {
        for (int x = 300; x < p.w; ++x) {
            const Color4B& c = p.at(x, y);
            if (c.r > 0) ++red;
            ASSERT_EQ(c.b, 0) << "the blue frame shows at " << x << "," << y;
        }
    }
    EXPECT_GT(red, 2 * 100 * 100) << "both red frames are drawn";
    EXPECT_GT(channelDiff(p.at(static_cast<int>(60 * 1.6f + 6), static_cast<int>(768 - 60 * 1.6f)), Color4B(0, 0, 0, 255)), 100)
        << "the whole sheet is drawn too";
}

TEST_F(GlRendererTest, SplitsDrawsOnlyByTextureAndBlendMode)
{
    Texture2D* a = testing::makeTexture(4, 4, [](int, int) { return kRed; }, "a");
    Texture2D* b = testing::makeTexture(4, 4, [](int, int) { return kBlue; }, "b");
    a->retain();
    b->retain();
    struct Case {
        const char* name;
        std::vector<std::pair<Texture2D*, BlendMode>> draws;
        int batches;
    } cases[] = {
        {"same texture", {{a, BlendMode::Alpha}, {a, BlendMode::Alpha}, {a, BlendMode::Alpha}}, 1},
        {"two textures", {{a, BlendMode::Alpha}, {b, BlendMode::Alpha}, {a, BlendMode::Alpha}}, 3},
        {"blend change", {{a, BlendMode::Alpha}, {a, BlendMode::Additive}, {a, BlendMode::Additive}}, 2},
        {"plain colour", {{nullptr, BlendMode::Alpha}, {nullptr, BlendMode::Alpha}, {a, BlendMode::Alpha}}, 2},
    };
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    for (const Case& c : cases) {
        gl->beginFrame();
        float x = 0;
        for (const auto& d : c.draws) {
            Vertex v[4] = {{Vec2(x, 0), kGreen, Vec2(0, 1)}, {Vec2(x + 10, 0), kGreen, Vec2(1, 1)},
                           {Vec2(x + 10, 10), kGreen, Vec2(1, 0)}, {Vec2(x, 10), kGreen, Vec2(0, 0)}};
            gl->setBlendMode(d.second);
            gl->drawTriangles(d.first, v, 4, idx, 6);
            x += 20;
        }
        gl->flush();
        EXPECT_EQ(gl->getBatchCount(), c.batches) << c.name;
    }
    a->release();
    b->release();
}

TEST_F(GlRendererTest, DrawsOneCallWithMoreCornersThanAnIndexBufferReaches)
{
    // 20,000 one-point quads in a row per design row: 80,000 corners in one call.
    std::vector<Vertex> v;
    std::vector<int> idx;
    for (int i = 0; i < 20000; ++i) {
        float x = static_cast<float>(i % 800), y = static_cast<float>(i / 800) * 2;
        auto base = static_cast<int>(v.size());
        v.push_back({Vec2(x, y), kYellow, Vec2()});
        v.push_back({Vec2(x + 1, y), kYellow, Vec2()});
        v.push_back({Vec2(x + 1, y + 1), kYellow, Vec2()});
        v.push_back({Vec2(x, y + 1), kYellow, Vec2()});
        for (int k : {0, 1, 2, 0, 2, 3}) idx.push_back(base + k);
    }
    gl->beginFrame();
    gl->drawTriangles(nullptr, v.data(), static_cast<int>(v.size()), idx.data(), static_cast<int>(idx.size()));
    gl->flush();
    EXPECT_GT(gl->getBatchCount(), 1);
    // The last quad: x 799, design row 48 (y 48–49).
    EXPECT_TRUE(testing::near(gl->readPixel(static_cast<int>(19999 % 800 * 1.6f), static_cast<int>(768 - 48.5f * 1.6f)),
                              kYellow));
    EXPECT_TRUE(testing::near(gl->readPixel(10, static_cast<int>(768 - 0.5f * 1.6f)), kYellow));
}

TEST_F(GlRendererTest, TrianglesWithACornerOutsideTheCallAreSkippedAndTheRestKeepTheirCorners)
{
    // Per call, quads of 50 points at x0: the first quad's upper-left half names a corner the
    // call does not have.
    auto quad = [](std::vector<Vertex>& v, float x0) {
        for (Vec2 p : {Vec2(x0, 10), Vec2(x0 + 50, 10), Vec2(x0 + 50, 60), Vec2(x0, 60)}) v.push_back({p, kYellow, Vec2()});
    };
    std::vector<Vertex> first, second;
    quad(first, 10);
    quad(first, 100);
    quad(second, 200);
    const int firstIdx[] = {0, 1, 2, 0, 2, 9, 4, 5, 6, 4, 6, 7};
    const int secondIdx[] = {0, 1, 2, 0, 2, 3};
    gl->beginFrame();
    gl->drawTriangles(nullptr, first.data(), 8, firstIdx, 12);
    gl->drawTriangles(nullptr, second.data(), 4, secondIdx, 6);
    gl->flush();
    auto at = [&](float x, float y) {
        return gl->readPixel(static_cast<int>(x * 1.6f), static_cast<int>(768 - y * 1.6f));
    };
    struct Probe {
        float x, y;
        bool yellow;
    } probes[] = {{50, 20, true}, {20, 50, false}, {125, 35, true}, {225, 35, true}, {175, 35, false}};
    for (const Probe& p : probes)
        EXPECT_EQ(testing::near(at(p.x, p.y), kYellow), p.yellow) << "at " << p.x << ", " << p.y;
    EXPECT_EQ(gl->getBatchCount(), 1);
}

TEST_F(GlRendererTest, UploadsTexturesAgainAfterALostContext)
{
    h.runScene(everyKindOfDrawing());
    Picture before = drawGl();
    ASSERT_TRUE(gl->recreateOffscreenContext());
    Picture after = drawGl();
    ASSERT_EQ(before.px.size(), after.px.size());
    int off = 0;
    for (std::size_t i = 0; i < before.px.size(); ++i) off += channelDiff(before.px[i], after.px[i]) > 0;
    EXPECT_EQ(off, 0);
    EXPECT_TRUE(testing::near(gl->readPixel(5, 5), kSky));
}

TEST_F(GlRendererTest, ScreenshotsComeOutTheRightWayUp)
{
    Scene* scene = Scene::create();
    LayerColor* top = LayerColor::create(kRed);
    top->setContentSize(Size(800, 240));
    top->setPosition(0, 240);
    scene->addChild(LayerColor::create(kBlue));
    scene->addChild(top);
    h.runScene(scene);
    gl->beginFrame();
    Director::getInstance()->drawScene(*gl);
    const std::string png = h.writableDir() + "shot.png";
    const std::string jpg = h.writableDir() + "shot.jpg";
    ASSERT_TRUE(gl->saveImage(png));
    ASSERT_TRUE(gl->saveImage(jpg));
    for (const std::string& path : {png, jpg}) {
        SDL_Surface* loaded = IMG_Load(path.c_str());
        ASSERT_TRUE(loaded) << path;
        Picture p = pictureOf(SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0));
        SDL_FreeSurface(loaded);
        ASSERT_EQ(p.w, 1280);
        ASSERT_EQ(p.h, 768);
        EXPECT_TRUE(testing::near(p.at(20, 20), kRed, 8)) << path;
        EXPECT_TRUE(testing::near(p.at(20, 740), kBlue, 8)) << path;
    }
    EXPECT_FALSE(gl->saveImage(h.writableDir() + "no/such/folder/shot.png"));
}

// A thin column or row that stands out from both its neighbours through most of a band: the seam
// a tile edge sampled across its picture (or a transparent texel's colour) would leave.
std::string findSeam(const Picture& p, int top, int bottom)
{
    auto lineDiffers = [&](int n, bool column) {
        int span = column ? bottom - top : p.w - 2;
        int odd = 0;
        for (int k = 0; k < span; ++k) {
            int x = column ? n : k + 1, y = column ? top + k : n;
            const Color4B& c = p.at(x, y);
            const Color4B& a = column ? p.at(x - 1, y) : p.at(x, y - 1);
            const Color4B& b = column ? p.at(x + 1, y) : p.at(x, y + 1);
            if (channelDiff(c, a) > 6 && channelDiff(c, b) > 6) ++odd;
        }
        return odd * 2 > span;
    };
    for (int x = 1; x + 1 < p.w; ++x)
        if (lineDiffers(x, true)) return "column " + std::to_string(x);
    for (int y = top + 1; y + 1 < bottom; ++y)
        if (lineDiffers(y, false)) return "row " + std::to_string(y);
    return "";
}

TEST_F(GlRendererTest, AScrollingLevelShowsNoSeamInTheSky)
{
    TMXTiledMap* map = TMXTiledMap::create("scence/map1.tmx");
    ASSERT_TRUE(map);
    Scene* scene = Scene::create();
    scene->addChild(map);
    h.runScene(scene);
    // Fractional scroll positions put tile edges between output pixels at 1.6 pixels a point.
    for (float x : {0.0f, -37.3f, -401.55f, -1234.9f, -2000.45f}) {
        map->setPosition(x, 0);
        Picture p = drawGl();
        // The sky: the top quarter of the screen.
        EXPECT_EQ(findSeam(p, 2, 190), "") << "scrolled to " << x;
        if (x == -37.3f) {
            EXPECT_TRUE(gl->saveImage(FLYFEAST_TEST_OUTPUT_DIR "/gl-level.png"));
        }
    }
}

} // namespace
} // namespace engine
