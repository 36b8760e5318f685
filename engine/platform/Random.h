// The one seam through which the game draws random numbers (the lrand48 family).
#pragma once

#include <vector>

namespace engine {

/// lrand48/drand48/srand48, with draws a test can script in advance.
class Random {
public:
    /// A non-negative draw in [0, 2^31): the next scripted draw, else the C library's.
    static long lrand48();
    /// A draw in [0, 1): the next scripted draw divided by 2^31, else the C library's.
    static double drand48();
    /// Seeds the C library's generator (mixed with the run seed when one is set).
    static void srand48(long seed);
    /// Mixes `seed` into this and every later seeding until cleared, so draws the game seeds
    /// from the clock (which a reproducible run fixes) still follow the run's seed.
    static void setRunSeed(long seed);
    /// Seeds are used as given again.
    static void clearRunSeed();
    /// Queues draws to be returned, in order, before the generator is used again.
    static void scriptDraws(const std::vector<long>& draws);
    /// Drops any scripted draws still queued.
    static void clearScript();
    /// Scripted draws not yet taken.
    static std::size_t scriptedLeft();
};

} // namespace engine
