// A drip falling through turned levels: its impact takes stamina and stuns the fly it hits.
#pragma once

#include "Classes/Barriers/CBarrier.h"

/// A drip falling through turned levels. It plays its fall and its impact once; during the impact it hits one fly,
/// which loses 50 stamina (the player's fly only) and is stunned for a second. It leaves when its animation ends.
class CBarrierDrip : public CBarrier {
public:
    /// A new one showing `animationName`, falling, autoreleased; null for an unknown armature.
    static CBarrierDrip* create(const char* animationName);

    /// Leaves once the animation has ended; before that, tests for a hit.
    void updateSelf(float dt) override;
    float getSpeed() override;
    void setSpeed(float value) override;
    /// The fly it hit, or null.
    CHero* getEatedBarrier() override;
    void setEatedBarrier(CHero* hero) override;
    /// Whether it can still hit.
    bool getIsOperate() override;
    void setIsOperate(bool operate) override;

    /// The base setup.
    virtual void __initParams();

private:
    CBarrierDrip() = default;
    /// The hit test, during the impact only.
    void SportToEat();
    /// The end of the stun, called back from the fly's shrink.
    void chasePrey();

    CHero* eatedBarrier = nullptr;
    bool isOperate = true;
    float speed = 0;
};
