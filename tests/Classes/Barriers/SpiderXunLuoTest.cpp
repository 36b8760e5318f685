// The patrol spider in a running level: sensing, the charge, the carry, the guardian, rams and the patrol circle.
#include "tests/Classes/Barriers/HazardWorld.h"

#include "Classes/Barriers/CBarrierXunLuoSpider.h"
#include "Classes/Data/UtilTools.h"

namespace {

using flytest::kEmptyMap;

// Plays the patrol spider through its whole cycle: walking its circle, sensing a fly, charging at
// the aim point, then carrying the prey off, missing, dying on a guardian or being rammed. Each
// test places a spider, sets the flies relative to `home`, where it was placed, and steps the
// harness. getIsOperate() tells the phases apart: true on patrol, false once a fly has been
// sensed. A spider that has charged is no use for another sensing check, so the loops place a new
// one for each case.
struct SpiderXunLuoTest : hazardtest::HazardWorld<CBarrierXunLuoSpider> {
    engine::RefPtr<CBarrierXunLuoSpider>& spider = placed;

    void SetUp() override
    {
        FlyWorld::SetUp();
        startHazardRun(3);
    }
    CBarrierXunLuoSpider* place(engine::Vec2 p) { return placeKind("xunluozhu", p); }

};

TEST_F(SpiderXunLuoTest, SetsUpSmallWithAHundredPointPatrolCircle)
{
    place(at(400, 240));
    EXPECT_FLOAT_EQ(spider->getScale(), 0.4f);
    EXPECT_EQ(spider->getSportScope().radius, 100);
    // The two radii do different work: 100 bounds the patrol walk, 200 is the reach within which a
    // fly is sensed.
    EXPECT_EQ(spider->getCircleScope().radius, 200);
    EXPECT_EQ(spider->getAnimation()->getCurrentMovementID(), "xunluo");
    EXPECT_EQ(CBarrierXunLuoSpider::create("no-such-armature"), nullptr);
}

TEST_F(SpiderXunLuoTest, ItsPatrolSoundEndsWhenItLeavesTheScreenAndWhenItGoes)
{
    UtilTools::setIntegerForKey("es", 1);
    // About 605 points from the spider, far outside its reach, so it stays on patrol and keeps its
    // patrol sound.
    hero->setPosition(at(100, 60));
    place(at(600, 400));
    harness.step(2);
    unsigned int patrol = hazardtest::lastEffectId("music/xunluozhu.ogg");
    ASSERT_NE(patrol, 0u);
    EXPECT_TRUE(hazardtest::effectStillPlaying(patrol));
    spider->setPosition(at(600, 700));
    harness.step(1);
    EXPECT_FALSE(hazardtest::effectStillPlaying(patrol)) << "off the screen it is quiet";
    spider->setPosition(at(600, 400));
    harness.step(1);
    unsigned int again = hazardtest::lastEffectId("music/xunluozhu.ogg");
    // A new id shows that the sound was started afresh on coming back, not that the old one went
    // on.
    ASSERT_NE(again, patrol);
    spider->removeSelf();
    harness.step(1);
    EXPECT_FALSE(hazardtest::effectStillPlaying(again));
}

TEST_F(SpiderXunLuoTest, SensesAFlyOnlyStrictlyInsideTwoHundredPoints)
{
    struct Case {
        float distance;
        // The limit itself does not count: at 199.9 points the fly is sensed, at 200 it is not.
        bool sensed;
    } cases[] = {{199.9f, true}, {200.0f, false}, {120.0f, true}, {260.0f, false}};
    for (const Case& c : cases) {
        place(at(300, 240));
        hero->setPosition(home + engine::Vec2(c.distance, 0));
        harness.step(1);
        EXPECT_EQ(!spider->getIsOperate(), c.sensed) << c.distance;
        if (c.sensed) {
            // The aim is the fly's position at the moment of sensing.
            EXPECT_EQ(spider->getAimPoint(), home + engine::Vec2(c.distance, 0));
            EXPECT_EQ(spider->getZOrder(), 10000) << "the charge is drawn on top";
            EXPECT_EQ(effectsPlayed("music/xunluogongji.ogg"), 1);
        }
        spider->removeSelf();
        engine::AudioEngine::getInstance()->clearRecorded();
    }
}

TEST_F(SpiderXunLuoTest, PrefersThePlayersFlyThenCompanionsInListOrder)
{
    ASSERT_EQ(layer()->getHeroAroundInScreen().size(), 2u);
    place(at(300, 240));
    // The second companion is brought first and put nearer, 60 points against 120, so neither
    // nearness nor the order of these calls can pass for list order.
    bring(1, home + engine::Vec2(0, 60));
    bring(0, home + engine::Vec2(0, -120));
    hero->setPosition(home + engine::Vec2(150, 0));
    harness.step(1);
    EXPECT_EQ(spider->getAimPoint(), home + engine::Vec2(150, 0)) << "the player's fly although a companion is nearer";
    spider->removeSelf();

    // A new spider, because the first has already charged at the player's fly.
    place(at(300, 240));
    // 350 points is beyond the reach of 200, which leaves only the companions to choose from.
    hero->setPosition(home + engine::Vec2(350, 0));
    bring(1, home + engine::Vec2(0, 60));
    bring(0, home + engine::Vec2(0, -120));
    harness.step(1);
    // Companions wander a little every frame.
    EXPECT_LT(spider->getAimPoint().distance(home + engine::Vec2(0, -120)), 5) << "the first companion in the list";
}

TEST_F(SpiderXunLuoTest, AMissedChargeGoesBackToPatrolWhereItStopped)
{
    place(at(300, 240));
    engine::Vec2 aim = home + engine::Vec2(150, 0);
    hero->setPosition(aim);
    harness.step(1);
    ASSERT_FALSE(spider->getIsOperate());
    // About 292 points from home and 427 from the aim point, so the fly is not sensed again from
    // where the spider stops.
    hero->setPosition(home + engine::Vec2(-250, 150)); // gone before the spider arrives
    ASSERT_TRUE(playUntil([&] { return spider->getIsOperate(); }, 120));
    EXPECT_LT(spider->getPosition().distance(aim), 15) << "it stops at the aim point";
    EXPECT_EQ(spider->getEatedBarrier(), nullptr);
    // The draw order falls back from the 10000 of the charge.
    EXPECT_EQ(spider->getZOrder(), 5);
    EXPECT_EQ(spider->getAnimation()->getCurrentMovementID(), "xunluo");
    EXPECT_EQ(spider->getInitPosition(), home) << "the patrol circle stays where it was";
    EXPECT_EQ(hero->getStatus(), STATUS_FLY);
    EXPECT_EQ(gameScene()->getOverCount(), 0);
}

TEST_F(SpiderXunLuoTest, PatrolStaysInsideItsCircle)
{
    place(at(400, 400));
    // The circle's 100 points and the reach of 200 add up to 300, so at 330 the fly is not sensed
    // from anywhere on the patrol.
    hero->setPosition(home + engine::Vec2(0, -330)); // never within reach of the circle
    float farthest = 0;
    for (int i = 0; i < 900; ++i) {
        harness.step(1);
        farthest = std::max(farthest, spider->getPosition().distance(home));
    }
    ASSERT_TRUE(spider->getIsOperate());
    // Without this lower bound a spider that never moved would pass the test.
    EXPECT_GT(farthest, 5) << "it walks";
    // A heading that leaves the circle is undone at once, so it never gets more than a step outside.
    EXPECT_LT(farthest, 100 + spider->getPatrolStep().length() + 0.5f);
}

TEST_F(SpiderXunLuoTest, CarriesThePlayersFlyOffTheScreenAndEndsTheRun)
{
    place(at(400, 360));
    hero->setPosition(home + engine::Vec2(0, -150));
    ASSERT_TRUE(playUntil([&] { return spider->getEatedBarrier() != nullptr; }, 120));
    EXPECT_EQ(hero->getStatus(), STATUS_CATCHED);
    EXPECT_FALSE(hero->getIsOperate());
    EXPECT_EQ(spider->getAnimation()->getCurrentMovementID(), "daizou");
    EXPECT_EQ(gameScene()->getOverCount(), 0) << "not lost before it is off the screen";
    // Taken at the catch, below home, because the way back leads upwards.
    float startY = spider->getPositionY();
    ASSERT_TRUE(playUntil([&] { return gameScene()->getOverCount() > 0; }, 1200));
    EXPECT_GT(spider->getPositionY(), startY) << "it goes back the way it came";
    EXPECT_TRUE(hero->isOutScreen());
    EXPECT_EQ(gameScene()->getOverCount(), 1);
    EXPECT_EQ(gameScene()->getOverReason(), 2);
    EXPECT_EQ(taskCount(), 1);
    EXPECT_EQ(spider->getParent(), nullptr);
    // The link between fly and spider is cut when the spider goes, so the fly is not left pointing
    // at it.
    EXPECT_EQ(hero->getEnemy(), nullptr);
}

TEST_F(SpiderXunLuoTest, CarriesACompanionAwayAndItLeavesTheLevel)
{
    place(at(400, 360));
    // About 316 points away and out of reach, so the companion is the only prey.
    hero->setPosition(home + engine::Vec2(-300, -100));
    // This reference keeps the companion alive after the level has dropped it, so its parent and
    // address can still be checked.
    engine::RefPtr<CHeroAround> prey(bring(0, home + engine::Vec2(0, -150)));
    ASSERT_TRUE(playUntil([&] { return spider->getEatedBarrier() != nullptr; }, 120));
    EXPECT_EQ(spider->getEatedBarrier(), prey.get());
    EXPECT_EQ(prey->getEnemy(), spider.get());
    EXPECT_EQ(prey->getStatus(), STATUS_CATCHED);
    ASSERT_TRUE(playUntil([&] { return spider->getParent() == nullptr; }, 1200));
    EXPECT_EQ(prey->getParent(), nullptr);
    for (auto& c : layer()->getHeroAroundInScreen()) EXPECT_NE(c.get(), prey.get());
    EXPECT_EQ(gameScene()->getOverCount(), 0);
    EXPECT_EQ(taskCount(), 0);
}

TEST_F(SpiderXunLuoTest, AGuardedFlySurvivesAndTheSpiderFades)
{
    CHeroMain::SPROPHEROMAIN flags;
    flags.isShouHu = true;
    // Set before the charge; the guardian is used up in place of the catch, and the spider dies
    // without prey.
    hero->setPropHeroMain(flags);
    place(at(400, 360));
    hero->setPosition(home + engine::Vec2(0, -150));
    ASSERT_TRUE(playUntil([&] { return spider->getIsDying(); }, 120));
    EXPECT_NE(hero->getStatus(), STATUS_CATCHED);
    EXPECT_FALSE(hero->getPropHeroMain().isShouHu) << "the guardian is spent";
    EXPECT_EQ(spider->getEatedBarrier(), nullptr);
    // Longer than the fade, after which the spider is off the map.
    harness.stepSeconds(0.6f);
    EXPECT_EQ(spider->getParent(), nullptr);
    EXPECT_EQ(gameScene()->getOverCount(), 0);
    EXPECT_EQ(taskCount(), 0);
}

// A ram: the fly is dragged by `push` points and lands on the spider.
struct RamCase {
    // The animation movement the fly is playing when it meets the spider; it decides whether the
    // fly rams or is prey.
    const char* movement;
    // Points dragged in one frame, which the test reads back as the fly's delta.
    float push;
    bool rammed;
    // Whether the ram also stuns, which is what pays the 300 points.
    bool stunned;
};

TEST_F(SpiderXunLuoTest, RamsByTheBigFormKnockBackAndStunOnlyWhenFast)
{
    // With the big form a push of 30 still only knocks the spider back, while 40 stuns it. The
    // last row has the fast push without the big form and gets no ram.
    const RamCase cases[] = {
        {"cy1cmdafly", 40, true, true},
        {"cy1cmdafly", 20, true, false},
        {"cy1cmdafly", 30, true, false},
        {"cy1cmfly", 40, false, false},
    };
    for (const RamCase& c : cases) {
        SCOPED_TRACE(std::string(c.movement) + " " + std::to_string(c.push));
        hero->setPosition(at(300, 240));
        engine::Vec2 from = onScreen();
        // Touch down, a frame, move, a frame: the fly takes its delta from a drag in progress, so
        // the finger stays down until the ram has been checked.
        harness.touchDown(from);
        harness.step(1);
        harness.touchMove(from + engine::Vec2(c.push, 0));
        harness.step(1);
        ASSERT_FLOAT_EQ(hero->getDeltaPos().x, c.push);
        // Played after the drag, so that it is the current movement when the spider is placed on
        // the fly.
        hero->getAnimation()->play(c.movement);
        int score = hero->getScore();
        place(hero->getPosition() + engine::Vec2(10, 0));
        harness.step(1);
        EXPECT_EQ(spider->getIsBeiZhuang(), c.rammed);
        if (!c.rammed) {
            EXPECT_FALSE(spider->getIsOperate()) << "a normal fly is only prey";
            EXPECT_EQ(effectsPlayed("music/pengzhuang.ogg"), 0);
        } else {
            EXPECT_EQ(effectsPlayed("music/pengzhuang.ogg"), 1);
            EXPECT_EQ(hero->getScore() - score, c.stunned ? 300 : 0);
            // The fly is pushed back along the spider's heading: k = 70 × scale times its step, whole points.
            const engine::Vec2 step = spider->getPatrolStep();
            // At scale 0.4, k is 28. A step of (1.3, -0.7) gives 36.4 and -19.6, cut to 36 and
            // -19, and the fly's move vector is (36, 19).
            const float k = 70 * spider->getScale();
            EXPECT_EQ(hero->getMoveVector(),
                      engine::Vec2(std::fabs(std::trunc(k * step.x)), std::fabs(std::trunc(k * step.y))));
            // Away from the spider so nothing rams or charges again.
            harness.touchUp(onScreen());
            hero->getAnimation()->play("cy1cmfly");
            hero->setPosition(home + engine::Vec2(-330, 0));
            harness.step(3);
            EXPECT_GT(spider->getPositionX(), home.x) << "knocked away from the fly";
            harness.stepSeconds(0.25f);
            // The circle's centre moves only when the knock-back is over, so a change in it marks
            // the end of the slide.
            ASSERT_TRUE(playUntil([&] { return spider->getInitPosition() != home; }, 10))
                << "the patrol circle follows the spider";
            // The spider may have walked on by a step or two since its centre was set.
            EXPECT_LT(spider->getInitPosition().distance(spider->getPosition()), 2 * spider->getPatrolStep().length() + 0.5f);
            if (c.stunned) {
                EXPECT_TRUE(spider->getIsBeiZhuang());
                EXPECT_EQ(spider->getAnimation()->getCurrentMovementID(), "xunluozhuxuanyun");
                engine::Vec2 still = spider->getPosition();
                // The stun outlasts this second and is over after the next 0.6 s.
                harness.stepSeconds(1.0f);
                EXPECT_EQ(spider->getPosition(), still) << "a stunned spider does not slide";
                harness.stepSeconds(0.6f);
            }
            EXPECT_FALSE(spider->getIsBeiZhuang());
            EXPECT_TRUE(spider->getIsOperate());
        }
        // In the case without a ram the finger is still down here and would carry its drag into
        // the next case.
        harness.touchUp(onScreen());
        harness.step(1);
        spider->removeSelf();
        harness.step(1);
        engine::AudioEngine::getInstance()->clearRecorded();
    }
}

} // namespace
