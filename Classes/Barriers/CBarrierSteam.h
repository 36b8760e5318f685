// An exhaust jet blowing from a vent at an angle: kills any fly it touches.
#pragma once

#include "Classes/Barriers/CBarrierSpray.h"

/// An exhaust jet blowing from a vent at an angle, a stream with a half-size hit rectangle; the player's fly
/// dies with its current death.
class CBarrierSteam : public CBarrierSpray {
public:
    /// A new one showing `animationName`, looping, autoreleased; null for an unknown armature.
    static CBarrierSteam* create(const char* animationName);

    /// The base setup, full scale, a half-size hit rectangle and the loop handler.
    virtual void __initParams();

private:
    CBarrierSteam();
};
