// The masked number: its stored words, fresh masks on every change, copies, and masks that keep
// out of the gameplay's random draws, in a unit and in a level.
#include "Classes/Data/CEncryptValue.h"

#include "tests/Classes/Flies/FlyWorld.h"

#include "Classes/Data/CDataTools.h"
#include "Classes/Data/CPropertyItem.h"
#include "Classes/Flies/CHeroAround.h"
#include "engine/platform/Random.h"
#include "engine/testing/Harness.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <vector>

namespace {

using Masked = CEncryptValue<int>;

class CEncryptValueTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        Masked::clearMaskScript();
        engine::Random::clearScript();
    }
};

TEST_F(CEncryptValueTest, StoresValueXorMaskUnderADrawnMask)
{
    Masked::scriptMasks({0x12345678});
    Masked coins(10000);
    EXPECT_EQ(coins.getMask(), 0x12345678);
    EXPECT_EQ(coins.getMaskedValue(), 10000 ^ 0x12345678);
    EXPECT_NE(coins.getMaskedValue(), 10000);
    EXPECT_EQ(coins.getValue(), 10000);
    EXPECT_EQ(Masked::scriptedMasksLeft(), 0u);

    // Masks use all 32 bits, the sign bit too.
    Masked::scriptMasks({INT_MIN | 0x0F0F0F0F});
    coins = -37;
    EXPECT_EQ(coins.getMask(), INT_MIN | 0x0F0F0F0F);
    EXPECT_GT(coins.getMaskedValue(), 0);
    EXPECT_EQ(coins.getValue(), -37);
    EXPECT_EQ(static_cast<int>(coins), -37);
}

TEST_F(CEncryptValueTest, DefaultHoldsZeroWithoutDrawing)
{
    Masked::scriptMasks({99});
    Masked v;
    EXPECT_EQ(v.getValue(), 0);
    EXPECT_EQ(Masked::scriptedMasksLeft(), 1u);
}

TEST_F(CEncryptValueTest, OffsetAddsAndRemasksEvenForZero)
{
    Masked::scriptMasks({1111, 2222, 3333});
    Masked gems(50);
    int masked = gems.offset(-20);
    EXPECT_EQ(gems.getValue(), 30);
    EXPECT_EQ(gems.getMask(), 2222);
    EXPECT_EQ(masked, gems.getMaskedValue());
    EXPECT_EQ(masked, 30 ^ 2222);

    int before = gems.getMaskedValue();
    gems.offset(0);
    EXPECT_EQ(gems.getValue(), 30);
    EXPECT_EQ(gems.getMask(), 3333);
    EXPECT_NE(gems.getMaskedValue(), before);
}

TEST_F(CEncryptValueTest, OffsetClampsInsteadOfWrapping)
{
    Masked v(INT_MAX - 5);
    v.offset(100);
    EXPECT_EQ(v.getValue(), INT_MAX);
    v = INT_MIN + 5;
    v.offset(-100);
    EXPECT_EQ(v.getValue(), INT_MIN);
}

TEST_F(CEncryptValueTest, CopiesKeepBothWordsAndEqualNumbersUsuallyDiffer)
{
    Masked a(777);
    Masked copy = a;
    EXPECT_EQ(copy.getMaskedValue(), a.getMaskedValue());
    EXPECT_EQ(copy.getMask(), a.getMask());
    EXPECT_EQ(copy.getValue(), 777);

    // Real draws: two holders of one number should almost never share their masked word.
    int same = 0;
    for (int i = 0; i < 20; ++i) {
        Masked b(777);
        if (b.getMaskedValue() == a.getMaskedValue()) ++same;
        EXPECT_EQ(b.getValue(), 777);
    }
    EXPECT_LT(same, 2);
}

// Everything that masks a number, down to a whole profile read and coin save, leaves the gameplay
// stream where it was: seeded draws go on in order and scripted ones stay queued.
TEST_F(CEncryptValueTest, MaskingNeverTakesAGameplayDraw)
{
    engine::Harness harness; // a writable folder for the profile
    struct Case {
        const char* what;
        std::function<void()> mask;
    };
    const Case cases[] = {
        {"construction", [] { Masked v(5); }},
        {"assignment",
         [] {
             Masked v;
             v = 6;
         }},
        {"offset", [] { Masked(7).offset(-3); }},
        {"a profile read and a coin save",
         [] {
             CPropertyItem item;
             CDataTools::getRoleData(&item);
             CDataTools::AlterHeroPropertyCoin(item.m_uProperty.pHero->coinmoney.getValue() + 10);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Random::srand48(2026);
        std::vector<long> plain;
        for (int i = 0; i < 4; ++i) plain.push_back(engine::Random::lrand48());
        engine::Random::srand48(2026);
        std::vector<long> withMasks{engine::Random::lrand48(), engine::Random::lrand48()};
        c.mask();
        withMasks.push_back(engine::Random::lrand48());
        withMasks.push_back(engine::Random::lrand48());
        EXPECT_EQ(withMasks, plain);

        engine::Random::scriptDraws({41, 42});
        c.mask();
        EXPECT_EQ(engine::Random::scriptedLeft(), 2u);
        EXPECT_EQ(engine::Random::lrand48(), 41);
        engine::Random::clearScript();
    }
}

// A level played twice from one seed: a save in the middle of the second play must not change
// where the companions, which wander by random draws, are a few seconds later.
struct MidLevelSaveTest : flytest::FlyWorld {
    std::vector<engine::Vec2> companionsAfterPlaying(bool saveMidway)
    {
        // Both plays replace a running scene, so both levels start on the same frame.
        harness.runScene(engine::Scene::create());
        startRun(flytest::kEmptyMap);
        engine::Random::srand48(2026);
        harness.step(60);
        if (saveMidway) {
            // What settling coins does to the saved profile.
            CPropertyItem* item = CPropertyItem::create();
            CDataTools::getRoleData(item);
            EXPECT_TRUE(CDataTools::AlterHeroPropertyCoin(item->m_uProperty.pHero->coinmoney.getValue() + 25));
        }
        harness.step(240);
        std::vector<engine::Vec2> where;
        for (const auto& npc : layer()->getHeroAroundInScreen()) where.push_back(npc->getPosition());
        return where;
    }

    // Leaves the level and sets the world up afresh; the saved profile stays as the first play left it.
    void leaveLevel()
    {
        FlyWorld::TearDown();
        FlyWorld::SetUp();
    }
};

TEST_F(MidLevelSaveTest, ASaveDuringALevelLeavesItsLaterDrawsAlone)
{
    const std::vector<engine::Vec2> plain = companionsAfterPlaying(false);
    leaveLevel();
    const std::vector<engine::Vec2> saved = companionsAfterPlaying(true);
    ASSERT_EQ(plain.size(), 2u);
    ASSERT_EQ(saved.size(), 2u);
    for (std::size_t i = 0; i < plain.size(); ++i) {
        EXPECT_EQ(saved[i].x, plain[i].x) << "companion " << i;
        EXPECT_EQ(saved[i].y, plain[i].y) << "companion " << i;
    }
}

} // namespace
