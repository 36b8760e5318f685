// A piece of a sewage stream falling from a pipe: its loop, sound and hit rectangle.
#include "Classes/Barriers/CBarrierWater.h"

#include "Classes/Audio/MusicManager.h"

CBarrierWater::CBarrierWater() : CBarrierSpray("Animation1", "music/penshui.ogg", ETASK_SEWAGE, false) {}

CBarrierWater* CBarrierWater::create(const char* animationName)
{
    CBarrierWater* barrier = new CBarrierWater();
    if (!initNew(barrier, animationName)) return nullptr;
    barrier->__initParams();
    barrier->playLoop();
    MusicManager::playEffect(barrier->loopSound);
    return barrier;
}

void CBarrierWater::__initParams()
{
    __initSpray();
    widthScale = 0.6f;
}

bool CBarrierWater::getplaySound() { return playSound; }
void CBarrierWater::setplaySound(bool play) { playSound = play; }
