// The fly base: status changes, screen geometry and the one sound a fly plays.
#include "Classes/Flies/CHero.h"

#include "Classes/Audio/MusicManager.h"
#include "Classes/Data/RunMode.h"
#include "Classes/View/VisibleRect.h"
#include "Classes/World/IRunWorld.h"
#include "engine/input/Touch.h"

#include <cmath>
#include <cstring>

// Builds the animated fly that other kinds derive from and answers where it stands relative to the
// screen. Creation goes through initNew, then the kind's own _initParams. Status operations set
// the status and mostly start the matching animation, but a caught or dying fly cannot return to
// flight through fly(). The screen tests share screenLeft(), which turns the parent's scroll
// position into map coordinates, so they hold only while the fly has a parent. Leaving goes
// through removeSelf, which first clears the holder's reference.
bool CHero::initNew(CHero* fresh, const char* animationName)
{
    if (!animationName || !fresh->initWithName(animationName)) {
        delete fresh;
        return false;
    }
    fresh->autorelease();
    return true;
}

CHero* CHero::create(const char* animationName)
{
    CHero* hero = new CHero();
    if (!initNew(hero, animationName)) return nullptr;
    hero->_initParams();
    return hero;
}

// Not virtual, so each kind's create() has to call its own version. Status, speed and steering are
// not reset here; they keep their member initial values.
void CHero::_initParams()
{
    setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    setScale(0.5f);
    enemy = nullptr;
    directionX = 1;
    directionY = 1;
    moveVector = engine::Vec2(0, 0);
    moveStep = 0.01f;
}

bool CHero::isPlaying(const char* movement) const
{
    return getAnimation() && movement && getAnimation()->getCurrentMovementID() == movement;
}

void CHero::playMovement(const char* movement)
{
    if (getAnimation() && movement) getAnimation()->play(movement);
}

void CHero::removeSelf()
{
    // The barrier may drop its last reference to us when told; stay alive until we are done.
    retain();
    // Both sides of the link are cleared before the node leaves the map, so the barrier is not
    // left pointing at a removed fly.
    if (enemy) {
        enemy->setEatedBarrier(nullptr);
        enemy = nullptr;
    }
    removeFromParentAndCleanup(true);
    // Balances the retain above. Using autorelease instead of release lets a caller that is still
    // inside one of this fly's methods, such as a per-frame step, return first.
    autorelease();
}

void CHero::die(const char* movement)
{
    status = STATUS_DIE;
    playMovement(movement);
}

void CHero::eat(const char* movement)
{
    if (isPlaying(movement)) return;
    status = STATUS_EAT;
    playMovement(movement);
}

void CHero::fly(const char* movement)
{
    // A late timer or barrier call must not revive a fly that is caught or dying. Eating, dizzy
    // and diving flies do pass.
    if (status == STATUS_CATCHED || status == STATUS_DIE) return;
    status = STATUS_FLY;
    // The status is set even when the movement already plays; only the restart of the animation is
    // skipped.
    if (!isPlaying(movement)) playMovement(movement);
}

void CHero::catched(const char* movement)
{
    if (isPlaying(movement)) return;
    status = STATUS_CATCHED;
}

void CHero::diziness(const char* movement)
{
    if (isPlaying(movement)) return;
    status = STATUS_DIZINESS;
    playMovement(movement);
}

void CHero::updateOperateStatusOnce(float) { isOperate = true; }

void CHero::updateStatusToDizinessOnce(float) {}

// A map scrolled to x = -300 has its visible left edge at 300. With direction -1 the edge is
// counted from the parent's width: width 2000 and position 1500 give 500.
float CHero::screenLeft() const
{
    const engine::Node* parent = getParent();
    float px = parent ? parent->getPositionX() : 0;
    float wp = parent ? parent->getContentSize().width : 0;
    return runMode().direction == -1 ? wp - px : -px;
}

