// The SDL renderer offscreen: transforms, point-to-pixel mapping, batching, clipping, blending.
#include "engine/render/SdlRenderer.h"

#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/testing/Harness.h"
#include "tests/engine/render/RenderFixtures.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using testing::makeTexture;
using testing::near;

// Draws small node trees and raw triangles through an offscreen renderer and checks pixels, batch
// counts and texture handles. Many tests go through draw, which renders one complete frame and
// leaves it in place, so further pixels and the batch count can be read after it returns. The
// clipping and bad-index tests call the renderer directly, because they need control over what
// happens between beginFrame and flush. A harness is set up before nodes are built, and its window
// size gives the scale from points to pixels.
const Color4B kBack(10, 20, 30, 255);
const Color4B kRed(255, 0, 0, 255);
const Color4B kBlue(0, 0, 255, 255);

const Color4B kGreen(0, 255, 0, 255);

// 20 × 10 points: red left half, blue right half, a green strip along the bottom three rows.
Texture2D* halves()
{
    // The strip is tested first and so covers both halves. Rows 7–9 lie 2 to 5 points below the
    // sprite's centre, which is why a case at dy -4 expects green.
    return makeTexture(20, 10, [](int x, int y) { return y >= 7 ? kGreen : x < 10 ? kRed : kBlue; });
}

// px and py are output pixels counted from the top left, not design points. Callers that want
// several pixels ignore the result and use EXPECT_PIXEL afterwards.
Color4B draw(SdlRenderer& r, Node& root, int px, int py)
{
    r.beginFrame(kBack);
    root.visit(r, AffineTransform::identity(), 255);
    r.flush();
    return r.readPixel(px, py);
}

struct TransformCase {
    const char* what;
    float rotation, scaleX, scaleY;
    bool flipX, flipY;
    // Design points (y up) relative to the sprite's centre at (400, 240), and the colour there.
    float dx, dy;
    Color4B want;
};

TEST(SdlRendererTest, SpritesKeepTheirFullAffineTransform)
{
    // Each point can be taken back to the image by undoing the rotation, then the scale, then the
    // flip. Scaled 3 × 2 the sprite reaches 30 points sideways and 10 up and down; turned by 90°
    // it is 20 wide and 60 high, so dy 20 is inside and dx 14 outside. At 45° the point (-3, 3)
    // comes from about 4.2 points left of the centre, in the red half.
    const TransformCase cases[] = {
        {"plain, left half", 0, 1, 1, false, false, -5, 0, kRed},
        {"plain, right half", 0, 1, 1, false, false, 5, 0, kBlue},
        {"plain, outside", 0, 1, 1, false, false, 0, 7, kBack},
        {"scaled 3x2, far left", 0, 3, 2, false, false, -28, 8, kRed},
        {"scaled 3x2, far right", 0, 3, 2, false, false, 28, -2, kBlue},
        {"scaled 3x2, above", 0, 3, 2, false, false, 0, 12, kBack},
        // Clockwise: the sprite's +x turns to screen down, so red ends up on top.
        {"rotated 90, top", 90, 3, 2, false, false, 0, 20, kRed},
        {"rotated 90, bottom", 90, 3, 2, false, false, 0, -20, kBlue},
        {"rotated 90, beside", 90, 3, 2, false, false, 14, 0, kBack},
        {"rotated -90, top", -90, 1, 1, false, false, 0, 6, kBlue},
        {"flipped", 0, 1, 1, true, false, -5, 0, kBlue},
        {"flipped and rotated 90", 90, 1, 1, true, false, 0, 6, kBlue},
        {"plain, bottom strip", 0, 1, 1, false, false, -5, -4, kGreen},
        {"upside down", 0, 1, 1, false, true, -5, -4, kRed},
        {"flipped both ways", 0, 1, 1, true, true, -5, 4, kGreen},
        {"flipped both ways, low", 0, 1, 1, true, true, -5, -1, kBlue},
        {"upside down, rotated -90", -90, 1, 1, false, true, 0, 6, kBlue},
        {"upside down, rotated -90, strip", -90, 1, 1, false, true, -4, 6, kGreen},
        {"rotated -90, strip", -90, 1, 1, false, false, 4, 6, kGreen},
        {"rotated 180", 180, 1, 1, false, false, -5, 0, kBlue},
        {"rotated 270", 270, 2, 1, false, false, 0, 15, kBlue},
        {"rotated 45", 45, 1, 1, false, false, -3, 3, kRed},
        {"rotated 45, other end", 45, 1, 1, false, false, 3, -3, kBlue},
    };
    Harness h(Size(800, 480));
    auto r = SdlRenderer::createOffscreen(800, 480);
    ASSERT_TRUE(r);
    for (const auto& c : cases) {
        Node* root = Node::create();
        Sprite* s = Sprite::createWithTexture(halves());
        ASSERT_TRUE(s);
        s->setPosition(400, 240);
        s->setRotation(c.rotation);
        s->setScaleX(c.scaleX);
        s->setScaleY(c.scaleY);
        s->setFlipX(c.flipX);
        s->setFlipY(c.flipY);
        root->addChild(s);
        // The window has one pixel per point, so dy 8 is read from row 480 - 240 - 8 = 232.
        EXPECT_TRUE(near(draw(*r, *root, static_cast<int>(400 + c.dx), static_cast<int>(480 - 240 - c.dy)), c.want))
            << c.what;
    }
}

