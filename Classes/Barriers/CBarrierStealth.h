// A power bubble holding a transformation, invisibility, a guardian puppet or a dash.
#pragma once

#include "Classes/Barriers/CBarrierBubble.h"

/// A power bubble holding a transformation, invisibility, a guardian puppet or a dash, drawn at random when the level builds it.
class CBarrierStealth : public CBarrierBubble {
public:
    /// A bubble with a power-up drawn at random, autoreleased; null when its animation is missing.
    static CBarrierStealth* create();
    /// The animation (and power-up) a draw r in 0..99 gives.
    static const char* choosePowerUp(long r);

private:
    CBarrierStealth() = default;
    void __applyPowerUp() override;
};