engine::Rect CHero::getSportRect()
{
    const engine::Node* parent = getParent();
    float py = parent ? parent->getPositionY() : 0;
    engine::Size view = VisibleRect::getVisibleRect().size;
    float w = getContentSize().width * getScaleX();
    float h = getContentSize().height * getScaleY();
    float left = screenLeft();
    if (runMode().direction == -1)
        return engine::Rect(left + w, h / 2 - py, view.width - 1.5f * w, view.height - h);
    // The limits apply to the fly's centre. With a left edge of 300, a view 1000 wide and a fly
    // 100 wide, x runs from 350 to 1250; with direction -1 it runs from 400 to 1250.
    return engine::Rect(left + w / 2, h / 2 - py, view.width - w, view.height - h);
}

bool CHero::isInScreen() { return getSportRect().containsPoint(getPosition()); }

bool CHero::isOutScreen()
{
    const engine::Node* parent = getParent();
    float py = parent ? parent->getPositionY() : 0;
    engine::Size view = VisibleRect::getVisibleRect().size;
    float w = getContentSize().width * getScaleX();
    float h = getContentSize().height * getScaleY();
    // With the same numbers the fly counts as out below x = 150 or above 1450.
    engine::Rect widened(screenLeft() - 1.5f * w, -py - 1.5f * h, view.width + 3 * w, view.height + 3 * h);
    return !widened.containsPoint(getPosition());
}

bool CHero::isInScreenTwoWidth()
{
    const engine::Node* parent = getParent();
    float py = parent ? parent->getPositionY() : 0;
    engine::Size view = VisibleRect::getVisibleRect().size;
    engine::Rect widened(screenLeft() - view.width / 2, -py - view.height / 2, 2 * view.width, 2 * view.height);
    return widened.containsPoint(getPosition());
}

void CHero::updateSelf(float) {}

engine::Rect CHero::_getAtlasRect()
{
    engine::Size s = getContentSize();
    engine::Vec2 a = getAnchorPointInPoints();
    return engine::Rect(-a.x - 2 * s.width, -a.y - 2 * s.height, 4 * s.width, 4 * s.height);
}

bool CHero::_isContaintLocation(engine::Touch* touch)
{
    if (!touch) return false;
    return _getAtlasRect().containsPoint(convertTouchToNodeSpaceAR(touch));
}

engine::Vec2 CHero::littleFacePosition()
{
    engine::Size bb = boundingBox().size;
    float sx = std::fabs(getScaleX()), sy = std::fabs(getScaleY());
    return engine::Vec2(sx > 1e-6f ? bb.width / sx : bb.width, sy > 1e-6f ? bb.height / sy : bb.height);
}

engine::Rect CHero::getAtlasRect()
{
    // The bounding box already carries the scale; applying it again keeps rectangles tight on scaled-down flies.
    engine::Size bb = boundingBox().size;
    // A bounding box 90 wide at scale 0.45 gives a collision width of 40.5, centred on the
    // position.
    float w = bb.width * getScaleX();
    float h = bb.height * getScaleY();
    return engine::Rect(getPositionX() - w / 2, getPositionY() - h / 2, w, h);
}

void CHero::setEffect(const char* file, bool loop)
{
    // Only one id is kept, so the old effect must be stopped before its id is overwritten;
    // afterwards nothing could stop it.
    MusicManager::stopEffect(musicID);
    musicID = MusicManager::playEffect(file, loop);
}

void CHero::onEnter() { engine::Armature::onEnter(); }
void CHero::onExit() { engine::Armature::onExit(); }

CPropertyItem::UPROPERTY CHero::getInfo() { return info; }
void CHero::setInfo(CPropertyItem::UPROPERTY value) { info = value; }
bool CHero::getIsOperate() { return isOperate; }
void CHero::setIsOperate(bool operate) { isOperate = operate; }
IFlyHolder* CHero::getEnemy() { return enemy; }
void CHero::setEnemy(IFlyHolder* value) { enemy = value; }
EStatus CHero::getStatus() { return status; }
void CHero::setStatus(EStatus value) { status = value; }
float CHero::getSpeed() { return speed; }
void CHero::setSpeed(float value) { speed = value; }
int CHero::getDirectionX() { return directionX; }
void CHero::setDirectionX(int direction) { directionX = direction; }
int CHero::getDirectionY() { return directionY; }
void CHero::setDirectionY(int direction) { directionY = direction; }
int CHero::getMusicID() { return musicID; }
void CHero::setMusicID(int id) { musicID = id; }
