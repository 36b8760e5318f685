// A frog sitting in the level that shoots its tongue at flies.
#pragma once

#include "Classes/Barriers/CBarrier.h"

/// A frog sitting in the level that shoots its tongue at flies. For now it behaves as a plain barrier: it is placed, drawn, updated and dropped behind the
/// screen; its own behaviour is still to come.
class CBarrierFrog : public CBarrier {
public:
    /// A new one showing `animationName`, autoreleased; null for an unknown armature.
    static CBarrierFrog* create(const char* animationName);

    /// The base setup.
    virtual void __initParams();

private:
    CBarrierFrog() = default;
};
