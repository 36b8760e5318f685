// One scene with every kind of drawing, rendered offscreen at the default window size and checked
// by pixels; the picture is saved beside the test for a person to look at.
#include "engine/render/ProgressTimer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/testing/Harness.h"
#include "engine/text/Label.h"
#include "tests/engine/render/RenderFixtures.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstring>

namespace engine {
namespace {

// Builds scenes in code, renders them at 1280 × 768 and checks the result by pixel. The first test
// draws through its own offscreen renderer, the second saves the running scene and loads the files
// again, and the third compares a saved PNG with the frame it came from. Each scene goes through
// Harness::runScene before it is drawn or saved. The fixture writes the sheet and digit images to
// the writable folder beforehand and empties the shared caches afterwards.
const Color4B kSky(60, 120, 200, 255);
const Color4B kRed(255, 0, 0, 255);
const Color4B kBlue(0, 0, 255, 255);
const Color4B kYellow(255, 255, 0, 255);
const Color4B kGreen(0, 200, 0, 255);

// Cell i of the digit atlas: a colour no other cell has.
Color4B cellColor(int i)
{
    // Neighbouring cells differ by 20 in red and green, well beyond the default tolerance of 4, so
    // a wrong cell cannot pass. Cell 10 is (200, 50, 90). The index may go up to 12; from 13 on
    // both channels would wrap.
    return Color4B(static_cast<std::uint8_t>(20 * i), static_cast<std::uint8_t>(250 - 20 * i), 90, 255);
}

// The frame's size is given upright as 16 × 8. With rotated set, the region it takes up in the
// texture is 8 wide and 16 high, which is the size of sheet.png.
const char* kSheet =
    "<plist version=\"1.0\"><dict><key>frames</key><dict>"
    "<key>rot.png</key><dict><key>frame</key><string>{{0,0},{16,8}}</string><key>offset</key><string>{0,0}</string>"
    "<key>rotated</key><true/><key>sourceSize</key><string>{16,8}</string></dict>"
    "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
    "<key>textureFileName</key><string>sheet.png</string></dict></dict></plist>";

class SceneScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = h.writableDir();
        // 16 × 8 image, blue left and yellow right, stored turned clockwise (8 × 16, blue on top).
        ASSERT_TRUE(testing::writePng(dir + "sheet.png", 8, 16, [](int, int y) { return y < 8 ? kBlue : kYellow; }));
        ASSERT_TRUE(testing::writeText(dir + "sheet.plist", kSheet));
        // Four 10 × 14 cells a row, three rows: '0'–'3', '4'–'7', '8', '9', ':', ';'.
        ASSERT_TRUE(testing::writePng(dir + "digits.png", 40, 42, [](int x, int y) {
            // Integer division finds the cell: pixel (25, 30) is in row 2, column 2, so cell 10.
            return cellColor((y / 14) * 4 + x / 10);
        }));
    }
    // The caches are singletons and outlive the fixture, so whatever this test loaded would still
    // be there for the next one.
    void TearDown() override
    {
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        TextureCache::getInstance()->removeAllTextures();
    }
    // The output pixel showing design point p.
    SDL_Point pixelOf(const Vec2& p) const
    {
        // 1.6 is 768 pixels over 480 points, and y turns from up to down: point (400, 150) is
        // pixel (640, 528). Both numbers hold only for the 1280 × 768 output used here.
        return SDL_Point{static_cast<int>(p.x * 1.6f), static_cast<int>(768 - p.y * 1.6f)};
    }
    Color4B at(SdlRenderer& r, const Vec2& p)
    {
        SDL_Point px = pixelOf(p);
        return r.readPixel(px.x, px.y);
    }
    Harness h{Size(1280, 768)};
    std::string dir;
};

