// A prop bubble holding a foodie certificate or a sweet magnet.
#pragma once

#include "Classes/Barriers/CBarrierBubble.h"

/// A prop bubble holding a foodie certificate or a sweet magnet, drawn at random when the level builds it.
class CBarrierShapeshift : public CBarrierBubble {
public:
    /// A bubble with a power-up drawn at random, autoreleased; null when its animation is missing.
    static CBarrierShapeshift* create();
    /// The animation (and power-up) a draw r in 0..99 gives.
    static const char* choosePowerUp(long r);
    /// Base setup at full scale, with a hit rectangle half the bubble's size.
    void __initParams() override;

private:
    CBarrierShapeshift() = default;
    void __applyPowerUp() override;
    /// A certificate picked up speeds eating at once.
    void __afterPowerUp(CHeroMain* hero) override;
};
