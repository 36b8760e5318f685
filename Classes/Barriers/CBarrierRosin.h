// A rosin ball falling through turned levels.
#pragma once

#include "Classes/Barriers/CBarrier.h"

/// A rosin ball falling through turned levels. For now it behaves as a plain barrier: it is placed, drawn, updated and dropped behind the
/// screen; its own behaviour is still to come.
class CBarrierRosin : public CBarrier {
public:
    /// A new one showing `animationName`, autoreleased; null for an unknown armature.
    static CBarrierRosin* create(const char* animationName);

    /// The base setup.
    virtual void __initParams();

private:
    CBarrierRosin() = default;
};
