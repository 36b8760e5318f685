// A piece of food in the level: eaten by hovering for stamina, score and the eating bonus.
#pragma once

#include "Classes/Barriers/CBarrier.h"
#include "Classes/Flies/CHero.h"

class CHeroMain;

/// Food the flies eat. The player's fly must hover through a countdown, then takes `eatFootSpeed` units
/// every tenth of a second; companions nibble two units a tick on their own clock.
class CBarrierFood : public CBarrier {
public:
    /// Food of `size` units showing `animationName`, autoreleased; null for an unknown armature.
    static CBarrierFood* create(int size, const char* animationName);
    ~CBarrierFood() override;

    /// The bonus for `extraEaten` units eaten at full stamina with eating speed `eatSpeed`.
    static int bonusFor(int extraEaten, float eatSpeed);
    /// The stage (0 full … 3 crumbs) shown with `remaining` of `total` units left.
    static int stageFor(int remaining, int total);

    void updateSelf(float dt) override;
    float getSpeed() override;
    void setSpeed(float value) override;
    CHero* getEatedBarrier() override;
    void setEatedBarrier(CHero* hero) override;
    bool getIsOperate() override;
    void setIsOperate(bool operate) override;
    /// Base setup, full scale, a tighter rectangle and the hidden countdown.
    virtual void __initParams();
    /// Not used by food.
    virtual engine::Vec2 getAimPoint();
    virtual void setAimPoint(engine::Vec2 point);
    virtual float getAngle();
    virtual void setAngle(float value);

    /// Companions within reach start nibbling.
    void updateEat(float dt);
    /// One eating tick of the player's fly.
    void __EatFood(float dt);
    /// One companion tick.
    void __NPCEatFood(float dt);
    /// The countdown has run out.
    void __onMovementCallback(engine::Armature* armature, engine::MovementEventType type, const std::string& movement);
    /// The food's contact test: a circle around the food widened by half the width of `sz`.
    bool isContanitRect(engine::Vec2 centre, engine::Size sz, bool flag);

    /// Units left.
    int getRemaining() const { return remaining; }
    /// The food's size.
    int getTotal() const { return total; }
    /// The countdown (owned by the food), or null when its animation is missing.
    engine::Armature* getCountdown() const { return countdown; }
    /// The bonus of the current bout.
    int getBonus() const { return bonus; }

private:
    explicit CBarrierFood(int size);
    void __showStage();
    void __swallow(CHero* hero);
    void __endBout(CHero* hero);
    /// The player's fly has eaten the food up: the bonus shown, the fly back to what it did, the eating marks gone.
    void __finishMeal(CHeroMain* hero);
    void __releaseCompanions();
    void __hideCountdown();

    engine::Armature* countdown = nullptr;
    float eatInterval = 0.1f;
    int extraEaten = 0;
    int lastBonus = 0;
    int remaining = 0;
    int total = 0;
    EStatus savedStatus = STATUS_FLY;
    float countdownDone = 0;
    int bonus = 0;
    CHero* eatedBarrierOwn = nullptr;
    bool isOperateOwn = true;
    engine::Vec2 aimPoint;
    float angle = 0;
    float speedOwn = 0;
};
