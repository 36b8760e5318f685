// What both spiders share: their patrol, and being rammed and stunned by a strong fly.
#pragma once

#include "Classes/Barriers/CBarrier.h"
#include "Classes/Barriers/HazardContacts.h"

class CHeroMain;

/// A spider patrolling its circle. A strong enough player's fly that flies into it rams it: the spider slides
/// away from the fly, and after a long enough ram it is stunned for 1.5 s. The kinds say how they hunt.
class CBarrierSpider : public CBarrier {
public:
    /// Spider minus fly at the last ram, whole points per axis.
    virtual int getDirectionX();
    virtual void setDirectionX(int value);
    virtual int getDirectionY();
    virtual void setDirectionY(int value);
    /// Where the target was when sensed.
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

    /// 0.3 s after a ram: the patrol circle moves here; a strong ram stuns.
    void updateStatusToDizinessOnce(float dt);
    /// 1.5 s into a stun: back to work.
    void updateOperateStatusOnce(float dt);

    /// Displacement per update step on the current patrol heading.
    engine::Vec2 getPatrolStep() const { return patrol.step; }
    /// Whether it is fading out after meeting a guardian.
    bool getIsDying() const { return isDying; }

protected:
    /// `stunnedMovement` is the kind's stunned animation.
    explicit CBarrierSpider(const char* stunnedMovement) : stunned(stunnedMovement) {}
    /// The rammed part of an update step: slides while rammed (not while stunned), else checks for a new ram.
    /// True when the spider is rammed and the rest of the step does not run.
    bool __rammedStep(float dt);
    /// While patrolling: the player's fly when it can be caught and is inside the reaction range, else the
    /// first takeable companion inside it; null when none (or no level).
    CHero* __senseTarget();
    /// Stops patrolling and heads for where `target` is now.
    void __aimAt(CHero* target);
    /// A grabbed player's fly with a guardian uses it up and lives on, and the spider fades away: true then.
    bool __guardianSaves(CHeroMain* hero);
    /// Moves the held prey by `step`. Once it is off the screen the player's fly is caught for `catchReason`
    /// (counted as `event`) or a companion leaves the level, and the spider lets go: true then.
    bool __dragPrey(engine::Vec2 step, int catchReason, ETaskEvent event);
    /// Whether the player's fly is strong enough to ram the spider.
    virtual bool __canRam(CHeroMain* hero) = 0;

    engine::Vec2 aimPoint;
    float angle = 0;
    SpiderPatrol patrol;
    bool isDying = false;

private:
    void __checkIsCrashedWithHeroMain(float dt);
    void __dealWithDistance();

    const char* stunned;
    engine::Vec2 bumpSlide;
    int directionX = 0;
    int directionY = 0;
    bool isBeiZhuang = false;
    bool isYun = false;
    float slideFactor = 0.00005f;
};
