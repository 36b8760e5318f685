// The masked number: its stored words, fresh masks on every change, and copies.
#include "Classes/Data/CEncryptValue.h"

#include "engine/platform/Random.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

class CEncryptValueTest : public ::testing::Test {
protected:
    void TearDown() override { engine::Random::clearScript(); }
};

TEST_F(CEncryptValueTest, StoresValueXorMaskUnderADrawnMask)
{
    engine::Random::scriptDraws({0x12345678});
    CEncryptValue<int> coins(10000);
    EXPECT_EQ(coins.getMask(), 0x12345678);
    EXPECT_EQ(coins.getMaskedValue(), 10000 ^ 0x12345678);
    EXPECT_NE(coins.getMaskedValue(), 10000);
    EXPECT_EQ(coins.getValue(), 10000);
    EXPECT_EQ(engine::Random::scriptedLeft(), 0u);

    engine::Random::scriptDraws({0x0F0F0F0F});
    coins = -37;
    EXPECT_EQ(coins.getMask(), 0x0F0F0F0F);
    EXPECT_EQ(coins.getValue(), -37);
    EXPECT_EQ(static_cast<int>(coins), -37);
}

TEST_F(CEncryptValueTest, DefaultHoldsZeroWithoutDrawing)
{
    engine::Random::scriptDraws({99});
    CEncryptValue<int> v;
    EXPECT_EQ(v.getValue(), 0);
    EXPECT_EQ(engine::Random::scriptedLeft(), 1u);
}

TEST_F(CEncryptValueTest, OffsetAddsAndRemasksEvenForZero)
{
    engine::Random::scriptDraws({1111, 2222, 3333});
    CEncryptValue<int> gems(50);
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
    CEncryptValue<int> v(INT_MAX - 5);
    v.offset(100);
    EXPECT_EQ(v.getValue(), INT_MAX);
    v = INT_MIN + 5;
    v.offset(-100);
    EXPECT_EQ(v.getValue(), INT_MIN);
}

TEST_F(CEncryptValueTest, CopiesKeepBothWordsAndEqualNumbersUsuallyDiffer)
{
    CEncryptValue<int> a(777);
    CEncryptValue<int> copy = a;
    EXPECT_EQ(copy.getMaskedValue(), a.getMaskedValue());
    EXPECT_EQ(copy.getMask(), a.getMask());
    EXPECT_EQ(copy.getValue(), 777);

    // Real draws: two holders of one number should almost never share their masked word.
    int same = 0;
    for (int i = 0; i < 20; ++i) {
        CEncryptValue<int> b(777);
        if (b.getMaskedValue() == a.getMaskedValue()) ++same;
        EXPECT_EQ(b.getValue(), 777);
    }
    EXPECT_LT(same, 2);
}

} // namespace
