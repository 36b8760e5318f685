// A spider web hanging in place.
#pragma once

#include "Classes/Barriers/CBarrier.h"

/// A spider web hanging in place. For now it behaves as a plain barrier: it is placed, drawn, updated and dropped behind the
/// screen; its own behaviour is still to come.
class CBarrierNetwork : public CBarrier {
public:
    /// A new one showing `animationName`, autoreleased; null for an unknown armature.
    static CBarrierNetwork* create(const char* animationName);

    /// The base setup.
    virtual void __initParams();

private:
    CBarrierNetwork() = default;
};
