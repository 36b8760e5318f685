// An exhaust jet blowing from a vent at an angle: creation and set-up.
#include "Classes/Barriers/CBarrierSteam.h"

CBarrierSteam* CBarrierSteam::create(const char* animationName)
{
    CBarrierSteam* barrier = new CBarrierSteam();
    if (!animationName || !barrier->initWithName(animationName)) {
        delete barrier;
        return nullptr;
    }
    barrier->autorelease();
    barrier->__initParams();
    barrier->getAnimation()->playByIndex(0);
    return barrier;
}

void CBarrierSteam::__initParams() { _initParams(); }
