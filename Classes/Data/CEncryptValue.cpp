// The masked number's operations, and the masks' own generator.
#include "Classes/Data/CEncryptValue.h"

#include "engine/platform/Clock.h"

#include <chrono>
#include <deque>
#include <exception>
#include <limits>
#include <random>

namespace {

// Masks only have to vary; they must not come from the gameplay stream, whose draws a replay
// and a test's script count on. Game thread only, like that stream.
struct MaskSource {
    std::mt19937 generator{seed()};
    std::deque<std::uint32_t> script;

    static std::uint32_t seed()
    {
        try {
            return std::random_device{}();
        } catch (const std::exception&) {
            // No entropy source (a bare container): the time still varies between starts.
            auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
            return static_cast<std::uint32_t>(ticks) ^ static_cast<std::uint32_t>(engine::Clock::now());
        }
    }

    std::uint32_t next()
    {
        if (script.empty()) return static_cast<std::uint32_t>(generator());
        std::uint32_t m = script.front();
        script.pop_front();
        return m;
    }
};

MaskSource& masks()
{
    static MaskSource source;
    return source;
}

} // namespace

template <class T>
CEncryptValue<T>::CEncryptValue(T value)
{
    store(value);
}

template <class T>
CEncryptValue<T>& CEncryptValue<T>::operator=(T value)
{
    store(value);
    return *this;
}

template <class T>
T CEncryptValue<T>::offset(T delta)
{
    // Sum in 64 bits and clamp: a balance must never wrap round to a huge or negative number.
    long long sum = static_cast<long long>(getValue()) + static_cast<long long>(delta);
    if (sum > std::numeric_limits<T>::max()) sum = std::numeric_limits<T>::max();
    if (sum < std::numeric_limits<T>::min()) sum = std::numeric_limits<T>::min();
    store(static_cast<T>(sum));
    return m_tValue;
}

template <class T>
void CEncryptValue<T>::store(T value)
{
    m_tMask = static_cast<T>(masks().next());
    m_tValue = static_cast<T>(value ^ m_tMask);
}

template <class T>
void CEncryptValue<T>::scriptMasks(const std::vector<T>& list)
{
    for (T m : list) masks().script.push_back(static_cast<std::uint32_t>(m));
}

template <class T>
void CEncryptValue<T>::clearMaskScript()
{
    masks().script.clear();
}

template <class T>
std::size_t CEncryptValue<T>::scriptedMasksLeft()
{
    return masks().script.size();
}

template class CEncryptValue<int>;
