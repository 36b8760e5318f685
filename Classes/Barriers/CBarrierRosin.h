// A rosin ball falling through turned levels: its impact glues the fly it hits, which is then lost.
#pragma once

#include "Classes/Barriers/CBarrier.h"
#include "engine/base/RefPtr.h"

/// A rosin ball falling through turned levels. It plays its fall and its impact once; during the impact it glues one
/// fly, which plays its stuck movement and is then lost: the player's fly ends the run, a companion leaves.
/// A ball that hit nothing stays on its last frame.
class CBarrierRosin : public CBarrier {
public:
    /// A new one showing `animationName`, falling, autoreleased; null for an unknown armature.
    static CBarrierRosin* create(const char* animationName);

    /// Finishes a glued fly, then tests for a hit.
    void updateSelf(float dt) override;
    float getSpeed() override;
    void setSpeed(float value) override;
    /// The glued fly, or null.
    CHero* getEatedBarrier() override;
    void setEatedBarrier(CHero* hero) override;
    /// Whether it can still hit.
    bool getIsOperate() override;
    void setIsOperate(bool operate) override;

    /// The base setup.
    virtual void __initParams();

private:
    CBarrierRosin() = default;
    /// The hit test, during the impact only.
    void SportToEat();
    /// Once the glued fly's stuck movement has ended: the fly is lost and the ball leaves.
    void chasePrey();

    CHero* eatedBarrier = nullptr;
    bool isOperate = true;
    float speed = 0;
    // Keeps the glued fly alive while the ball waits on its movement.
    engine::RefPtr<CHero> m_gluedHold;
};
