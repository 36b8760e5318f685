// A frog sitting in the level that shoots its tongue at flies: creation and set-up.
#include "Classes/Barriers/CBarrierFrog.h"

CBarrierFrog* CBarrierFrog::create(const char* animationName)
{
    CBarrierFrog* barrier = new CBarrierFrog();
    if (!animationName || !barrier->initWithName(animationName)) {
        delete barrier;
        return nullptr;
    }
    barrier->autorelease();
    barrier->__initParams();
    barrier->getAnimation()->playByIndex(0);
    return barrier;
}

void CBarrierFrog::__initParams() { _initParams(); }
