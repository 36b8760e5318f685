// A sweet lying in the level: pick-up, the sweet meter and its dash, and the magnet's pull.
#include "Classes/Barriers/CBarrierSweet.h"

#include "Classes/Data/RunMode.h"
#include "Classes/Data/SettingsKeys.h"
#include "Classes/Data/UtilTools.h"
#include "Classes/Flies/CHeroMain.h"
#include "Classes/View/VisibleRect.h"

#include <cmath>

namespace {

// Handles a sweet from lying in the level to being eaten and removed. Each update tests for
// contact first, then runs the base update, then lets the magnet move the sweet, so a sweet pulled
// onto the fly is picked up on a later update. Picking it up advances the meter kept on the
// player's fly, which starts a dash at a target set by level and difficulty. After that the sweet
// only waits for its second animation to finish.
const float kMagnetReach = 200.0f;
const float kMagnetPull = 40.0f;

} // namespace

CBarrierSweet::CBarrierSweet() { circleScope.radius = kMagnetReach; }

CBarrierSweet* CBarrierSweet::create(const char* animationName)
{
    CBarrierSweet* barrier = new CBarrierSweet();
    if (!initNew(barrier, animationName)) return nullptr;
    barrier->__initParams();
    barrier->getAnimation()->playByIndex(0);
    return barrier;
}

void CBarrierSweet::__initParams()
{
    _initParams();
    setScale(1.0f);
}

// Levels below 5 use the first row, 5 to 9 the second and 10 upwards the third. Level 7 at
// difficulty 2 gives 400. Challenge mode ignores both values.
int CBarrierSweet::sweetTarget(int level, int difficulty, bool challenge)
{
    if (challenge) return 300;
    static const int kTargets[3][3] = {{150, 200, 300}, {250, 300, 400}, {350, 400, 500}};
    int band = level < 5 ? 0 : (level <= 9 ? 1 : 2);
    // An unknown difficulty counts as the nearest known one.
    int d = difficulty < 0 ? 0 : (difficulty > 2 ? 2 : difficulty);
    return kTargets[band][d];
}

int CBarrierSweet::currentSweetTarget()
{
    return sweetTarget(UtilTools::getIntegerForKey(SettingsKeys::kLevel), static_cast<int>(runMode().difficulty),
                       runMode().challengeLevel);
}

// Only the distance is measured from the given point; the screen test uses the sweet's own
// position. A distance of exactly 200 is out of reach.
bool CBarrierSweet::isPointInCircleScope(engine::Vec2 point)
{
    CHeroMain* hero = IRunWorld::currentHero();
    if (!hero) return false;
    engine::Vec2 d = point - hero->getPosition();
    if (std::sqrt(d.x * d.x + d.y * d.y) >= kMagnetReach) return false;
    engine::Size view = VisibleRect::getVisibleRect().size;
    // Subtracting the left edge turns the level position into a screen position.
    float x = getPositionX() - screenLeft();
    float y = getPositionY();
    return x >= 0 && x <= view.width && y >= 0 && y <= view.height;
}

bool CBarrierSweet::IsInFlyRect()
{
    // A pulled sweet keeps coming even when the fly moves away.
    if (angle != 0) return true;
    return isPointInCircleScope(getPosition());
}

void CBarrierSweet::__pickUp()
{
    CHeroMain* hero = IRunWorld::currentHero();
    if (IRunWorld* world = IRunWorld::current()) world->showScore(30);
    hero->setEatedSweetNums(hero->getEatedSweetNums() + 1);
    int target = currentSweetTarget();
    int meter = hero->getSweetIntegral();
    // A dash never starts another dash: the meter stops one short of the target.
    if (hero->getStatus() == STATUS_SUPER_ALL && meter * 100 / target >= 99) {
        // The percentage is a whole-number division, so for larger targets the meter jumps: with a
        // target of 500 it reads 99 from 495 on and is set to 499. With 150 it is reached at 149,
        // which stays.
        hero->setSweetIntegral(target - 1);
    } else {
        meter += 1;
        if (meter >= target) {
            // At a target of 300, the sweet that raises 299 to 300 empties the meter and starts
            // the dash.
            meter = 0;
            hero->startTimedDash();
        }
        hero->setSweetIntegral(meter);
    }
    getAnimation()->playByIndex(1);
    // From here updateSelf skips contact and magnet, so a sweet cannot count twice while its eaten
    // animation plays.
    isOperateOwn = false;
    hero->setEffect("music/eatsweet.ogg", false);
}

void CBarrierSweet::updateSelf(float dt)
{
    if (!getParent()) return;
    if (!isOperateOwn) {
        if (getAnimation()->isComplete()) removeSelf();
        return;
    }
    CHeroMain* hero = IRunWorld::currentHero();
    if (!hero) return;
    EStatus s = hero->getStatus();
    if (s == STATUS_DIE || s == STATUS_CATCHED) return;
    if (isContanitRect(hero->getAtlasRect())) {
        __pickUp();
        return;
    }
    CBarrier::updateSelf(dt);
    // The magnet must not move a sweet that has no parent after the base update.
    if (!getParent()) return;
    CHeroMain::SPROPHEROMAIN flags = hero->getPropHeroMain();
    if ((flags.isKuaiDaoWanLi || flags.isKuaiDaoWanLiTimely) && IsInFlyRect()) {
        angle = std::atan2(getPositionY() - hero->getPositionY(), getPositionX() - hero->getPositionX());
        // The angle points from the fly to the sweet, so subtracting brings the sweet closer. Each
        // axis is cut to whole points: at 0.5 radians the move is 35 across and 19 down. It is a
        // fixed step per update, not scaled by dt.
        setPosition(getPositionX() - static_cast<float>(static_cast<int>(kMagnetPull * std::cos(angle))),
                    getPositionY() - static_cast<float>(static_cast<int>(kMagnetPull * std::sin(angle))));
        hero->setEffect("music/eatsweet.ogg", false);
    }
}

float CBarrierSweet::getSpeed() { return speedOwn; }
void CBarrierSweet::setSpeed(float value) { speedOwn = value; }
CHero* CBarrierSweet::getEatedBarrier() { return eatedBarrierOwn; }
void CBarrierSweet::setEatedBarrier(CHero* hero) { eatedBarrierOwn = hero; }
bool CBarrierSweet::getIsOperate() { return isOperateOwn; }
void CBarrierSweet::setIsOperate(bool operate) { isOperateOwn = operate; }
engine::Vec2 CBarrierSweet::getAimPoint() { return aimPoint; }
void CBarrierSweet::setAimPoint(engine::Vec2 point) { aimPoint = point; }
float CBarrierSweet::getAngle() { return angle; }
void CBarrierSweet::setAngle(float value) { angle = value; }
