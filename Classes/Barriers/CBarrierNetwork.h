// A spider web hanging in place.
#pragma once

#include "Classes/Barriers/CBarrier.h"

/// A web that catches the first fly inside it, once in its life. The player's fly is lost two seconds later;
/// a companion is let go after a second; a fly with a guardian tears through and the web fades away.
class CBarrierNetwork : public CBarrier {
public:
    /// A new one showing `animationName`, autoreleased; null for an unknown armature.
    static CBarrierNetwork* create(const char* animationName);

    /// The base setup, then scale 1 and, in reversed levels, turned round.
    virtual void __initParams();
    /// The spider the web belongs to (not owned); no level sets it.
    virtual CBarrier* getBelongBarrier();
    virtual void setBelongBarrier(CBarrier* barrier);
    /// Kept for the map's use; the web's behaviour does not read it.
    virtual engine::Vec2 getAimPoint();
    virtual void setAimPoint(engine::Vec2 point);
    virtual float getAngle();
    virtual void setAngle(float value);

    /// The companion hold, then the catch test while the web can still catch.
    void updateSelf(float dt) override;
    /// 2.0 s after the player's fly stuck: the run is lost.
    void addOver(float dt);

    /// Whether it is fading out after a guardian tore it.
    bool getIsDying() const { return isDying; }

private:
    CBarrierNetwork() = default;
    void __chasePrey(float dt);
    void __SportToEat();

    CBarrier* belongBarrier = nullptr;
    engine::Vec2 aimPoint;
    float angle = 0;
    float holdTimer = 0;
    bool isDying = false;
};
