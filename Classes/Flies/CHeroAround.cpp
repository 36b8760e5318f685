// The companion fly: entrance, wandering, diving for food, collisions with the player's fly and leaving the level.
#include "Classes/Flies/CHeroAround.h"

#include "Classes/Audio/MusicManager.h"
#include "Classes/Data/RunMode.h"
#include "Classes/Data/TaskCounter.h"
#include "Classes/Flies/CHeroMain.h"
#include "Classes/View/CLittleFace.h"
#include "Classes/View/VisibleRect.h"
#include "Classes/World/IRunWorld.h"
#include "engine/platform/Random.h"

#include <algorithm>
#include <cmath>

namespace {

// Points per second, multiplied by the frame time: at 0.02 s a wandering fly covers 2 points and a
// diving one 8.
const float kNormalSpeed = 100.0f;
const float kDiveSpeed = 400.0f;
// Drag steps (points per frame) above which a ram counts, and above which it dizzies.
const float kRamStep = 10.0f;
// A drag step of 20 therefore pushes the flies apart but makes neither dizzy.
const float kDizzyStep = 30.0f;

// Length of the player's latest drag step: (6, 8) gives 10, which is not yet a ram because the
// limit itself is excluded.
float dragLength(CHeroMain* hero)
{
    engine::Vec2 d = hero->getDeltaPos();
    return std::sqrt(d.x * d.x + d.y * d.y);
}

// Sizes are whole numbers; a float scale such as 0.45 must still compare equal to a quality of 45.
float companionSize(const CHeroAround* hero) { return std::round(hero->getScaleX() * 100.0f); }

} // namespace

CHeroAround* CHeroAround::create(const char* animationName)
{
    CHeroAround* hero = new CHeroAround();
    if (!initNew(hero, animationName)) return nullptr;
    hero->_initParams();
    return hero;
}

// The base defaults come first because fly() builds on them. wanderCount is still 0, so the first
// frame inside the screen draws a direction.
void CHeroAround::_initParams()
{
    CHero::_initParams();
    fly("cy1cmfly");
    wanderStep = engine::Vec2(0, 0);
    moveStep = 0.01f;
}

void CHeroAround::onEnter()
{
    CHero::onEnter();
    // Replaces the base's half scale on every entry. It makes the companion's size 45, the number
    // compared with the player's quality.
    setScale(0.45f);
}

void CHeroAround::onExit() { CHero::onExit(); }

// updateSelf does not test this flag; its caller has to ask getIsCanCalUpdateSelf first.
void CHeroAround::offsetUpdateSelf() { isCanCalUpdateSelf = true; }

void CHeroAround::fly(const char* movement)
{
    setEffect("music/NPCcangying.ogg", false);
    CHero::fly(movement);
    // Also ends the diving speed that spurt() set.
    speed = kNormalSpeed;
}

void CHeroAround::eat(const char* movement)
{
    if (isPlaying(movement)) return;
    MusicManager::stopEffect(musicID);
    // Forgetting the stopped id keeps a later setEffect from stopping it a second time.
    musicID = -1;
    CHero::eat(movement);
    speed = kNormalSpeed;
    // Dropping the target lets __lookForFood search again once the fly is wandering.
    myFoot = nullptr;
    myFootNode = nullptr;
}

void CHeroAround::diziness(const char* movement)
{
    if (isPlaying(movement)) return;
    MusicManager::stopEffect(musicID);
    musicID = -1;
    CHero::diziness(movement);
}

void CHeroAround::die(const char* movement)
{
    // Unlike the base version, a death movement that already plays is not restarted.
    if (isPlaying(movement)) return;
    MusicManager::stopEffect(musicID);
    musicID = -1;
    CHero::die(movement);
}

void CHeroAround::catched(const char* movement)
{
    if (isPlaying(movement)) return;
    MusicManager::stopEffect(musicID);
    musicID = -1;
    CHero::catched(movement);
}

