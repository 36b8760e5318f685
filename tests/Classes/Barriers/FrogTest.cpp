// The frog in a running level: its reach, the held fly only, the open mouth, the tongue, swallowing, resting, the guardian.
#include "tests/Classes/Barriers/HazardWorld.h"

#include "Classes/Barriers/CBarrierFrog.h"
#include "Classes/Data/UtilTools.h"
#include "engine/audio/AudioEngine.h"
#include "engine/render/Sprite.h"

namespace {

using flytest::kEmptyMap;

// Plays the frog in a run whose map stands still, so the distances set by a test hold. A held fly
// or an acting companion within reach makes it open its mouth, and then the tongue comes out and
// catches the target. A moment later the catch is settled: the run ends, the companion is
// swallowed, or the guardian saves the fly and the frog fades. hold and letGo work through real
// touches, and place records the frog's position in home, from which the tests measure.
struct FrogTest : hazardtest::HazardWorld<CBarrierFrog> {
    // Another name for the base's member, so resetting frog drops the very reference that
    // placeKind stored.
    engine::RefPtr<CBarrierFrog>& frog = placed;

    void SetUp() override
    {
        FlyWorld::SetUp();
        startHazardRun(10);
    }
    CBarrierFrog* place(engine::Vec2 p) { return placeKind("qingwa", p); }

    // The player's finger on the fly, or lifted.
    void hold()
    {
        harness.touchDown(onScreen());
        harness.step(1);
        // The interval speed differs from 120 while the fly is held, which shows that the touch
        // really landed on it.
        ASSERT_NE(hero->getIntervalSpeed(), 120);
    }
    void letGo()
    {
        harness.touchUp(onScreen());
        harness.step(1);
        ASSERT_EQ(hero->getIntervalSpeed(), 120);
    }
    std::string movement() const { return frog->getAnimation()->getCurrentMovementID(); }
};

TEST_F(FrogTest, SetsUpStillWithItsReachTurnedRoundInReversedLevels)
{
    // A reversed level turns the frog by 180 degrees and cuts its reach to 350 * 0.7 = 245.
    struct Case {
        int direction;
        float reach;
        float rotation;
    } cases[] = {{1, 350, 0}, {-1, 245, 180}};
    for (const Case& c : cases) {
        // The direction matters while the frog is being created, so it is set just before and put
        // back right after, ahead of any check that could end the test.
        CGameManager::getInstance()->setDiection(c.direction);
        engine::RefPtr<CBarrierFrog> f(CBarrierFrog::create("qingwa"));
        CGameManager::getInstance()->setDiection(1);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->getCircleScope().radius, c.reach);
        EXPECT_EQ(f->getRotation(), c.rotation);
        EXPECT_FLOAT_EQ(f->getScale(), 0.7f);
        EXPECT_EQ(f->getSportScope().radius, 1);
        EXPECT_EQ(f->getAnimation()->getCurrentMovementID(), "xiuxi");
    }
    EXPECT_EQ(CBarrierFrog::create("no-such-armature"), nullptr);
}

TEST_F(FrogTest, NoticesAHeldFlyStrictlyWithinReach)
{
    hold();
    struct Case {
        float distance;
        bool noticed;
    } cases[] = {{349, true}, {350, false}, {200, true}};
    // The comparison is strict: 349 points is noticed and 350 is not.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        place(at(600, 240));
        hero->setPosition(home + engine::Vec2(-c.distance, 0));
        harness.step(1);
        EXPECT_EQ(frog->getIsOperate(), !c.noticed);
        EXPECT_EQ(movement(), c.noticed ? "zhangzui" : "xiuxi");
        EXPECT_EQ(effectsPlayed("music/frog.ogg"), 1) << "it croaks once it is on screen";
        // Each case needs a new frog and an empty sound record, or the old frog could react and
        // the croak count would pass 1.
        frog->removeSelf();
        frog.reset();
        harness.step(1);
        engine::AudioEngine::getInstance()->clearRecorded();
    }
}

