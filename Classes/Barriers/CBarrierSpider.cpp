// The spiders' shared ram and stun.
#include "Classes/Barriers/CBarrierSpider.h"

#include "Classes/Audio/MusicManager.h"
#include "Classes/Flies/CHeroAround.h"
#include "Classes/Flies/CHeroMain.h"
#include "Classes/World/IRunWorld.h"

#include <cmath>

// Holds what the spiders share: being rammed, sensing and aiming, the guardian rescue and the
// drag. A ram sets isBeiZhuang, and __rammedStep then returns true to tell the caller to skip its
// normal behaviour. The spider slides for 0.3 s, after which updateStatusToDizinessOnce either
// ends the ram or, if isYun was set, plays the stun for another 1.5 s. __senseTarget works only
// while isOperate is true and __aimAt clears it, so an attack has to set it again before the next
// search.
bool CBarrierSpider::__rammedStep(float dt)
{
    if (isBeiZhuang) {
        // The slide stops as soon as the stun movement plays, though the spider still counts as
        // rammed.
        if (getAnimation()->getCurrentMovementID() != stunned)
            setPosition(getPositionX() + slideFactor * bumpSlide.x * static_cast<float>(directionX),
                        getPositionY() + slideFactor * bumpSlide.y * static_cast<float>(directionY));
        return true;
    }
    __checkIsCrashedWithHeroMain(dt);
    // Nothing else runs once rammed.
    return isBeiZhuang;
}

void CBarrierSpider::__checkIsCrashedWithHeroMain(float)
{
    if (isBeiZhuang) return;
    CHeroMain* hero = IRunWorld::currentHero();
    if (!hero || !__canRam(hero) || !isContanitRect(hero->getAtlasRect())) return;
    isBeiZhuang = true;
    // Signed distance from the fly to the spider, cut to a whole number; it gives the slide its
    // side and its length. A spider at 130.7 and a fly at 100 give 30, while a gap under 1 gives 0
    // and no slide on that axis.
    directionX = static_cast<int>(getPositionX() - hero->getPositionX());
    directionY = static_cast<int>(getPositionY() - hero->getPositionY());
    __dealWithDistance();
    scheduleOnce(schedule_selector(CBarrierSpider::updateStatusToDizinessOnce), 0.3f);
    MusicManager::playEffect("music/pengzhuang.ogg");
}

void CBarrierSpider::__dealWithDistance()
{
    CHeroMain* hero = IRunWorld::currentHero();
    if (!hero) return;
    // Also fills bumpSlide, which the slide in __rammedStep reads; the result decides whether a
    // stun follows.
    if (spiderRam(hero, getScale(), patrol.step, bumpSlide)) isYun = true;
}

CHero* CBarrierSpider::__senseTarget()
{
    if (!isOperate) return nullptr;
    IRunWorld* world = IRunWorld::current();
    if (!world) return nullptr;
    // The player's fly is preferred; otherwise the first suitable companion in the list is
    // returned, not the nearest.
    CHeroMain* hero = world->getHeroMain();
    if (hero && hero->IsNotCatch() && isPointInCircleScope(hero->getPosition())) return hero;
    for (auto& companion : world->getHeroAroundInScreen())
        if (isTakeable(companion.get()) && isPointInCircleScope(companion->getPosition())) return companion.get();
    return nullptr;
}

void CBarrierSpider::__aimAt(CHero* target)
{
    // Keeps the spot, not the fly, so a target that moves on can escape the attack.
    aimPoint = target->getPosition();
    isOperate = false;
    angle = std::atan2(getPositionY() - aimPoint.y, getPositionX() - aimPoint.x);
}

// On false nothing has changed and the caller goes on with its catch. On true the fly is free and
// the spider is fading out, so the caller must stop.
bool CBarrierSpider::__guardianSaves(CHeroMain* hero)
{
    CHeroMain::SPROPHEROMAIN flags = hero->getPropHeroMain();
    if (!flags.isShouHu && !flags.isShouHuTimely) return false;
    flags.isShouHu = false;
    hero->setPropHeroMain(flags);
    hero->relive(0);
    isOperate = true;
    isDying = true;
    dieWithShouHu();
    return true;
}

// Needs eatedBarrier to be set, as it is used without a check. Returns true once the fly has left
// the screen and has been dealt with.
bool CBarrierSpider::__dragPrey(engine::Vec2 step, int catchReason, ETaskEvent event)
{
    CHero* prey = eatedBarrier;
    prey->setPosition(prey->getPosition() + step);
    if (!prey->isOutScreen()) return false;
    IRunWorld* world = IRunWorld::current();
    if (world && prey == world->getHeroMain()) {
        static_cast<CHeroMain*>(prey)->catched("", catchReason);
        countTaskEvent(event, 1);
    } else {
        // Keeps the companion alive while it is taken off the list and then removes itself.
        engine::RefPtr<CHero> keep(prey);
        if (world) world->removeHeroAroundInScreen(static_cast<CHeroAround*>(prey));
        prey->removeSelf();
    }
    if (eatedBarrier) eatedBarrier->setEnemy(nullptr);
    eatedBarrier = nullptr;
    return true;
}

void CBarrierSpider::updateStatusToDizinessOnce(float)
{
    // The slide has moved the spider, so its starting position is taken anew from where it
    // stopped.
    initPosition = getPosition();
    if (isYun) {
        getAnimation()->play(stunned);
        // Used up here, while isBeiZhuang stays set so that __rammedStep holds the spider until
        // the stun is over.
        isYun = false;
        scheduleOnce(schedule_selector(CBarrierSpider::updateOperateStatusOnce), 1.5f);
    } else {
        isBeiZhuang = false;
    }
}

void CBarrierSpider::updateOperateStatusOnce(float)
{
    // Lets __rammedStep test for a new ram and the normal behaviour resume.
    isBeiZhuang = false;
    getAnimation()->playByIndex(0);
}

int CBarrierSpider::getDirectionX() { return directionX; }
void CBarrierSpider::setDirectionX(int value) { directionX = value; }
int CBarrierSpider::getDirectionY() { return directionY; }
void CBarrierSpider::setDirectionY(int value) { directionY = value; }
engine::Vec2 CBarrierSpider::getAimPoint() { return aimPoint; }
void CBarrierSpider::setAimPoint(engine::Vec2 point) { aimPoint = point; }
float CBarrierSpider::getAngle() { return angle; }
void CBarrierSpider::setAngle(float value) { angle = value; }
bool CBarrierSpider::getIsBeiZhuang() { return isBeiZhuang; }
void CBarrierSpider::setIsBeiZhuang(bool value) { isBeiZhuang = value; }
bool CBarrierSpider::getIsYun() { return isYun; }
void CBarrierSpider::setIsYun(bool value) { isYun = value; }