TEST_F(SceneScreenshotTest, EveryKindOfDrawingLandsWhereItShould)
{
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(kSky));

    // Unequal scales combined with a rotation show whether the renderer applies the whole matrix:
    // the 20 × 10 image becomes 60 × 20 points and is then turned by 30°.
    Sprite* turned = Sprite::createWithTexture(testing::makeTexture(20, 10, [](int x, int) {
        return x < 10 ? kRed : kBlue;
    }));
    turned->setPosition(150, 300);
    turned->setRotation(30);
    turned->setScaleX(3);
    turned->setScaleY(2);
    scene->addChild(turned);

    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile(dir + "sheet.plist"));
    Sprite* framed = Sprite::createWithSpriteFrameName("rot.png");
    ASSERT_TRUE(framed);
    framed->setPosition(350, 300);
    framed->setScale(4);
    scene->addChild(framed);

    ProgressTimer* bar = ProgressTimer::create(
        Sprite::createWithTexture(testing::makeTexture(200, 20, [](int, int) { return kGreen; })));
    bar->setType(ProgressTimer::Type::Bar);
    bar->setMidpoint(Vec2(0, 0.5f));
    bar->setBarChangeRate(Vec2(1, 0));
    bar->setPercentage(40);
    bar->setPosition(600, 400);
    scene->addChild(bar);

    // The trailing space is part of the test; the width is compared below with the same text
    // without it.
    Label* label = Label::create("行动力不足 ", "Arial", 32);
    ASSERT_TRUE(label);
    label->setColor(Color3B(255, 255, 0));
    label->setPosition(400, 150);
    scene->addChild(label);

    // The last argument is the character of cell 0, so the cell is the character code minus '0':
    // '1' is 1, '2' is 2, ':' is 10 and ';' is 11.
    LabelAtlas* digits = LabelAtlas::create("12:;", dir + "digits.png", 10, 14, '0');
    ASSERT_TRUE(digits);
    digits->setScale(2);
    digits->setPosition(600, 150);  // anchor at the bottom-left corner
    scene->addChild(digits);

    // The director draws the running scene, so the scene has to run before drawScene is called.
    h.runScene(scene);
    auto r = SdlRenderer::createOffscreen(1280, 768);
    ASSERT_TRUE(r);
    r->beginFrame();
    Director::getInstance()->drawScene(*r);
    r->flush();
    EXPECT_TRUE(r->saveImage(FLYFEAST_TEST_OUTPUT_DIR "/scene.png"));

    // Near the top-left corner, where only the background layer lies.
    EXPECT_TRUE(testing::near(at(*r, Vec2(10, 470)), kSky));

    // Content points through the node's own transform: the renderer must agree with it.
    AffineTransform tw = turned->nodeToWorldTransform();
    // In the sprite's own 20 × 10 points, x 3 is in the red half and x 17 in the blue one. The two
    // sky points after them lie 2 units above the top edge and 3 units past the right edge, which
    // is 4 and 9 design points once scaled.
    EXPECT_TRUE(testing::near(at(*r, tw.apply(Vec2(3, 5))), kRed));
    EXPECT_TRUE(testing::near(at(*r, tw.apply(Vec2(17, 5))), kBlue));
    EXPECT_TRUE(testing::near(at(*r, tw.apply(Vec2(10, 12))), kSky));  // just above its top edge
    EXPECT_TRUE(testing::near(at(*r, tw.apply(Vec2(23, 5))), kSky));

    AffineTransform fw = framed->nodeToWorldTransform();
    // The size is that of the upright image, although the texture stores it as 8 × 16.
    EXPECT_EQ(framed->getContentSize(), Size(16, 8));
    EXPECT_TRUE(testing::near(at(*r, fw.apply(Vec2(4, 4))), kBlue));
    EXPECT_TRUE(testing::near(at(*r, fw.apply(Vec2(12, 4))), kYellow));

    // The bar spans x 500–700; 40 % ends at 580.
    EXPECT_TRUE(testing::near(at(*r, Vec2(505, 400)), kGreen));
    // The bar is 20 points high around y 400, so y 408 is just below its top edge at 410.
    EXPECT_TRUE(testing::near(at(*r, Vec2(575, 408)), kGreen));
    EXPECT_TRUE(testing::near(at(*r, Vec2(585, 400)), kSky));
    EXPECT_TRUE(testing::near(at(*r, Vec2(690, 400)), kSky));

    // The label: yellow glyphs inside its box, sky around it; the trailing space widens it.
    Rect box = label->getBoundingBox();
    // Five full-width glyphs and a space at size 32 must take between 140 and 200 points. The
    // range leaves room for different fonts.
    EXPECT_GT(box.size.width, 5 * 28.0f);
    EXPECT_LT(box.size.width, 5 * 40.0f);
    Label* trimmed = Label::create("行动力不足", "Arial", 32);
    // Shows that the trailing space is measured and not trimmed away.
    EXPECT_GT(label->getContentSize().width, trimmed->getContentSize().width + 4);
    int yellow = 0, total = 0;
    // Samples one pixel per design point. Soft glyph edges blend with the sky and mostly fall
    // outside the tolerance of 8, so a twentieth of the samples in solid yellow is enough to show
    // that text was drawn.
    for (float y = box.getMinY(); y < box.getMaxY(); y += 1) {
        for (float x = box.getMinX(); x < box.getMaxX(); x += 1) {
            ++total;
            if (testing::near(at(*r, Vec2(x, y)), kYellow, 8)) ++yellow;
        }
    }
    EXPECT_GT(yellow, total / 20) << yellow << " of " << total;
    EXPECT_TRUE(testing::near(at(*r, Vec2(box.getMinX() - 4, box.getMidY())), kSky));
    EXPECT_TRUE(testing::near(at(*r, Vec2(box.getMidX(), box.getMaxY() + 4)), kSky));

    // The atlas: each character shows its own cell, ':' and ';' from the third row.
    EXPECT_EQ(digits->getContentSize(), Size(40, 14));
    const struct {
        int index;
        int cell;
    } chars[] = {{0, 1}, {1, 2}, {2, 10}, {3, 11}};
    for (const auto& c : chars) {
        // The centre of a 10 × 14 cell, doubled by the scale: character 2 is at x 600 + 2 × 25 =
        // 650 and y 164.
        Vec2 centre(600 + 2 * (10 * c.index + 5), 150 + 2 * 7);
        EXPECT_TRUE(testing::near(at(*r, centre), cellColor(c.cell))) << "character " << c.index;
    }
    // Four points past the right end of the text at x 680, so no fifth cell is drawn.
    EXPECT_TRUE(testing::near(at(*r, Vec2(600 + 2 * 40 + 4, 164)), kSky));
}