// Set myFoot before calling this: a diving frame without a target moves nothing.
void CHeroAround::spurt()
{
    status = STATUS_SPURT;
    speed = kDiveSpeed;
}

void CHeroAround::updateOperateStatusOnce(float dt)
{
    CHero::updateOperateStatusOnce(dt);
    // The base's fly() refuses a caught or dying companion, so a timer that fires late returns the
    // steering without changing that status.
    fly("cy1cmfly");
}

void CHeroAround::__drawWanderStep(float dt)
{
    // One draw lasts 50 moving frames; the frame that draws does not move the fly.
    wanderCount = 50;
    // lrand48 yields 0 to 2^31 - 1, so the quotient stays below 1 and the angle below a full turn;
    // half the range gives 180 degrees, or pi.
    double a = static_cast<double>(engine::Random::lrand48()) / 2147483648.0 * 360.0 * M_PI / 180.0;
    CHeroMain* hero = IRunWorld::currentHero();
    // Drifting with the scroll keeps the companion on screen while it wanders.
    float drift = hero ? hero->getSpeed() * dt : 0;
    // The step is fixed with the frame time of the draw and reused unchanged. At speed 100, 0.02
    // s, angle 0 and a player speed of 120 it is 2 + 2.4 = 4.4 points to the right.
    wanderStep = engine::Vec2(static_cast<float>(std::cos(a)) * speed * dt + drift,
                              static_cast<float>(std::sin(a)) * speed * dt);
}

void CHeroAround::__lookForFood()
{
    if (myFoot) return;
    IRunWorld* world = IRunWorld::current();
    if (!world) return;
    engine::Node* node = nullptr;
    // The predicate stores the node it accepts, so myFoot and myFootNode describe the same food.
    // Candidates without a parent have left the map and are refused.
    CBarrierFood* food = world->findFood([this, &node](engine::Node* candidate) {
        if (!candidate->getParent() || !__isBarrierInScreen(candidate)) return false;
        node = candidate;
        return true;
    });
    if (!food) return;
    myFoot = food;
    myFootNode = node;
    __showLittleFace("face_npcbushi.png");
    spurt();
    // Replaces the flying sound, which spurt() leaves running.
    setEffect("music/findfood.ogg", false);
}

void CHeroAround::updateSelf(float dt)
{
    if (!getParent() || isTutorialRunMode()) return;
    // Without steering only the push moves the fly, and only in STATUS_FLY; a dizzy one stays in
    // place until its timer. A push of 1020 times 0.01 moves it 10.2 points per frame, regardless
    // of the frame time.
    if (!isOperate) {
        if (status == STATUS_FLY) {
            setPosition(getPositionX() + moveStep * moveVector.x * static_cast<float>(directionX),
                        getPositionY() + moveStep * moveVector.y * static_cast<float>(directionY));
        } else if (status == STATUS_DIE && getAnimation() && getAnimation()->isComplete()) {
            removeSelf();
        }
        return;
    }
    // Tested only with steering, so a fly being pushed is not removed in mid-slide. The return
    // matters because the steps below expect a fly that is still on the map.
    if (!isInScreenTwoWidth()) {
        removeSelf();
        return;
    }
    switch (status) {
    case STATUS_FLY:
        if (isInScreen()) {
            if (wanderCount <= 0) {
                __drawWanderStep(dt);
            } else {
                wanderCount -= 1;
                setPosition(getPosition() + wanderStep);
                __checkIsCrashedWithHeroMain(dt);
            }
            // A collision may have taken the steering; the search waits for the next wandering frame.
            if (isOperate && status == STATUS_FLY) __lookForFood();
        } else {
            // Steps back against the last displacement and draws a new one at once, instead of
            // using up the remaining frames in a direction that led outside.
            setPosition(getPosition() - wanderStep);
            wanderCount = 0;
            __drawWanderStep(dt);
        }
        break;
    case STATUS_EAT: __checkIsCrashedWithHeroMain(dt); break;
    case STATUS_SPURT:
        // A food that has left the map (eaten, or dropped behind the screen) is no target any more.
        if (myFoot && !myFootNode->getParent()) {
            myFoot = nullptr;
            myFootNode = nullptr;
            fly("cy1cmfly");
            break;
        }
        if (myFoot) {
            // The position is read afresh each frame, so a moving food is followed. Arrival is not
            // tested here, and neither is a collision with the player.
            engine::Vec2 target = myFootNode->getPosition();
            angle = std::atan2(target.y - getPositionY(), target.x - getPositionX());
            // The casts cut each axis to whole points: 6.4 becomes 6, and a part below one point
            // is lost.
            setPosition(getPositionX() + static_cast<float>(static_cast<int>(std::cos(angle) * speed * dt)),
                        getPositionY() + static_cast<float>(static_cast<int>(std::sin(angle) * speed * dt)));
        }
        break;
    case STATUS_DIE:
        // Reached when steering came back during the dying movement; the branch above handles the
        // case without steering.
        if (getAnimation() && getAnimation()->isComplete()) removeSelf();
        break;
    default: break;
    }
}