TEST(SdlRendererTest, PointsScaleToPixelsByTheVisibleHeight)
{
    // 1280 × 768: 1.6 pixels per point, 800 points across.
    Harness h(Size(1280, 768));
    // The scale comes from the height, 768 / 480 = 1.6, and the width in points follows as 1280 /
    // 1.6 = 800.
    auto r = SdlRenderer::createOffscreen(1280, 768);
    ASSERT_TRUE(r);
    Node* root = Node::create();
    LayerColor* box = LayerColor::create(kRed, 100, 50);
    box->setPosition(700, 0);  // the bottom-right corner of the visible area
    root->addChild(box);
    draw(*r, *root, 0, 0);
    EXPECT_FLOAT_EQ(r->getScale(), 1.6f);
    EXPECT_PIXEL(*r, 1279, 767, kRed);
    EXPECT_PIXEL(*r, 1122, 690, kRed);            // (701, 48) points
    EXPECT_PIXEL(*r, 1115, 767, kBack);           // left of x = 700
    // Row 685 is (768 - 685) / 1.6, about 51.9 points up, just over the box's height of 50.
    EXPECT_PIXEL(*r, 1279, 767 - 82, kBack);      // above y = 50
}

TEST(SdlRendererTest, TintAndOpacityMultiplyTheTexture)
{
    Harness h(Size(800, 480));
    auto r = SdlRenderer::createOffscreen(800, 480);
    Node* root = Node::create();
    Sprite* s = Sprite::createWithTexture(makeTexture(10, 10, [](int, int) { return Color4B(200, 100, 255, 255); }));
    s->setPosition(100, 100);
    // The tint scales each channel: 100 × 128 / 255 is about 50, and a tint of 0 removes blue
    // altogether. The blue of 15 expected below is what the half-covered background adds.
    s->setColor(Color3B(255, 128, 0));
    root->addChild(s);
    root->setOpacity(128);  // cascades to the child
    Color4B got = draw(*r, *root, 100, 380);
    // 50 % of (200, 50, 0) over (10, 20, 30).
    EXPECT_TRUE(near(got, Color4B(105, 35, 15, 255), 3));
}

TEST(SdlRendererTest, AdditiveSpritesAddTheirColour)
{
    Harness h(Size(800, 480));
    auto r = SdlRenderer::createOffscreen(800, 480);
    Node* root = Node::create();
    Texture2D* grey = makeTexture(10, 10, [](int, int) { return Color4B(100, 100, 100, 255); });
    Sprite* glow = Sprite::createWithTexture(grey);
    glow->setPosition(100, 100);
    // Additive blending leaves the background in full: 100 + 10, 100 + 20 and 100 + 30.
    glow->setAdditiveBlend(true);
    Sprite* plain = Sprite::createWithTexture(grey);  // same texture, normal blending after it
    plain->setPosition(200, 100);
    root->addChild(glow);
    root->addChild(plain);
    draw(*r, *root, 0, 0);
    EXPECT_PIXEL(*r, 100, 380, Color4B(110, 120, 130, 255));
    EXPECT_PIXEL(*r, 200, 380, Color4B(100, 100, 100, 255));
    // The texture is the same for both sprites, so the second batch is due to the change of blend
    // mode.
    EXPECT_EQ(r->getBatchCount(), 2);
}

