// The barrier base: its ranges, collision rectangle, update timer and off-screen removal.
#include "Classes/Barriers/CBarrier.h"

#include "Classes/Audio/MusicManager.h"
#include "Classes/Data/RunMode.h"
#include "Classes/Flies/CHero.h"
#include "Classes/View/VisibleRect.h"
#include "Classes/World/IRunWorld.h"
#include "engine/actions/Actions.h"

// Sets just the two radii; the other fields start from their initialisers in the class.
// _initParams() leaves the radii alone, so a radius changed before that call survives it.
CBarrier::CBarrier()
{
    circleScope.radius = 200;
    sportScope.radius = 300;
}

// On false the object is already deleted, so the caller must not touch the pointer again. On true
// the autorelease pool holds the reference made by new, and the barrier lasts only if something
// else retains it, such as a parent.
bool CBarrier::initNew(CBarrier* fresh, const char* animationName)
{
    if (!animationName || !fresh->initWithName(animationName)) {
        delete fresh;
        return false;
    }
    fresh->autorelease();
    return true;
}

CBarrier* CBarrier::create(const char* animationName)
{
    CBarrier* barrier = new CBarrier();
    if (!initNew(barrier, animationName)) return nullptr;
    barrier->_initParams();
    return barrier;
}

void CBarrier::_initParams()
{
    setScale(0.5f);
    // The timer fires at most once per frame, and only while the barrier is on the stage.
    schedule(schedule_selector(CBarrier::updateSelf), 0.01f);
    speed = 200;
    setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    widthScale = heightScale = 1;
    upOrder = downOrder = 0;
    // (0, 0) stands for "not placed yet": it lets the next setPosition() fix the centre of the
    // roaming range.
    initPosition = engine::Vec2(0, 0);
    isUpGuanZi = false;
    isOperate = true;
}

// The first point with a non-zero coordinate is kept as initPosition. Placed at (0, 0), then (300,
// 120), then (350, 120), the barrier roams around (300, 120).
void CBarrier::setPosition(const engine::Vec2& p)
{
    engine::Armature::setPosition(p);
    if (initPosition.x == 0 && initPosition.y == 0) initPosition = p;
}

// The parent's offset is undone to get from screen to map coordinates: with the map at x = -500
// the edge is at 500. With direction -1 the edge is counted from the map's width instead: width
// 3000 and x = 500 give 2500. Without a parent the result is 0.
float CBarrier::screenLeft() const
{
    const engine::Node* parent = getParent();
    float px = parent ? parent->getPositionX() : 0;
    float wp = parent ? parent->getContentSize().width : 0;
    return runMode().direction == -1 ? wp - px : -px;
}

void CBarrier::updateSelf(float)
{
    if (!getParent()) return;
    float viewWidth = VisibleRect::getVisibleRect().size.width;
    // Positive once the barrier has passed the trailing edge, which is the right one when
    // direction is -1 and the left one otherwise. With a view 800 wide and its left edge at 500,
    // the barrier goes when its x falls below 300.
    float behind = runMode().direction == -1
                       ? getPositionX() - (screenLeft() + viewWidth)
                       : screenLeft() - getPositionX();
    if (behind > viewWidth * 0.25f) removeSelf();
}

bool CBarrier::isPointInCircleScope(engine::Vec2 point) { return point.distance(getPosition()) < circleScope.radius; }

bool CBarrier::isPointInSportScope(engine::Vec2 point) { return point.distance(initPosition) < sportScope.radius; }

// The rectangle is centred on the position, which fits the (0.5, 0.5) anchor set in _initParams().
// Each side is the product of three values: a box 100 wide with widthScale 0.6 and scale 0.5 gives
// 30.
engine::Rect CBarrier::getAtlasRect()
{
    engine::Size bb = boundingBox().size;
    float w = bb.width * widthScale * getScaleX();
    float h = bb.height * heightScale * getScaleY();
    return engine::Rect(getPositionX() - w / 2, getPositionY() - h / 2, w, h);
}

bool CBarrier::isContanitRect(engine::Rect rect) { return getAtlasRect().intersectsRect(rect); }

// Tests the position alone, so a barrier whose centre has left the screen counts as outside even
// while its edge still shows.
bool CBarrier::IsInScreen()
{
    const engine::Node* parent = getParent();
    float py = parent ? parent->getPositionY() : 0;
    engine::Size view = VisibleRect::getVisibleRect().size;
    return engine::Rect(screenLeft(), -py, view.width, view.height).containsPoint(getPosition());
}

void CBarrier::removeSelf()
{
    // The in-screen list may hold the last reference; keep the barrier alive to the end of the frame.
    retain();
    // The base link only: a kind that keeps its own link (food) manages it itself.
    if (eatedBarrier) {
        eatedBarrier->setEnemy(nullptr);
        eatedBarrier = nullptr;
    }
    // A sound of its own (a looped croak or patrol) goes with it.
    if (musicID != -1) {
        MusicManager::stopEffect(musicID);
        // Resetting the id keeps a second call from stopping the same effect again.
        musicID = -1;
    }
    removeFromParentAndCleanup(true);
    if (IRunWorld* world = IRunWorld::current()) world->removeBarrierInScreen(this);
    // Balances the retain() above, but later: callers still use the barrier after this returns, as
    // CBarrierBubble::updateSelf() does when it clears its flag.
    autorelease();
}

void CBarrier::callbackC() { removeSelf(); }

// The sequence calls callbackC() only after the fade has ended. The update timer is not stopped
// here, so updateSelf() can still remove the barrier earlier.
void CBarrier::dieWithShouHu()
{
    runAction(engine::Sequence::create({engine::FadeOut::create(0.51f), engine::CallFunc::create([this] { callbackC(); })}));
}

StructDef::Circle CBarrier::getCircleScope() { return circleScope; }
void CBarrier::setCircleScope(StructDef::Circle scope) { circleScope = scope; }
StructDef::Circle CBarrier::getSportScope() { return sportScope; }
void CBarrier::setSportScope(StructDef::Circle scope) { sportScope = scope; }
float CBarrier::getWidthScale() { return widthScale; }
void CBarrier::setWidthScale(float scale) { widthScale = scale; }
float CBarrier::getHeightScale() { return heightScale; }
void CBarrier::setHeightScale(float scale) { heightScale = scale; }
float CBarrier::getSpeed() { return speed; }
void CBarrier::setSpeed(float value) { speed = value; }
int CBarrier::getUpOrder() { return upOrder; }
void CBarrier::setUpOrder(int order) { upOrder = order; }
int CBarrier::getDownOrder() { return downOrder; }
void CBarrier::setDownOrder(int order) { downOrder = order; }
engine::Vec2 CBarrier::getInitPosition() { return initPosition; }
// Passing (0, 0) makes the next setPosition() choose the centre again.
void CBarrier::setInitPosition(engine::Vec2 position) { initPosition = position; }
CHero* CBarrier::getEatedBarrier() { return eatedBarrier; }
// Only stores the pointer: a fly held before is not told, and the new one's enemy is not set here.
void CBarrier::setEatedBarrier(CHero* hero) { eatedBarrier = hero; }
bool CBarrier::getIsUpGuanZi() { return isUpGuanZi; }
void CBarrier::setIsUpGuanZi(bool up) { isUpGuanZi = up; }
bool CBarrier::getIsOperate() { return isOperate; }
void CBarrier::setIsOperate(bool operate) { isOperate = operate; }
int CBarrier::getMusicID() { return musicID; }
// An effect stored earlier is not stopped here; removeSelf() stops only the id stored last.
void CBarrier::setMusicID(int id) { musicID = id; }
