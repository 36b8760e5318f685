// A number kept masked in memory so coin and gem counts never stand there in plain form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

/// An integer held as (value XOR mask) and a random mask; only CEncryptValue<int> is built. Masks
/// come from a generator of their own: saving coins mid-level must not move the level's random draws.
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

    /// Queues masks that the next stores take, in order, before the generator is used again (tests).
    static void scriptMasks(const std::vector<T>& masks);
    /// Drops any scripted masks still queued.
    static void clearMaskScript();
    /// Scripted masks not yet taken.
    static std::size_t scriptedMasksLeft();

private:
    void store(T value);

    // Masked value first, then the mask: the record layout other code copies word for word.
    T m_tValue = 0;
    T m_tMask = 0;
};

extern template class CEncryptValue<int>;
