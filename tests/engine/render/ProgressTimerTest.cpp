// Progress timers: a bar filling from the left and a clockwise sweep from 12 o'clock.
#include "engine/render/ProgressTimer.h"

#include "engine/render/Sprite.h"
#include "engine/testing/Harness.h"
#include "tests/engine/render/RenderFixtures.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// Draws a green 100 × 100 sprite through a progress timer into an offscreen frame and compares
// single pixels with green or black. Each table row builds a fresh timer with make, sets its
// remaining options and passes it to at, which renders one frame and reads one point back. The
// rows of a test share the harness and the renderer, so they depend on at clearing the frame
// before it draws.
const Color4B kBack(0, 0, 0, 255);
const Color4B kGreen(0, 200, 0, 255);

class ProgressTimerTest : public ::testing::Test {
protected:
    ProgressTimer* make(ProgressTimer::Type type, float percent)
    {
        Sprite* s = Sprite::createWithTexture(testing::makeTexture(100, 100, [](int, int) { return kGreen; }));
        ProgressTimer* t = ProgressTimer::create(s);
        t->setType(type);
        t->setPercentage(percent);
        t->setPosition(400, 240);  // centred: the sprite spans 350–450 and 190–290
        return t;
    }
    // The window is 800 × 480 for 480 points of height, so a point is one pixel and only y needs
    // turning: readPixel counts rows from the top, and a point at y 288 is read from row 192.
    Color4B at(ProgressTimer* t, float x, float y)
    {
        r->beginFrame(kBack);
        t->visit(*r, AffineTransform::identity(), 255);
        r->flush();
        return r->readPixel(static_cast<int>(x), 480 - static_cast<int>(y));
    }
    Harness h{Size(800, 480)};
    // Declared after h, so it is created once the harness exists and destroyed before the harness
    // goes.
    std::unique_ptr<SdlRenderer> r = SdlRenderer::createOffscreen(800, 480);
};

TEST_F(ProgressTimerTest, BarGrowsFromItsMidpointAlongItsRate)
{
    // The points sit a few pixels to either side of the expected edge. From the right, 40 % covers
    // x 410–450, so 448 is filled and 405 is not; from the bottom, 25 % covers y 190–215, so 192
    // is filled and 218 is not.
    const struct {
        Vec2 midpoint, rate;
        float percent, x, y;
        bool filled;
    } cases[] = {
        // From the left, horizontally only: 40 % covers x 350–390, full height.
        {{0, 0.5f}, {1, 0}, 40, 352, 240, true},
        {{0, 0.5f}, {1, 0}, 40, 388, 288, true},
        {{0, 0.5f}, {1, 0}, 40, 392, 240, false},
        {{0, 0.5f}, {1, 0}, 100, 448, 240, true},
        {{0, 0.5f}, {1, 0}, 0, 352, 240, false},
        // From the right.
        {{1, 0.5f}, {1, 0}, 40, 448, 240, true},
        {{1, 0.5f}, {1, 0}, 40, 405, 240, false},
        // From the bottom, vertically.
        {{0.5f, 0}, {0, 1}, 25, 400, 192, true},
        {{0.5f, 0}, {0, 1}, 25, 400, 218, false},
        // From the centre outwards in both directions: 50 % covers 375–425 and 215–265.
        {{0.5f, 0.5f}, {1, 1}, 50, 424, 264, true},
        {{0.5f, 0.5f}, {1, 1}, 50, 430, 240, false},
    };
    for (const auto& c : cases) {
        ProgressTimer* t = make(ProgressTimer::Type::Bar, c.percent);
        // make has already set the percentage, so the bar must also follow a midpoint and rate
        // that change afterwards.
        t->setMidpoint(c.midpoint);
        t->setBarChangeRate(c.rate);
        EXPECT_TRUE(testing::near(at(t, c.x, c.y), c.filled ? kGreen : kBack))
            << "midpoint (" << c.midpoint.x << ", " << c.midpoint.y << ") rate (" << c.rate.x << ", " << c.rate.y
            << ") " << c.percent << "% at (" << c.x << ", " << c.y << ")";
    }
}

TEST_F(ProgressTimerTest, RadialSweepsClockwiseFromTwelve)
{
    // The angle is percent × 3.6, clockwise from the top. At 60 % that is 216°: (390, 200) lies at
    // about 194° and is filled, (365, 250) at about 286° and is not. The corner point (355, 195)
    // is some 64 points from the centre, so a sweep cut to a circle of radius 50 would miss it.
    const struct {
        float percent;
        bool reverse;
        float x, y;
        bool filled;
    } cases[] = {
        {25, false, 420, 270, true},   // top-right quarter
        {25, false, 380, 270, false},  // top-left
        {25, false, 420, 210, false},  // bottom-right
        {60, false, 420, 210, true},
        {60, false, 390, 200, true},   // 216° reaches past 6 o'clock into the bottom-left
        {60, false, 365, 250, false},
        {99, false, 390, 285, true},
        {25, true, 380, 270, true},    // counter-clockwise
        {25, true, 420, 270, false},
        {100, false, 355, 195, true},  // corners too
    };
    for (const auto& c : cases) {
        ProgressTimer* t = make(ProgressTimer::Type::Radial, c.percent);
        t->setReverseDirection(c.reverse);
        EXPECT_TRUE(testing::near(at(t, c.x, c.y), c.filled ? kGreen : kBack))
            << c.percent << "%" << (c.reverse ? " reversed" : "") << " at (" << c.x << ", " << c.y << ")";
    }
}

TEST_F(ProgressTimerTest, PercentageIsClamped)
{
    ProgressTimer* t = make(ProgressTimer::Type::Bar, 150);
    EXPECT_FLOAT_EQ(t->getPercentage(), 100);
    // Both ends are checked, once through make and once through a later call on the same timer.
    t->setPercentage(-3);
    EXPECT_FLOAT_EQ(t->getPercentage(), 0);
    EXPECT_EQ(ProgressTimer::create(nullptr), nullptr);
}

} // namespace
} // namespace engine
