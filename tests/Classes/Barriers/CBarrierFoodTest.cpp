// Food in a running level: the countdown, the bites, the stages, the bonus and the finished-food reward.
#include "tests/Classes/Flies/FlyWorld.h"

#include "Classes/Barriers/CBarrierFood.h"
#include "Classes/Flies/CHeroAround.h"
#include "engine/render/ProgressTimer.h"
#include "engine/text/Label.h"

namespace {

using flytest::FlyWorld;
using flytest::kData;

// Plays a level whose one barrier is a food of 100 units and drives the fly over it frame by
// frame. startOnFood comes first in the tests that use the food, as it loads the map, fetches the
// food and sets the bite size and stamina. hover and hoverUntilBite then hold the fly in place
// through the countdown until the units change. The results are read from the food, the fly's
// labels and status, and the score display. A second reference keeps an eaten food readable after
// the level has let it go.
struct CBarrierFoodTest : FlyWorld {
    CBarrierFood* food = nullptr;
    engine::RefPtr<CBarrierFood> keep;

    // Companions dive for food in view; most cases keep them out of the player's bout.
    void startOnFood(float eatSpeed, float stamina, bool companions = false)
    {
        startRun(kData + "food.tmx");
        if (!companions)
            for (auto& companion : layer()->getHeroAroundInScreen()) companion->setIsCanCalUpdateSelf(false);
        ASSERT_EQ(layer()->getBarriersInScreen().size(), 1u);
        // The size check above makes index 0 valid, and the cast relies on food.tmx holding
        // nothing but that food.
        food = static_cast<CBarrierFood*>(layer()->getBarriersInScreen()[0].get());
        keep.reset(food);
        hero->setEatFootSpeed(eatSpeed);
        setLefe(stamina);
    }
    // One frame with the fly held over the food (a flying fly is carried on by the scroll).
    void hover()
    {
        // Once eating, the fly is no longer moved from here, so any change of its place or status
        // comes from the game.
        if (hero->getStatus() != STATUS_EAT) hero->setPosition(food->getPosition());
        harness.step(1);
    }
    // Hovers until the food's units change; returns false if they never do.
    bool hoverUntilBite(int frames = 200)
    {
        int before = food->getRemaining();
        for (int i = 0; i < frames; ++i) {
            hover();
            // A finishing bite also takes the food off the map, so a missing parent counts as a
            // bite too.
            if (food->getRemaining() != before || !food->getParent()) return true;
        }
        return false;
    }
};

TEST_F(CBarrierFoodTest, NothingIsEatenBeforeTheCountdownHasRunOut)
{
    startOnFood(5, 100);
    // Units and status are checked after each of the 44 frames, so an early bite is reported with
    // the frame it came in.
    for (int i = 0; i < 44; ++i) {
        hover();
        ASSERT_EQ(food->getRemaining(), 100) << "frame " << i;
        ASSERT_NE(hero->getStatus(), STATUS_EAT) << "frame " << i;
    }
    ASSERT_NE(food->getCountdown(), nullptr);
    EXPECT_TRUE(food->getCountdown()->isVisible());
    EXPECT_EQ(food->getCountdown()->getAnimation()->getCurrentMovementID(), "chishidaojishi2");
    ASSERT_TRUE(hoverUntilBite());
    EXPECT_EQ(hero->getStatus(), STATUS_EAT);
    EXPECT_EQ(hero->getSpeed(), 60);
    EXPECT_EQ(food->getCountdown()->getAnimation()->getCurrentMovementID(), "chishidaojishi1");
}

TEST_F(CBarrierFoodTest, LeavingDuringTheCountdownStartsItOver)
{
    startOnFood(5, 100);
    for (int i = 0; i < 30; ++i) hover();
    hero->setPosition(food->getPosition() + engine::Vec2(0, -220)); // beyond the near circle
    harness.step(1);
    EXPECT_FALSE(food->getCountdown()->isVisible());
    // Another 44 frames must pass without a bite. Had the first 30 still counted, the total here
    // would be 74 and a bite would have come long before the loop ended.
    for (int i = 0; i < 44; ++i) {
        hover();
        ASSERT_EQ(food->getRemaining(), 100) << "frame " << i;
    }
}

TEST_F(CBarrierFoodTest, EachBiteCutsTheFractionAfterTheSubtractionAndRefillsStamina)
{
    startOnFood(5.5f, 100);
    ASSERT_TRUE(hoverUntilBite());
    // 100 - 5.5 = 94.5 is cut to 94, and the next bite gives 94 - 5.5 = 88.5, cut to 88. Cutting
    // the bite size first would give 95 and 90.
    EXPECT_EQ(food->getRemaining(), 94);
    EXPECT_FLOAT_EQ(lefe(), 100 + 50 * 5.5f * 0.02f);
    ASSERT_NE(hero->getEatProgress(), nullptr);
    EXPECT_TRUE(hero->getEatProgress()->isVisible());
    // Stamina is now 105.5 of 200, which is 52.75 percent, shown as 52.
    EXPECT_EQ(hud()->getPowerPercent(), 52);
    ASSERT_TRUE(hoverUntilBite());
    EXPECT_EQ(food->getRemaining(), 88);
    EXPECT_EQ(hud()->getScoreTotal(), 0) << "no bonus while stamina is not full";
}

TEST_F(CBarrierFoodTest, StagesFollowTheUnitsLeft)
{
    // With 120 units the changes fall at 90, 60 and 30, and each of these values already belongs
    // to the later stage. From 80 down to 61 the expected stage is 0 again, so the numbers do not
    // simply rise as the food shrinks.
    struct Case {
        int remaining;
        int stage;
    } cases[] = {{120, 0}, {91, 0}, {90, 1}, {81, 1}, {80, 0}, {61, 0}, {60, 2}, {31, 2}, {30, 3}, {0, 3}};
    for (const Case& c : cases) EXPECT_EQ(CBarrierFood::stageFor(c.remaining, 120), c.stage) << c.remaining;

    // Bites of 30 take 100 units to 70 and then 40, which fall in stages 1 and 2. The movement
    // index has to match the stage.
    startOnFood(30, 100);
    ASSERT_TRUE(hoverUntilBite());
    ASSERT_EQ(food->getRemaining(), 70);
    EXPECT_EQ(food->getAnimation()->getCurrentMovementIndex(), 1);
    ASSERT_TRUE(hoverUntilBite());
    ASSERT_EQ(food->getRemaining(), 40);
    EXPECT_EQ(food->getAnimation()->getCurrentMovementIndex(), 2);
}

TEST_F(CBarrierFoodTest, BonusTable)
{
    // The bonus grows faster than the units: 5 units are worth 5, 20 are worth 60 and 100 are
    // worth 500. The eating speed counts as well, as 55 units give 255 at speed 5 and 280 at 5.5,
    // a gap of 50 times 0.5.
    struct Case {
        int r;
        float s;
        int bonus;
    } cases[] = {{0, 5, 0},    {5, 5, 5},     {6, 5, 11},   {20, 5, 60},  {21, 5, 81},
                 {55, 5, 255}, {100, 5, 500}, {55, 5.5f, 280}, {73, 5, 250 + 80 + 3}};
    for (const Case& c : cases) EXPECT_EQ(CBarrierFood::bonusFor(c.r, c.s), c.bonus) << c.r << " at " << c.s;
}

TEST_F(CBarrierFoodTest, EatingAtFullStaminaEarnsTheGrowingBonus)
{
    startOnFood(5, 200);
    // Stamina must stay full through the second countdown.
    StructDef::SHERO p = hero->getProperty();
    p.keepPower = 0;
    hero->setProperty(p);
    ASSERT_TRUE(hoverUntilBite());
    EXPECT_EQ(hud()->getScoreTotal(), 5);
    ASSERT_NE(hero->getEatNumberLabel(), nullptr);
    EXPECT_TRUE(hero->getEatNumberLabel()->isVisible());
    EXPECT_EQ(hero->getEatNumberLabel()->getString(), "5");
    EXPECT_FALSE(hero->getEatProgress()->isVisible()) << "a full bar is not shown";
    // The running bonus is 5, 20 and 35 after 5, 10 and 15 units, so the score grows by 5, 15 and
    // 15.
    ASSERT_TRUE(hoverUntilBite());
    ASSERT_TRUE(hoverUntilBite());
    // 15 units: 30 + 5, paid as the difference each tick.
    EXPECT_EQ(hud()->getScoreTotal(), 35);
    EXPECT_EQ(hero->getEatNumberLabel()->getString(), "35");

    // Flying off ends the bout: the bonus goes to the run's total and the next bout starts from nothing.
    hero->setPosition(food->getPosition() + engine::Vec2(0, -220));
    harness.step(12);
    EXPECT_EQ(hero->getStatus(), STATUS_FLY);
    EXPECT_EQ(hero->getEatFootAllForExtraAdd(), 35);
    EXPECT_FALSE(hero->getEatNumberLabel()->isVisible());
    ASSERT_TRUE(hoverUntilBite());
    // The 35 already paid stays in the score and the new bout adds 5. Had the old bout gone on,
    // the step would have been larger.
    EXPECT_EQ(hud()->getScoreTotal(), 40) << "a new bout's first tick is worth 5 again";
}

TEST_F(CBarrierFoodTest, AFinishedFoodPaysTwiceItsSizeAndGoes)
{
    startOnFood(50, 20); // stamina never fills, so no bonus adds to the reward

    // Two bites of 50 finish the 100 units. Each refills 50 * 50 * 0.02 = 50 stamina, so it goes
    // from 20 to 70 and 120, below the full 200, and the score holds just the reward of 2 * 100.
    ASSERT_TRUE(hoverUntilBite());
    ASSERT_TRUE(hoverUntilBite());
    EXPECT_EQ(food->getParent(), nullptr);
    EXPECT_TRUE(layer()->getBarriersInScreen().empty());
    EXPECT_EQ(hud()->getScoreTotal(), 200);
    EXPECT_EQ(hud()->getShownBonus(), 200);
    EXPECT_TRUE(hud()->isBonusShowing());
    EXPECT_EQ(hero->getStatus(), STATUS_FLY) << "back to the status it had when it began";
    EXPECT_EQ(hero->getLastLittleFace(), "face_xwhou.png");
    harness.stepSeconds(1.3f);
    EXPECT_FALSE(hud()->isBonusShowing());
}

TEST_F(CBarrierFoodTest, ADizzyFlyEndsTheBout)
{
    startOnFood(5, 200);
    // Two bites of 5 at full stamina build a bonus of 20, the amount that must move to the fly's
    // run total when dizziness ends the bout.
    ASSERT_TRUE(hoverUntilBite());
    ASSERT_TRUE(hoverUntilBite());
    hero->diziness("cy1cmyun");
    harness.step(1);
    EXPECT_FALSE(food->getIsOperate());
    EXPECT_EQ(hero->getEatFootAllForExtraAdd(), 20);
    int left = food->getRemaining();
    harness.step(30);
    EXPECT_EQ(food->getRemaining(), left) << "no more ticks";
}

TEST_F(CBarrierFoodTest, ADashingFlySwallowsTheFoodWhole)
{
    startOnFood(5, 20);
    hero->superAll("cy1cmchongci");
    // At 300 points to the left the dash has not reached the food. At 10 points one frame is
    // enough to take the whole food, with no countdown.
    hero->setPosition(food->getPosition() + engine::Vec2(-300, 0));
    harness.step(1);
    EXPECT_EQ(food->getParent(), map()) << "still short of the food";
    hero->setPosition(food->getPosition() + engine::Vec2(-10, 0));
    harness.step(1);
    EXPECT_EQ(food->getParent(), nullptr);
    EXPECT_EQ(hud()->getScoreTotal(), 200);
    EXPECT_EQ(hero->getEatFootAllForExtraAdd(), 200);
    // Stamina jumps from 20 to the full 200, although the score for a swallowed food is the same 2
    // * 100 as for one eaten in bites.
    EXPECT_FLOAT_EQ(lefe(), 200);
    bool award = false;
    // The award is a label added straight to the map, so it is found by its text among the map's
    // children.
    for (engine::Node* n : map()->getChildren())
        if (auto* l = dynamic_cast<engine::LabelAtlas*>(n)) award = award || l->getString() == "500";
    EXPECT_TRUE(award) << "the floating award shows five times the size";
}

TEST_F(CBarrierFoodTest, CompanionsNibbleTwoUnitsATickAndAFinishPaysTheEatingPlayer)
{
    startOnFood(5, 100, true);
    ASSERT_FALSE(layer()->getHeroAroundInScreen().empty());
    CHeroAround* companion = layer()->getHeroAroundInScreen()[0].get();
    ASSERT_TRUE(companion->getIsCanCalUpdateSelf());
    // The player's fly eats elsewhere, out of this food's reach.
    hero->eat("cy1cmeat2");
    companion->setPosition(food->getPosition());
    harness.step(1);
    EXPECT_EQ(companion->getStatus(), STATUS_EAT);
    harness.stepSeconds(1.0f);
    // At two units a tick the count stays even. About ten ticks fit in the second, so between 78
    // and 82 units are left, and the next five seconds are enough to eat them.
    EXPECT_EQ(food->getRemaining() % 2, 0);
    EXPECT_LE(food->getRemaining(), 100 - 2 * 9);
    EXPECT_GE(food->getRemaining(), 100 - 2 * 11);
    harness.stepSeconds(5.0f);
    EXPECT_EQ(food->getParent(), nullptr);
    EXPECT_EQ(companion->getStatus(), STATUS_FLY) << "released when the food is gone";
    EXPECT_EQ(hud()->getScoreTotal(), 200);
    EXPECT_EQ(hero->getStatus(), STATUS_FLY) << "back to this food's saved status";
}

TEST_F(CBarrierFoodTest, ABrokenNegativeSizeGivesEmptyFood)
{
    startLevel(flytest::kEmptyMap);
    // A size of -40 is raised to 0 instead of making the creation fail, whereas an unknown
    // animation name returns null.
    engine::RefPtr<CBarrierFood> bad(CBarrierFood::create(-40, "fish"));
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->getTotal(), 0);
    EXPECT_EQ(bad->getRemaining(), 0);
    EXPECT_EQ(CBarrierFood::create(10, "no-such-food"), nullptr);
}

} // namespace
