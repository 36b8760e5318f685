// A drip falling through turned levels: creation and set-up.
#include "Classes/Barriers/CBarrierDrip.h"

CBarrierDrip* CBarrierDrip::create(const char* animationName)
{
    CBarrierDrip* barrier = new CBarrierDrip();
    if (!animationName || !barrier->initWithName(animationName)) {
        delete barrier;
        return nullptr;
    }
    barrier->autorelease();
    barrier->__initParams();
    barrier->getAnimation()->playByIndex(0);
    return barrier;
}

void CBarrierDrip::__initParams() { _initParams(); }
