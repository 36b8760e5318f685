// A sweet lying in the level; eaten sweets fill the meter that starts a dash.
#pragma once

#include "Classes/Barriers/CBarrier.h"

/// A sweet lying in the level; eaten sweets fill the meter that starts a dash. For now it behaves as a plain barrier: it is placed, drawn, updated and dropped behind the
/// screen; its own behaviour is still to come.
class CBarrierSweet : public CBarrier {
public:
    /// A new one showing `animationName`, autoreleased; null for an unknown armature.
    static CBarrierSweet* create(const char* animationName);

    /// The base setup.
    virtual void __initParams();

private:
    CBarrierSweet() = default;
};
