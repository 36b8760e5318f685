// A piece of a sewage stream falling from a pipe: the kill test and the loop with its sound.
#include "Classes/Barriers/CBarrierWater.h"

#include "Classes/Audio/MusicManager.h"
#include "Classes/Barriers/HazardContacts.h"
#include "Classes/Data/RunMode.h"
#include "Classes/Flies/CHeroAround.h"
#include "Classes/Flies/CHeroMain.h"
#include "Classes/World/IRunWorld.h"

namespace {
const char* const kLoop = "Animation1";
const char* const kSound = "music/penshui.ogg";
} // namespace

CBarrierWater* CBarrierWater::create(const char* animationName)
{
    CBarrierWater* barrier = new CBarrierWater();
    if (!initNew(barrier, animationName)) return nullptr;
    barrier->__initParams();
    barrier->getAnimation()->play(kLoop);
    MusicManager::playEffect(kSound);
    return barrier;
}

void CBarrierWater::__initParams()
{
    _initParams();
    setScale(1.0f);
    widthScale = 0.6f;
    getAnimation()->setMovementEventCallFunc(this, movementEvent_selector(CBarrierWater::__onMovementCallback));
}

void CBarrierWater::updateSelf(float)
{
    if (!isOperate) return;
    IRunWorld* layer = IRunWorld::current();
    if (!layer) return;
    killTouchingFlies(layer, getAtlasRect(), ETASK_SEWAGE, false);
}

void CBarrierWater::__onMovementCallback(engine::Armature*, engine::MovementEventType type, const std::string& movement)
{
    if (movement != kLoop) return;
    if (type == engine::MovementEventType::Complete) getAnimation()->play(kLoop);
    else if (type != engine::MovementEventType::LoopComplete) return;
    if (playSound && IsInScreen()) MusicManager::playEffect(kSound);
}

engine::Rect CBarrierWater::getAtlasRect()
{
    engine::Rect box = boundingBox();
    float w = box.size.width * widthScale;
    float h = box.size.height * heightScale;
    return engine::Rect(box.getMidX() - w / 2, box.getMidY() - h / 2, w, h);
}

bool CBarrierWater::isContanitRect(engine::Rect rect) { return getAtlasRect().intersectsRect(rect); }

float CBarrierWater::getSpeed() { return speed; }
void CBarrierWater::setSpeed(float value) { speed = value; }
CHero* CBarrierWater::getEatedBarrier() { return eatedBarrier; }
void CBarrierWater::setEatedBarrier(CHero* hero) { eatedBarrier = hero; }
bool CBarrierWater::getIsOperate() { return isOperate; }
void CBarrierWater::setIsOperate(bool operate) { isOperate = operate; }
bool CBarrierWater::getplaySound() { return playSound; }
void CBarrierWater::setplaySound(bool play) { playSound = play; }
engine::Vec2 CBarrierWater::getAimPoint() { return aimPoint; }
void CBarrierWater::setAimPoint(engine::Vec2 point) { aimPoint = point; }
float CBarrierWater::getAngle() { return angle; }
void CBarrierWater::setAngle(float value) { angle = value; }