TEST(SdlRendererTest, BatchesBreakOnlyWhenTheTextureChanges)
{
    Harness h(Size(800, 480));
    auto r = SdlRenderer::createOffscreen(800, 480);
    // The textures get different keys, as makeTexture would otherwise name both of them "test".
    Texture2D* a = makeTexture(4, 4, [](int, int) { return kRed; }, "a");
    Texture2D* b = makeTexture(4, 4, [](int, int) { return kBlue; }, "b");
    struct Case {
        const char* order;
        // A batch is a run of neighbours with the same texture, so "abab" needs four while "aabb"
        // needs two. An empty tree draws nothing and counts none.
        int batches;
    } cases[] = {{"aaaa", 1}, {"aabb", 2}, {"abab", 4}, {"", 0}};
    for (const auto& c : cases) {
        Node* root = Node::create();
        float x = 10;
        for (const char* p = c.order; *p; ++p, x += 10) {
            Sprite* s = Sprite::createWithTexture(*p == 'a' ? a : b);
            s->setPosition(x, 10);
            root->addChild(s);
        }
        draw(*r, *root, 0, 0);
        EXPECT_EQ(r->getBatchCount(), c.batches) << c.order;
    }
}

TEST(SdlRendererTest, ClipsNestAndRestore)
{
    Harness h(Size(800, 480));
    auto r = SdlRenderer::createOffscreen(800, 480);
    LayerColor* fill = LayerColor::create(kRed, 800, 480);
    AffineTransform id = AffineTransform::identity();
    r->beginFrame(kBack);
    r->pushClip(Rect(100, 100, 200, 200));
    r->pushClip(Rect(250, 50, 200, 100));  // overlaps the outer clip in x 250–300, y 100–150
    fill->visit(*r, id, 255);
    r->popClip();
    r->popClip();
    // This clip comes after the fill but before the flush. The fill must still be drawn with the
    // clip that was in force when it was visited, not with the last one set.
    r->pushClip(Rect(600, 400, 10, 10));
    r->popClip();
    r->flush();
    EXPECT_PIXEL(*r, 275, 480 - 125, kRed);
    EXPECT_PIXEL(*r, 225, 480 - 125, kBack);  // inside the outer clip only
    EXPECT_PIXEL(*r, 275, 480 - 75, kBack);   // inside the inner clip only
    // An empty clip hides everything, and popping past the bottom is harmless.
    r->beginFrame(kBack);
    r->pushClip(Rect(10, 10, 0, 0));
    fill->visit(*r, id, 255);
    r->popClip();
    // One pop more than there were pushes. The clip state has to stay usable, as the full fill
    // below shows.
    r->popClip();
    r->flush();
    EXPECT_PIXEL(*r, 400, 240, kBack);
    // Drawn into the same frame without a new beginFrame; red now appears because no clip is left.
    fill->visit(*r, id, 255);
    r->flush();
    EXPECT_PIXEL(*r, 400, 240, kRed);
}

