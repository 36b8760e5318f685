// A sweet lying in the level; eaten sweets fill the meter that starts a dash.
#pragma once

#include "Classes/Barriers/CBarrier.h"

/// A sweet the player's fly picks up by touching it: 30 points, one more sweet for the results and a step
/// of the sweet meter, whose target starts a 10 s dash. While the magnet is on, sweets near the fly fly into it.
class CBarrierSweet : public CBarrier {
public:
    /// A new one showing `animationName`, autoreleased; null for an unknown armature.
    static CBarrierSweet* create(const char* animationName);

    /// The meter target of level `level` at `difficulty` (0 easy … 2 hard); 300 in challenge mode.
    static int sweetTarget(int level, int difficulty, bool challenge);
    /// The meter target of the run being played.
    static int currentSweetTarget();

    void updateSelf(float dt) override;
    float getSpeed() override;
    void setSpeed(float value) override;
    CHero* getEatedBarrier() override;
    void setEatedBarrier(CHero* hero) override;
    bool getIsOperate() override;
    void setIsOperate(bool operate) override;
    /// The base setup at full scale.
    virtual void __initParams();
    /// Not used by sweets.
    virtual engine::Vec2 getAimPoint();
    virtual void setAimPoint(engine::Vec2 point);
    /// Direction from the fly to the sweet while the magnet pulls it; 0 until first pulled.
    virtual float getAngle();
    virtual void setAngle(float value);

    /// Closer than 200 to the player's fly, with the sweet inside the visible screen.
    bool isPointInCircleScope(engine::Vec2 point);
    /// Whether the magnet may pull the sweet: in reach, or already being pulled.
    bool IsInFlyRect();

private:
    CBarrierSweet();
    void __pickUp();

    CHero* eatedBarrierOwn = nullptr;
    bool isOperateOwn = true;
    engine::Vec2 aimPoint;
    float angle = 0;
    float speedOwn = 0;
};