TEST_F(SceneScreenshotTest, SavesTheRunningSceneAsJpegOrPngInTheWritableFolder)
{
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(kSky));
    // 100 points in the bottom-left corner are 160 pixels, so the layer covers rows 608–767 and
    // contains the pixel (40, 740) checked below.
    LayerColor* corner = LayerColor::create(kRed, 100, 100);
    scene->addChild(corner);
    h.runScene(scene);
    for (const char* name : {"screenshot.jpg", "shot.png"}) {
        // A bare name goes to the writable folder, which is why the file is loaded from dir.
        ASSERT_TRUE(RenderTexture::saveScene(name)) << name;
        SDL_Surface* raw = IMG_Load((dir + name).c_str());
        ASSERT_TRUE(raw) << name;
        // The loaded format depends on the file type, as a JPEG has no alpha. After conversion
        // both can be read as 32-bit pixels.
        SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(raw);
        EXPECT_EQ(s->w, 1280);
        EXPECT_EQ(s->h, 768);
        auto pixel = [&](int x, int y) {
            Uint8 cr, cg, cb, ca;
            SDL_GetRGBA(reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x], s->format, &cr,
                        &cg, &cb, &ca);
            return Color4B(cr, cg, cb, ca);
        };
        // JPEG is lossy: allow more there.
        int tol = std::string(name).find(".jpg") != std::string::npos ? 12 : 2;
        EXPECT_TRUE(testing::near(pixel(40, 740), kRed, tol)) << name;
        EXPECT_TRUE(testing::near(pixel(640, 100), kSky, tol)) << name;
        SDL_FreeSurface(s);
    }
    // The folder does not exist, and saveScene has to report that by returning false.
    EXPECT_FALSE(RenderTexture::saveScene(dir + "no/such/folder/x.png"));
}

