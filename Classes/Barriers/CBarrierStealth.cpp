// A power bubble holding a transformation, invisibility, a guardian puppet or a dash: the draw and set-up.
#include "Classes/Barriers/CBarrierStealth.h"

#include "Classes/Data/UtilTools.h"
#include "Classes/Run/CGameManager.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Random.h"

const char* CBarrierStealth::choosePowerUp(long r)
{
    if (r <= 1) return "shouhumuou";
    if (r <= 6) return "wudijiasu";
    if (r <= 50) return "yinshen";
    return "bianshenqiu";
}

CBarrierStealth* CBarrierStealth::create()
{
    engine::Random::srand48(static_cast<long>(engine::Clock::now()) + engine::Random::lrand48());
    const char* animation = choosePowerUp(engine::Random::lrand48() % 100);
    CBarrierStealth* barrier = new CBarrierStealth();
    if (!barrier->initWithName(animation)) {
        delete barrier;
        return nullptr;
    }
    barrier->autorelease();
    if (CGameManager::getInstance()->getDiection() == -1) barrier->setRotation(-90);
    barrier->__initParams();
    barrier->getAnimation()->playByIndex(0);
    return barrier;
}

void CBarrierStealth::__initParams()
{
    _initParams();
    setScale(1.0f);
}
