// A rosin ball falling through turned levels: the impact's hit, the glued fly and its loss.
#include "Classes/Barriers/CBarrierRosin.h"

#include "Classes/Audio/MusicManager.h"
#include "Classes/Barriers/HazardContacts.h"
#include "Classes/Data/RunMode.h"
#include "Classes/Flies/CHeroAround.h"
#include "Classes/Flies/CHeroMain.h"
#include "Classes/World/IRunWorld.h"

// Takes a falling ball from its drop to the loss of the fly it hits. While nothing is glued,
// updateSelf asks fallingBallPrey for a victim; a hit hides the ball and starts the fly's stuck
// movement. Later updates wait in chasePrey for that movement to end, then hand the fly on and
// remove the ball. eatedBarrier marks this waiting stage.
CBarrierRosin* CBarrierRosin::create(const char* animationName)
{
    CBarrierRosin* barrier = new CBarrierRosin();
    if (!initNew(barrier, animationName)) return nullptr;
    barrier->__initParams();
    barrier->getAnimation()->playWithIndexes({0, 1}, false);
    MusicManager::playEffect("music/drop.ogg");
    return barrier;
}

void CBarrierRosin::__initParams() { _initParams(); }

void CBarrierRosin::updateSelf(float)
{
    chasePrey();
    // chasePrey may just have removed the ball, which must not hit anything after that.
    if (!getParent()) return;
    if (isOperate) SportToEat();
}

void CBarrierRosin::SportToEat()
{
    if (!isOperate || eatedBarrier) return;
    CHero* prey = fallingBallPrey(this);
    if (!prey) return;
    CHeroMain* main = IRunWorld::currentHero();
    isOperate = false;
    // Hidden rather than removed, because chasePrey still has to run to finish the fly.
    setVisible(false);
    eatedBarrier = prey;
    m_gluedHold.reset(prey);
    if (prey == main) {
        main->setStatus(STATUS_CATCHED);
        main->setIsOperate(false);
        main->getAnimation()->play("cy1cmdeath3");
    } else {
        prey->getAnimation()->play("cyfsdeath3");
        prey->setStatus(STATUS_CATCHED);
        prey->setIsOperate(false);
    }
}

void CBarrierRosin::chasePrey()
{
    CHero* prey = eatedBarrier;
    if (!prey || !prey->getAnimation()->isComplete()) return;
    // Hold the ball through its own removal below.
    engine::RefPtr<CBarrierRosin> keep(this);
    eatedBarrier = nullptr;
    // The cast tells the player's fly from a companion. A companion already off its parent needs
    // no removal.
    if (CHeroMain* main = dynamic_cast<CHeroMain*>(prey)) main->catched("", 7);
    else if (prey->getParent()) prey->removeSelf();
    // Released only here, after the last use of the plain prey pointer.
    m_gluedHold.reset();
    removeSelf();
}

float CBarrierRosin::getSpeed() { return speed; }
void CBarrierRosin::setSpeed(float value) { speed = value; }
CHero* CBarrierRosin::getEatedBarrier() { return eatedBarrier; }
void CBarrierRosin::setEatedBarrier(CHero* hero) { eatedBarrier = hero; }
bool CBarrierRosin::getIsOperate() { return isOperate; }
void CBarrierRosin::setIsOperate(bool operate) { isOperate = operate; }
