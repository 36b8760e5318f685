// A spider that patrols its range and charges flies.
#pragma once

#include "Classes/Barriers/CBarrier.h"

/// A spider that patrols its range and charges flies. For now it behaves as a plain barrier: it is placed, drawn, updated and dropped behind the
/// screen; its own behaviour is still to come.
class CBarrierXunLuoSpider : public CBarrier {
public:
    /// A new one showing `animationName`, autoreleased; null for an unknown armature.
    static CBarrierXunLuoSpider* create(const char* animationName);

    /// The base setup.
    virtual void __initParams();

private:
    CBarrierXunLuoSpider() = default;
};
