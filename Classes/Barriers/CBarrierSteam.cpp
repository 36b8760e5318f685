// An exhaust jet blowing from a vent at an angle: its loop, sound and hit rectangle.
#include "Classes/Barriers/CBarrierSteam.h"

CBarrierSteam::CBarrierSteam() : CBarrierSpray("penqi", "music/penqi.ogg", ETASK_EXHAUST, true) {}

CBarrierSteam* CBarrierSteam::create(const char* animationName)
{
    CBarrierSteam* barrier = new CBarrierSteam();
    if (!initNew(barrier, animationName)) return nullptr;
    barrier->__initParams();
    barrier->playLoop();
    return barrier;
}

void CBarrierSteam::__initParams()
{
    __initSpray();
    widthScale = 0.5f;
    heightScale = 0.5f;
}
