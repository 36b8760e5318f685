// A spider that casts threads and nets at flies.
#pragma once

#include "Classes/Barriers/CBarrier.h"
#include "Classes/Barriers/HazardContacts.h"
#include "engine/base/RefPtr.h"
#include "engine/render/Sprite.h"

/// A spider that patrols, spits a thread at a fly that comes near and opens a net where it lands. A fly inside
/// the net as it opens is dragged off the screen. The big-form fly or a fly at full quality can ram it.
class CBarrierSaWangSpider : public CBarrier {
public:
    /// A new one showing `animationName`, autoreleased; null for an unknown armature.
    static CBarrierSaWangSpider* create(const char* animationName);
    /// Takes a net or thread still out off the map, unless the whole game is going away.
    ~CBarrierSaWangSpider() override;

    /// The base setup, then scale 0.4 and a 180-point patrol circle (45 before the new player's tutorial).
    virtual void __initParams();
    /// Spider minus fly at the last ram, whole points per axis.
    virtual int getDirectionX();
    virtual void setDirectionX(int value);
    virtual int getDirectionY();
    virtual void setDirectionY(int value);
    /// Where the target was when sensed; thread and net go there.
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

    /// Patrol, sense, spit, open the net, drag, or slide after a ram.
    void updateSelf(float dt) override;
    /// 0.3 s after a ram: the patrol circle moves here; a strong ram stuns.
    void updateStatusToDizinessOnce(float dt);
    /// 1.5 s into a stun: back to work.
    void updateOperateStatusOnce(float dt);

    /// The open net on the map, or null.
    engine::Armature* getNetArmature() const { return netArmature.get(); }
    /// The thread in flight, or null.
    engine::Sprite* getThreadSprite() const { return threadSprite.get(); }
    /// Whether it is fading out after meeting a guardian.
    bool getIsDying() const { return isDying; }

private:
    CBarrierSaWangSpider() = default;
    void __checkIsCrashedWithHeroMain(float dt);
    void __dealWithDistance();
    void __countDown(float dt);
    void __SportToEat();
    void __castNet();
    void __catchFeedSucess(float dt);
    void __bullet(float dt);
    void __SportInrect(float dt);
    void __closeNet();

    bool isDying = false;
    engine::Vec2 bumpSlide;
    int directionX = 0;
    int directionY = 0;
    engine::Vec2 aimPoint;
    float angle = 0;
    bool isBeiZhuang = false;
    bool isYun = false;
    // Held so a map torn down first cannot leave them dangling.
    engine::RefPtr<engine::Armature> netArmature;
    SpiderPatrol patrol;
    float netTimer = 0;
    engine::RefPtr<engine::Sprite> threadSprite;
    bool threadLanded = false;
    float slideFactor = 0.00005f;
};
