// The simulated player's shopping: level-ups as far as the purse goes, points spread evenly.
#include "tools/progression/Spending.h"

#include <gtest/gtest.h>

namespace {

using progression::spend;

StructDef::SHERO heroWith(int level, int coins, int gems)
{
    StructDef::SHERO h;
    h.level = level;
    h.coinmoney = coins;
    h.jewel = gems;
    return h;
}

TEST(Spending, LevelUpsGoAsFarAsThePurseAndTheReserveAllow)
{
    struct Case {
        const char* what;
        int level, coins, gems, reserve;
        int wantLevel, wantCoinsLeft, wantGemsLeft;
    } cases[] = {
        // 100 + 200 + ... + 1200 = 7800, then 1400 for level 13; 1600 for level 14 is too much.
        {"a new player's 10000 coins", 1, 10000, 0, 0, 14, 800, 0},
        {"one coin short of the first level", 1, 99, 0, 0, 1, 99, 0},
        {"the reserve holds back a level", 1, 10000, 0, 1000, 13, 2200, 0},
        // From the gem level on only gems pay, 20 a level.
        {"gem levels", 40, 999999, 45, 0, 42, 999999, 5},
        {"the top level buys nothing", 60, 999999, 999, 0, 60, 999999, 999},
    };
    for (const Case& c : cases) {
        StructDef::SHERO h = heroWith(c.level, c.coins, c.gems);
        progression::Spent s = spend(h, c.reserve);
        EXPECT_EQ(h.level, c.wantLevel) << c.what;
        EXPECT_EQ(h.coinmoney.getValue(), c.wantCoinsLeft) << c.what;
        EXPECT_EQ(h.jewel.getValue(), c.wantGemsLeft) << c.what;
        EXPECT_EQ(s.levels, c.wantLevel - c.level) << c.what;
        EXPECT_EQ(s.coins, c.coins - c.wantCoinsLeft) << c.what;
        EXPECT_EQ(h.leavesPoint, 0) << c.what << ": every point is spent";
    }
}

TEST(Spending, PointsGoToTheLowestAttributeWithStaminaFirst)
{
    StructDef::SHERO h;
    h.leavesPoint = 8; // one round of six, then the first two of the order again
    EXPECT_EQ(spend(h).points, 8);
    EXPECT_EQ(AttributeSteps::step(h, EATTR_MAX_LEFE), 3);
    EXPECT_EQ(AttributeSteps::step(h, EATTR_RECOVER), 3);
    for (EAttribute a : {EATTR_KEEP, EATTR_EAT_SPEED, EATTR_CONTROL, EATTR_QUALITY})
        EXPECT_EQ(AttributeSteps::step(h, a), 2) << a;
    EXPECT_EQ(h.maxLefe, 208);

    // A full attribute is passed over; with all full the points stay unspent.
    StructDef::SHERO full;
    for (EAttribute a : progression::kRaiseOrder) AttributeSteps::setStep(full, a, AttributeSteps::kMaxStep);
    AttributeSteps::setStep(full, EATTR_QUALITY, AttributeSteps::kMaxStep - 1);
    full.leavesPoint = 3;
    EXPECT_EQ(spend(full).points, 1);
    EXPECT_EQ(AttributeSteps::step(full, EATTR_QUALITY), AttributeSteps::kMaxStep);
    EXPECT_EQ(full.leavesPoint, 2);
}

} // namespace
