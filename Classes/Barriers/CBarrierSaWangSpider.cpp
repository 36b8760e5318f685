// A spider that casts threads and nets at flies: creation and set-up.
#include "Classes/Barriers/CBarrierSaWangSpider.h"

CBarrierSaWangSpider* CBarrierSaWangSpider::create(const char* animationName)
{
    CBarrierSaWangSpider* barrier = new CBarrierSaWangSpider();
    if (!animationName || !barrier->initWithName(animationName)) {
        delete barrier;
        return nullptr;
    }
    barrier->autorelease();
    barrier->__initParams();
    barrier->getAnimation()->playByIndex(0);
    return barrier;
}

void CBarrierSaWangSpider::__initParams() { _initParams(); }
