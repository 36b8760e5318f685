// A prop bubble holding a foodie certificate or a sweet magnet: the draw and set-up.
#include "Classes/Barriers/CBarrierShapeshift.h"

#include "Classes/Data/UtilTools.h"
#include "Classes/Run/CGameManager.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Random.h"

const char* CBarrierShapeshift::choosePowerUp(long r)
{
    // New players on the first difficulty always meet the sweet magnet.
    if (UtilTools::getIntegerForKey("test") == 0 && CGameManager::getInstance()->getDifficulty() == EDIFFICULTY_EASY)
        return "kuaidaowanlilai";
    if (r <= 50) return "chihuozhengshu";
    return "kuaidaowanlilai";
}

CBarrierShapeshift* CBarrierShapeshift::create()
{
    engine::Random::srand48(static_cast<long>(engine::Clock::now()) + engine::Random::lrand48());
    const char* animation = choosePowerUp(engine::Random::lrand48() % 100);
    CBarrierShapeshift* barrier = new CBarrierShapeshift();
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

void CBarrierShapeshift::__initParams()
{
    _initParams();
    setScale(1.0f);
    widthScale = heightScale = 0.5f;
}