// The saved PNG is the frame exactly where it shows through; a frame cleared opaque is saved
// opaque, though SDL's blending of soft art over it rounds some alphas a step short of 255.
TEST_F(SceneScreenshotTest, SavedPngsDecodeToTheFramePixelForPixel)
{
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(200, 30, 90, 120), 300, 200));
    LayerColor* corner = LayerColor::create(kGreen, 100, 100);
    corner->setPosition(Vec2(500, 300));
    scene->addChild(corner);
    Sprite* soft = Sprite::createWithTexture(testing::makeTexture(40, 40, [](int x, int y) {
        // The highest alpha is 3 × (39 + 39) = 234, so the value fits a byte and no pixel of the
        // sprite is fully opaque.
        return Color4B(250, 200, 40, static_cast<std::uint8_t>(3 * (x + y)));
    }, "soft"));
    soft->setPosition(Vec2(400, 200));
    soft->setScale(3);
    scene->addChild(soft);
    h.runScene(scene);
    const struct {
        Color4B clear;
        const char* name;
    } frames[] = {{Color4B(0, 0, 0, 255), "opaque.png"}, {Color4B(10, 20, 30, 0), "clear.png"}};
    // The same scene is drawn over an opaque and over a transparent clear colour, each time with a
    // new renderer.
    for (const auto& f : frames) {
        auto r = SdlRenderer::createOffscreen(1280, 768);
        ASSERT_TRUE(r);
        r->beginFrame(f.clear);
        Director::getInstance()->drawScene(*r);
        r->flush();
        ASSERT_TRUE(r->saveImage(dir + f.name)) << f.name;
        // The surface belongs to the caller and is freed at the end of the pass.
        SDL_Surface* frame = r->readSurface();
        SDL_Surface* raw = IMG_Load((dir + f.name).c_str());
        ASSERT_TRUE(frame && raw) << f.name;
        SDL_Surface* saved = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(raw);
        ASSERT_EQ(saved->w, frame->w);
        ASSERT_EQ(saved->h, frame->h);
        const bool opaque = f.clear.a == 255;
        int differing = 0, roundedShort = 0;
        for (int y = 0; y < saved->h; ++y) {
            // Compared byte by byte, with alpha as the fourth byte of each pixel. Rows are found
            // by each surface's own pitch, since the two may differ.
            const auto* a = static_cast<const Uint8*>(saved->pixels) + y * saved->pitch;
            const auto* b = static_cast<const Uint8*>(frame->pixels) + y * frame->pitch;
            for (int x = 0; x < saved->w * 4; x += 4) {
                // Counts frame pixels whose alpha fell below 255 although the frame was cleared
                // opaque.
                roundedShort += opaque && b[x + 3] != 255;
                // Colours must match exactly in both cases. The saved alpha must be 255 for the
                // opaque frame and the frame's own value for the other.
                const bool same = std::memcmp(a + x, b + x, 3) == 0 && a[x + 3] == (opaque ? 255 : b[x + 3]);
                differing += !same;
            }
        }
        EXPECT_EQ(differing, 0) << f.name << ": pixels that differ";
        if (opaque) {
            // Without such pixels the opaque case would pass even if saving copied the alpha
            // unchanged.
            EXPECT_GT(roundedShort, 0) << "the soft art no longer shows the rounding this guards against";
        }
        // Pixel (640, 100) is point (400, 417.5), above everything in the scene, so it still has
        // the clear colour's alpha.
        EXPECT_EQ(r->readPixel(640, 100).a, f.clear.a) << "the frame itself is as cleared";
        SDL_FreeSurface(saved);
        SDL_FreeSurface(frame);
    }
}

} // namespace
} // namespace engine
