// Wall clock with a test override.
#include "engine/platform/Clock.h"

#include <atomic>

namespace engine {

namespace {
// Time comes from the system clock unless a fake value is set; both variables are atomic, so
// threads may read while another sets them.
std::atomic<bool> g_fake{false};
std::atomic<std::time_t> g_fakeNow{0};
} // namespace

std::time_t Clock::now() { return g_fake ? g_fakeNow.load() : std::time(nullptr); }

void Clock::setFake(std::time_t t)
{
    // Stored before the flag, so a reader that sees faking on gets this time.
    g_fakeNow = t;
    g_fake = true;
}

void Clock::advance(long seconds) { setFake(now() + seconds); }

void Clock::useReal() { g_fake = false; }

bool Clock::isFake() { return g_fake; }

std::tm Clock::localTime(std::time_t t)
{
    std::tm result{};
    localtime_r(&t, &result);
    return result;
}

} // namespace engine
