// A drip falling through turned levels: the impact's hit, the stamina it takes and the stun it leaves.
#include "Classes/Barriers/CBarrierDrip.h"

#include "Classes/Audio/MusicManager.h"
#include "Classes/Barriers/HazardContacts.h"
#include "Classes/Data/RunMode.h"
#include "Classes/Flies/CHeroAround.h"
#include "Classes/Flies/CHeroMain.h"
#include "Classes/World/IRunWorld.h"
#include "engine/actions/Actions.h"
#include "engine/base/RefPtr.h"

CBarrierDrip* CBarrierDrip::create(const char* animationName)
{
    CBarrierDrip* barrier = new CBarrierDrip();
    if (!initNew(barrier, animationName)) return nullptr;
    barrier->__initParams();
    barrier->getAnimation()->playWithIndexes({0, 1}, false);
    MusicManager::playEffect("music/drop.ogg");
    return barrier;
}

void CBarrierDrip::__initParams() { _initParams(); }

void CBarrierDrip::updateSelf(float)
{
    if (getAnimation()->isComplete()) {
        removeSelf();
        return;
    }
    if (isOperate) SportToEat();
}

void CBarrierDrip::SportToEat()
{
    if (!isOperate || eatedBarrier) return;
    CHero* prey = fallingBallPrey(this);
    if (!prey) return;
    CHeroMain* main = IRunWorld::currentHero();
    isOperate = false;
    setVisible(false);
    eatedBarrier = prey;
    if (prey == main) {
        StructDef::SHERO property = main->getProperty();
        property.lefe -= 50;
        main->setProperty(property);
    }
    prey->diziness("cy1cmyun");
    // The call-back may come after the drip has left the map: the action keeps it alive until then.
    engine::RefPtr<CBarrierDrip> keep(this);
    prey->runAction(engine::Sequence::create({engine::ScaleBy::create(1.0f, 0.7f),
                                              engine::CallFunc::create([keep] { keep->chasePrey(); }),
                                              engine::ScaleBy::create(1.0f, 1.0f)}));
}

void CBarrierDrip::chasePrey()
{
    CHero* prey = eatedBarrier;
    if (!prey) return;
    EStatus s = prey->getStatus();
    CHeroMain* main = IRunWorld::currentHero();
    if (prey == main && (s == STATUS_SUPER_HIDDEN || s == STATUS_SUPER_ALL)) return;
    // A fly that died or was caught during the stun stays as it is; waking it would fly a dead fly.
    if (s == STATUS_DIE || s == STATUS_CATCHED) return;
    prey->updateOperateStatusOnce(1.0f);
    prey->getAnimation()->playByIndex(0);
    if (runMode().specialLevel) prey->setSpeed(runMode().specialLevelSpeed * 120 * static_cast<float>(runMode().direction));
}

float CBarrierDrip::getSpeed() { return speed; }
void CBarrierDrip::setSpeed(float value) { speed = value; }
CHero* CBarrierDrip::getEatedBarrier() { return eatedBarrier; }
void CBarrierDrip::setEatedBarrier(CHero* hero) { eatedBarrier = hero; }
bool CBarrierDrip::getIsOperate() { return isOperate; }
void CBarrierDrip::setIsOperate(bool operate) { isOperate = operate; }
