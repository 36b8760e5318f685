// The base of everything a fly meets in a level: food, sweets, pick-ups and hazards.
#pragma once

#include "Classes/Data/StructDef.h"
#include "Classes/World/IRunWorld.h"
#include "engine/armature/Armature.h"

class CHero;

/// An animated thing on the level's map with a reaction range, a roaming range and a collision rectangle.
/// It updates itself from its own timer and drops out of the level once it is far enough behind the screen.
class CBarrier : public engine::Armature, public IFlyHolder {
public:
    /// A plain barrier showing `animationName`, autoreleased; null for an unknown armature.
    static CBarrier* create(const char* animationName);

    /// The kind's behaviour; the base removes the barrier once it is a quarter screen behind.
    virtual void updateSelf(float dt);
    /// Reaction range around the current position.
    virtual StructDef::Circle getCircleScope();
    virtual void setCircleScope(StructDef::Circle scope);
    /// Roaming range around the first position.
    virtual StructDef::Circle getSportScope();
    virtual void setSportScope(StructDef::Circle scope);
    /// Extra factors of the collision rectangle.
    virtual float getWidthScale();
    virtual void setWidthScale(float scale);
    virtual float getHeightScale();
    virtual void setHeightScale(float scale);
    /// The kind's own movement speed.
    virtual float getSpeed();
    virtual void setSpeed(float value);
    /// Drawing order in the map; the down order wins when not 0.
    virtual int getUpOrder();
    virtual void setUpOrder(int order);
    virtual int getDownOrder();
    virtual void setDownOrder(int order);
    /// The first non-zero position the barrier was given.
    virtual engine::Vec2 getInitPosition();
    virtual void setInitPosition(engine::Vec2 position);
    /// The fly this barrier holds (not owned), or null.
    virtual CHero* getEatedBarrier();
    void setEatedBarrier(CHero* hero) override;
    /// Whether the barrier is hidden while the player's fly is inside a pipe.
    virtual bool getIsUpGuanZi();
    virtual void setIsUpGuanZi(bool up);
    /// Whether the barrier is active.
    virtual bool getIsOperate();
    virtual void setIsOperate(bool operate);
    /// Id of the effect the barrier plays, -1 when none.
    virtual int getMusicID();
    virtual void setMusicID(int id);

    using engine::Armature::setPosition;
    /// Moves the barrier; the first placement away from (0, 0) fixes the roaming range's centre.
    void setPosition(const engine::Vec2& p) override;

    /// Defaults every kind starts from, and the 0.01 s update timer.
    void _initParams();
    /// Strictly inside the reaction range around the current position.
    bool isPointInCircleScope(engine::Vec2 point);
    /// Strictly inside the roaming range around the first position.
    bool isPointInSportScope(engine::Vec2 point);
    /// The collision rectangle in the parent's coordinates.
    engine::Rect getAtlasRect();
    /// Whether the collision rectangle meets `rect`.
    bool isContanitRect(engine::Rect rect);
    /// Whether the position lies on the visible screen.
    bool IsInScreen();
    /// Leaves the level: frees the held fly, leaves the map and the game layer's in-screen list.
    void removeSelf();
    /// The end of the fade-out.
    void callbackC();
    /// Fades out over 0.51 s, then leaves; used when a caught fly is saved by its guardian.
    void dieWithShouHu();

protected:
    /// Radii of the two ranges at construction.
    CBarrier();
    /// Shows `animationName` on a barrier just made with new and autoreleases it; deletes it and returns
    /// false for a missing name or an unknown armature, so a kind's create() returns null.
    static bool initNew(CBarrier* fresh, const char* animationName);
    /// The x of the screen's left edge in the parent's coordinates.
    float screenLeft() const;

    StructDef::Circle circleScope;
    StructDef::Circle sportScope;
    float widthScale = 1.0f;
    float heightScale = 1.0f;
    float speed = 200.0f;
    int upOrder = 0;
    int downOrder = 0;
    engine::Vec2 initPosition;
    CHero* eatedBarrier = nullptr;
    bool isUpGuanZi = false;
    bool isOperate = true;
    int musicID = -1;
};
