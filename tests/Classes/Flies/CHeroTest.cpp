// The fly base on its own: status rules, its one sound, the rectangles and the screen tests.
#include "tests/Classes/Flies/FlyWorld.h"

#include "Classes/Barriers/CBarrier.h"
#include "engine/input/Touch.h"

namespace {

using flytest::FlyWorld;

// A plain fly on a map-sized parent that has scrolled 1000 points.
struct CHeroTest : FlyWorld {
    // The scene graph owns both nodes and these pointers only borrow them, so a test that detaches
    // the fly has to hold its own reference first.
    engine::Node* mapNode = nullptr;
    CHero* fly = nullptr;

    // The base set-up comes first because it loads the animations that CHero::create looks up.
    // With the parent at x = -1000, map x 1000 lies on the left screen edge.
    void SetUp() override
    {
        FlyWorld::SetUp();
        engine::Scene* s = engine::Scene::create();
        mapNode = engine::Node::create();
        mapNode->setContentSize(engine::Size(8000, 480));
        mapNode->setPosition(-1000, 0);
        s->addChild(mapNode);
        fly = CHero::create("cycmhuangcang");
        ASSERT_NE(fly, nullptr);
        mapNode->addChild(fly);
        harness.runScene(s);
    }
};

TEST_F(CHeroTest, CreationFailsForAnUnknownAnimation) { EXPECT_EQ(CHero::create("no-such-fly"), nullptr); }

TEST_F(CHeroTest, StatusRules)
{
    fly->eat("cy1cmeat2");
    EXPECT_EQ(fly->getStatus(), STATUS_EAT);
    // setStatus changes the status alone and the eating movement plays on. The second eat()
    // therefore finds its movement already running and leaves the status as it is.
    fly->setStatus(STATUS_FLY);
    fly->eat("cy1cmeat2");
    EXPECT_EQ(fly->getStatus(), STATUS_FLY) << "the movement already plays: the status stays";

    fly->catched("cy1cmzhuazhu");
    EXPECT_EQ(fly->getStatus(), STATUS_CATCHED);
    EXPECT_EQ(fly->getAnimation()->getCurrentMovementID(), "cy1cmeat2") << "catching leaves the movement";
    fly->fly("cy1cmfly");
    EXPECT_EQ(fly->getStatus(), STATUS_CATCHED);
    EXPECT_EQ(fly->getAnimation()->getCurrentMovementID(), "cy1cmeat2");

    // Twenty frames carry the death movement past frame 0, so reading 0 after the second die() can
    // only come from a restart.
    fly->die("cy1cmdeath1");
    harness.step(20);
    float frame = fly->getAnimation()->getCurrentFrame();
    ASSERT_GT(frame, 0);
    fly->die("cy1cmdeath1");
    EXPECT_EQ(fly->getAnimation()->getCurrentFrame(), 0) << "dying restarts the death movement";
    fly->fly("cy1cmfly");
    EXPECT_EQ(fly->getStatus(), STATUS_DIE);

    // Dizziness is accepted even from the dead status, and unlike being caught or dead it lets
    // fly() take over again.
    fly->diziness("cy1cmyun");
    EXPECT_EQ(fly->getStatus(), STATUS_DIZINESS);
    fly->fly("cy1cmfly");
    EXPECT_EQ(fly->getStatus(), STATUS_FLY);
}

TEST_F(CHeroTest, EffectsStopTheLastOneAndObeyTheSetting)
{
    fly->setEffect("music/eat.ogg", false);
    int first = fly->getMusicID();
    EXPECT_GT(first, 0);
    fly->setEffect("music/xuanyun.ogg", true);
    EXPECT_NE(fly->getMusicID(), first);
    int stops = 0;
    // Each matching record adds one, because the comparison yields a bool. The id ties the stop to
    // the first sound and not to just any stop.
    for (const auto& e : engine::AudioEngine::getInstance()->recorded()) stops += e.action == "stopEffect" && e.id == unsigned(first);
    EXPECT_EQ(stops, 1);

    int second = fly->getMusicID();
    // Setting "es" to 0 turns effects off. The call then plays nothing and leaves -1 as the id,
    // but still has to end the looping sound started before.
    UtilTools::setIntegerForKey("es", 0);
    fly->setEffect("music/eat.ogg", false);
    EXPECT_EQ(fly->getMusicID(), -1);
    stops = 0;
    for (const auto& e : engine::AudioEngine::getInstance()->recorded()) stops += e.action == "stopEffect" && e.id == unsigned(second);
    EXPECT_EQ(stops, 1) << "the running effect stops even with effects off";
}

TEST_F(CHeroTest, RemoveSelfTellsTheHoldingBarrier)
{
    engine::RefPtr<CBarrier> web(CBarrier::create("cemianwangdou00"));
    ASSERT_TRUE(web);
    // The link between barrier and fly is set by hand in both directions, since removeSelf() has
    // to clear both ends.
    web->setEatedBarrier(fly);
    fly->setEnemy(web.get());
    // Leaving the parent may drop the last reference to the fly, and the checks below still read
    // it.
    engine::RefPtr<CHero> keep(fly);
    fly->removeSelf();
    EXPECT_EQ(web->getEatedBarrier(), nullptr);
    EXPECT_EQ(fly->getEnemy(), nullptr);
    EXPECT_EQ(fly->getParent(), nullptr);
}

TEST_F(CHeroTest, CollisionAndTouchRectangles)
{
    fly->setPosition(1400, 200);
    engine::Size bb = fly->boundingBox().size;
    // The bounding box already includes the half scale and the hit rectangle halves it again: a
    // content width of 100 gives a box of 50 and a hit width of 25.
    engine::Rect hit = fly->getAtlasRect();
    EXPECT_FLOAT_EQ(hit.size.width, bb.width * 0.5f) << "the scale counts twice";
    EXPECT_FLOAT_EQ(hit.getMidX(), 1400);
    EXPECT_FLOAT_EQ(hit.getMidY(), 200);

    engine::Size content = fly->getContentSize();
    engine::Rect touchRect = fly->_getAtlasRect();
    EXPECT_FLOAT_EQ(touchRect.size.width, 4 * content.width);
    EXPECT_FLOAT_EQ(touchRect.size.height, 4 * content.height);
    // The rectangle is laid from the anchor back by its offset: 2.5 widths to the left, 1.5 to the right.
    // On screen the fly sits at (400, 200) at half scale.
    struct Case {
        float contentX;
        bool inside;
    } cases[] = {{1.4f, true}, {1.6f, false}, {-2.4f, true}, {-2.6f, false}};
    for (const Case& c : cases) {
        engine::Touch t;
        // Content units are halved to get screen points. With a content width of 100 the right
        // edge lies 75 points from the fly, so 1.4 widths (70) is inside and 1.6 (80) is outside.
        t.begin(0, engine::Vec2(400 + c.contentX * content.width * 0.5f, 200));
        EXPECT_EQ(fly->_isContaintLocation(&t), c.inside) << c.contentX;
    }
}

TEST_F(CHeroTest, ScreenTestsFollowTheScroll)
{
    float w = fly->getContentSize().width * 0.5f;
    float h = fly->getContentSize().height * 0.5f;
    // The rectangle is inset by half the drawn fly on each side. For a drawn width of 100 it runs
    // from 1050 to 1750, so a centre inside it keeps the whole fly on screen.
    engine::Rect sport = fly->getSportRect();
    EXPECT_FLOAT_EQ(sport.origin.x, 1000 + w / 2);
    EXPECT_FLOAT_EQ(sport.size.width, 800 - w);
    EXPECT_FLOAT_EQ(sport.origin.y, h / 2);
    EXPECT_FLOAT_EQ(sport.size.height, 480 - h);

    // In and out are not opposites: 1.4 widths past the edge is neither. The widened test reaches
    // half a screen, 400 points, past each side, and the last row shows that a height of 700 does
    // not matter to it.
    struct Case {
        engine::Vec2 p;
        bool in, out, twoWidth;
    } cases[] = {
        {{1400, 240}, true, false, true},
        {{1000 - 1.4f * w, 240}, false, false, true},
        {{1000 - 1.6f * w, 240}, false, true, true},
        {{1000 - 399, 240}, false, true, true},
        {{1000 - 401, 240}, false, true, false},
        {{2199, 700}, false, true, true},
    };
    for (const Case& c : cases) {
        fly->setPosition(c.p);
        EXPECT_EQ(fly->isInScreen(), c.in) << c.p.x << "," << c.p.y;
        EXPECT_EQ(fly->isOutScreen(), c.out) << c.p.x << "," << c.p.y;
        EXPECT_EQ(fly->isInScreenTwoWidth(), c.twoWidth) << c.p.x << "," << c.p.y;
    }
}

TEST_F(CHeroTest, ATurnedLevelKeepsAWholeWidthOnTheLeft)
{
    // The direction lives in the shared game manager, and FlyWorld::SetUp puts it back to 1 before
    // the next test.
    CGameManager::getInstance()->setDiection(-1);
    float w = fly->getContentSize().width * 0.5f;
    engine::Rect sport = fly->getSportRect();
    // Left edge in a right-anchored map: map width minus the map's x.
    EXPECT_FLOAT_EQ(sport.origin.x, 8000 + 1000 + w);
    // The left inset is a whole width and the right one still half. For a width of 100 the
    // rectangle runs from 9100 to 9750, with the screen's right edge at 9800.
    EXPECT_FLOAT_EQ(sport.size.width, 800 - 1.5f * w);
}

} // namespace