TEST_F(FrogTest, IgnoresAFlyThePlayerIsNotHoldingAndWaitsWithItsMouthOpen)
{
    letGo();
    place(at(600, 240));
    hero->setPosition(home + engine::Vec2(-200, 0));
    harness.stepSeconds(0.5f);
    EXPECT_TRUE(frog->getIsOperate()) << "a fly left to itself is not noticed";

    hold();
    ASSERT_FALSE(frog->getIsOperate());
    letGo();
    // Two seconds are enough for the opening movement to finish. The tongue still does not come,
    // because nobody holds the fly.
    harness.stepSeconds(2.0f);
    EXPECT_TRUE(frog->getAnimation()->isComplete());
    EXPECT_FALSE(frog->getIsOperate()) << "the mouth stays open";
    EXPECT_EQ(frog->getSheTou(), nullptr);
    EXPECT_EQ(hero->getStatus(), STATUS_FLY);

    hold();
    // The mouth is already open, so ten frames are enough here, against the 120 allowed when it
    // starts from rest.
    ASSERT_TRUE(playUntil([&] { return frog->getSheTou() != nullptr; }, 10));
    EXPECT_EQ(frog->getEatedBarrier(), hero.get());
}

TEST_F(FrogTest, TheTongueLosesThePlayersFlyASixthOfASecondLater)
{
    hold();
    place(at(600, 240));
    engine::Vec2 fly = home + engine::Vec2(-200, 0);
    hero->setPosition(fly);
    // playUntil calls this before every step, so the fly is put back each frame and the tongue's
    // geometry can be compared with exact numbers.
    ASSERT_TRUE(playUntil([&] {
        hero->setPosition(fly);
        return frog->getSheTou() != nullptr;
    }, 120));
    engine::RefPtr<engine::Sprite> tongue(frog->getSheTou());
    EXPECT_EQ(hero->getStatus(), STATUS_CATCHED);
    EXPECT_EQ(effectsPlayed("music/froggongji.ogg"), 1);
    EXPECT_EQ(tongue->getParent(), map());
    EXPECT_EQ(tongue->getZOrder(), frog->getZOrder() - 1);
    // The tongue is centred halfway between fly and frog and stretched to their distance of 200.
    // The angle is reduced modulo 360, since full turns do not change how it points.
    EXPECT_EQ(tongue->getPosition(), (fly + home) * 0.5f);
    EXPECT_NEAR(tongue->getScaleY() * tongue->getContentSize().height, 200, 0.01);
    EXPECT_NEAR(std::fmod(tongue->getRotation(), 360.0f), 90, 0.01) << "pointing along the x axis";
    EXPECT_EQ(gameScene()->getOverCount(), 0);
    // A sixth of a second is about 0.167 s, so the run has not ended when the tongue appears and
    // has ended after 0.2 s.
    harness.stepSeconds(0.2f);
    EXPECT_EQ(gameScene()->getOverCount(), 1);
    // Reason 0 is also the value before any end, so the count above is what proves that the run
    // ended.
    EXPECT_EQ(gameScene()->getOverReason(), 0);
    EXPECT_EQ(hero->getEnemy(), frog.get());
    EXPECT_EQ(taskCount(), 1);
    EXPECT_EQ(tongue->getParent(), map()) << "the tongue stays out";

    frog->removeSelf();
    frog.reset();
    harness.step(1);
    EXPECT_EQ(tongue->getParent(), nullptr) << "and goes with the frog";
}

TEST_F(FrogTest, ATongueIsLeftAloneWhenTheWholeGameGoes)
{
    hold();
    place(at(600, 240));
    hero->setPosition(home + engine::Vec2(-200, 0));
    ASSERT_TRUE(playUntil([&] { return frog->getSheTou() != nullptr; }, 120));
    engine::RefPtr<engine::Sprite> tongue(frog->getSheTou());
    // With this flag set, the frog's removal leaves the tongue on the map instead of taking it
    // along. The flag is static, so it is cleared again before the check.
    CGameManager::m_pIsESC = true;
    frog->removeSelf();
    frog.reset();
    harness.step(1);
    CGameManager::m_pIsESC = false;
    EXPECT_EQ(tongue->getParent(), map());
}

TEST_F(FrogTest, ItsFaceIsShownOnceEvenWithTheSoundEffectsOff)
{
    for (int effects : {1, 0}) {
        SCOPED_TRACE("effects " + std::to_string(effects));
        UtilTools::setIntegerForKey("es", effects);
        place(at(600, 400));
        harness.stepSeconds(2.0f);
        int faces = 0;
        // The face is the frog's one child of sprite type, so counting sprites over two seconds
        // shows both a missing face and a repeated one.
        for (engine::Node* child : frog->getChildren()) faces += dynamic_cast<engine::Sprite*>(child) != nullptr;
        EXPECT_EQ(faces, 1);
        frog->removeFromParentAndCleanup(true);
    }
}

