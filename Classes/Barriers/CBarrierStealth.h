// A power bubble holding a transformation, invisibility, a guardian puppet or a dash.
#pragma once

#include "Classes/Barriers/CBarrier.h"

/// A power bubble holding a transformation, invisibility, a guardian puppet or a dash, drawn at random when the level builds it. Only the player's fly picks it
/// up; the bubble is used up even when the fly refuses its power-up.
class CBarrierStealth : public CBarrier {
public:
    /// A bubble with a power-up drawn at random, autoreleased; null when its animation is missing.
    static CBarrierStealth* create();
    /// The animation (and power-up) a draw r in 0..99 gives.
    static const char* choosePowerUp(long r);

    /// The pick-up test, run on every update step.
    void updateSelf(float dt) override;
    float getSpeed() override;
    void setSpeed(float value) override;
    CHero* getEatedBarrier() override;
    void setEatedBarrier(CHero* hero) override;
    bool getIsOperate() override;
    void setIsOperate(bool operate) override;
    /// Base setup at full scale.
    virtual void __initParams();
    /// Not used by the bubble.
    virtual engine::Vec2 getAimPoint();
    virtual void setAimPoint(engine::Vec2 point);
    virtual float getAngle();
    virtual void setAngle(float value);

private:
    CBarrierStealth() = default;
    void __applyPowerUp();

    CHero* eatedBarrierOwn = nullptr;
    bool isOperateOwn = true;
    engine::Vec2 aimPoint;
    float angle = 0;
    float speedOwn = 0;
};
