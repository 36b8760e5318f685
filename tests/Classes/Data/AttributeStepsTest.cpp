// Attribute steps as whole numbers from the saved profile, their limits, and the level-up prices.
#include "Classes/Data/AttributeSteps.h"

#include "Classes/Data/CDataTools.h"
#include "Classes/Data/CPropertyItem.h"
#include "engine/base/RefPtr.h"
#include "engine/testing/Harness.h"

#include <gtest/gtest.h>

namespace {

// Checks the step, raise and level-up arithmetic on a SHERO: the step test sets one field and
// compares its step with a table, the others apply raises or level-ups to a default hero and
// compare fields and result codes. The step test alone goes through the disk: throughFile saves
// the hero with CDataTools and reads it into a second item, so the step is computed from a value
// that has been through the save format. It therefore builds an engine::Harness before the first
// call, while the other tests work in memory.
StructDef::SHERO throughFile(const StructDef::SHERO& hero)
{
    engine::RefPtr<CPropertyItem> item(CPropertyItem::create());
    *item->resetHero() = hero;
    // EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and cannot be used
    // in a function that returns one.
    EXPECT_TRUE(CDataTools::saveRoleDatas(item.get()));
    engine::RefPtr<CPropertyItem> back(CPropertyItem::create());
    CDataTools::getRoleData(back.get());
    // Returned by value, so the copy is made before the two items are released.
    return *back->m_uProperty.pHero;
}

TEST(AttributeSteps, StepsReadFromTheSavedValuesAreWholeAndNeverOneShort)
{
    // Values a float holds only approximately: truncating (5.6f - 5) * 10 + 1 gives 6, not 7.
    struct Case {
        EAttribute attribute;
        float value;
        // Counted from 1 at the starting value: eat speed starts at 5.0 and gains 0.1 a step, so
        // 5.6 is step 7; keep starts at 10.0 and falls, so 9.3 is step 8.
        int step;
    } cases[] = {
        {EATTR_EAT_SPEED, 5.6f, 7},  {EATTR_EAT_SPEED, 5.7f, 8},  {EATTR_EAT_SPEED, 5.8f, 9},
        {EATTR_EAT_SPEED, 5.9f, 10}, {EATTR_EAT_SPEED, 9.9f, 50}, {EATTR_KEEP, 9.3f, 8},
        {EATTR_KEEP, 5.1f, 50},      {EATTR_QUALITY, 51.5f, 2},   {EATTR_QUALITY, 75.5f, 50},
        {EATTR_RECOVER, 148.0f, 50}, {EATTR_CONTROL, 232.0f, 2},  {EATTR_MAX_LEFE, 396.0f, 50},
    };
    engine::Harness harness;
    for (const Case& c : cases) {
        StructDef::SHERO hero;
        switch (c.attribute) {
        case EATTR_EAT_SPEED: hero.fEatSpeed = c.value; break;
        case EATTR_KEEP: hero.keepPower = c.value; break;
        case EATTR_QUALITY: hero.quality = c.value; break;
        case EATTR_RECOVER: hero.recoverPower = c.value; break;
        case EATTR_CONTROL: hero.autoControl = c.value; break;
        // Stands for EATTR_MAX_LEFE, whose field is an int; 396.0f converts exactly.
        default: hero.maxLefe = static_cast<int>(c.value); break;
        }
        EXPECT_EQ(AttributeSteps::step(throughFile(hero), c.attribute), c.step)
            << "attribute " << c.attribute << " at " << c.value;
    }
}

TEST(AttributeSteps, FortyNineRaisesReachStepFiftyExactlyAndTheNextIsRefused)
{
    // Indexed by the attribute's number, as is the values array below; both must follow the enum's
    // order.
    const float expected[EATTR_COUNT] = {75.5f, 396.0f, 148.0f, 5.1f, 40.0f, 9.9f};
    for (int a = 0; a < EATTR_COUNT; ++a) {
        auto attribute = static_cast<EAttribute>(a);
        StructDef::SHERO hero;
        // More than the 49 points needed, so the refusal at the end comes from the step limit and
        // not from empty points.
        hero.leavesPoint = 60;
        // Begins at 2 because a default hero already stands at step 1.
        for (int s = 2; s <= AttributeSteps::kMaxStep; ++s) {
            ASSERT_EQ(AttributeSteps::raise(hero, attribute), AttributeSteps::EOK) << a << " step " << s;
            ASSERT_EQ(AttributeSteps::step(hero, attribute), s) << a;
        }
        StructDef::SHERO before = hero;
        EXPECT_EQ(AttributeSteps::raise(hero, attribute), AttributeSteps::EMAX_STEP) << a;
        // 60 points less 49 raises; the refused raise costs nothing.
        EXPECT_EQ(hero.leavesPoint, 11) << a;
        EXPECT_EQ(hero.leavesPoint, before.leavesPoint);
        const float values[EATTR_COUNT] = {hero.quality,   static_cast<float>(hero.maxLefe), hero.recoverPower,
                                           hero.keepPower, hero.autoControl,                 hero.fEatSpeed};
        EXPECT_NEAR(values[a], expected[a], 1e-4) << a;
    }
}

TEST(AttributeSteps, AStepSpendsOnePointOnTheOneAttributeAndNoPointsRefuse)
{
    StructDef::SHERO hero;
    hero.leavesPoint = 1;
    EXPECT_EQ(AttributeSteps::raise(hero, EATTR_MAX_LEFE), AttributeSteps::EOK);
    EXPECT_EQ(hero.maxLefe, 204);
    EXPECT_EQ(hero.leavesPoint, 0);
    // An untouched hero gives the reference values for the five attributes that must not move.
    StructDef::SHERO fresh;
    EXPECT_EQ(hero.quality, fresh.quality);
    EXPECT_EQ(hero.recoverPower, fresh.recoverPower);
    EXPECT_EQ(hero.keepPower, fresh.keepPower);
    EXPECT_EQ(hero.autoControl, fresh.autoControl);
    EXPECT_EQ(hero.fEatSpeed, fresh.fEatSpeed);
    EXPECT_EQ(AttributeSteps::raise(hero, EATTR_MAX_LEFE), AttributeSteps::ENO_POINTS);
    EXPECT_EQ(hero.maxLefe, 204);
    EXPECT_EQ(hero.leavesPoint, 0);
}

TEST(AttributeSteps, LevelPricesByLevel)
{
    // The coin rows fit 100 a level up to 12, then 200 more per level up to 24 (1200 + 12 * 200 =
    // 3600), then 300 more up to 39 (3600 + 15 * 300 = 8100).
    struct Case {
        int level;
        int amount;
        bool gems;
    } cases[] = {{1, 100, false},  {12, 1200, false}, {13, 1400, false}, {24, 3600, false}, {25, 3900, false},
                 {39, 8100, false}, {40, 20, true},    {59, 20, true},    {60, 20, true},    {61, 88888888, true}};
    for (const Case& c : cases) {
        AttributeSteps::Price price = AttributeSteps::levelPrice(c.level);
        EXPECT_EQ(price.amount, c.amount) << c.level;
        EXPECT_EQ(price.gems, c.gems) << c.level;
    }
}

TEST(AttributeSteps, LevelUpsPayTheirPriceAndGiveFivePointsUpToSixty)
{
    StructDef::SHERO hero;
    hero.coinmoney = 10000;
    for (int level = 1; level <= 12; ++level) ASSERT_EQ(AttributeSteps::levelUp(hero), AttributeSteps::EOK);
    EXPECT_EQ(hero.level, 13);
    // Levels 1 to 12 cost 100 * (1 + ... + 12) = 7800, which leaves 2200 for the next payments.
    EXPECT_EQ(hero.coinmoney.getValue(), 10000 - 7800);
    EXPECT_EQ(hero.leavesPoint, 60);
    EXPECT_EQ(AttributeSteps::levelUp(hero), AttributeSteps::EOK); // 1400
    EXPECT_EQ(hero.coinmoney.getValue(), 800);
    EXPECT_EQ(AttributeSteps::levelUp(hero), AttributeSteps::ENO_COINS); // 1600 wanted
    EXPECT_EQ(hero.level, 14);
    EXPECT_EQ(hero.coinmoney.getValue(), 800);

    hero.level = 40;
    // Enough for one payment of 20 and one gem short of the second.
    hero.jewel = 39;
    EXPECT_EQ(AttributeSteps::levelUp(hero), AttributeSteps::EOK);
    EXPECT_EQ(hero.jewel.getValue(), 19);
    EXPECT_EQ(hero.coinmoney.getValue(), 800);
    EXPECT_EQ(AttributeSteps::levelUp(hero), AttributeSteps::ENO_GEMS);
    EXPECT_EQ(hero.level, 41);

    hero.level = 60;
    // Plenty of gems, so the level limit is what refuses.
    hero.jewel = 100;
    int points = hero.leavesPoint;
    EXPECT_EQ(AttributeSteps::levelUp(hero), AttributeSteps::EMAX_LEVEL);
    EXPECT_EQ(hero.level, 60);
    EXPECT_EQ(hero.jewel.getValue(), 100);
    EXPECT_EQ(hero.leavesPoint, points);
}

} // namespace
