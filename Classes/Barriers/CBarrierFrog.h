// A frog sitting in the level that shoots its tongue at flies.
#pragma once

#include "Classes/Barriers/CBarrier.h"
#include "engine/base/RefPtr.h"
#include "engine/render/Sprite.h"

/// A frog that croaks while on screen, opens its mouth when a fly comes within reach and shoots its tongue at
/// whichever fly is still in reach when the mouth is open. It swallows companions and then rests for 2 s.
class CBarrierFrog : public CBarrier {
public:
    /// A new one showing `animationName`, autoreleased; null for an unknown armature.
    static CBarrierFrog* create(const char* animationName);
    /// Takes a tongue still out off the map, unless the whole game is going away.
    ~CBarrierFrog() override;

    /// The base setup, then scale 0.7 and no roaming.
    virtual void __initParams();
    /// Kept for the map's use; the frog's behaviour does not read it.
    virtual engine::Vec2 getAimPoint();
    virtual void setAimPoint(engine::Vec2 point);
    /// Direction from the prey to the frog when the tongue shot, radians.
    virtual float getAngle();
    virtual void setAngle(float value);
    /// The tongue while it is out, or null.
    virtual engine::Sprite* getSheTou();
    virtual void setSheTou(engine::Sprite* tongue);

    /// Croak, shoot the tongue, notice prey.
    void updateSelf(float dt) override;
    /// 1/6 s after the tongue shot: swallow, lose the player's fly, or meet a guardian.
    void countDown(float dt);
    /// 2.0 s after swallowing a companion: ready again.
    void haveRest(float dt);

    /// Whether it is fading out after meeting a guardian.
    bool getIsDying() const { return isDying; }

private:
    CBarrierFrog();
    void __chasePrey();
    void __SportToEat();
    bool __qualifies(CHero* fly);
    CHero* __findPrey();
    void __removeTongue();

    engine::Vec2 aimPoint;
    float angle = 0;
    // Held so a map torn down first cannot leave it dangling.
    engine::RefPtr<engine::Sprite> sheTou;
    bool isDying = false;
    bool faceShown = false;
};