// Only x is compared. With a left edge of 300, a view 1000 wide and a barrier 80 wide, x must lie
// strictly between 340 and 1260.
bool CHeroAround::__isBarrierInScreen(engine::Node* barrier)
{
    if (!barrier) return false;
    float w = barrier->boundingBox().size.width;
    float left = screenLeft();
    float x = barrier->getPositionX();
    return left + w / 2 < x && x < left + VisibleRect::getVisibleRect().size.width - w / 2;
}

void CHeroAround::__checkIsCrashedWithHeroMain(float)
{
    CHeroMain* hero = IRunWorld::currentHero();
    if (!hero || !hero->getParent()) return;
    EStatus s = hero->getStatus();
    if (s == STATUS_SUPER_HIDDEN || s == STATUS_DIE || s == STATUS_CATCHED || s == STATUS_SUPER_ALL) return;
    // The player has to be dragging fast in this very frame; mere contact has no effect.
    if (dragLength(hero) <= kRamStep) return;
    if (!getAtlasRect().intersectsRect(hero->getAtlasRect())) return;
    // Points away from the player's fly; equal coordinates count as right or up.
    directionX = getPositionX() < hero->getPositionX() ? -1 : 1;
    directionY = getPositionY() < hero->getPositionY() ? -1 : 1;
    __dealWithDistance();
    // __dealWithDistance has just taken the steering, so updateSelf returns early and no second
    // collision is counted during these 0.2 seconds of sliding.
    scheduleOnce(schedule_selector(CHeroAround::updateStatusToDizinessOnce), 0.2f);
    setEffect("music/pengzhuang.ogg", false);
    // The slide in updateSelf runs only in STATUS_FLY, so an eating companion must go back to
    // flight to be pushed.
    if (status == STATUS_EAT) fly("cy1cmfly");
}

// Each fly is pushed by the other's size times the other's step, cut to whole points. Quality 51
// and a drag of (20.7, -5.2) give the companion (1020, 255); the signs come from directionX and
// directionY. A wander step of 4.4 gives the player 45 * 4 = 180.
void CHeroAround::__dealWithDistance()
{
    CHeroMain* hero = IRunWorld::currentHero();
    if (!hero) return;
    float q = hero->getProperty().quality;
    float c = companionSize(this);
    engine::Vec2 drag = hero->getDeltaPos();
    isOperate = false;
    moveVector = engine::Vec2(q * std::fabs(static_cast<float>(static_cast<int>(drag.x))),
                              q * std::fabs(static_cast<float>(static_cast<int>(drag.y))));
    if (q >= c) hero->hitNPCDiziness();
    hero->setIsOperate(false);
    hero->setMoveVector(engine::Vec2(c * std::fabs(static_cast<float>(static_cast<int>(wanderStep.x))),
                                     c * std::fabs(static_cast<float>(static_cast<int>(wanderStep.y)))));
}

