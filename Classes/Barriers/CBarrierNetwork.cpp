// A spider web hanging in place: the one catch, the companion hold and the guardian tearing through.
#include "Classes/Barriers/CBarrierNetwork.h"

#include "Classes/Data/RunMode.h"
#include "Classes/Data/TaskCounter.h"
#include "Classes/Flies/CHeroAround.h"
#include "Classes/Flies/CHeroMain.h"
#include "Classes/World/IRunWorld.h"

// Catches a fly whose position lies inside the web's bounding box, with isOperate as the switch
// that allows one catch: __SportToEat clears it and it is not set again afterwards. The player's
// fly is moved to a hold point and addOver reports it lost 2 s later, while a companion stays in
// eatedBarrier until __chasePrey has counted a second. A guardian frees the player's fly instead,
// and isDying then ends all updates of the web.
CBarrierNetwork* CBarrierNetwork::create(const char* animationName)
{
    CBarrierNetwork* barrier = new CBarrierNetwork();
    if (!initNew(barrier, animationName)) return nullptr;
    barrier->__initParams();
    barrier->getAnimation()->playByIndex(0);
    return barrier;
}

void CBarrierNetwork::__initParams()
{
    _initParams();
    setScale(1.0f);
    if (runMode().direction == -1) setRotation(180);
}

void CBarrierNetwork::updateSelf(float dt)
{
    if (isDying) return;
    // Runs before the catch test, so a companion caught in this update starts its second in the
    // next one.
    __chasePrey(dt);
    if (isOperate) __SportToEat();
}

void CBarrierNetwork::__SportToEat()
{
    if (!isOperate) return;
    IRunWorld* world = IRunWorld::current();
    if (!world) return;
    engine::Rect area = boundingBox();
    // Where a caught fly is put, relative to the web: a web at (400, 300) holds it at (380, 290).
    engine::Vec2 hold(getPositionX() - 20, getPositionY() - 10);
    CHeroMain* hero = world->getHeroMain();
    // The player's fly is tested first, and if it is inside, companions are not looked at in this
    // update.
    if (hero && hero->IsNotCatch() && area.containsPoint(hero->getPosition())) {
        hero->setEffect("music/beiwang.ogg", false);
        CHeroMain::SPROPHEROMAIN flags = hero->getPropHeroMain();
        if (!flags.isShouHu && !flags.isShouHuTimely) {
            isOperate = false;
            hero->setStatus(STATUS_CATCHED);
            hero->setIsOperate(false);
            hero->setPosition(hold);
            getAnimation()->playByIndex(1);
            hero->getAnimation()->playByIndex(7);
            scheduleOnce(schedule_selector(CBarrierNetwork::addOver), 2.0f);
        } else {
            flags.isShouHu = false;
            hero->setPropHeroMain(flags);
            hero->relive(0);
            isOperate = true;
            // Has priority over isOperate, since updateSelf checks it first.
            isDying = true;
            dieWithShouHu();
        }
        return;
    }
    for (auto& companion : world->getHeroAroundInScreen()) {
        CHeroAround* fly = companion.get();
        if (!fly->getParent() || fly->getStatus() == STATUS_DIE || fly->getStatus() == STATUS_CATCHED ||
            !fly->getIsCanCalUpdateSelf() || !area.containsPoint(fly->getPosition()))
            continue;
        eatedBarrier = fly;
        fly->setEnemy(this);
        isOperate = false;
        fly->catched("");
        fly->setPosition(hold);
        getAnimation()->playByIndex(1);
        fly->getAnimation()->playByIndex(5);
        // Leaves at once, so only one companion is caught and the list is not walked further after
        // catched has run.
        return;
    }
}

void CBarrierNetwork::addOver(float)
{
    IRunWorld* world = IRunWorld::current();
    CHeroMain* hero = world ? world->getHeroMain() : nullptr;
    // The player's fly may be gone by the time the timer fires.
    if (!hero) return;
    hero->catched("", 1);
    countTaskEvent(ETASK_WEB, 1);
}

void CBarrierNetwork::__chasePrey(float dt)
{
    if (!eatedBarrier) return;
    // The time is added before the second test, so with updates of 0.4 s the timer reads 0.4, 0.8
    // and 1.2, and the companion is let go on the third.
    if (holdTimer < 1) holdTimer += dt;
    if (holdTimer < 1) return;
    // Let go: the companion's own catch behaviour decides what becomes of it.
    eatedBarrier->setEnemy(nullptr);
    eatedBarrier = nullptr;
    holdTimer = 0;
}

CBarrier* CBarrierNetwork::getBelongBarrier() { return belongBarrier; }
void CBarrierNetwork::setBelongBarrier(CBarrier* barrier) { belongBarrier = barrier; }
engine::Vec2 CBarrierNetwork::getAimPoint() { return aimPoint; }
void CBarrierNetwork::setAimPoint(engine::Vec2 point) { aimPoint = point; }
float CBarrierNetwork::getAngle() { return angle; }
void CBarrierNetwork::setAngle(float value) { angle = value; }
