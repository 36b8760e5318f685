// The random seam: scripted draws come first, then the C library's generator carries on untouched.
#include "engine/platform/Random.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::Random;

// Draws one value at a time, so scripted values and generator values come back in the order a
// caller would meet them.
std::vector<long> draws(int n)
{
    std::vector<long> out;
    for (int i = 0; i < n; ++i) out.push_back(Random::lrand48());
    return out;
}

TEST(Random, ScriptedDrawsComeFirstAndDoNotDisturbTheGenerator)
{
    // The script is static state shared by every test in the process. A leftover draw would
    // otherwise pass for generator output in `plain`.
    Random::clearScript();
    Random::srand48(42);
    std::vector<long> plain = draws(3);

    // The same seed goes in before the script. If scripted draws also advanced the generator, the
    // last comparison would be three draws off.
    Random::srand48(42);
    Random::scriptDraws({5, 0});
    Random::scriptDraws({2147483647});  // a second script queues behind the first
    EXPECT_EQ(Random::scriptedLeft(), 3u);
    EXPECT_EQ(draws(3), (std::vector<long>{5, 0, 2147483647}));
    EXPECT_EQ(Random::scriptedLeft(), 0u);
    EXPECT_EQ(draws(3), plain);
}

TEST(Random, ScriptedDrawsFeedTheFractionalDrawToo)
{
    Random::clearScript();
    // The fraction is the scripted value over 2^31: 1073741824 / 2147483648 is exactly 0.5, and
    // 2147483647 lands just below 1.
    Random::scriptDraws({0, 1073741824, 2147483647});
    EXPECT_DOUBLE_EQ(Random::drand48(), 0.0);
    EXPECT_DOUBLE_EQ(Random::drand48(), 0.5);
    double last = Random::drand48();
    EXPECT_LT(last, 1.0);
    EXPECT_GT(last, 0.999999);
    // The three scripted values are used up, so these draws come from the generator and must keep
    // to the same half-open range.
    for (int i = 0; i < 100; ++i) {
        double d = Random::drand48();
        EXPECT_GE(d, 0.0);
        EXPECT_LT(d, 1.0);
    }
}

TEST(Random, ClearingTheScriptDropsWhatIsLeft)
{
    Random::srand48(7);
    long first = Random::lrand48();
    Random::srand48(7);
    Random::scriptDraws({1, 2, 3});
    EXPECT_EQ(Random::lrand48(), 1);
    // 2 and 3 are still queued here. The scripted 1 took nothing from the generator, so the next
    // draw is its first for seed 7.
    Random::clearScript();
    EXPECT_EQ(Random::scriptedLeft(), 0u);
    EXPECT_EQ(Random::lrand48(), first);
}

} // namespace

TEST(Random, ARunSeedSteersReseedsFromAFixedClock)
{
    // The game reseeds from the clock; a reproducible run fixes the clock, so only the run seed
    // can tell two runs apart.
    const long clock = 1767225600;
    // The run seed must be set before srand48, since it acts on the reseed, and is cleared after
    // the draws so the next call starts without one. A null pointer means no run seed, because 0
    // is a usable value.
    auto afterReseed = [&](const long* run) {
        if (run) Random::setRunSeed(*run);
        Random::srand48(clock);
        std::vector<long> out = draws(4);
        Random::clearRunSeed();
        return out;
    };
    const long one = 1, two = 2, seventySeven = 77, zero = 0;
    std::vector<long> plain = afterReseed(nullptr);
    EXPECT_EQ(afterReseed(&one), afterReseed(&one)) << "the same run seed replays";
    EXPECT_NE(afterReseed(&one), afterReseed(&two));
    EXPECT_NE(afterReseed(&two), afterReseed(&seventySeven));
    EXPECT_NE(afterReseed(&zero), plain) << "a seed of 0 is a seed too";
    EXPECT_EQ(afterReseed(nullptr), plain) << "cleared: seeds are used as given";
    Random::srand48(clock);
    EXPECT_EQ(draws(4), plain);
}
