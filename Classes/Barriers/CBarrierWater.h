// A piece of a sewage stream falling from a pipe.
#pragma once

#include "Classes/Barriers/CBarrier.h"

/// A piece of a sewage stream falling from a pipe. For now it behaves as a plain barrier: it is placed, drawn, updated and dropped behind the
/// screen; its own behaviour is still to come.
class CBarrierWater : public CBarrier {
public:
    /// A new one showing `animationName`, autoreleased; null for an unknown armature.
    static CBarrierWater* create(const char* animationName);

    /// Whether the piece plays the loop sound.
    virtual bool getplaySound();
    virtual void setplaySound(bool play);
    /// The base setup.
    virtual void __initParams();

private:
    CBarrierWater() = default;
    bool playSound = true;
};
