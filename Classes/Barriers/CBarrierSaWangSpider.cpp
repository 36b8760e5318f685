// A spider that casts threads and nets at flies: patrol, spitting, the net, the drag, rams and the guardian rescue.
#include "Classes/Barriers/CBarrierSaWangSpider.h"

#include "Classes/Audio/MusicManager.h"
#include "Classes/Barriers/HazardContacts.h"
#include "Classes/Data/RunMode.h"
#include "Classes/Data/TaskCounter.h"
#include "Classes/Data/SettingsKeys.h"
#include "Classes/Data/UtilTools.h"
#include "Classes/Flies/CHeroAround.h"
#include "Classes/Flies/CHeroMain.h"
#include "Classes/World/IRunWorld.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/base/Log.h"
#include "engine/tilemap/TMXTiledMap.h"

#include <cmath>
#include <cstdlib>

namespace {

// Plays out one cast at a time, with isOperate, threadLanded, netArmature and eatedBarrier
// together forming the state. While isOperate is true the spider patrols, until __SportToEat finds
// a fly and aims at the spot where it is. __bullet flies a thread to that spot and sets
// threadLanded, and __castNet opens the net there in a later update. A caught fly is dragged off
// by __catchFeedSucess; an empty net is closed by __countDown, which returns to patrol. Rams are
// handled by CBarrierSpider and suspend all of this.
float facing(float angle) { return 360 - angle * 57.29578f + 90; }

void takeOffMap(engine::Node* node)
{
    if (node && node->getParent()) node->removeFromParentAndCleanup(true);
}

} // namespace

CBarrierSaWangSpider* CBarrierSaWangSpider::create(const char* animationName)
{
    CBarrierSaWangSpider* barrier = new CBarrierSaWangSpider();
    if (!initNew(barrier, animationName)) return nullptr;
    barrier->__initParams();
    barrier->getAnimation()->playByIndex(0);
    return barrier;
}

CBarrierSaWangSpider::~CBarrierSaWangSpider()
{
    if (runMode().leavingScene) return;
    takeOffMap(netArmature.get());
    takeOffMap(threadSprite.get());
}

void CBarrierSaWangSpider::__initParams()
{
    _initParams();
    setScale(0.4f);
    // Before the new player's tutorial is done the spider keeps close to home.
    sportScope.radius = UtilTools::getIntegerForKey(SettingsKeys::kTutorialDone) == 0 ? 45 : 180;
}

void CBarrierSaWangSpider::updateSelf(float dt)
{
    if (isDying || isFrozen) return;
    // Also true in the very update in which the ram happens, so a rammed spider neither casts nor
    // drags.
    if (__rammedStep(dt)) return;
    __countDown(dt);
    __SportToEat();
    __castNet();
    // Checked again because __castNet may have met a guardian and started the fade-out.
    if (isDying) return;
    __catchFeedSucess(dt);
    // A finished drag removes the spider, so nothing further may run on it.
    if (!getParent()) return;
    __bullet(dt);
    if (isOperate) __SportInrect(dt);
}

void CBarrierSaWangSpider::__countDown(float dt)
{
    // Counts only for an open net that caught nothing; a catch sets eatedBarrier and so keeps the
    // net open for the drag.
    if (!threadLanded || isOperate || eatedBarrier || !netArmature) return;
    // Tested before the time is added: with updates of 0.3 s the timer reaches 0.9 on the third
    // and the net closes on the fourth.
    if (netTimer >= 0.8f) {
        __closeNet();
        isOperate = true;
        getAnimation()->playByIndex(0);
        patrol.countdown = -1;
    } else {
        netTimer += dt;
    }
}

// Clears what a cast leaves behind. With threadLanded still set __bullet would refuse the next
// cast, and an old netTimer would close the next net too soon.
void CBarrierSaWangSpider::__closeNet()
{
    takeOffMap(netArmature.get());
    netArmature.reset();
    netTimer = 0;
    threadLanded = false;
}

void CBarrierSaWangSpider::__SportToEat()
{
    CHero* target = __senseTarget();
    if (!target) return;
    // Must precede the rotation, which uses the angle stored here. It also clears isOperate, which
    // stops the patrol and lets __bullet begin.
    __aimAt(target);
    setRotation(facing(angle));
    getAnimation()->playByIndex(1);
}

