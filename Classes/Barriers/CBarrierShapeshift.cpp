// A prop bubble holding a foodie certificate or a sweet magnet: the draw and set-up.
#include "Classes/Barriers/CBarrierShapeshift.h"

#include "Classes/Data/UtilTools.h"
#include "Classes/Flies/CHeroMain.h"
#include "Classes/Data/RunMode.h"
#include "Classes/World/IRunWorld.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Random.h"

const char* CBarrierShapeshift::choosePowerUp(long r)
{
    // New players on the first difficulty always meet the sweet magnet.
    if (UtilTools::getIntegerForKey("test") == 0 && runMode().difficulty == EDIFFICULTY_EASY)
        return "kuaidaowanlilai";
    if (r <= 50) return "chihuozhengshu";
    return "kuaidaowanlilai";
}

CBarrierShapeshift* CBarrierShapeshift::create()
{
    engine::Random::srand48(static_cast<long>(engine::Clock::now()) + engine::Random::lrand48());
    const char* animation = choosePowerUp(engine::Random::lrand48() % 100);
    CBarrierShapeshift* barrier = new CBarrierShapeshift();
    if (!initNew(barrier, animation)) return nullptr;
    if (runMode().direction == -1) barrier->setRotation(-90);
    barrier->__initParams();
    barrier->getAnimation()->playByIndex(0);
    return barrier;
}

void CBarrierShapeshift::__initParams()
{
    _initParams();
    setScale(1.0f);
    widthScale = heightScale = 0.5f;
}

void CBarrierShapeshift::updateSelf(float dt)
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
    hero->dealWithDataWhenUpdate_lcf();
    removeSelf();
    isOperateOwn = false;
}

float CBarrierShapeshift::getSpeed() { return speedOwn; }
void CBarrierShapeshift::setSpeed(float value) { speedOwn = value; }
CHero* CBarrierShapeshift::getEatedBarrier() { return eatedBarrierOwn; }
void CBarrierShapeshift::setEatedBarrier(CHero* hero) { eatedBarrierOwn = hero; }
bool CBarrierShapeshift::getIsOperate() { return isOperateOwn; }
void CBarrierShapeshift::setIsOperate(bool operate) { isOperateOwn = operate; }
engine::Vec2 CBarrierShapeshift::getAimPoint() { return aimPoint; }
void CBarrierShapeshift::setAimPoint(engine::Vec2 point) { aimPoint = point; }
float CBarrierShapeshift::getAngle() { return angle; }
void CBarrierShapeshift::setAngle(float value) { angle = value; }

void CBarrierShapeshift::__applyPowerUp()
{
    CHeroMain* hero = IRunWorld::currentHero();
    const std::string& name = getArmatureName();
    CHeroMain::SPROPHEROMAIN flags = hero->getPropHeroMain();
    if (name == "chihuozhengshu") {
        flags.isChiHuoZhengShuTimely = true;
        hero->setPropHeroMain(flags);
        hero->chihuozhengshuAction();
    } else if (name == "kuaidaowanlilai") {
        flags.isKuaiDaoWanLiTimely = true;
        hero->setPropHeroMain(flags);
    }
}
