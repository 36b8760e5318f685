// A spider that patrols its range and charges flies.
#pragma once

#include "Classes/Barriers/CBarrier.h"
#include "Classes/Barriers/HazardContacts.h"

class CHeroMain;

/// A spider that wanders inside a small circle, charges at a fly that comes near and carries it off the screen.
/// A fly in its big form can ram it; a fly with a guardian survives the grab and the spider fades away.
class CBarrierXunLuoSpider : public CBarrier {
public:
    /// A new one showing `animationName`, autoreleased; null for an unknown armature.
    static CBarrierXunLuoSpider* create(const char* animationName);

    /// The base setup, then scale 0.4 and a 100-point patrol circle.
    virtual void __initParams();
    /// Spider minus fly at the last ram, whole points per axis.
    virtual int getDirectionX();
    virtual void setDirectionX(int value);
    virtual int getDirectionY();
    virtual void setDirectionY(int value);
    /// Where the prey was when the charge began.
    virtual engine::Vec2 getAimPoint();
    virtual void setAimPoint(engine::Vec2 point);
    /// Direction from the aim point to the spider, radians.
    virtual float getAngle();
    virtual void setAngle(float value);
    /// Rammed: sliding or stunned.
    virtual bool getIsBeiZhuang();
    virtual void setIsBeiZhuang(bool value);
    /// The ram was strong enough to stun.
    virtual bool getIsYun();
    virtual void setIsYun(bool value);

    /// Patrol, sense, charge, carry, or slide after a ram.
    void updateSelf(float dt) override;
    /// 0.3 s after a ram: the patrol circle moves here; a strong ram stuns.
    void updateStatusToDizinessOnce(float dt);
    /// 1.5 s into a stun: back to work.
    void updateOperateStatusOnce(float dt);

    /// Displacement per update step on the current patrol heading.
    engine::Vec2 getPatrolStep() const { return patrol.step; }
    /// Whether it is fading out after meeting a guardian.
    bool getIsDying() const { return isDying; }

private:
    CBarrierXunLuoSpider() = default;
    void __checkIsCrashedWithHeroMain(float dt);
    void __dealWithDistance();
    void __SportToEat();
    void __chasePrey(float dt);
    void __catchFeedSucess(float dt);
    void __SportInrect(float dt);
    void __backToPatrol();

    engine::Vec2 bumpSlide;
    int directionX = 0;
    int directionY = 0;
    engine::Vec2 aimPoint;
    float angle = 0;
    bool isBeiZhuang = false;
    bool isYun = false;
    SpiderPatrol patrol;
    bool isDying = false;
    float slideFactor = 0.00005f;
};
