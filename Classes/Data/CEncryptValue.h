// A number kept masked in memory so coin and gem counts never stand there in plain form.
#pragma once

#include <cstdint>
#include <type_traits>

/// An integer held as (value XOR mask) and a random mask; only CEncryptValue<int> is built.
template <class T>
class CEncryptValue {
    static_assert(std::is_integral<T>::value && sizeof(T) == 4, "CEncryptValue holds a 32-bit integer");

public:
    /// Holds 0 (no mask drawn, so building records never consumes random draws).
    CEncryptValue() = default;
    /// Holds `value` under a freshly drawn mask.
    CEncryptValue(T value);
    /// Stores `value` under a freshly drawn mask.
    CEncryptValue& operator=(T value);

    /// The true value.
    T getValue() const { return static_cast<T>(m_tValue ^ m_tMask); }
    /// The true value, so balances compare like plain numbers.
    operator T() const { return getValue(); }
    /// Adds `delta` (clamped to the range of T), re-masks under a new mask, returns the new masked word.
    T offset(T delta);

    /// The masked word as stored.
    T getMaskedValue() const { return m_tValue; }
    /// The mask as stored.
    T getMask() const { return m_tMask; }

private:
    void store(T value);

    // Masked value first, then the mask: the record layout other code copies word for word.
    T m_tValue = 0;
    T m_tMask = 0;
};

extern template class CEncryptValue<int>;
