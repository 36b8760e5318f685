// A power bubble holding a transformation, invisibility, a guardian puppet or a dash.
#pragma once

#include "Classes/Barriers/CBarrier.h"

/// A power bubble holding a transformation, invisibility, a guardian puppet or a dash, drawn at random when the level builds it. For now it behaves as a plain barrier;
/// picking it up is still to come.
class CBarrierStealth : public CBarrier {
public:
    /// A bubble with a power-up drawn at random, autoreleased; null when its animation is missing.
    static CBarrierStealth* create();
    /// The animation (and power-up) a draw r in 0..99 gives.
    static const char* choosePowerUp(long r);

    /// Base setup at full scale.
    virtual void __initParams();

private:
    CBarrierStealth() = default;
};
