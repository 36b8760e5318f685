// A piece of a sewage stream falling from a pipe: kills any fly it touches.
#pragma once

#include "Classes/Barriers/CBarrier.h"

/// A piece of a sewage stream falling from a pipe. It loops its animation in place, sounds at the end of each loop
/// while on screen and kills every fly whose rectangle meets its own, unless it is scenery (the pipe mouth).
class CBarrierWater : public CBarrier {
public:
    /// A new one showing `animationName`, looping, autoreleased; null for an unknown armature.
    static CBarrierWater* create(const char* animationName);

    /// The kill test; pieces stay in place until the level ends.
    void updateSelf(float dt) override;
    float getSpeed() override;
    void setSpeed(float value) override;
    CHero* getEatedBarrier() override;
    void setEatedBarrier(CHero* hero) override;
    /// Whether the piece is deadly; false makes it scenery.
    bool getIsOperate() override;
    void setIsOperate(bool operate) override;

    /// Whether the piece plays the loop sound.
    virtual bool getplaySound();
    virtual void setplaySound(bool play);
    /// The base setup, full scale, a narrower hit rectangle and the loop handler.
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
    CBarrierWater() = default;
    /// Restarts the loop and sounds it while on screen.
    void __onMovementCallback(engine::Armature* armature, engine::MovementEventType type, const std::string& movement);

    bool playSound = true;
    CHero* eatedBarrier = nullptr;
    bool isOperate = true;
    engine::Vec2 aimPoint;
    float angle = 0;
    float speed = 0;
};
