// The bubbles' shared draw and pick-up.
#include "Classes/Barriers/CBarrierBubble.h"

#include "Classes/Data/RunMode.h"
#include "Classes/Flies/CHeroMain.h"
#include "Classes/World/IRunWorld.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Random.h"

// The extra draw in the seed matters when several bubbles are built at the same clock value:
// seeded from the clock alone, they would all get the same content.
long CBarrierBubble::drawContent()
{
    engine::Random::srand48(static_cast<long>(engine::Clock::now()) + engine::Random::lrand48());
    return engine::Random::lrand48() % 100;
}

bool CBarrierBubble::initBubble(CBarrierBubble* fresh, const char* animation)
{
    // Must come first: on failure the bubble is already deleted, and nothing below may touch it.
    if (!initNew(fresh, animation)) return false;
    if (runMode().direction == -1) fresh->setRotation(-90);
    fresh->__initParams();
    fresh->getAnimation()->playByIndex(0);
    return true;
}

void CBarrierBubble::__initParams()
{
    _initParams();
    // Has to follow _initParams(), which sets the scale to 0.5.
    setScale(1.0f);
}

// The off-screen check of the base runs only while the fly is alive, free and not touching the
// bubble. On contact the order counts: the content is applied first, so the icons show the new
// flags, and __afterPowerUp() runs last, before the bubble leaves.
void CBarrierBubble::updateSelf(float dt)
{
    if (!isOperateOwn || !getParent()) return;
    CHeroMain* hero = IRunWorld::currentHero();
    if (!hero) return;
    EStatus s = hero->getStatus();
    if (s == STATUS_DIE || s == STATUS_CATCHED) return;
    if (!isContanitRect(hero->getAtlasRect())) {
        CBarrier::updateSelf(dt);
        return;
    }
    __applyPowerUp();
    if (IRunWorld* world = IRunWorld::current()) world->showPowerUpIcons();
    __afterPowerUp(hero);
    removeSelf();
    // Blocks a second pick-up. The write is possible after removeSelf() because that defers its
    // final release.
    isOperateOwn = false;
}

void CBarrierBubble::__afterPowerUp(CHeroMain*) {}

float CBarrierBubble::getSpeed() { return speedOwn; }
void CBarrierBubble::setSpeed(float value) { speedOwn = value; }
CHero* CBarrierBubble::getEatedBarrier() { return eatedBarrierOwn; }
void CBarrierBubble::setEatedBarrier(CHero* hero) { eatedBarrierOwn = hero; }
bool CBarrierBubble::getIsOperate() { return isOperateOwn; }
void CBarrierBubble::setIsOperate(bool operate) { isOperateOwn = operate; }
engine::Vec2 CBarrierBubble::getAimPoint() { return aimPoint; }
void CBarrierBubble::setAimPoint(engine::Vec2 point) { aimPoint = point; }
float CBarrierBubble::getAngle() { return angle; }
void CBarrierBubble::setAngle(float value) { angle = value; }
