// A piece of a sewage stream falling from a pipe: kills any fly it touches.
#pragma once

#include "Classes/Barriers/CBarrierSpray.h"

/// A piece of a sewage stream falling from a pipe, a stream with a narrower hit rectangle, unless it is scenery
/// (the pipe mouth).
class CBarrierWater : public CBarrierSpray {
public:
    /// A new one showing `animationName`, looping, autoreleased; null for an unknown armature.
    static CBarrierWater* create(const char* animationName);

    /// Whether the piece plays the loop sound.
    virtual bool getplaySound();
    virtual void setplaySound(bool play);
    /// The base setup, full scale, a narrower hit rectangle and the loop handler.
    virtual void __initParams();

private:
    CBarrierWater();
};
