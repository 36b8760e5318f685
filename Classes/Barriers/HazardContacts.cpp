// Contact rules shared by the hazard kinds.
#include "Classes/Barriers/HazardContacts.h"

#include "Classes/Barriers/CBarrier.h"

#include "Classes/Data/RunMode.h"
#include "Classes/Flies/CHeroAround.h"
#include "Classes/Flies/CHeroMain.h"
#include "Classes/World/IRunWorld.h"
#include "engine/platform/Random.h"

#include <cmath>

// Decides which flies a hazard reaches and what contact does to them, and moves the spiders on
// patrol. The player's fly is handled before the companions, and a companion must still have a
// parent and be neither dying nor caught. The functions keep no state of their own: they read the
// flies from the run and write results to the flies, the caller's slide vector or the SpiderPatrol
// each spider holds.
bool isTakeable(CHeroAround* hero)
{
    return hero && hero->getParent() && hero->getStatus() != STATUS_DIE && hero->getStatus() != STATUS_CATCHED &&
           hero->getIsCanCalUpdateSelf();
}

CHero* fallingBallPrey(CBarrier* ball)
{
    if (ball->getAnimation()->getCurrentMovementID() != "Animation2") return nullptr;
    return impactPrey(IRunWorld::current(), ball->getAtlasRect());
}

// The player's fly is caught when its rectangle overlaps, a companion only when its position lies
// inside. The first match in list order wins, not the nearest.
CHero* impactPrey(IRunWorld* world, const engine::Rect& hitRect)
{
    if (!world) return nullptr;
    CHeroMain* main = world->getHeroMain();
    if (main && main->IsNotCatch() && hitRect.intersectsRect(main->getAtlasRect())) return main;
    for (auto& companion : world->getHeroAroundInScreen()) {
        EStatus s = companion->getStatus();
        if (companion->getParent() && s != STATUS_DIE && s != STATUS_CATCHED &&
            hitRect.containsPoint(companion->getPosition()))
            return companion.get();
    }
    return nullptr;
}

void killTouchingCompanions(IRunWorld* world, const engine::Rect& hitRect)
{
    if (!world) return;
    // A copy: a dying companion may leave the list.
    IRunWorld::HeroAroundList companions = world->getHeroAroundInScreen();
    for (auto& companion : companions) {
        EStatus s = companion->getStatus();
        if (companion->getParent() && hitRect.intersectsRect(companion->getAtlasRect()) &&
            companion->getIsCanCalUpdateSelf() && s != STATUS_DIE && s != STATUS_CATCHED)
            companion->die("cy1cmdeath1");
    }
}

// The world must not be null here. An untouchable, dying or caught player's fly ends the call
// early, which spares the companions too. Without a player's fly they are still tested.
void killTouchingFlies(IRunWorld* world, const engine::Rect& hitRect, ETaskEvent event, bool ownDeathMovement)
{
    CHeroMain* hero = world->getHeroMain();
    if (hero) {
        EStatus s = hero->getStatus();
        if (s == STATUS_SUPER_HIDDEN || s == STATUS_SUPER_ALL || s == STATUS_DIE || s == STATUS_CATCHED) return;
        if (hitRect.intersectsRect(hero->getAtlasRect())) {
            // With this status set, later calls leave at the test above, so one death is counted
            // once.
            hero->setStatus(STATUS_DIE);
            // The big form dies its own way.
            if (ownDeathMovement) hero->changeActionByStatus(STATUS_DIE);
            else hero->die("cy1cmdeath1");
            countTaskEvent(event, 1);
        }
    }
    killTouchingCompanions(world, hitRect);
}

bool spiderRam(CHeroMain* hero, float spiderScale, const engine::Vec2& patrolStep, engine::Vec2& bumpSlide)
{
    // At scale 0.4 the threshold is 28, so a fly of quality 30 dragged by (20, -25), about 32
    // points, stuns. Its slide is (600, 750), as the signs are dropped.
    float k = 70 * spiderScale;
    float m = hero->getProperty().quality;
    engine::Vec2 d = hero->getDeltaPos();
    bumpSlide = engine::Vec2(m * std::fabs(std::trunc(d.x)), m * std::fabs(std::trunc(d.y)));
    bool stunned = d.length() > 30 && m >= k;
    if (stunned) {
        hero->hitNPCDiziness();
        hero->hitBarrierDiziness("200");
    }
    // The fly is pushed back along the spider's heading, whole points per axis.
    hero->setMoveVector(engine::Vec2(std::fabs(std::trunc(k * patrolStep.x)), std::fabs(std::trunc(k * patrolStep.y))));
    return stunned;
}

// Choosing a heading takes an update without walking, and the next 50 updates walk it. Outside the
// circle the last step is undone and the count cleared, so the next update inside chooses afresh.
void SpiderPatrol::walk(CBarrier& spider, float dt)
{
    if (!spider.isPointInSportScope(spider.getPosition())) {
        spider.setPosition(spider.getPosition() - step);
        countdown = 0;
        chooseHeading(spider, dt);
    } else if (countdown > 0) {
        countdown -= 1;
        spider.setPosition(spider.getPosition() + step);
        if (IRunWorld* world = IRunWorld::current()) world->hideGuanZi(step.x, step.y, &spider);
    } else {
        countdown = 50;
        chooseHeading(spider, dt);
    }
}

void SpiderPatrol::chooseHeading(CBarrier& spider, float dt)
{
    // The draw is scaled to 0 up to but not including 1, then to degrees and radians: a draw of
    // 1073741824 gives 0.5, 180 degrees, about 3.14.
    float heading = static_cast<float>(engine::Random::lrand48() * (1.0 / 2147483648.0) * 360 * 0.017453292);
    spider.setRotation(360 - heading * 57.29578f + 90 - 180);
    IRunWorld* world = IRunWorld::current();
    CHeroMain* hero = world ? world->getHeroMain() : nullptr;
    float drift = hero ? hero->getSpeed() : 0;
    float speed = spider.getSpeed();
    // The step is fixed with this update's dt and reused for the whole heading. Drift affects x
    // only: speed 50, drift 100, dt 0.02 and a heading of 90 degrees give about (2, 1).
    step = engine::Vec2(std::cos(heading) * speed * dt + drift * dt, std::sin(heading) * speed * dt);
}