TEST(SdlRendererTest, TexturesOutliveOrPredeceaseTheirRenderer)
{
    Harness h(Size(800, 480));
    Texture2D* t = makeTexture(4, 4, [](int, int) { return kRed; });
    // An own reference, given back by release below, keeps the texture alive whatever the
    // autorelease pool does.
    t->retain();
    {
        // Both renderers live only in this block. The texture has a single slot for a backend
        // handle, tied to the renderer that filled it last.
        auto r1 = SdlRenderer::createOffscreen(64, 64);
        auto r2 = SdlRenderer::createOffscreen(64, 64);
        ASSERT_NE(r1->textureFor(t), nullptr);
        EXPECT_NE(t->getBackendHandle(r1.get()), nullptr);
        // A second renderer takes the slot over; the first uploads again when it needs to.
        ASSERT_NE(r2->textureFor(t), nullptr);
        EXPECT_EQ(t->getBackendHandle(r1.get()), nullptr);
        ASSERT_NE(r1->textureFor(t), nullptr);
    }
    // Both renderers are gone by now, and the texture must not keep a handle from either.
    EXPECT_EQ(t->getBackendHandle(nullptr), nullptr);
    auto r3 = SdlRenderer::createOffscreen(64, 64);
    ASSERT_NE(r3->textureFor(t), nullptr);
    t->release();  // the texture goes first; the renderer must not touch it again
    r3.reset();
}

TEST(SdlRendererTest, BadSizesAndIndicesAreRefused)
{
    EXPECT_EQ(SdlRenderer::createOffscreen(0, 10), nullptr);
    EXPECT_EQ(SdlRenderer::createOffscreen(10, -1), nullptr);
    Harness h(Size(800, 480));
    auto r = SdlRenderer::createOffscreen(100, 100);
    Vertex v[3] = {{{0, 0}, kRed, {0, 0}}, {{100, 0}, kRed, {0, 0}}, {{0, 100}, kRed, {0, 0}}};
    // Index 7 points past the three vertices. The whole call is refused, so no batch is counted.
    const int bad[3] = {0, 1, 7};
    r->beginFrame(kBack);
    r->drawTriangles(nullptr, v, 3, bad, 3);
    r->flush();
    EXPECT_EQ(r->getBatchCount(), 0);
    // Next to the triangle's corner at the origin, where red would show if it had been drawn.
    EXPECT_PIXEL(*r, 1, 98, kBack);
    // A pixel outside the output reads as fully transparent black, here with no tolerance.
    EXPECT_TRUE(near(r->readPixel(-1, 500), Color4B(0, 0, 0, 0), 0));
}

} // namespace
} // namespace engine

namespace engine {
namespace {

// Tiles of a map: upright squares side by side at fractional pixel positions, as a scrolled map
// draws them at 1.6 pixels a point. No background may show between neighbours.
TEST(SdlRendererTest, UprightTilesSideBySideLeaveNoGapAtFractionalPositions)
{
    Harness h(Size(1280, 768));
    auto r = SdlRenderer::createOffscreen(1280, 768);
    ASSERT_TRUE(r);
    Texture2D* white = makeTexture(8, 8, [](int, int) { return Color4B(255, 255, 255, 255); });
    // At 1.6 pixels a point, a scroll of 0.3 puts the left edge at pixel 160.48 and one of 0.55 at
    // 160.88, so the shared edges fall at different places within a pixel.
    for (float scroll : {0.0f, 0.3f, 0.55f, 0.8f, 17.35f}) {
        Node* root = Node::create();
        for (int i = 0; i < 12; ++i) {
            Sprite* tile = Sprite::createWithTexture(white);
            tile->setAnchorPoint(Vec2(0, 0));
            // 8 pixels scaled by 5 make 40 points, exactly the step between tiles. Any gap then
            // comes from the drawing and not from the layout.
            tile->setScale(40.0f / 8.0f);
            tile->setPosition(100 + scroll + 40.0f * i, 200);
            root->addChild(tile);
        }
        draw(*r, *root, 0, 0);
        // Two pixels are left out at each end, where the row of tiles itself may cover a pixel
        // only partly.
        int first = static_cast<int>((100 + scroll) * 1.6f) + 2, last = static_cast<int>((100 + scroll + 480) * 1.6f) - 2;
        int gaps = 0;
        // Row 416 is 220 points up, halfway up the tiles. White has red 255 and the background 10,
        // so a value below 128 means that more background than tile shows.
        for (int x = first; x < last; ++x) gaps += r->readPixel(x, 768 - 220 * 8 / 5).r < 128;
        EXPECT_EQ(gaps, 0) << "scrolled by " << scroll;
    }
}

} // namespace
} // namespace engine
