// An exhaust jet blowing from a vent at an angle: the kill test and the loop with its sound.
#include "Classes/Barriers/CBarrierSteam.h"

#include "Classes/Audio/MusicManager.h"
#include "Classes/Barriers/HazardContacts.h"
#include "Classes/Data/RunMode.h"
#include "Classes/Flies/CHeroAround.h"
#include "Classes/Flies/CHeroMain.h"
#include "Classes/World/IRunWorld.h"

namespace {
const char* const kLoop = "penqi";
const char* const kSound = "music/penqi.ogg";
} // namespace

CBarrierSteam* CBarrierSteam::create(const char* animationName)
{
    CBarrierSteam* barrier = new CBarrierSteam();
    if (!initNew(barrier, animationName)) return nullptr;
    barrier->__initParams();
    barrier->getAnimation()->play(kLoop);
    return barrier;
}

void CBarrierSteam::__initParams()
{
    _initParams();
    setScale(1.0f);
    widthScale = 0.5f;
    heightScale = 0.5f;
    getAnimation()->setMovementEventCallFunc(this, movementEvent_selector(CBarrierSteam::__onMovementCallback));
}

void CBarrierSteam::updateSelf(float)
{
    if (!isOperate) return;
    IRunWorld* layer = IRunWorld::current();
    if (!layer) return;
    killTouchingFlies(layer, getAtlasRect(), ETASK_EXHAUST, true);
}

void CBarrierSteam::__onMovementCallback(engine::Armature*, engine::MovementEventType type, const std::string& movement)
{
    if (movement != kLoop) return;
    if (type == engine::MovementEventType::Complete) getAnimation()->play(kLoop);
    else if (type != engine::MovementEventType::LoopComplete) return;
    if (IsInScreen()) MusicManager::playEffect(kSound);
}

engine::Rect CBarrierSteam::getAtlasRect()
{
    engine::Rect box = boundingBox();
    float w = box.size.width * widthScale;
    float h = box.size.height * heightScale;
    return engine::Rect(box.getMidX() - w / 2, box.getMidY() - h / 2, w, h);
}

bool CBarrierSteam::isContanitRect(engine::Rect rect) { return getAtlasRect().intersectsRect(rect); }

float CBarrierSteam::getSpeed() { return speed; }
void CBarrierSteam::setSpeed(float value) { speed = value; }
CHero* CBarrierSteam::getEatedBarrier() { return eatedBarrier; }
void CBarrierSteam::setEatedBarrier(CHero* hero) { eatedBarrier = hero; }
bool CBarrierSteam::getIsOperate() { return isOperate; }
void CBarrierSteam::setIsOperate(bool operate) { isOperate = operate; }
engine::Vec2 CBarrierSteam::getAimPoint() { return aimPoint; }
void CBarrierSteam::setAimPoint(engine::Vec2 point) { aimPoint = point; }
float CBarrierSteam::getAngle() { return angle; }
void CBarrierSteam::setAngle(float value) { angle = value; }
