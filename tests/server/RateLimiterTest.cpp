#include "server/RateLimiter.h"

#include <gtest/gtest.h>

using namespace flyfeast::server;
using namespace std::chrono_literals;

namespace {

TEST(RateLimiter, BurstThenRefillPerAddress)
{
    RateLimiter limiter(10, 3);
    const auto t0 = RateLimiter::Clock::time_point{} + 100s;
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(limiter.allow("10.0.0.1", t0));
    EXPECT_FALSE(limiter.allow("10.0.0.1", t0));
    // Another address has its own bucket.
    EXPECT_TRUE(limiter.allow("10.0.0.2", t0));
    // One token comes back every 0.1 s, and no more than the burst ever waits.
    EXPECT_FALSE(limiter.allow("10.0.0.1", t0 + 50ms));
    EXPECT_TRUE(limiter.allow("10.0.0.1", t0 + 110ms));
    EXPECT_FALSE(limiter.allow("10.0.0.1", t0 + 110ms));
    const auto later = t0 + 1h;
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(limiter.allow("10.0.0.1", later));
    EXPECT_FALSE(limiter.allow("10.0.0.1", later));
    // A clock that steps back gives nothing extra.
    EXPECT_FALSE(limiter.allow("10.0.0.1", t0));
}

TEST(RateLimiter, ZeroRateIsNoLimit)
{
    RateLimiter limiter(0, 1);
    for (int i = 0; i < 1000; ++i) ASSERT_TRUE(limiter.allow("10.0.0.1"));
}

TEST(RateLimiter, ForgetsRefilledAddressesSoTheTableStaysBounded)
{
    RateLimiter limiter(1, 1);
    const auto t0 = RateLimiter::Clock::time_point{} + 100s;
    for (int i = 0; i < 70000; ++i) limiter.allow("10.1." + std::to_string(i), t0);
    EXPECT_GT(limiter.trackedAddresses(), 65536u);
    limiter.allow("10.2.0.1", t0 + 10s);
    EXPECT_LT(limiter.trackedAddresses(), 10u);
}

} // namespace
