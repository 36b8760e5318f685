// The streams' shared kill test and sounding loop.
#include "Classes/Barriers/CBarrierSpray.h"

#include "Classes/Audio/MusicManager.h"
#include "Classes/Barriers/HazardContacts.h"
#include "Classes/World/IRunWorld.h"

// Keeps a stationary stream playing and deadly through two paths: the animation callback repeats
// and sounds the movement, while the update step kills the flies that meet the shrunk rectangle.
// The kinds run this setup first, then set their width and height factors, then start the loop.
// Switching isOperate off stops the kills but not the animation or its sound.
void CBarrierSpray::__initSpray()
{
    _initParams();
    setScale(1.0f);
    getAnimation()->setMovementEventCallFunc(this, movementEvent_selector(CBarrierSpray::__onMovementCallback));
}

void CBarrierSpray::playLoop() { getAnimation()->play(loopMovement); }

void CBarrierSpray::updateSelf(float)
{
    if (!isOperate) return;
    IRunWorld* world = IRunWorld::current();
    if (!world) return;
    killTouchingFlies(world, getAtlasRect(), killEvent, ownDeath);
}

// A movement that ended (Complete) is started again, while one that repeats by itself
// (LoopComplete) needs no restart. Both then reach the sound; other event types leave early.
void CBarrierSpray::__onMovementCallback(engine::Armature*, engine::MovementEventType type, const std::string& movement)
{
    if (movement != loopMovement) return;
    if (type == engine::MovementEventType::Complete) getAnimation()->play(loopMovement);
    else if (type != engine::MovementEventType::LoopComplete) return;
    if (playSound && IsInScreen()) MusicManager::playEffect(loopSound);
}

engine::Rect CBarrierSpray::getAtlasRect()
{
    engine::Rect box = boundingBox();
    // With a box from x 0 to 100 and a width factor of 0.6, w is 60 and the result runs from x 20
    // to 80.
    float w = box.size.width * widthScale;
    float h = box.size.height * heightScale;
    return engine::Rect(box.getMidX() - w / 2, box.getMidY() - h / 2, w, h);
}

bool CBarrierSpray::isContanitRect(engine::Rect rect) { return getAtlasRect().intersectsRect(rect); }

float CBarrierSpray::getSpeed() { return speed; }
void CBarrierSpray::setSpeed(float value) { speed = value; }
CHero* CBarrierSpray::getEatedBarrier() { return eatedBarrier; }
void CBarrierSpray::setEatedBarrier(CHero* hero) { eatedBarrier = hero; }
bool CBarrierSpray::getIsOperate() { return isOperate; }
void CBarrierSpray::setIsOperate(bool operate) { isOperate = operate; }
engine::Vec2 CBarrierSpray::getAimPoint() { return aimPoint; }
void CBarrierSpray::setAimPoint(engine::Vec2 point) { aimPoint = point; }
float CBarrierSpray::getAngle() { return angle; }
void CBarrierSpray::setAngle(float value) { angle = value; }
