// The one seam through which the game reads the wall clock, so tests can set the date.
#pragma once

#include <ctime>

namespace engine {

/// Wall-clock time in seconds since the epoch, real or set by a test.
class Clock {
public:
    /// The current time: the real clock, or the fake one while set.
    static std::time_t now();
    /// Freezes the clock at `t` until advanced or released.
    static void setFake(std::time_t t);
    /// Moves a fake clock forward by `seconds` (starts faking at the real time if not yet fake).
    static void advance(long seconds);
    /// Returns to the real clock.
    static void useReal();
    /// Whether a fake time is in force.
    static bool isFake();
    /// The local calendar time of `t`.
    static std::tm localTime(std::time_t t);
};

} // namespace engine
