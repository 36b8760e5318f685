// Random draws with a scripted queue for tests.
#include "engine/platform/Random.h"

#include <cstdlib>
#include <deque>

namespace engine {

namespace {
std::deque<long>& script()
{
    static std::deque<long> s;
    return s;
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
        return static_cast<double>(lrand48()) / 2147483648.0;
    }
    return ::drand48();
}

void Random::srand48(long seed) { ::srand48(seed); }

void Random::scriptDraws(const std::vector<long>& draws)
{
    script().insert(script().end(), draws.begin(), draws.end());
}

void Random::clearScript() { script().clear(); }

std::size_t Random::scriptedLeft() { return script().size(); }

} // namespace engine
