// A companion fly that shares the level with the player's fly.
#pragma once

#include "Classes/Flies/CHero.h"

class CBarrierFood;

/// A computer-driven fly. This version enters, flies along and leaves; wandering, diving for food and
/// colliding with the player's fly are still to come.
class CHeroAround : public CHero {
public:
    /// A companion showing `animationName`, autoreleased; null for an unknown armature.
    static CHeroAround* create(const char* animationName);

    /// Whether the game layer may run this companion's per-frame update.
    virtual bool getIsCanCalUpdateSelf();
    virtual void setIsCanCalUpdateSelf(bool value);
    /// The food it is heading for (not owned), or null.
    virtual CBarrierFood* getMyFoot();
    virtual void setMyFoot(CBarrierFood* food);

    void removeSelf() override;
    void die(const char* movement) override;
    void eat(const char* movement) override;
    void fly(const char* movement) override;
    void catched(const char* movement) override;
    void diziness(const char* movement) override;
    void updateOperateStatusOnce(float dt) override;
    void onEnter() override;
    void onExit() override;

    /// Base defaults, flying, no push.
    void _initParams();
    /// Lets the companion update itself once its entrance move is over.
    void offsetUpdateSelf();
    /// Per-frame step: leaves the level once outside the widened screen.
    void updateSelf(float dt);

private:
    CHeroAround() = default;

    bool isCanCalUpdateSelf = false;
    CBarrierFood* myFoot = nullptr;
    float angle = 0;
    float wanderCount = 0;
    engine::Vec2 wanderStep;
};
