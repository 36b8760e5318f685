// The simulated player's shopping: level-ups as far as the purse goes, points spread evenly.
#include "tools/progression/Spending.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using progression::spend;

// Fields not set here keep SHERO's defaults, so a case depends only on level, coins and gems.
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
    // In the first case 10000 - 7800 = 2200 reaches level 13, and 2200 - 1400 = 800 reaches 14.
    // With a reserve of 1000 that last step would leave only 800, so the hero stays at 13 with
    // 2200. Of 45 gems, two levels take 40 and leave 5, and the coins are not touched.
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
        // spend changes the hero in place and returns what it used, so both are checked against
        // the same case.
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
    // A new hero's attributes begin at step 1. The first six points raise all of them to 2, and
    // the last two bring the first two of the order to 3.
    EXPECT_EQ(AttributeSteps::step(h, EATTR_MAX_LEFE), 3);
    EXPECT_EQ(AttributeSteps::step(h, EATTR_RECOVER), 3);
    for (EAttribute a : {EATTR_KEEP, EATTR_EAT_SPEED, EATTR_CONTROL, EATTR_QUALITY})
        EXPECT_EQ(AttributeSteps::step(h, a), 2) << a;
    EXPECT_EQ(h.maxLefe, 208);

    // A full attribute is passed over; with all full the points stay unspent.
    StructDef::SHERO full;
    for (EAttribute a : progression::kRaiseOrder) AttributeSteps::setStep(full, a, AttributeSteps::kMaxStep);
    // Quality alone has one step of room, so of the three points one is spent and two are left
    // over.
    AttributeSteps::setStep(full, EATTR_QUALITY, AttributeSteps::kMaxStep - 1);
    full.leavesPoint = 3;
    EXPECT_EQ(spend(full).points, 1);
    EXPECT_EQ(AttributeSteps::step(full, EATTR_QUALITY), AttributeSteps::kMaxStep);
    EXPECT_EQ(full.leavesPoint, 2);
}

} // namespace

namespace {

TEST(Spending, PropsAreBoughtOnceEachWhileThePursePays)
{
    using progression::PropOffer;
    // Offers are tried in list order, and true marks a price in gems. With 1000 coins and 9 gems
    // the guardian leaves 4 gems, and the other two leave 1000 - 400 - 250 = 350 coins.
    const std::vector<PropOffer> offers = {{PROP_SHOUHU, 5, true},
                                           {PROP_CHIHUOZHENGSHU, 400, false},
                                           {PROP_KUAIDAOWANLI, 250, false}};
    // With exactly 400 coins and 5 gems the first two offers empty both purses, so a price equal
    // to the purse must still be accepted and the third offer refused.
    struct Case {
        const char* what;
        int coins, gems, guardiansHeld;
        int wantCoins, wantGems, wantBought;
        int wantGuardians;
        bool wantFoodie, wantMagnet;
    } cases[] = {
        {"both purses full", 1000, 9, 0, 350, 4, 3, 1, true, true},
        // The foodie certificate is too dear, the magnet after it still fits.
        {"coins for the cheaper prop only", 300, 0, 0, 50, 0, 1, 0, false, true},
        {"a guardian already held is not bought again", 0, 9, 1, 0, 9, 0, 1, false, false},
        {"exactly the price", 400, 5, 0, 0, 0, 2, 1, true, false},
    };
    for (const Case& c : cases) {
        StructDef::SHERO h = heroWith(1, c.coins, c.gems);
        // Set before the purchase, since owning a prop is what makes buyProps pass it over even
        // with enough gems.
        h.shouhu = c.guardiansHeld;
        progression::Spent s = progression::buyProps(h, offers);
        EXPECT_EQ(h.coinmoney.getValue(), c.wantCoins) << c.what;
        EXPECT_EQ(h.jewel.getValue(), c.wantGems) << c.what;
        EXPECT_EQ(s.props, c.wantBought) << c.what;
        EXPECT_EQ(s.coins, c.coins - c.wantCoins) << c.what;
        EXPECT_EQ(s.gems, c.gems - c.wantGems) << c.what;
        EXPECT_EQ(progression::held(h, PROP_SHOUHU), c.wantGuardians) << c.what;
        EXPECT_EQ(h.chihuozhengshu, c.wantFoodie ? 1 : 0) << c.what;
        EXPECT_EQ(h.kuaidaowanli, c.wantMagnet ? 1 : 0) << c.what;
    }
}

} // namespace
