// The masked number's operations; masks come from the game's one random seam.
#include "Classes/Data/CEncryptValue.h"

#include "engine/platform/Random.h"

#include <limits>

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
    m_tMask = static_cast<T>(engine::Random::lrand48());
    m_tValue = static_cast<T>(value ^ m_tMask);
}

template class CEncryptValue<int>;
