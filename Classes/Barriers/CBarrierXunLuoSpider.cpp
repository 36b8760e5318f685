// A spider that patrols its range and charges flies: creation and set-up.
#include "Classes/Barriers/CBarrierXunLuoSpider.h"

CBarrierXunLuoSpider* CBarrierXunLuoSpider::create(const char* animationName)
{
    CBarrierXunLuoSpider* barrier = new CBarrierXunLuoSpider();
    if (!animationName || !barrier->initWithName(animationName)) {
        delete barrier;
        return nullptr;
    }
    barrier->autorelease();
    barrier->__initParams();
    barrier->getAnimation()->playByIndex(0);
    return barrier;
}

void CBarrierXunLuoSpider::__initParams() { _initParams(); }
