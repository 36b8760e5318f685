// The base of every fly in a level: status, signed speed, screen tests, collision rectangles and its one sound.
#pragma once

#include "Classes/Data/CPropertyItem.h"
#include "engine/armature/Armature.h"
#include "engine/input/TouchDelegate.h"

class IFlyHolder;

/// What a fly is doing; every barrier kind reads it.
enum EStatus {
    STATUS_FLY = 0,
    STATUS_EAT = 1,
    STATUS_CATCHED = 2,
    STATUS_DIE = 3,
    STATUS_DIZINESS = 4,
    STATUS_SPURT = 5,
    STATUS_SUPER_HIDDEN = 6,
    STATUS_SUPER_ALL = 7,
};

/// An animated fly living in the level's map; food and hazards act on it through its operations.
class CHero : public engine::Armature, public engine::TouchDelegate {
public:
    /// A fly showing the armature `animationName`, autoreleased; null for an unknown armature.
    static CHero* create(const char* animationName);

    /// Leaves the map, telling the barrier that holds the fly that it holds nothing any more.
    virtual void removeSelf();
    /// Starts dying with `movement`, even when it is already playing.
    virtual void die(const char* movement);
    /// Starts eating unless `movement` already plays.
    virtual void eat(const char* movement);
    /// Back to flight; refused while caught or dying.
    virtual void fly(const char* movement);
    /// Marks the fly caught unless `movement` already plays; the movement itself is the catcher's.
    virtual void catched(const char* movement);
    /// Starts being dizzy unless `movement` already plays.
    virtual void diziness(const char* movement);
    /// Gives steering back (target of a one-shot timer).
    virtual void updateOperateStatusOnce(float dt);
    /// Decides dizziness after a collision; companions use it.
    virtual void updateStatusToDizinessOnce(float dt);
    /// The area inside which the fly may be dragged, in the map's coordinates.
    virtual engine::Rect getSportRect();

    /// A profile record reference the fly carries.
    virtual CPropertyItem::UPROPERTY getInfo();
    virtual void setInfo(CPropertyItem::UPROPERTY info);
    /// Whether the fly may be steered.
    virtual bool getIsOperate();
    virtual void setIsOperate(bool operate);
    /// The barrier holding the fly (not owned), or null.
    virtual IFlyHolder* getEnemy();
    virtual void setEnemy(IFlyHolder* enemy);
    /// Current status.
    virtual EStatus getStatus();
    virtual void setStatus(EStatus status);
    /// Signed horizontal speed in points per second.
    virtual float getSpeed();
    virtual void setSpeed(float speed);
    /// Signs applied to the push vector.
    virtual int getDirectionX();
    virtual void setDirectionX(int direction);
    virtual int getDirectionY();
    virtual void setDirectionY(int direction);
    /// Id of the effect the fly plays, -1 when none.
    virtual int getMusicID();
    virtual void setMusicID(int id);
    /// The push applied each frame while the fly has no steering (times `moveStep`).
    engine::Vec2 getMoveVector() const { return moveVector; }
    void setMoveVector(engine::Vec2 push) { moveVector = push; }

    void onEnter() override;
    void onExit() override;

    /// Defaults every kind starts from: centred anchor, half scale, no enemy, no push.
    void _initParams();
    /// The per-frame step; nothing in the base.
    void updateSelf(float dt);
    /// The touch rectangle, four times the content size, in anchor-relative coordinates.
    engine::Rect _getAtlasRect();
    /// Whether the touch lies in the touch rectangle.
    bool _isContaintLocation(engine::Touch* touch);
    /// The collision rectangle in the parent's coordinates.
    engine::Rect getAtlasRect();
    /// Where an emote bubble sits on this fly: the top-right corner of its bounding box measured
    /// in the fly's own units. Measured after the fly's scale the corner falls on the fly's body
    /// and the bubble hides the fly.
    engine::Vec2 littleFacePosition();
    /// Plays `file` as the fly's one effect when sound effects are on.
    void setEffect(const char* file, bool loop);
    /// Whether the position lies in the sport rectangle.
    bool isInScreen();
    /// Whether the fly is more than one and a half of its sizes beyond an edge of the screen.
    bool isOutScreen();
    /// Whether the position lies in the screen widened by half a screen on every side.
    bool isInScreenTwoWidth();

protected:
    CHero() = default;
    /// Shows `animationName` on a fly just made with new and autoreleases it; deletes it and returns false
    /// for a missing name or an unknown armature, so a kind's create() returns null.
    static bool initNew(CHero* fresh, const char* animationName);
    /// Whether the movement playing is `movement`.
    bool isPlaying(const char* movement) const;
    /// Plays `movement`; an unknown name leaves the animation as it is.
    void playMovement(const char* movement);
    /// The x of the screen's left edge in the parent's coordinates.
    float screenLeft() const;

    CPropertyItem::UPROPERTY info{};
    bool isOperate = true;
    IFlyHolder* enemy = nullptr;
    EStatus status = STATUS_FLY;
    float speed = 120.0f;
    int directionX = 1;
    int directionY = 1;
    int musicID = -1;
    engine::Vec2 moveVector;
    float moveStep = 0.01f;
};