// Runs 0.2 seconds after the ram and settles who gets dizzy by size: the smaller fly is checked,
// or both when equal, and a larger one gets its steering back at once. Every path must return or
// schedule the companion's steering, or it would stay without it.
void CHeroAround::updateStatusToDizinessOnce(float)
{
    CHeroMain* hero = IRunWorld::currentHero();
    if (!hero) {
        updateOperateStatusOnce(0);
        return;
    }
    float q = hero->getProperty().quality;
    float c = companionSize(this);
    if (q > c) {
        __npcDizinessCall();
        hero->updateOperateStatusOnce(0);
    } else if (q == c) {
        __npcDizinessCall();
        __heroDizinessCall();
    } else {
        updateOperateStatusOnce(0);
        __heroDizinessCall();
    }
}

void CHeroAround::__npcDizinessCall()
{
    CHeroMain* hero = IRunWorld::currentHero();
    // The drag is read now, not at the moment of the ram, so a player who has slowed to 30 or less
    // causes no dizziness and no task count.
    if (hero && dragLength(hero) > kDizzyStep) {
        diziness("cy1cmyun");
        countTaskEvent(ETASK_COMPANION_DIZZY, 1);
        scheduleOnce(schedule_selector(CHeroAround::updateOperateStatusOnce), 1.0f);
    } else {
        updateOperateStatusOnce(0);
    }
}

void CHeroAround::__heroDizinessCall()
{
    CHeroMain* hero = IRunWorld::currentHero();
    if (!hero) return;
    if (dragLength(hero) > kDizzyStep) {
        hero->diziness("cy1cmyun");
        // Scheduled on the player's node, so this companion's removal, which cancels its own
        // timers, leaves the player's recovery running.
        hero->scheduleOnce(schedule_selector(CHeroMain::updateOperateStatusOnce), 2.2f);
    } else {
        hero->updateOperateStatusOnce(0);
        setEffect("music/daxiao.ogg", false);
    }
}

void CHeroAround::__showLittleFace(const char* frameName)
{
    CLittleFace* bubble = CLittleFace::createWithSpriteFrameName(frameName);
    if (!bubble) return;
    // The bubble is a child and shares the companion's scale, so its place is given in the fly's
    // own units.
    bubble->setPosition(littleFacePosition());
    addChild(bubble, 50000);
}

void CHeroAround::removeSelf()
{
    // Keeps the object alive through the calls below, until the autorelease at the end.
    retain();
    // Both collision timers are cancelled so that neither acts on a companion that has left.
    unschedule(schedule_selector(CHeroAround::updateStatusToDizinessOnce));
    unschedule(schedule_selector(CHeroAround::updateOperateStatusOnce));
    if (CHeroMain* main = IRunWorld::currentHero()) main->setHeroAroundLeft(main->getHeroAroundLeft() + 1);
    IRunWorld* world = IRunWorld::current();
    if (world) world->removeHeroAroundInScreen(this);
    CHero::removeSelf();
    // Comes last, when this companion is already off the world's list and off the map.
    if (world) world->addHeroAround();
    autorelease();
}

bool CHeroAround::getIsCanCalUpdateSelf() { return isCanCalUpdateSelf; }
void CHeroAround::setIsCanCalUpdateSelf(bool value) { isCanCalUpdateSelf = value; }
CBarrierFood* CHeroAround::getMyFoot() { return myFoot; }
void CHeroAround::setMyFoot(CBarrierFood* food)
{
    IRunWorld* world = IRunWorld::current();
    myFoot = world ? food : nullptr;
    // Both pointers change together, because a diving frame uses myFootNode whenever myFoot is
    // set. Without a running level both become null.
    myFootNode = myFoot ? world->foodNode(food) : nullptr;
}
