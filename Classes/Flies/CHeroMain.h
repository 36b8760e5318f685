// The fly the player drags through the level: steering, movement, stamina, eating, dizziness, capture and death.
#pragma once

#include "Classes/Data/StructDef.h"
#include "Classes/Flies/CHero.h"
#include "engine/base/RefPtr.h"

#include <string>

namespace engine {
class LabelAtlas;
class ProgressTimer;
class Sprite;
} // namespace engine

/// The player's fly. One exists per process (the game manager keeps it); `show` makes display-only copies.
class CHeroMain : public CHero {
public:
    /// The prop and power-up flags: 0–7 brought from the profile, 8 the invincibility prop, 9–16 picked up.
    struct SPROPHEROMAIN {
        bool isShouHu = false;
        bool isQianNengYao = false;
        bool isShiWuZhuanHuanJi = false;
        bool isChiHuoZhengShu = false;
        bool isBianShen = false;
        bool isXingDongLiYao = false;
        bool isKuaiDaoWanLi = false;
        bool isQiaoKeLi = false;
        bool isWuDi = false;
        bool isShouHuTimely = false;
        bool isQianNengYaoTimely = false;
        bool isShiWuZhuanHuanJiTimely = false;
        bool isChiHuoZhengShuTimely = false;
        bool isBianShenTimely = false;
        bool isXingDongLiYaoTimely = false;
        bool isKuaiDaoWanLiTimely = false;
        bool isQiaoKeLiTimely = false;
    };

    /// Slots of the shared table of current movement names.
    enum EActionName { ACTION_FLY = 0, ACTION_WUDI, ACTION_EAT, ACTION_DEATH, ACTION_DIZZY, ACTION_DASH, ACTION_COUNT };

    /// The player's fly showing `animationName`, autoreleased; null for an unknown armature.
    static CHeroMain* create(const char* animationName);
    /// A display-only fly that never takes touches.
    static CHeroMain* show(const char* animationName);

    /// The current name in a slot of the movement table.
    static const char* getActionName(EActionName slot);
    /// Rewrites a slot (names longer than 19 characters are cut).
    static void setActionName(EActionName slot, const char* name);

    bool ccTouchBegan(engine::Touch* touch) override;
    void ccTouchMoved(engine::Touch* touch) override;
    void ccTouchEnded(engine::Touch* touch) override;
    /// Caught by a hazard: steering taken away and the run ends with `reason`.
    virtual void catched(const char* movement, int reason);
    /// Invisible-invincible mode.
    virtual void superHidden(const char* movement);
    /// The fly's copy of the profile record.
    virtual StructDef::SHERO getProperty();
    virtual void setProperty(StructDef::SHERO property);
    /// The run's score as the HUD totals it.
    virtual int getScore();
    virtual void setScore(int score);
    /// Sweets eaten in the run.
    virtual int getEatedSweetNums();
    void setEatedSweetNums(int count) { eatedSweetNums = count; }
    /// Sweets placed in the level.
    virtual int getAllSweetNums();
    virtual void setAllSweetNums(int count);
    /// The sweet meter.
    virtual int getSweetIntegral();
    virtual void setSweetIntegral(int value);
    /// Sum of the eating bonuses of the run.
    virtual int getEatFootAllForExtraAdd();
    virtual void setEatFootAllForExtraAdd(int value);
    /// Whether the fly is inside a pipe.
    virtual bool getIsInGuanZi();
    virtual void setIsInGuanZi(bool inside);
    /// 0 while the player holds the fly, 120 otherwise.
    virtual float getIntervalSpeed();
    /// The last drag step.
    virtual engine::Vec2 getDeltaPos();
    /// Food units taken per eating tick.
    virtual float getEatFootSpeed();
    virtual void setEatFootSpeed(float value);
    /// The prop and power-up flags.
    virtual SPROPHEROMAIN getPropHeroMain();
    virtual void setPropHeroMain(SPROPHEROMAIN flags);
    /// Distance flown in the run, in units of 80 points.
    virtual int getFlyDistance();
    virtual void setFlyDistance(int distance);
    /// Invincibility charges for the start of levels.
    virtual int getWuDiNums();
    virtual void setWuDiNums(int count);
    /// Whether a timed dash may end on its own.
    virtual bool getIsCanChangeToFly();
    virtual void setIsCanChangeToFly(bool value);

    void removeSelf() override;
    void die(const char* movement) override;
    void eat(const char* movement) override;
    void fly(const char* movement) override;
    void diziness(const char* movement) override;
    void updateOperateStatusOnce(float dt) override;
    using CHero::catched;
    void onEnter() override;
    void onExit() override;

