// A sweet lying in the level; eaten sweets fill the meter that starts a dash: creation and set-up.
#include "Classes/Barriers/CBarrierSweet.h"

CBarrierSweet* CBarrierSweet::create(const char* animationName)
{
    CBarrierSweet* barrier = new CBarrierSweet();
    if (!animationName || !barrier->initWithName(animationName)) {
        delete barrier;
        return nullptr;
    }
    barrier->autorelease();
    barrier->__initParams();
    barrier->getAnimation()->playByIndex(0);
    return barrier;
}

void CBarrierSweet::__initParams() { _initParams(); }