TEST_F(FrogTest, ItsCroakEndsWhenItLeavesTheScreenAndWhenItGoes)
{
    UtilTools::setIntegerForKey("es", 1);
    place(at(600, 400));
    harness.step(2);
    unsigned int croak = hazardtest::lastEffectId("music/frog.ogg");
    ASSERT_NE(croak, 0u);
    EXPECT_TRUE(hazardtest::effectStillPlaying(croak));
    // Off the top of the screen: silent; back on it: croaking again.
    frog->setPosition(at(600, 700));
    harness.step(1);
    EXPECT_FALSE(hazardtest::effectStillPlaying(croak));
    frog->setPosition(at(600, 400));
    harness.step(1);
    unsigned int again = hazardtest::lastEffectId("music/frog.ogg");
    // A new id proves that the sound was started afresh, as the old one was stopped off screen.
    ASSERT_NE(again, croak);
    EXPECT_TRUE(hazardtest::effectStillPlaying(again));
    frog->removeSelf();
    harness.step(1);
    EXPECT_FALSE(hazardtest::effectStillPlaying(again)) << "no croak from a frog that has gone";
}

TEST_F(FrogTest, SwallowsACompanionAndRestsTwoSeconds)
{
    hold();
    place(at(600, 400));
    // The player's fly is held, but about 564 points from the frog and out of its reach, which
    // leaves the companion as the target.
    hero->setPosition(at(150, 60));
    engine::RefPtr<CHeroAround> prey(bring(0, home + engine::Vec2(-150, 0)));
    ASSERT_TRUE(playUntil([&] { return frog->getSheTou() != nullptr; }, 120));
    EXPECT_EQ(frog->getEatedBarrier(), prey.get());
    EXPECT_EQ(prey->getEnemy(), frog.get());
    EXPECT_EQ(effectsPlayed("music/froggongji.ogg"), 0) << "no attack sound for companions";
    harness.stepSeconds(0.2f);
    EXPECT_EQ(prey->getParent(), nullptr) << "swallowed";
    for (auto& c : layer()->getHeroAroundInScreen()) EXPECT_NE(c.get(), prey.get());
    EXPECT_EQ(frog->getSheTou(), nullptr);
    EXPECT_EQ(movement(), "xiuxi");
    EXPECT_EQ(gameScene()->getOverCount(), 0);

    bring(1, home + engine::Vec2(-100, 0));
    // The rest began about 0.03 s before this wait, so 1.7 s ends inside the two seconds and the
    // further 0.3 s passes them.
    harness.stepSeconds(1.7f);
    EXPECT_FALSE(frog->getIsOperate());
    EXPECT_EQ(movement(), "xiuxi") << "resting: nothing is noticed";
    EXPECT_EQ(frog->getSheTou(), nullptr);
    // The companion takes part and may have flown on meanwhile, so it is put back within reach
    // before the rest runs out.
    bring(1, home + engine::Vec2(-100, 0));
    harness.stepSeconds(0.3f);
    EXPECT_EQ(movement(), "zhangzui") << "ready again 2 s after swallowing";
}

TEST_F(FrogTest, AGuardedFlySurvivesTheTongueAndTheFrogFades)
{
    CHeroMain::SPROPHEROMAIN flags;
    // The guardian flag is used up by the catch. The frog then fades, no end is reported and the
    // task does not count.
    flags.isShouHu = true;
    hero->setPropHeroMain(flags);
    hold();
    place(at(600, 240));
    hero->setPosition(home + engine::Vec2(-200, 0));
    ASSERT_TRUE(playUntil([&] { return frog->getSheTou() != nullptr; }, 120));
    harness.stepSeconds(0.2f);
    EXPECT_TRUE(frog->getIsDying());
    EXPECT_FALSE(hero->getPropHeroMain().isShouHu);
    harness.stepSeconds(0.6f);
    EXPECT_EQ(frog->getParent(), nullptr);
    EXPECT_EQ(gameScene()->getOverCount(), 0);
    EXPECT_EQ(taskCount(), 0);
}

} // namespace
