// The player's fly in a running level: steering by drag, the screen limits, stamina and its reactions.
#include "tests/Classes/Flies/FlyWorld.h"

#include "Classes/Barriers/CBarrier.h"

#include <cmath>

namespace {

using flytest::FlyWorld;

struct CHeroMainTest : FlyWorld {};

TEST_F(CHeroMainTest, AMoodBubbleSitsAtTheFlysTopRightWithoutHidingIt)
{
    startRun();
    harness.step(1);
    // 0.51 is the normal scale and 0.755 the transformed one; the bubble must follow the box at
    // each of them.
    for (float scale : {0.51f, 0.755f, 1.0f}) {
        SCOPED_TRACE(scale);
        hero->setScale(scale);
        hero->showLittleFace("face_xwhou.png");
        engine::Node* bubble = nullptr;
        // The bubble is recognised by its z-order alone, so no other child of the fly may use
        // 50000.
        for (engine::Node* child : hero->getChildren())
            if (child->getZOrder() == 50000) bubble = child;
        ASSERT_NE(bubble, nullptr);
        engine::Rect body = hero->boundingBox();
        // The bubble's position is in its own parent's space while boundingBox() is in that of the
        // fly's parent. Going through world space makes the two comparable.
        engine::Vec2 centre = hero->getParent()->convertToNodeSpace(bubble->getParent()->convertToWorldSpace(bubble->getPosition()));
        // Its middle at the box's top-right corner, clear of the body's middle.
        EXPECT_NEAR(centre.x, body.getMaxX(), body.size.width * 0.1f);
        EXPECT_NEAR(centre.y, body.getMaxY(), body.size.height * 0.1f);
        // Taken away so that the next scale cannot find this bubble instead of its own.
        bubble->removeFromParentAndCleanup(true);
    }
}

TEST_F(CHeroMainTest, DragMovesTheFlyByTheFingersStepsNotTowardsTheFinger)
{
    startRun();
    engine::Vec2 start = hero->getPosition();
    engine::Vec2 finger = onScreen() + engine::Vec2(10, 5); // off centre, inside the touch rectangle
    harness.touchDown(finger);
    harness.touchMove(finger + engine::Vec2(-30, 40));
    // The finger went down 10 right of and 5 above the fly. Had the fly jumped to the finger, it
    // would end at -20, +45 and not at -30, +40.
    EXPECT_FLOAT_EQ(hero->getPositionX(), start.x - 30);
    EXPECT_FLOAT_EQ(hero->getPositionY(), start.y + 40);
    EXPECT_EQ(hero->getDeltaPos(), engine::Vec2(-30, 40));
    // The fly's own forward speed is off while a finger drags it and returns to 120 on release,
    // when the last step is cleared too.
    EXPECT_EQ(hero->getIntervalSpeed(), 0);
    harness.touchUp(finger + engine::Vec2(-30, 40));
    EXPECT_EQ(hero->getIntervalSpeed(), 120);
    EXPECT_EQ(hero->getDeltaPos(), engine::Vec2(0, 0));
}

TEST_F(CHeroMainTest, AStepThatWouldLeaveTheSportRectangleIsRefusedWhole)
{
    startRun();
    engine::Rect sport = hero->getSportRect();
    // Just below the top of the sport rectangle, a step of 30 up would cross it by 20.
    hero->setPosition(hero->getPositionX(), sport.getMaxY() - 10);
    engine::Vec2 before = hero->getPosition();
    engine::Vec2 finger = onScreen();
    harness.touchDown(finger);
    // The 25 to the right would be allowed by itself, which is what shows that a step is taken or
    // refused as a whole.
    harness.touchMove(finger + engine::Vec2(25, 30));
    EXPECT_EQ(hero->getPosition(), before) << "neither the x nor the y part of the step is kept";
    // A step that stays inside is taken.
    harness.touchMove(finger + engine::Vec2(25, 35));
    // Steps are measured from the last finger position even if that step was refused: from 25, 30
    // to 25, 35 is 0, 5. The refused 30 is not made up for.
    EXPECT_EQ(hero->getPosition(), before + engine::Vec2(0, 5));
    harness.touchUp(finger);
}

TEST_F(CHeroMainTest, TouchesAreRefusedBeforeTheStartWhilePausedAndWithoutSteering)
{
    startLevel();
    // Shown by hand, so that a hidden fly cannot be the reason why the touch is refused.
    hero->setVisible(true);
    engine::Vec2 before = hero->getPosition();
    harness.touchDown(onScreen());
    harness.touchMove(onScreen() + engine::Vec2(0, 30));
    harness.touchUp(onScreen());
    EXPECT_EQ(hero->getPosition(), before) << "the run has not started";

    // Long enough for the run to start by itself; the assertion keeps the later refusals from
    // passing merely because it has not.
    harness.stepSeconds(2.1f);
    ASSERT_TRUE(layer()->getIsGameStart());
    hero->setIsOperate(false);
    // With steering off the answer must come without looking at the touch, so none is passed.
    EXPECT_FALSE(hero->ccTouchBegan(nullptr));
    hero->setIsOperate(true);
    engine::Director::getInstance()->pause();
    // Taken again, since the fly has been moving since the run began.
    before = hero->getPosition();
    harness.touchDown(onScreen());
    harness.touchMove(onScreen() + engine::Vec2(0, 30));
    harness.touchUp(onScreen());
    EXPECT_EQ(hero->getPosition(), before);
    // Running and steerable again, so the distance of 200 is the one thing left that can refuse
    // the next touch.
    engine::Director::getInstance()->resume();
    // Far outside the touch rectangle nothing is claimed either.
    harness.touchDown(onScreen() + engine::Vec2(0, 200));
    harness.touchMove(onScreen() + engine::Vec2(0, 230));
    EXPECT_EQ(hero->getPosition(), before);
}

TEST_F(CHeroMainTest, TopAndBottomLimitsClampAFlyingFlyAndHoldItForTheFrame)
{
    startRun();
    // The limits apply to the scaled body: half its height must fit between the fly's position and
    // either edge of the 480 high screen.
    float half = hero->getContentSize().height * hero->getScaleY() / 2;
    float top = 480 - half;
    struct Case {
        float y;
        EStatus status;
        float expectY;
        bool advances;
    } cases[] = {
        {top + 15, STATUS_FLY, top, false},
        {half - 15, STATUS_FLY, half, false},
        {top + 15, STATUS_SUPER_HIDDEN, top + 15, false}, // not clamped, still held
        {240, STATUS_FLY, 240, true},
    };
    for (const Case& c : cases) {
        hero->setStatus(c.status);
        // Set again for each case, so no case inherits what the one before did to the steering.
        hero->setIsOperate(true);
        hero->setPosition(-map()->getPositionX() + 400, c.y);
        float x = hero->getPositionX();
        // One frame by hand. At speed 120 a sixtieth of a second is 2 units, so an advancing fly
        // visibly changes x, and in the first three cases x must stay exactly the same.
        hero->updateSelf(1.0f / 60);
        EXPECT_FLOAT_EQ(hero->getPositionY(), c.expectY) << c.y << " status " << c.status;
        EXPECT_EQ(hero->getPositionX() != x, c.advances) << c.y << " status " << c.status;
    }
}

TEST_F(CHeroMainTest, AFlyEatingAtTheTrailingEdgeIsCarriedAtTheWorldsSpeed)
{
    startRun();
    hero->eat("cy1cmeat2");
    ASSERT_EQ(hero->getSpeed(), 60);
    // Within its own width of the left edge it counts as behind.
    hero->setPosition(-map()->getPositionX() + 5, 240);
    float x = hero->getPositionX();
    hero->updateSelf(0.5f);
    // Eating lowers the speed to 60, and half a second of that is 30 units.
    EXPECT_FLOAT_EQ(hero->getPositionX(), x + 30);
}

TEST_F(CHeroMainTest, StaminaDrainsEachSecondExceptWhileEatingCaughtOrDashing)
{
    struct Case {
        EStatus status;
        bool drains;
    } cases[] = {{STATUS_FLY, true},      {STATUS_DIZINESS, true},  {STATUS_SUPER_HIDDEN, true},
                 {STATUS_EAT, false},     {STATUS_CATCHED, false},  {STATUS_SUPER_ALL, false}};
    startRun(flytest::kEmptyMap);
    for (const Case& c : cases) {
        // Refilled for each case, so drains do not add up across statuses.
        setLefe(150);
        hero->setStatus(c.status);
        // Hold the fly in the middle of the screen so nothing it meets changes the count.
        for (int i = 0; i < 61; ++i) {
            // Put back before each frame, because the fly and the map both keep moving during the
            // 61 frames.
            hero->setPosition(-map()->getPositionX() + 300, 400);
            harness.step(1);
        }
        // One tick per second; the frame it falls on may shift by one.
        float keep = hero->getProperty().keepPower;
        if (c.drains) {
            EXPECT_LT(lefe(), 150) << "status " << c.status;
            // 61 frames are just over a second: one tick is certain to fall in them and a second
            // one may, so one or two drains are accepted.
            EXPECT_GE(lefe(), 150 - 2 * keep) << "status " << c.status;
            // The loss must be a whole number of ticks; a remainder would mean that something else
            // took stamina as well.
            EXPECT_FLOAT_EQ(std::fmod(150 - lefe(), keep), 0) << "status " << c.status;
        } else {
            EXPECT_FLOAT_EQ(lefe(), 150) << "status " << c.status;
        }
    }
}

TEST_F(CHeroMainTest, StaminaHoldsInASpecialSpeedLevelAndInTheTutorial)
{
    startRun(flytest::kEmptyMap);
    // Switched on after the run has started, so the drain is held by the flag itself and not by
    // anything set up at the start.
    CGameManager::getInstance()->setIsSpecailLevel(true);
    setLefe(100);
    harness.stepSeconds(2.0f);
    EXPECT_FLOAT_EQ(lefe(), 100);
    // Switched off before the second half, otherwise it would go on holding the stamina and the
    // tutorial settings would prove nothing.
    CGameManager::getInstance()->setIsSpecailLevel(false);
    UtilTools::setIntegerForKey("nl", 0);
    UtilTools::setIntegerForKey("test", 0);
    harness.stepSeconds(2.0f);
    EXPECT_FLOAT_EQ(lefe(), 100);
}

TEST_F(CHeroMainTest, ARunEndsWithReasonFourAtZeroStamina)
{
    startRun(flytest::kEmptyMap);
    // Little enough for a single tick to use up. That tick only drains; the following one finds
    // the stamina at or below zero and ends the run with reason 4.
    setLefe(10);
    harness.stepSeconds(1.0f);
    EXPECT_LE(lefe(), 0);
    EXPECT_EQ(gameScene()->getOverCount(), 0) << "the end comes at the next tick";
    harness.stepSeconds(1.0f);
    EXPECT_EQ(gameScene()->getOverReason(), 4);
}

TEST_F(CHeroMainTest, DeathMovementsEndTheRunWithTheirReasons)
{
    // Each death ends its run (the revive offer stops the world), so each movement gets a run of its own.
    struct Case {
        const char* movement;
        int reason;
    } cases[] = {{"cy1cmdeath1", 5}, {"cy1cmdeath2", 6}, {"cy1cmdadeach1", 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.movement);
        // Reason 5 belongs to the first case alone, which uses the fly and scene that the fixture
        // made. The later ones replace both.
        if (c.reason != 5) {
            // A fresh fly in a fresh run, as a new game would have.
            engine::Director::getInstance()->replaceScene(engine::Scene::create());
            // Lets the change of scene go through while the old fly is still held; only then is it
            // replaced.
            harness.step(2);
            hero.reset(CHeroMain::create("cy1cmstandby"));
            ASSERT_TRUE(hero);
            // The manager has to be given the new fly before startRun(), or the run would go on
            // with the previous one.
            CGameManager::getInstance()->setHeroMain(hero.get());
        }
        startRun(flytest::kEmptyMap);
        hero->die(c.movement);
        EXPECT_EQ(hero->getStatus(), STATUS_DIE);
        EXPECT_FALSE(hero->getIsOperate());
        // 36 frames take 1.2 seconds, which leaves 0.3 to spare for the end to be reported.
        harness.stepSeconds(1.5f); // 36 frames at 30 per second
        EXPECT_EQ(gameScene()->getOverReason(), c.reason);
    }
}

TEST_F(CHeroMainTest, AGuardianFlagRevivesTheFlyInsteadOfKillingIt)
{
    startRun();
    CHeroMain::SPROPHEROMAIN flags = hero->getPropHeroMain();
    flags.isShouHuTimely = true;
    hero->setPropHeroMain(flags);
    hero->die("cy1cmdeath1");
    EXPECT_NE(hero->getStatus(), STATUS_DIE);
    EXPECT_TRUE(hero->getIsOperate());
    // The revive uses up the flag, so the second death below finds no guardian.
    EXPECT_FALSE(hero->getPropHeroMain().isShouHuTimely);
    hero->die("cy1cmdeath1");
    EXPECT_EQ(hero->getStatus(), STATUS_DIE) << "the guardian saves only once";
}

TEST_F(CHeroMainTest, ReactionsSetSpeedSoundsAndSteering)
{
    startRun();
    hero->eat("cy1cmeat2");
    EXPECT_EQ(hero->getStatus(), STATUS_EAT);
    EXPECT_EQ(hero->getSpeed(), 60);
    EXPECT_EQ(effectsPlayed("music/eat.ogg"), 1);
    // A speed that eat() does not set itself. If it still reads 77 afterwards, the repeated call
    // left early, before the speed and the sound.
    hero->setSpeed(77);
    hero->eat("cy1cmeat2");
    EXPECT_EQ(hero->getSpeed(), 77) << "eating again with the same movement changes nothing";
    EXPECT_EQ(effectsPlayed("music/eat.ogg"), 1);

    hero->diziness("cy1cmyun");
    EXPECT_EQ(hero->getStatus(), STATUS_DIZINESS);
    EXPECT_FALSE(hero->getIsOperate());
    EXPECT_EQ(effectsPlayed("music/xuanyun.ogg"), 1);
    // Stands in for the end of the dizzy spell and must restore everything at once: steering,
    // status, speed and scale.
    hero->updateOperateStatusOnce(0);
    EXPECT_TRUE(hero->getIsOperate());
    EXPECT_EQ(hero->getStatus(), STATUS_FLY);
    EXPECT_EQ(hero->getSpeed(), 120);
    EXPECT_FLOAT_EQ(hero->getScale(), 0.51f);

    // The second argument is the reason the run ends with, and it is reported at once, without
    // stepping the world.
    hero->catched("cy1cmzhuazhu", 7);
    EXPECT_EQ(hero->getStatus(), STATUS_CATCHED);
    EXPECT_FALSE(hero->IsNotCatch());
    EXPECT_EQ(gameScene()->getOverReason(), 7);
    // fly() must respect being caught, or a late callback could set the fly free after the run has
    // ended.
    hero->fly("cy1cmfly");
    EXPECT_EQ(hero->getStatus(), STATUS_CATCHED) << "a caught fly does not fly on";
}

TEST_F(CHeroMainTest, KnockingAHazardDizzyScoresOnceWhileItsEffectPlays)
{
    startRun(flytest::kEmptyMap);
    int before = hud()->getScoreTotal();
    hero->hitBarrierDiziness("300");
    // Comes while the effect of the first hit is still playing, so the total rises by 300 and not
    // by 600.
    hero->hitBarrierDiziness("300");
    EXPECT_EQ(hud()->getScoreTotal(), before + 300);
    EXPECT_EQ(hero->getLastLittleFace(), "face_yunhou.png");
    hero->hitNPCDiziness();
    // A companion hit is worth 100 and is not blocked by the hazard's effect: 300 plus 100 is 400.
    EXPECT_EQ(hud()->getScoreTotal(), before + 400) << "the companion hit has its own effect";
    harness.stepSeconds(0.7f); // the 16-frame effect has played out
    hero->hitBarrierDiziness("300");
    // With the effect over, a hit counts again: 400 plus 300 is 700.
    EXPECT_EQ(hud()->getScoreTotal(), before + 700);
}

TEST_F(CHeroMainTest, ADisplayOnlyFlyFliesOnStageAndNeverTakesTouches)
{
    // The movement table is shared, so a certificate's flying movement from an earlier game could
    // still be in it. show() must put the plain one back.
    CHeroMain::setActionName(CHeroMain::ACTION_FLY, "cy1cmfly2");
    CHeroMain* shown = CHeroMain::show("cy1cmstandby");
    ASSERT_NE(shown, nullptr);
    EXPECT_STREQ(CHeroMain::getActionName(CHeroMain::ACTION_FLY), "cy1cmfly");
    engine::Scene* s = engine::Scene::create();
    shown->setPosition(400, 240);
    s->addChild(shown);
    harness.runScene(s);
    EXPECT_TRUE(shown->getIsShow());
    EXPECT_FLOAT_EQ(shown->getScale(), 0.51f);
    EXPECT_EQ(shown->getAnimation()->getCurrentMovementID(), "cy1cmfly");
    EXPECT_EQ(shown->getEatNumberLabel(), nullptr) << "no set-up for play";
    // Right on top of the fly, where a playable one would be dragged up by 40.
    harness.touchDown(engine::Vec2(400, 240));
    harness.touchMove(engine::Vec2(400, 280));
    harness.touchUp(engine::Vec2(400, 280));
    EXPECT_EQ(shown->getPosition(), engine::Vec2(400, 240));
}

TEST_F(CHeroMainTest, SoundsObeyTheEffectsSetting)
{
    startRun();
    // Changed during the run, so eat() has to look at the setting when it plays and not rely on a
    // value from the start.
    UtilTools::setIntegerForKey("es", 0);
    hero->eat("cy1cmeat2");
    EXPECT_EQ(effectsPlayed("music/eat.ogg"), 0);
    EXPECT_EQ(hero->getMusicID(), -1);
}

TEST_F(CHeroMainTest, ATurnedLevelCarriesTheFlyTheOtherWay)
{
    UtilTools::setIntegerForKey("nl", 5);
    // Set before the run starts, because the starting speed takes its sign from the direction.
    CGameManager::getInstance()->setDiection(-1);
    startRun();
    EXPECT_EQ(hero->getSpeed(), -120);
    hero->setPosition(map()->getContentSize().width - map()->getPositionX() + 400, 240);
    float x = hero->getPositionX();
    hero->updateSelf(0.5f);
    // Half a second at -120 is 60 units to the left.
    EXPECT_FLOAT_EQ(hero->getPositionX(), x - 60);
}

} // namespace