    /// Base defaults, no flags, and the bonus number and stamina bar shown above the fly.
    void _initParams();
    /// Per-frame movement, called by the game layer before the companions and barriers.
    void updateSelf(float dt);
    /// The one-second stamina step.
    void updateLefe(float dt);
    /// Whether hazards may act on the fly.
    bool IsNotCatch();
    /// Re-plays a status through the movement table.
    void changeActionByStatus(EStatus status);
    /// The fly has knocked a hazard dizzy: effect, score, floating award, bubble.
    void hitBarrierDiziness(const char* scoreText);
    /// The fly has knocked a companion dizzy.
    void hitNPCDiziness();
    /// An emote bubble over the fly.
    void showLittleFace(const char* frameName);
    /// Removes the kept smile bubble.
    void removeLittleFace();
    /// The frame name of the last bubble shown, "" before any.
    const std::string& getLastLittleFace() const { return m_sLastFace; }
    /// The bonus number above the fly.
    void EatNumberShow(int number);
    /// Shows or hides the bonus number.
    void SetVisible(bool visible);
    /// Shows the stamina bar at `percent`.
    void SetUpEatProgress(int percent);
    /// Shows or hides the stamina bar.
    void SetUpEatProgressVisable(bool visible);
    /// The bonus number label (owned by the fly), or null when its atlas is missing.
    engine::LabelAtlas* getEatNumberLabel() const { return m_pEatNumber; }
    /// The stamina bar (owned by the fly), or null when its picture is missing.
    engine::ProgressTimer* getEatProgress() const { return m_pEatProgress; }
    /// Whether the fly is display-only.
    bool getIsShow() const { return isShow; }
    /// Companions that have left the level so far.
    int getHeroAroundLeft() const { return heroAroundLeft; }
    void setHeroAroundLeft(int count) { heroAroundLeft = count; }
    /// Whether the fly is transformed.
    static bool isBianShenNames();

    /// True when the fly is within its width of the trailing edge of the screen, or beyond it.
    bool isGoOutWithLeft();
    /// Above the top limit; clamps a flying fly to it.
    bool isGoOutWithUp();
    /// Below the bottom limit; clamps a flying fly to it.
    bool isGoOutWithDown();

    // Power-ups (CHeroMainPowerUps.cpp).
    /// Invincible dash at 600 points per second.
    void superAll(const char* movement);
    /// The dash a bubble or a full sweet meter gives: other spells end, it lasts 10 s and blinks from 7 s.
    void startTimedDash();
    /// Ends an invisible-invincible spell (a running dash that may not end stays).
    void changeStatusToFly(float dt);
    /// Ends a timed dash.
    void changeStatusFromSuperAllToFly(float dt);
    /// The special-speed setting of levels 4 and 9.
    void dealWithSpecailLevel(bool keepMovement);
    /// Revives the fly: 0 by the guardian puppet, 1 bought after the run ended.
    void relive(int mode);
    /// Restores the scale from the profile's size.
    void restoreScale();
    /// Start of a game: takes the profile, uses one of each prop held and pays one stamina point.
    void initHeroProperty();
    /// Makes `record` the fly's copy (empty stamina refilled) and writes the profile from it.
    void saveHeroProperty(StructDef::SHERO record);
    /// The per-level reset of the picked-up flags.
    void dealWithEveryLevelData();
    /// Applies or ends the transformation by flag 4.
    void bianshenAction();
    /// Ends a transformation.
    void changeStatusFromBianShenToFly(float dt);
    /// Applies the foodie-certificate names and re-plays the status.
    void chihuozhengshuAction();
    /// A certificate picked up in the level speeds eating when none came from the profile.
    void dealWithDataWhenUpdate_lcf();
    /// Blinks for the last 3 s of a power-up.
    void blink(float dt);
    /// Cancels a pending blink and ends a running one.
    void removeBlinkSchedule();
    /// Cancels the timer that would end the current power-up.
    void removeSchedule();
    /// The guardian puppet that follows the fly.
    void addShouHuMuOuQian();
    /// The puppet following the fly (owned by it), or null.
    engine::Armature* getPuppet() const { return m_pPuppet; }

private:
    CHeroMain() = default;
    void __chihuozhengshuChange();
    void __startLevelInvincibility();
    void __onMovementEvent(engine::Armature* armature, engine::MovementEventType type, const std::string& movement);
    void __showHitEffect(engine::RefPtr<engine::Armature>& effect, const char* scoreText);

    StructDef::SHERO property;
    int score = 0;
    int eatedSweetNums = 0;
    int allSweetNums = 0;
    int sweetIntegral = 0;
    int eatFootAllForExtraAdd = 0;
    bool isInGuanZi = false;
    float intervalSpeed = 0;
    engine::Vec2 deltaPos;
    float eatFootSpeed = 5.0f;
    SPROPHEROMAIN propHeroMain;
    int flyDistance = 0;
    int wuDiNums = 0;
    bool isCanChangeToFly = true;
    engine::LabelAtlas* m_pEatNumber = nullptr;
    engine::Sprite* m_pEatBarBg = nullptr;
    engine::ProgressTimer* m_pEatProgress = nullptr;
    bool isShow = false;
    engine::Node* m_pSmileFace = nullptr;
    engine::Armature* m_pReliveEffect = nullptr;
    engine::Armature* m_pPuppet = nullptr;
    // Kept while showing; an effect that has left the map no longer counts.
    engine::RefPtr<engine::Armature> m_pNPCHitEffect;
    engine::RefPtr<engine::Armature> m_pBarrierHitEffect;
    int heroAroundLeft = 0;
    std::string m_sLastFace;

    static char sm_actionNames[ACTION_COUNT][20];
};
