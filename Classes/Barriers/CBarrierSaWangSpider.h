// A spider that casts threads and nets at flies.
#pragma once

#include "Classes/Barriers/CBarrier.h"

/// A spider that casts threads and nets at flies. For now it behaves as a plain barrier: it is placed, drawn, updated and dropped behind the
/// screen; its own behaviour is still to come.
class CBarrierSaWangSpider : public CBarrier {
public:
    /// A new one showing `animationName`, autoreleased; null for an unknown armature.
    static CBarrierSaWangSpider* create(const char* animationName);

    /// The base setup.
    virtual void __initParams();

private:
    CBarrierSaWangSpider() = default;
};
