// A spider that patrols its range and charges flies.
#pragma once

#include "Classes/Barriers/CBarrierSpider.h"

class CHeroMain;

/// A spider that wanders inside a small circle, charges at a fly that comes near and carries it off the screen.
/// A fly in its big form can ram it; a fly with a guardian survives the grab and the spider fades away.
class CBarrierXunLuoSpider : public CBarrierSpider {
public:
    /// A new one showing `animationName`, autoreleased; null for an unknown armature.
    static CBarrierXunLuoSpider* create(const char* animationName);

    /// The base setup, then scale 0.4 and a 100-point patrol circle.
    virtual void __initParams();

    /// Patrol, sense, charge, carry, or slide after a ram.
    void updateSelf(float dt) override;

private:
    CBarrierXunLuoSpider() : CBarrierSpider("xunluozhuxuanyun") {}
    bool __canRam(CHeroMain* hero) override;
    void __SportToEat();
    void __chasePrey(float dt);
    void __catchFeedSucess(float dt);
    void __SportInrect(float dt);
    void __backToPatrol();
};
