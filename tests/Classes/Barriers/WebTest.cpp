// The spider web in a running level: the one catch, the player first, the lost run, the companion let go, the guardian.
#include "tests/Classes/Barriers/HazardWorld.h"

#include "Classes/Barriers/CBarrierNetwork.h"

namespace {

using flytest::kEmptyMap;

// Plays the web's single catch in a level: who is caught, where it is held and what follows. Tests
// place the web, put flies at offsets from `home`, the web's spot, and step a frame for the catch.
// The player's fly then loses the run after two seconds, a companion is let go after one, and a
// guarded fly destroys the web. getIsOperate() is true only while the web can still catch.
struct WebTest : hazardtest::HazardWorld<CBarrierNetwork> {
    engine::RefPtr<CBarrierNetwork>& web = placed;

    void SetUp() override
    {
        FlyWorld::SetUp();
        startHazardRun(4);
    }
    CBarrierNetwork* place(engine::Vec2 p) { return placeKind("cemianwangdou00", p); }

};

TEST_F(WebTest, SetsUpFullSizeAndTurnsRoundInReversedLevels)
{
    place(at(400, 240));
    EXPECT_FLOAT_EQ(web->getScale(), 1.0f);
    EXPECT_EQ(web->getRotation(), 0);
    EXPECT_EQ(web->getAnimation()->getCurrentMovementID(), "jingzhi");
    // The direction is read while the web is created, so it is turned for that call alone and put
    // back at once for the tests that share the manager.
    CGameManager::getInstance()->setDiection(-1);
    engine::RefPtr<CBarrierNetwork> turned(CBarrierNetwork::create("cemianwangdou00"));
    CGameManager::getInstance()->setDiection(1);
    ASSERT_TRUE(turned);
    EXPECT_EQ(turned->getRotation(), 180);
    EXPECT_EQ(CBarrierNetwork::create("no-such-armature"), nullptr);
}

TEST_F(WebTest, CatchesAFlyOnTheEdgeOfItsBoxButNotBeyond)
{
    struct Case {
        float beyond;
        // The edge of the box counts as inside: a fly exactly on it is caught, half a point
        // further out it is not.
        bool caught;
    } cases[] = {{0.0f, true}, {0.5f, false}, {-30.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.beyond);
        place(at(400, 240));
        engine::Rect box = web->boundingBox();
        hero->setPosition(engine::Vec2(box.getMaxX() + c.beyond, box.getMidY()));
        harness.step(1);
        EXPECT_EQ(hero->getStatus() == STATUS_CATCHED, c.caught);
        EXPECT_EQ(web->getIsOperate(), !c.caught);
        web->removeSelf();
        web.reset();
        harness.step(1);
        // A catch changes both the status and the operate flag, so both are put back for the next
        // case.
        hero->setStatus(STATUS_FLY);
        hero->setIsOperate(true);
    }
}

TEST_F(WebTest, HoldsThePlayersFlyBeforeCompanionsAndTheRunIsLostTwoSecondsLater)
{
    place(at(400, 240));
    // Both flies lie on the web in the same frame, so the order of testing decides which is
    // caught.
    CHeroAround* other = bring(0, home + engine::Vec2(5, 5));
    hero->setPosition(home);
    harness.step(1);
    EXPECT_EQ(hero->getStatus(), STATUS_CATCHED);
    EXPECT_FALSE(hero->getIsOperate());
    // The catch moves the fly to a fixed point of the web, wherever it touched.
    EXPECT_EQ(hero->getPosition(), home + engine::Vec2(-20, -10));
    EXPECT_EQ(web->getAnimation()->getCurrentMovementID(), "doudong");
    EXPECT_EQ(effectsPlayed("music/beiwang.ogg"), 1);
    EXPECT_EQ(web->getEatedBarrier(), nullptr) << "the player's fly is not kept as prey";
    EXPECT_NE(other->getStatus(), STATUS_CATCHED) << "one catch only";
    harness.stepSeconds(1.9f);
    EXPECT_EQ(gameScene()->getOverCount(), 0);
    harness.stepSeconds(0.15f);
    EXPECT_EQ(gameScene()->getOverCount(), 1);
    EXPECT_EQ(gameScene()->getOverReason(), 1);
    EXPECT_EQ(taskCount(), 1);
}

TEST_F(WebTest, LetsACompanionGoAfterASecondAndCatchesNothingMore)
{
    place(at(400, 240));
    hero->setPosition(home + engine::Vec2(-300, 0));
    CHeroAround* prey = bring(0, home + engine::Vec2(10, 10));
    harness.step(1);
    ASSERT_EQ(web->getEatedBarrier(), prey);
    EXPECT_EQ(prey->getEnemy(), web.get());
    EXPECT_EQ(prey->getStatus(), STATUS_CATCHED);
    EXPECT_EQ(prey->getPosition(), home + engine::Vec2(-20, -10));
    // Starts at 1 because the frame of the catch has already run.
    int frames = 1;
    while (web->getEatedBarrier() && frames < 200) {
        harness.step(1);
        ++frames;
    }
    // The hold counts update time, which runs twice per frame.
    float held = frames * 2.0f / 60;
    EXPECT_GE(held, 1.0f - 2.0f / 60);
    // 30 frames make exactly 1 s; 32 would make 1.07 s and fail.
    EXPECT_LE(held, 1.0f + 3.0f / 60);
    EXPECT_EQ(prey->getEnemy(), nullptr) << "let go both ways";
    // Both flies are put back on the web to show that it stays spent after letting its prey go.
    hero->setPosition(home);
    bring(1, home);
    harness.step(2);
    EXPECT_EQ(hero->getStatus(), STATUS_FLY) << "a web catches once";
    EXPECT_EQ(web->getEatedBarrier(), nullptr);
    EXPECT_FALSE(web->getIsOperate());
    EXPECT_EQ(gameScene()->getOverCount(), 0);
}

TEST_F(WebTest, AGuardedFlyTearsThroughAndTheWebFades)
{
    CHeroMain::SPROPHEROMAIN flags;
    flags.isShouHu = true;
    hero->setPropHeroMain(flags);
    place(at(400, 240));
    hero->setPosition(home);
    harness.step(1);
    EXPECT_TRUE(web->getIsDying());
    EXPECT_NE(hero->getStatus(), STATUS_CATCHED);
    EXPECT_FALSE(hero->getPropHeroMain().isShouHu);
    harness.stepSeconds(0.6f);
    EXPECT_EQ(web->getParent(), nullptr);
    // Runs past the two seconds after which a catch loses the run, so a loss still pending would
    // show up here.
    harness.stepSeconds(2.0f);
    EXPECT_EQ(gameScene()->getOverCount(), 0);
    EXPECT_EQ(taskCount(), 0);
}

} // namespace
