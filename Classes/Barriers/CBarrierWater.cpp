// A piece of a sewage stream falling from a pipe: creation and set-up.
#include "Classes/Barriers/CBarrierWater.h"

CBarrierWater* CBarrierWater::create(const char* animationName)
{
    CBarrierWater* barrier = new CBarrierWater();
    if (!animationName || !barrier->initWithName(animationName)) {
        delete barrier;
        return nullptr;
    }
    barrier->autorelease();
    barrier->__initParams();
    barrier->getAnimation()->playByIndex(0);
    return barrier;
}

void CBarrierWater::__initParams() { _initParams(); }
bool CBarrierWater::getplaySound() { return playSound; }
void CBarrierWater::setplaySound(bool play) { playSound = play; }
