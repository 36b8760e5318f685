// Random draws with a scripted queue for tests.
#include "engine/platform/Random.h"

#include <cstdlib>
#include <deque>

namespace engine {

namespace {
// Serves random draws from a queue that a test fills, then from the C library once that queue is
// empty. The queue and the run seed are function-local statics shared by the whole process, so
// both stay in force until cleared.
std::deque<long>& script()
{
    static std::deque<long> s;
    return s;
}

struct RunSeed {
    bool set = false;
    unsigned long long mix = 0;
};

RunSeed& runSeed()
{
    static RunSeed r;
    return r;
}

// A bijective scramble, so neighbouring run seeds move every bit the generator keeps.
unsigned long long scramble(unsigned long long x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}
} // namespace

long Random::lrand48()
{
    if (!script().empty()) {
        long v = script().front();
        script().pop_front();
        return v;
    }
    return ::lrand48();
}

double Random::drand48()
{
    if (!script().empty()) {
        // Takes from the same queue as lrand48, so one scripted 1073741824 comes out as 0.5.
        return static_cast<double>(lrand48()) / 2147483648.0;
    }
    return ::drand48();
}

void Random::srand48(long seed)
{
    const RunSeed& r = runSeed();
    ::srand48(r.set ? static_cast<long>(static_cast<unsigned long long>(seed) ^ r.mix) : seed);
}

void Random::setRunSeed(long seed)
{
    // The mix has to be stored before srand48 runs, since srand48 reads it to seed the generator
    // again.
    runSeed().set = true;
    runSeed().mix = scramble(static_cast<unsigned long long>(seed));
    srand48(seed);
}

void Random::clearRunSeed() { runSeed() = RunSeed(); }

void Random::scriptDraws(const std::vector<long>& draws)
{
    script().insert(script().end(), draws.begin(), draws.end());
}

void Random::clearScript() { script().clear(); }

std::size_t Random::scriptedLeft() { return script().size(); }

} // namespace engine
