// A spider that casts threads and nets at flies.
#pragma once

#include "Classes/Barriers/CBarrierSpider.h"
#include "engine/base/RefPtr.h"
#include "engine/render/Sprite.h"

/// A spider that patrols, spits a thread at a fly that comes near and opens a net where it lands. A fly inside
/// the net as it opens is dragged off the screen. The big-form fly or a fly at full quality can ram it.
class CBarrierSaWangSpider : public CBarrierSpider {
public:
    /// A new one showing `animationName`, autoreleased; null for an unknown armature.
    static CBarrierSaWangSpider* create(const char* animationName);
    /// Takes a net or thread still out off the map, unless the whole game is going away.
    ~CBarrierSaWangSpider() override;

    /// The base setup, then scale 0.4 and a 180-point patrol circle (45 before the new player's tutorial).
    virtual void __initParams();

    /// Patrol, sense, spit, open the net, drag, or slide after a ram.
    void updateSelf(float dt) override;

    /// Held still while a tutorial page is open; unlike dying, it comes back to life when let go.
    void setIsFrozen(bool frozen) { isFrozen = frozen; }
    bool getIsFrozen() const { return isFrozen; }

    /// The open net on the map, or null.
    engine::Armature* getNetArmature() const { return netArmature.get(); }
    /// The thread in flight, or null.
    engine::Sprite* getThreadSprite() const { return threadSprite.get(); }

private:
    CBarrierSaWangSpider() : CBarrierSpider("sangwangzhuxuanyun") {}
    bool __canRam(CHeroMain* hero) override;
    void __countDown(float dt);
    void __SportToEat();
    void __castNet();
    void __catchFeedSucess(float dt);
    void __bullet(float dt);
    void __SportInrect(float dt);
    void __closeNet();

    // Held so a map torn down first cannot leave them dangling.
    engine::RefPtr<engine::Armature> netArmature;
    float netTimer = 0;
    engine::RefPtr<engine::Sprite> threadSprite;
    bool threadLanded = false;
    bool isFrozen = false;
};
