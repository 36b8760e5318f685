// What the power and prop bubbles share: the random draw of their content, the pick-up by the player's fly.
#pragma once

#include "Classes/Barriers/CBarrier.h"

class CHeroMain;

/// A bubble whose content is drawn at random when the level builds it. Only the player's fly picks it up;
/// the bubble is used up even when the fly refuses what it holds. The kinds say what the content does.
class CBarrierBubble : public CBarrier {
public:
    /// The pick-up test, run on every update step.
    void updateSelf(float dt) override;
    float getSpeed() override;
    void setSpeed(float value) override;
    CHero* getEatedBarrier() override;
    void setEatedBarrier(CHero* hero) override;
    bool getIsOperate() override;
    void setIsOperate(bool operate) override;
    /// Base setup at full scale.
    virtual void __initParams();
    /// Not used by the bubble.
    virtual engine::Vec2 getAimPoint();
    virtual void setAimPoint(engine::Vec2 point);
    virtual float getAngle();
    virtual void setAngle(float value);

protected:
    CBarrierBubble() = default;
    /// A draw in 0..99 for the content, after reseeding from the clock and the last draw.
    static long drawContent();
    /// Shows `animation` on a bubble just made with new: turned in a turned level, set up and playing;
    /// false (the bubble deleted) when the animation is missing.
    static bool initBubble(CBarrierBubble* fresh, const char* animation);
    /// Gives the player's fly what the bubble holds; it has just touched it.
    virtual void __applyPowerUp() = 0;
    /// After the HUD's icons show the fly's new flags; nothing by default.
    virtual void __afterPowerUp(CHeroMain* hero);

private:
    CHero* eatedBarrierOwn = nullptr;
    bool isOperateOwn = true;
    engine::Vec2 aimPoint;
    float angle = 0;
    float speedOwn = 0;
};
