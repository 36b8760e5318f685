// A companion fly that shares the level with the player's fly.
#pragma once

#include "Classes/Flies/CHero.h"

class CBarrierFood;

/// A computer-driven fly: it wanders inside the screen, dives for the first food it sees, eats it, and
/// is pushed apart from the player's fly when rammed; whichever fly is smaller and was rammed hard gets dizzy.
class CHeroAround : public CHero {
public:
    /// A companion showing `animationName`, autoreleased; null for an unknown armature.
    static CHeroAround* create(const char* animationName);

    void removeSelf() override;
    void die(const char* movement) override;
    void eat(const char* movement) override;
    void fly(const char* movement) override;
    void catched(const char* movement) override;
    void diziness(const char* movement) override;
    void updateOperateStatusOnce(float dt) override;
    void updateStatusToDizinessOnce(float dt) override;
    void onEnter() override;
    void onExit() override;

    /// Whether the game layer may run this companion's per-frame update.
    virtual bool getIsCanCalUpdateSelf();
    virtual void setIsCanCalUpdateSelf(bool value);
    /// The food it is heading for (not owned), or null; only a food of the level being played can be one.
    virtual CBarrierFood* getMyFoot();
    virtual void setMyFoot(CBarrierFood* food);

    /// Base defaults, flying, no push.
    void _initParams();
    /// Lets the companion update itself once its entrance move is over.
    void offsetUpdateSelf();
    /// Per-frame step: wandering, diving, collisions, leaving the level.
    void updateSelf(float dt);
    /// Dives towards its food at 400 points per second.
    void spurt();

    /// Direction of the last dive, in radians.
    float getAngle() const { return angle; }
    /// Frames left before a new wandering direction.
    float getWanderCount() const { return wanderCount; }
    /// Displacement per wandering frame.
    engine::Vec2 getWanderStep() const { return wanderStep; }

    /// Whether the barrier's x lies inside the visible screen by half its width.
    bool __isBarrierInScreen(engine::Node* barrier);
    /// Collision with the player's fly.
    void __checkIsCrashedWithHeroMain(float dt);
    /// Pushes both flies apart after a collision.
    void __dealWithDistance();
    /// The player's dizziness check after a collision.
    void __heroDizinessCall();
    /// The companion's dizziness check after a collision.
    void __npcDizinessCall();
    /// An emote bubble over the companion.
    void __showLittleFace(const char* frameName);

private:
    CHeroAround() = default;
    void __drawWanderStep(float dt);
    void __lookForFood();

    bool isCanCalUpdateSelf = false;
    CBarrierFood* myFoot = nullptr;
    // The same food as a node on the map, which is all a companion needs of it.
    engine::Node* myFootNode = nullptr;
    float angle = 0;
    float wanderCount = 0;
    engine::Vec2 wanderStep;
};
