// A frog sitting in the level that shoots its tongue at flies: noticing, the tongue, swallowing, resting and the guardian.
#include "Classes/Barriers/CBarrierFrog.h"

#include "Classes/Audio/MusicManager.h"
#include "Classes/Data/RunMode.h"
#include "Classes/Data/TaskCounter.h"
#include "Classes/Flies/CHeroAround.h"
#include "Classes/Flies/CHeroMain.h"
#include "Classes/World/IRunWorld.h"
#include "engine/base/Log.h"
#include "engine/tilemap/TMXTiledMap.h"

#include <cmath>

// Moves a frog through its hunt with updateSelf and two one-shot timers. While isOperate is true,
// __SportToEat looks for a fly in reach and starts the mouth opening; when that movement has
// ended, __chasePrey picks a prey afresh, marks it caught and stretches a tongue to it. countDown
// settles the catch 1/6 s later, and after a companion haveRest sets isOperate again. eatedBarrier
// carries the prey from the shot to countDown, and musicID is shared by the croak and the attack
// sound.
CBarrierFrog::CBarrierFrog()
{
    circleScope.radius = runMode().direction == -1 ? 245 : 350;
}

CBarrierFrog* CBarrierFrog::create(const char* animationName)
{
    CBarrierFrog* barrier = new CBarrierFrog();
    if (!initNew(barrier, animationName)) return nullptr;
    barrier->__initParams();
    barrier->getAnimation()->playByIndex(0);
    return barrier;
}

CBarrierFrog::~CBarrierFrog()
{
    // When the scene is being left the tongue is not detached here; the sheTou member still gives
    // up its hold as the frog is destroyed.
    if (!runMode().leavingScene) __removeTongue();
}

void CBarrierFrog::__initParams()
{
    // Comes first so that the scale, rotation and radius set below win over whatever the base
    // setup chose.
    _initParams();
    if (runMode().direction == -1) setRotation(180);
    setScale(0.7f);
    sportScope.radius = 1;
}

void CBarrierFrog::updateSelf(float)
{
    // A croak loops: it ends when the frog leaves the screen and starts again if it comes back.
    if (musicID != -1 && !IsInScreen()) {
        MusicManager::stopEffect(musicID);
        musicID = -1;
    }
    // The attack sound keeps its id in musicID too, so while it has one the croak stays off until
    // haveRest or a trip off the screen.
    if (musicID == -1 && IsInScreen()) {
        musicID = MusicManager::playEffect("music/frog.ogg", true);
        // Once: with the sound effects switched off the croak has no id and this runs every frame.
        if (!faceShown) {
            // If the picture is missing, faceShown stays false and the next start of the croak
            // tries again.
            if (engine::Sprite* face = engine::Sprite::createWithSpriteFrameName("face_qingwa.png")) {
                face->setPosition(100, 100);
                addChild(face);
                faceShown = true;
            }
        }
    }
    if (isDying) return;
    // Runs before __SportToEat, so a mouth that starts to open in this update can shoot in the
    // next one at the earliest.
    __chasePrey();
    if (isOperate) __SportToEat();
}

// The one test used both for noticing and for shooting. The cast below relies on every fly other
// than the player's coming from the companion list.
bool CBarrierFrog::__qualifies(CHero* fly)
{
    IRunWorld* world = IRunWorld::current();
    if (!world || !fly || !fly->getParent() || !isPointInCircleScope(fly->getPosition())) return false;
    if (fly == world->getHeroMain()) {
        CHeroMain* hero = world->getHeroMain();
        // 120 means the player has let go of the fly.
        return hero->getIntervalSpeed() != 120 && hero->IsNotCatch();
    }
    CHeroAround* companion = static_cast<CHeroAround*>(fly);
    return companion->getStatus() != STATUS_DIE && companion->getStatus() != STATUS_CATCHED &&
           companion->getIsCanCalUpdateSelf();
}

// The player's fly goes before any companion, and among companions the first in the list is taken,
// not the nearest.
CHero* CBarrierFrog::__findPrey()
{
    IRunWorld* world = IRunWorld::current();
    if (!world) return nullptr;
    if (__qualifies(world->getHeroMain())) return world->getHeroMain();
    for (auto& companion : world->getHeroAroundInScreen())
        if (__qualifies(companion.get())) return companion.get();
    return nullptr;
}

void CBarrierFrog::__SportToEat()
{
    if (!isOperate || !IsInScreen()) return;
    if (!__findPrey()) return;
    // The prey found here is not remembered: it only makes the mouth open, and __chasePrey
    // searches again once the movement has ended.
    isOperate = false;
    getAnimation()->playByIndex(2);
}

