// A spider web hanging in place: creation and set-up.
#include "Classes/Barriers/CBarrierNetwork.h"

CBarrierNetwork* CBarrierNetwork::create(const char* animationName)
{
    CBarrierNetwork* barrier = new CBarrierNetwork();
    if (!animationName || !barrier->initWithName(animationName)) {
        delete barrier;
        return nullptr;
    }
    barrier->autorelease();
    barrier->__initParams();
    barrier->getAnimation()->playByIndex(0);
    return barrier;
}

void CBarrierNetwork::__initParams() { _initParams(); }
