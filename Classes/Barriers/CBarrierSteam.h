// An exhaust jet blowing from a vent at an angle: kills any fly it touches.
#pragma once

#include "Classes/Barriers/CBarrier.h"

/// An exhaust jet blowing from a vent at an angle. It loops its animation in place, sounds at the end of each loop
/// while on screen and kills every fly whose rectangle meets its own; the player's fly dies with its current death.
class CBarrierSteam : public CBarrier {
public:
    /// A new one showing `animationName`, looping, autoreleased; null for an unknown armature.
    static CBarrierSteam* create(const char* animationName);

    /// The kill test; jets stay in place until the level ends.
    void updateSelf(float dt) override;
    float getSpeed() override;
    void setSpeed(float value) override;
    CHero* getEatedBarrier() override;
    void setEatedBarrier(CHero* hero) override;
    /// Whether the jet is deadly; false makes it scenery.
    bool getIsOperate() override;
    void setIsOperate(bool operate) override;

    /// The base setup, full scale, a half-size hit rectangle and the loop handler.
    virtual void __initParams();
    /// Properties the behaviour does not use.
    virtual engine::Vec2 getAimPoint();
    virtual void setAimPoint(engine::Vec2 point);
    virtual float getAngle();
    virtual void setAngle(float value);

    /// The bounding box shrunk about its centre by the width and height factors.
    engine::Rect getAtlasRect();
    /// Whether the hit rectangle meets `rect`.
    bool isContanitRect(engine::Rect rect);

private:
    CBarrierSteam() = default;
    /// Restarts the loop and sounds it while on screen.
    void __onMovementCallback(engine::Armature* armature, engine::MovementEventType type, const std::string& movement);

    CHero* eatedBarrier = nullptr;
    bool isOperate = true;
    engine::Vec2 aimPoint;
    float angle = 0;
    float speed = 0;
};
