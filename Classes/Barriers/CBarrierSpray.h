// What sewage and exhaust share: a looping stream in place that kills any fly it touches.
#pragma once

#include "Classes/Barriers/CBarrier.h"
#include "Classes/Data/TaskCounter.h"

/// A stream that loops its animation in place, sounds at the end of each loop while on screen and kills every
/// fly whose rectangle meets its own. The kinds name the loop, the sound, the task event and how the player's
/// fly dies.
class CBarrierSpray : public CBarrier {
public:
    /// The kill test; streams stay in place until the level ends.
    void updateSelf(float dt) override;
    float getSpeed() override;
    void setSpeed(float value) override;
    CHero* getEatedBarrier() override;
    void setEatedBarrier(CHero* hero) override;
    /// Whether the stream is deadly; false makes it scenery.
    bool getIsOperate() override;
    void setIsOperate(bool operate) override;

    /// Properties the behaviour does not use.
    virtual engine::Vec2 getAimPoint();
    virtual void setAimPoint(engine::Vec2 point);
    virtual float getAngle();
    virtual void setAngle(float value);

    /// The bounding box shrunk about its centre by the width and height factors.
    engine::Rect getAtlasRect();
    /// Whether the hit rectangle meets `rect`.
    bool isContanitRect(engine::Rect rect);

protected:
    /// `loop` is the movement played over and over, `sound` the effect at the end of each loop; a kill of the
    /// player's fly counts as `event`, in its own death movement when `ownDeathMovement`.
    CBarrierSpray(const char* loop, const char* sound, ETaskEvent event, bool ownDeathMovement)
        : loopMovement(loop), loopSound(sound), killEvent(event), ownDeath(ownDeathMovement)
    {
    }
    /// The base setup at full scale and the loop handler.
    void __initSpray();
    /// Starts the loop.
    void playLoop();

    const char* const loopMovement;
    const char* const loopSound;
    /// Whether the loop sounds.
    bool playSound = true;

private:
    /// Restarts the loop and sounds it while on screen.
    void __onMovementCallback(engine::Armature* armature, engine::MovementEventType type, const std::string& movement);

    const ETaskEvent killEvent;
    const bool ownDeath;
    CHero* eatedBarrier = nullptr;
    bool isOperate = true;
    engine::Vec2 aimPoint;
    float angle = 0;
    float speed = 0;
};
