// A spider that patrols its range and charges flies: patrol, sensing, charge, carry, rams and the guardian rescue.
#include "Classes/Barriers/CBarrierXunLuoSpider.h"

#include "Classes/Audio/MusicManager.h"
#include "Classes/Barriers/HazardContacts.h"
#include "Classes/Data/RunMode.h"
#include "Classes/Data/TaskCounter.h"
#include "Classes/Flies/CHeroAround.h"
#include "Classes/Flies/CHeroMain.h"
#include "Classes/World/IRunWorld.h"
#include "engine/base/RefPtr.h"

#include <cmath>
#include <cstdlib>

namespace {

// Drives a spider through patrol, charge and carry, with one update step running the stages in
// that order of priority. Two shared fields tell them apart: isOperate is true on patrol, and once
// it is false an empty eatedBarrier means charging and a set one carrying. A ram or fading out
// suspends all of them. A charge that misses returns to patrol, while a carry ends with the spider
// removed.
float chargeRotation(float angle) { return 360 - angle * 57.29578f + 90; }

} // namespace

CBarrierXunLuoSpider* CBarrierXunLuoSpider::create(const char* animationName)
{
    CBarrierXunLuoSpider* barrier = new CBarrierXunLuoSpider();
    if (!initNew(barrier, animationName)) return nullptr;
    barrier->__initParams();
    barrier->getAnimation()->playByIndex(0);
    return barrier;
}

void CBarrierXunLuoSpider::__initParams()
{
    _initParams();
    setScale(0.4f);
    sportScope.radius = 100;
}

// The sound is handled before the early returns, so it also stops off screen while the spider is
// rammed or fading. The parent is checked again after each stage that may remove the spider.
void CBarrierXunLuoSpider::updateSelf(float dt)
{
    // The patrol sound loops: it ends when the spider leaves the screen and starts again if it comes back.
    if (musicID != -1 && !IsInScreen()) {
        MusicManager::stopEffect(musicID);
        musicID = -1;
    }
    if (musicID == -1 && IsInScreen()) musicID = MusicManager::playEffect("music/xunluozhu.ogg", true);
    if (isDying) return;
    if (__rammedStep(dt)) return;
    __SportToEat();
    __chasePrey(dt);
    if (isDying || !getParent()) return;
    __catchFeedSucess(dt);
    if (!getParent()) return;
    if (isOperate) __SportInrect(dt);
}

void CBarrierXunLuoSpider::__SportToEat()
{
    CHero* target = __senseTarget();
    if (!target) return;
    // The patrol sound loops, so it must be stopped before its handle is overwritten.
    MusicManager::stopEffect(musicID);
    musicID = MusicManager::playEffect("music/xunluogongji.ogg");
    __aimAt(target);
    setZOrder(upOrder);
}

void CBarrierXunLuoSpider::__chasePrey(float dt)
{
    if (isOperate || eatedBarrier) return;
    IRunWorld* world = IRunWorld::current();
    if (!world) return;
    // The angle points from the aim point back to the spider, so the charge subtracts this step.
    // It covers three times the distance of a carry step. From 50 points away with a 10-point
    // step, the aim point is reached after five updates, and the miss test then ends the charge if
    // nothing was grabbed.
    engine::Vec2 step = engine::Vec2(std::cos(angle), std::sin(angle)) * (speed * dt * 3);
    setRotation(chargeRotation(angle));
    setPosition(getPosition() - step);

    // Grabs are tried only near the aim point: a box 100 high at scale 0.4 gives a range of 20
    // points.
    if (getPosition().distance(aimPoint) <= boundingBox().size.height / 2 * getScale()) {
        CHeroMain* hero = world->getHeroMain();
        if (hero && hero->IsNotCatch() && isContanitRect(hero->getAtlasRect())) {
            if (__guardianSaves(hero)) return;
            eatedBarrier = hero;
            // Linked both ways so whichever leaves first tells the other.
            hero->setEnemy(this);
            hero->setStatus(STATUS_CATCHED);
            hero->setIsOperate(false);
            hero->getAnimation()->playByIndex(1);
            getAnimation()->playByIndex(3);
            return;
        }
        // Companions are considered only when the player's fly was not grabbed, and the first
        // match in the list is taken.
        for (auto& companion : world->getHeroAroundInScreen()) {
            if (!isTakeable(companion.get()) || !isContanitRect(companion->getAtlasRect())) continue;
            eatedBarrier = companion.get();
            companion->setEnemy(this);
            companion->catched("");
            getAnimation()->playByIndex(3);
            return;
        }
    }
    // The miss test also runs away from the aim point so a spider too small to come near enough still stops.
    if ((getPositionX() - aimPoint.x) * step.x <= 0 && (getPositionY() - aimPoint.y) * step.y <= 0) __backToPatrol();
}

// Undoes what __SportToEat changed: sound, drawing order and, through isOperate, the patrol
// itself.
void CBarrierXunLuoSpider::__backToPatrol()
{
    MusicManager::stopEffect(musicID);
    musicID = MusicManager::playEffect("music/xunluozhu.ogg", true);
    setZOrder(downOrder);
    getAnimation()->playByIndex(0);
    isOperate = true;
}

void CBarrierXunLuoSpider::__catchFeedSucess(float dt)
{
    if (isOperate || !eatedBarrier) return;
    engine::Vec2 step = engine::Vec2(std::cos(angle), std::sin(angle)) * (speed * dt);
    setRotation(chargeRotation(angle));
    // Adding the step retreats along the line of the charge, while the unchanged rotation keeps
    // the spider facing the way it attacked.
    setPosition(getPosition() + step);
    if (!__dragPrey(step, 2, ETASK_PATROL_SPIDER)) return;
    removeSelf();
}

void CBarrierXunLuoSpider::__SportInrect(float dt) { patrol.walk(*this, dt); }

bool CBarrierXunLuoSpider::__canRam(CHeroMain* hero)
{
    return hero->getAnimation()->getCurrentMovementID() == "cy1cmdafly";
}