// The first call after the spitting movement has ended creates the thread at the spider; later
// calls move it until it lands.
void CBarrierSaWangSpider::__bullet(float dt)
{
    if (threadLanded || eatedBarrier || isOperate || !getAnimation()->isComplete() || netArmature) return;
    IRunWorld* world = IRunWorld::current();
    engine::Node* map = world ? world->getTmxMap() : nullptr;
    if (!map) return;
    if (!threadSprite) {
        engine::Sprite* thread = engine::Sprite::create("roles/sawang/tuwang.png");
        if (!thread) {
            // Without the thread picture the net opens at once, as if the thread had landed.
            engine::log("CBarrierSaWangSpider: cannot load roles/sawang/tuwang.png");
            threadLanded = true;
            return;
        }
        threadSprite.reset(thread);
        thread->setRotation(getRotation());
        thread->setPosition(getPosition());
        thread->setScale(getScale());
        map->addChild(thread, getZOrder() - 1);
        MusicManager::playEffect("music/sawangzhugongji.ogg");
        return;
    }
    // Three times the speed of the drag: speed 100 and dt 0.02 give a step 6 long. The angle
    // points from the target back to the spider, so the thread moves by subtracting the step.
    engine::Vec2 step = engine::Vec2(std::cos(angle), std::sin(angle)) * (speed * dt * 3);
    engine::Vec2 at = threadSprite->getPosition();
    // The offset from the aim point has the sign of the step until the thread arrives or passes
    // it. With a step of (6, 8), an offset of (3, 4) moves on to (-3, -4), where both products are
    // negative and the thread has landed.
    if ((at.x - aimPoint.x) * step.x <= 0 && (at.y - aimPoint.y) * step.y <= 0) {
        threadLanded = true;
        takeOffMap(threadSprite.get());
        threadSprite.reset();
    } else {
        threadSprite->setPosition(at - step);
    }
}

void CBarrierSaWangSpider::__castNet()
{
    if (!threadLanded || eatedBarrier || isOperate || !getAnimation()->isComplete() || netArmature) return;
    IRunWorld* world = IRunWorld::current();
    engine::Node* map = world ? world->getTmxMap() : nullptr;
    if (!map) return;
    // Works if the animation data is already loaded; otherwise its file is loaded and the build is
    // tried once more.
    engine::Armature* net = engine::Armature::create("sawang");
    if (!net && engine::ArmatureDataManager::getInstance()->addArmatureFileInfo("roles/sawang/sawang.ExportJson"))
        net = engine::Armature::create("sawang");
    if (!net) {
        // No net to open: give up this cast and patrol on.
        engine::log("CBarrierSaWangSpider: cannot build the net animation \"sawang\"");
        threadLanded = false;
        isOperate = true;
        getAnimation()->playByIndex(0);
        return;
    }
    netArmature.reset(net);
    net->getAnimation()->playByIndex(0);
    map->addChild(net, 88888);
    // Position and scale have to be set before the bounding box is taken, as both change the area
    // that catches.
    net->setPosition(aimPoint);
    net->setScale(getScale());

    // Only what is inside at the moment it opens is caught.
    engine::Rect area = net->boundingBox();
    CHeroMain* hero = world->getHeroMain();
    if (hero && hero->IsNotCatch() && area.containsPoint(hero->getPosition())) {
        hero->setEffect("music/beiwang.ogg", false);
        if (__guardianSaves(hero)) return;
        // From here on __countDown leaves the net alone and __catchFeedSucess takes over, still
        // within this update.
        eatedBarrier = hero;
        hero->setEnemy(this);
        hero->setPosition(net->getPosition());
        hero->setStatus(STATUS_CATCHED);
        hero->setIsOperate(false);
        hero->getAnimation()->playByIndex(1);
        getAnimation()->playByIndex(3);
        return;
    }
    for (auto& companion : world->getHeroAroundInScreen()) {
        if (!isTakeable(companion.get()) || !area.containsPoint(companion->getPosition())) continue;
        eatedBarrier = companion.get();
        companion->setEnemy(this);
        companion->setPosition(net->getPosition());
        companion->catched("");
        companion->getAnimation()->playByIndex(1);
        getAnimation()->playByIndex(3);
        return;
    }
}

void CBarrierSaWangSpider::__catchFeedSucess(float dt)
{
    if (!threadLanded || isOperate || !eatedBarrier) return;
    // Points away from the aim point, so the spider, the net and the fly all move back the way the
    // spider came from it, by the same step.
    engine::Vec2 step = engine::Vec2(std::cos(angle), std::sin(angle)) * (speed * dt);
    setPosition(getPosition() + step);
    if (netArmature) netArmature->setPosition(netArmature->getPosition() + step);
    // False while the fly is still on the screen; once it is gone, the net and the spider leave as
    // well.
    if (!__dragPrey(step, 3, ETASK_NET_SPIDER)) return;
    takeOffMap(netArmature.get());
    netArmature.reset();
    removeSelf();
}

void CBarrierSaWangSpider::__SportInrect(float dt) { patrol.walk(*this, dt); }

bool CBarrierSaWangSpider::__canRam(CHeroMain* hero)
{
    // Full quality is the attribute's last step.
    return hero->getAnimation()->getCurrentMovementID() == "cy1cmdafly" || hero->getProperty().quality >= 75.5f;
}
