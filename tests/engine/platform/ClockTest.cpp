// The wall-clock seam: a fake time that tests set and advance, and the way back to the real clock.
#include "engine/platform/Clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

using engine::Clock;

// Switches the clock between real and fake time and checks what it reports, then checks the
// conversion to local time. The fake state is static and shared by the whole process, so the tests
// that use it return to real time at the end.
TEST(Clock, FakeTimeIsSetAdvancedAndReleased)
{
    Clock::setFake(1767225600);  // 2026-01-01 00:00:00 UTC
    EXPECT_TRUE(Clock::isFake());
    EXPECT_EQ(Clock::now(), 1767225600);
    Clock::advance(600);
    EXPECT_EQ(Clock::now(), 1767225600 + 600);
    Clock::advance(-3600);
    // The steps add up: 600 - 3600 = -3000 seconds from the start.
    EXPECT_EQ(Clock::now(), 1767225600 - 3000);

    Clock::useReal();
    EXPECT_FALSE(Clock::isFake());
    std::time_t real = std::time(nullptr);
    // The two readings are taken at slightly different moments, so a difference of up to 2 seconds
    // is accepted.
    EXPECT_LE(std::labs(Clock::now() - real), 2);
}

TEST(Clock, AdvancingTheRealClockStartsFakingFromNow)
{
    Clock::useReal();
    std::time_t before = std::time(nullptr);
    Clock::advance(86400);
    EXPECT_TRUE(Clock::isFake());
    EXPECT_GE(Clock::now(), before + 86400);
    EXPECT_LE(Clock::now(), before + 86400 + 2);
    Clock::useReal();
}

TEST(Clock, LocalTimeFollowsTheTimeZone)
{
    const char* saved = std::getenv("TZ");
    // The value is copied because setenv may invalidate the pointer from getenv; after that, saved
    // only tells whether TZ was set.
    std::string savedTz = saved ? saved : "";
    ::setenv("TZ", "Asia/Shanghai", 1);
    ::tzset();
    std::tm t = Clock::localTime(1767225600 - 60);  // 2025-12-31 23:59 UTC is 07:59 next day there
    EXPECT_EQ(t.tm_year + 1900, 2026);
    EXPECT_EQ(t.tm_mon, 0);
    EXPECT_EQ(t.tm_mday, 1);
    EXPECT_EQ(t.tm_hour, 7);
    EXPECT_EQ(t.tm_min, 59);
    if (saved) ::setenv("TZ", savedTz.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
}

} // namespace