void CBarrierFrog::__chasePrey()
{
    // eatedBarrier blocks a second shot while countDown is still pending.
    if (isOperate || eatedBarrier || !isVisible() || !getAnimation()->isComplete()) return;
    // Resting after a meal looks the same as waiting with the mouth open; only the open mouth shoots.
    if (getAnimation()->getCurrentMovementID() != "zhangzui") return;
    IRunWorld* world = IRunWorld::current();
    engine::Node* map = world ? world->getTmxMap() : nullptr;
    CHero* prey = __findPrey();
    // With nothing in reach the frog stays open-mouthed and tries again on the next update.
    if (!map || !prey) return;
    engine::Sprite* tongue = engine::Sprite::create("roles/qingwa/shetou.png");
    // The height is a divisor further down, so an empty picture counts as missing. The catch then
    // goes ahead without a visible tongue.
    if (!tongue || tongue->getContentSize().height <= 0) {
        engine::log("CBarrierFrog: cannot load roles/qingwa/shetou.png");
        tongue = nullptr;
    }
    if (prey == world->getHeroMain()) {
        // The croak loops, so it has to be stopped before its id is overwritten; afterwards
        // nothing could stop it.
        MusicManager::stopEffect(musicID);
        musicID = MusicManager::playEffect("music/froggongji.ogg");
        eatedBarrier = prey;
        prey->setStatus(STATUS_CATCHED);
        prey->setIsOperate(false);
        prey->getAnimation()->playByIndex(1);
    } else {
        eatedBarrier = prey;
        prey->setEnemy(this);
        prey->catched("");
    }
    angle = std::atan2(getPositionY() - prey->getPositionY(), getPositionX() - prey->getPositionX());
    if (tongue) {
        sheTou.reset(tongue);
        map->addChild(tongue, getZOrder() - 1);
        // Centred between the two and stretched along its height to span the gap: 300 points apart
        // with a picture 150 high gives a Y scale of 2.
        tongue->setPosition((prey->getPosition() + getPosition()) * 0.5f);
        tongue->setScaleY(prey->getPosition().distance(getPosition()) / tongue->getContentSize().height);
        // Radians to degrees, for a picture that stands upright. A frog straight above its prey
        // has an angle of 90 degrees, giving 360 - 90 + 90 = 360, so no turn.
        tongue->setRotation(360 - angle * 57.29578f + 90);
    }
    scheduleOnce(schedule_selector(CBarrierFrog::countDown), 1.0f / 6);
}

void CBarrierFrog::countDown(float)
{
    IRunWorld* world = IRunWorld::current();
    CHero* prey = eatedBarrier;
    if (!prey) {
        __removeTongue();
        return;
    }
    CHeroMain* hero = world ? world->getHeroMain() : nullptr;
    if (prey != hero) {
        __removeTongue();
        // Keeps the fly alive until removeSelf has returned, even if the list held the last other
        // reference.
        engine::RefPtr<CHero> keep(prey);
        if (world) world->removeHeroAroundInScreen(static_cast<CHeroAround*>(prey));
        prey->removeSelf();
        eatedBarrier = nullptr;
        getAnimation()->playByIndex(0);
        // isOperate stays false until this fires, so no new prey is noticed in the meantime.
        scheduleOnce(schedule_selector(CBarrierFrog::haveRest), 2.0f);
        return;
    }
    CHeroMain::SPROPHEROMAIN flags = hero->getPropHeroMain();
    // Without a guardian the player's fly is lost. eatedBarrier stays set and isOperate false, so
    // this frog does not shoot again.
    if (!flags.isShouHu && !flags.isShouHuTimely) {
        hero->setEnemy(this);
        hero->catched("", 0);
        countTaskEvent(ETASK_FROG, 1);
        return;
    }
    // flags is a local copy, so the guardian is spent only once it has been written back.
    // isShouHuTimely is left as it is.
    flags.isShouHu = false;
    hero->setPropHeroMain(flags);
    hero->relive(0);
    // The fly goes free: let go of it so the fade-out does not touch it.
    eatedBarrier = nullptr;
    isOperate = true;
    // Outranks the isOperate set above: updateSelf now returns before any hunting.
    isDying = true;
    dieWithShouHu();
}

void CBarrierFrog::haveRest(float)
{
    isOperate = true;
    // Stops whatever musicID still names, which after a companion can be the running croak, so
    // that two loops never overlap.
    MusicManager::stopEffect(musicID);
    musicID = MusicManager::playEffect("music/frog.ogg", true);
}

void CBarrierFrog::__removeTongue()
{
    // The map may have dropped the tongue already, hence the parent check before detaching it.
    if (sheTou && sheTou->getParent()) sheTou->removeFromParentAndCleanup(true);
    sheTou.reset();
}

engine::Vec2 CBarrierFrog::getAimPoint() { return aimPoint; }
void CBarrierFrog::setAimPoint(engine::Vec2 point) { aimPoint = point; }
float CBarrierFrog::getAngle() { return angle; }
void CBarrierFrog::setAngle(float value) { angle = value; }
engine::Sprite* CBarrierFrog::getSheTou() { return sheTou.get(); }
void CBarrierFrog::setSheTou(engine::Sprite* tongue) { sheTou.reset(tongue); }
