// The barrier base in a running level: first position, ranges, rectangles, screen test and leaving the level.
#include "tests/Classes/Flies/FlyWorld.h"

#include "Classes/Barriers/CBarrier.h"
#include "Classes/Barriers/CBarrierShapeshift.h"
#include "Classes/Barriers/CBarrierStealth.h"

namespace {

using flytest::FlyWorld;

// Checks the barrier base with one web armature, partly on barriers that stand alone and partly in
// a running empty level. The geometry tests need no level, since position, scopes and rectangles
// come from the barrier itself. The level tests use place, which puts the barrier on the map and
// in the in-screen list, because leaving has to undo both. They then step frames or call the
// leaving method directly, and hold an extra reference where a barrier is read after it has gone.
struct CBarrierTest : FlyWorld {
    // A web put on the map and into the in-screen list, as the spawn pass does.
    CBarrier* place(engine::Vec2 p)
    {
        CBarrier* b = CBarrier::create("cemianwangdou00");
        EXPECT_NE(b, nullptr);
        b->setPosition(p);
        map()->addChild(b, 10000);
        layer()->getBarriersInScreen().emplace_back(b);
        return b;
    }
};

TEST_F(CBarrierTest, TheFirstPlacementAwayFromTheOriginFixesTheRoamingCentre)
{
    engine::RefPtr<CBarrier> b(CBarrier::create("cemianwangdou00"));
    ASSERT_TRUE(b);
    // Setting the origin does not count as a placement. The first other position, (120, 80),
    // becomes the centre, and the later move to (300, 90) does not shift it.
    b->setPosition(0, 0);
    EXPECT_EQ(b->getInitPosition(), engine::Vec2(0, 0));
    b->setPosition(120, 80);
    b->setPosition(300, 90);
    EXPECT_EQ(b->getInitPosition(), engine::Vec2(120, 80));
    // The roaming radius is 300 and strict: 299 points from the centre is inside and 300 is
    // outside. It is measured from (120, 80), not from where the barrier is now.
    EXPECT_TRUE(b->isPointInSportScope(engine::Vec2(120 + 299, 80)));
    EXPECT_FALSE(b->isPointInSportScope(engine::Vec2(120 + 300, 80)));
    // The reaction range follows the barrier and is strict at its radius.
    EXPECT_TRUE(b->isPointInCircleScope(engine::Vec2(300, 90 + 199.9f)));
    EXPECT_FALSE(b->isPointInCircleScope(engine::Vec2(300, 90 + 200)));
    EXPECT_EQ(CBarrier::create("no-such-barrier"), nullptr);
}

TEST_F(CBarrierTest, CollisionRectangleCarriesItsScalesOnTheBoundingBox)
{
    engine::RefPtr<CBarrier> b(CBarrier::create("cemianwangdou00"));
    b->setPosition(500, 200);
    // The rectangle is the bounding box times these scales and a further 0.5, so 0.5 leaves a
    // quarter of the width and 2.0 leaves the full height.
    b->setWidthScale(0.5f);
    b->setHeightScale(2.0f);
    engine::Size bb = b->boundingBox().size;
    engine::Rect r = b->getAtlasRect();
    EXPECT_FLOAT_EQ(r.size.width, bb.width * 0.5f * 0.5f);
    EXPECT_FLOAT_EQ(r.size.height, bb.height * 2.0f * 0.5f);
    EXPECT_FLOAT_EQ(r.getMidX(), 500);
    // A rectangle starting one point inside the right edge overlaps, and one starting a point
    // beyond it does not.
    EXPECT_TRUE(b->isContanitRect(engine::Rect(r.getMaxX() - 1, 200, 10, 10)));
    EXPECT_FALSE(b->isContanitRect(engine::Rect(r.getMaxX() + 1, 200, 10, 10)));
}

TEST_F(CBarrierTest, BehindTheScreenByMoreThanAQuarterItLeavesTheLevel)
{
    startLevel(flytest::kEmptyMap);
    // With the map at -1000 the left screen edge is at map x 1000, so the limit of 200 points
    // behind lies at 800.
    map()->setPositionX(-1000);
    CBarrier* stays = place(engine::Vec2(1000 - 200, 240));   // exactly a quarter behind
    CBarrier* goes = place(engine::Vec2(1000 - 200.5f, 240)); // a hair further
    CBarrier* ahead = place(engine::Vec2(5000, 240));
    engine::RefPtr<CBarrier> watch(goes);
    harness.step(1);
    EXPECT_EQ(stays->getParent(), map());
    EXPECT_EQ(ahead->getParent(), map());
    EXPECT_EQ(goes->getParent(), nullptr);
    // The barrier ahead at 5000 is far off screen but stays, as the test looks at the trailing
    // side.
    EXPECT_EQ(layer()->getBarriersInScreen().size(), 2u);
}

TEST_F(CBarrierTest, InATurnedLevelTheTrailingEdgeIsOnTheRight)
{
    // The direction is set before the level starts, so the level is built turned.
    CGameManager::getInstance()->setDiection(-1);
    startLevel(flytest::kEmptyMap);
    // Right edge in map points: map width − map x + visible width = 8000 − 800 + 800.
    CBarrier* stays = place(engine::Vec2(8000 + 200, 240));
    CBarrier* goes = place(engine::Vec2(8000 + 201, 240));
    engine::RefPtr<CBarrier> watch(goes);
    harness.step(1);
    EXPECT_EQ(stays->getParent(), map());
    EXPECT_EQ(goes->getParent(), nullptr);
    // A barrier within the quarter-screen margin is off screen and still in the level, so the two
    // tests must not be taken for one.
    EXPECT_TRUE(stays->IsInScreen() == false);
    CBarrier* onScreen = place(engine::Vec2(7500, 240));
    EXPECT_TRUE(onScreen->IsInScreen());
}

TEST_F(CBarrierTest, LeavingFreesTheHeldFly)
{
    startLevel(flytest::kEmptyMap);
    CBarrier* b = place(engine::Vec2(400, 240));
    b->setEatedBarrier(hero.get());
    hero->setEnemy(b);
    // Called outside an update, so the link and the list must be cleared inside the call itself,
    // with no frame in between.
    b->removeSelf();
    EXPECT_EQ(hero->getEnemy(), nullptr);
    EXPECT_TRUE(layer()->getBarriersInScreen().empty());
    harness.step(1); // the barrier is freed at the end of the frame, with nothing left pointing at it
}

TEST_F(CBarrierTest, AGuardianSaveFadesTheBarrierOut)
{
    startLevel(flytest::kEmptyMap);
    CBarrier* b = place(engine::Vec2(400, 240));
    engine::RefPtr<CBarrier> watch(b);
    b->dieWithShouHu();
    // The fade is caught halfway: after 0.3 s the barrier is partly transparent and still on the
    // map, and after 0.6 s it has left both the map and the list.
    harness.stepSeconds(0.3f);
    EXPECT_EQ(b->getParent(), map());
    EXPECT_LT(b->getOpacity(), 255);
    harness.stepSeconds(0.3f);
    EXPECT_EQ(b->getParent(), nullptr);
    EXPECT_TRUE(layer()->getBarriersInScreen().empty());
}

TEST_F(CBarrierTest, BubblesDrawTheirPowerUp)
{
    // The draws sit on the borders: 50 and 51 fall on different sides for both bubbles, while 0, 2
    // and 7 separate the stealth bubble's smaller shares.
    struct Case {
        long r;
        const char* power;
        const char* prop;
    } cases[] = {{0, "shouhumuou", "chihuozhengshu"}, {2, "wudijiasu", "chihuozhengshu"},
                 {7, "yinshen", "chihuozhengshu"},    {50, "yinshen", "chihuozhengshu"},
                 {51, "bianshenqiu", "kuaidaowanlilai"}, {99, "bianshenqiu", "kuaidaowanlilai"}};
    for (const Case& c : cases) {
        EXPECT_STREQ(CBarrierStealth::choosePowerUp(c.r), c.power) << c.r;
        EXPECT_STREQ(CBarrierShapeshift::choosePowerUp(c.r), c.prop) << c.r;
    }
    // With this setting at 0, draw 0 gives the prop that otherwise belongs to draws from 51 up.
    UtilTools::setIntegerForKey("test", 0);
    EXPECT_STREQ(CBarrierShapeshift::choosePowerUp(0), "kuaidaowanlilai") << "new players meet the magnet";
}

} // namespace
