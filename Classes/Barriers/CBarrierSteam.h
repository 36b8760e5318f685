// An exhaust jet blowing from a vent at an angle.
#pragma once

#include "Classes/Barriers/CBarrier.h"

/// An exhaust jet blowing from a vent at an angle. For now it behaves as a plain barrier: it is placed, drawn, updated and dropped behind the
/// screen; its own behaviour is still to come.
class CBarrierSteam : public CBarrier {
public:
    /// A new one showing `animationName`, autoreleased; null for an unknown armature.
    static CBarrierSteam* create(const char* animationName);

    /// The base setup.
    virtual void __initParams();

private:
    CBarrierSteam() = default;
};
