// A rosin ball falling through turned levels: creation and set-up.
#include "Classes/Barriers/CBarrierRosin.h"

CBarrierRosin* CBarrierRosin::create(const char* animationName)
{
    CBarrierRosin* barrier = new CBarrierRosin();
    if (!animationName || !barrier->initWithName(animationName)) {
        delete barrier;
        return nullptr;
    }
    barrier->autorelease();
    barrier->__initParams();
    barrier->getAnimation()->playByIndex(0);
    return barrier;
}

void CBarrierRosin::__initParams() { _initParams(); }
