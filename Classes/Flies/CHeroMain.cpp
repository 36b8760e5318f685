// The player's fly: touch steering, per-frame movement, stamina and its reactions to food and hazards.
#include "Classes/Flies/CHeroMain.h"

#include "Classes/Audio/MusicManager.h"
#include "Classes/Data/RunMode.h"
#include "Classes/Data/UtilTools.h"
#include "Classes/View/CLittleFace.h"
#include "Classes/View/VisibleRect.h"
#include "Classes/World/IRunWorld.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/input/Touch.h"
#include "engine/render/ProgressTimer.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/text/Label.h"
#include "engine/tilemap/TMXTiledMap.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Turns drags, frame ticks and hazard events into changes of the fly's position, status and
// running movement. Touch handlers move the fly by hand, while updateSelf carries it forward at
// the speed that fly, eat or a power-up last set. Movements are played by names from one static
// table, so a transformation or certificate changes the look by rewriting slots and re-playing the
// status. isOperate gates steering: dizziness, capture and death clear it. Finished movements come
// back through __onMovementEvent, which ends the run after a death and starts flight after a
// transformation.
char CHeroMain::sm_actionNames[ACTION_COUNT][20] = {"cy1cmfly", "cy1cmwudi", "cy1cmeat2", "cy1cmdeath1", "cy1cmyun",
                                                    "cy1cmchongci"};

namespace {

// Used as a factor on speeds, so a direction of -1 turns the same speed into movement towards
// smaller x.
int levelDirection() { return runMode().direction; }

} // namespace

// Returns a pointer into the shared table, not a copy: a later setActionName on the same slot
// changes the text behind it. An out-of-range slot, ACTION_COUNT included, gives an empty name.
const char* CHeroMain::getActionName(EActionName slot)
{
    if (slot < 0 || slot >= ACTION_COUNT) return "";
    return sm_actionNames[slot];
}

void CHeroMain::setActionName(EActionName slot, const char* name)
{
    if (slot < 0 || slot >= ACTION_COUNT || !name) return;
    std::snprintf(sm_actionNames[slot], sizeof sm_actionNames[slot], "%s", name);
}

// The flight slot doubles as the transformation state: whatever writes another name there also
// ends the transformed behaviour that updateSelf, IsNotCatch and removeSchedule test for.
bool CHeroMain::isBianShenNames() { return std::strcmp(sm_actionNames[ACTION_FLY], "cy1cmdafly") == 0; }

CHeroMain* CHeroMain::create(const char* animationName)
{
    CHeroMain* hero = new CHeroMain();
    if (!initNew(hero, animationName)) return nullptr;
    hero->_initParams();
    return hero;
}

// Skips _initParams, so the label and stamina bar stay null on a display copy; that is one reason
// the methods using them check first.
CHeroMain* CHeroMain::show(const char* animationName)
{
    CHeroMain* hero = new CHeroMain();
    if (!animationName || !hero->initWithName(animationName)) {
        // The object has not been autoreleased yet, so it must be deleted here by hand.
        delete hero;
        return nullptr;
    }
    hero->isShow = true;
    hero->setScale(0.51f);
    // The table is static, so these two writes reset the names for the player's fly as well as for
    // this copy.
    setActionName(ACTION_FLY, "cy1cmfly");
    setActionName(ACTION_EAT, "cy1cmeat2");
    hero->autorelease();
    return hero;
}

// Builds the overlays hidden, as children of the fly. Each one may be missing if its picture fails
// to load, and the rest of the fly still works without it.
void CHeroMain::_initParams()
{
    CHero::_initParams();
    propHeroMain = SPROPHEROMAIN();
    intervalSpeed = 0;
    m_pEatNumber = engine::LabelAtlas::create("0", "labelatlasimg.png", 24, 32, '0');
    if (m_pEatNumber) {
        m_pEatNumber->setPositionY(20);
        m_pEatNumber->setVisible(false);
        addChild(m_pEatNumber, 100);
    }
    m_pEatBarBg = engine::Sprite::create("scence/mainscene/taskjindutiaodiceng.png");
    engine::Sprite* bar = engine::Sprite::create("scence/mainscene/taskjindutiao.png");
    m_pEatProgress = bar ? engine::ProgressTimer::create(bar) : nullptr;
    if (m_pEatBarBg) {
        m_pEatBarBg->setScale(0.5f);
        m_pEatBarBg->setPositionY(getPositionY() + 40);
        m_pEatBarBg->setVisible(false);
        addChild(m_pEatBarBg, 101);
    }
    if (m_pEatProgress) {
        m_pEatProgress->setType(engine::ProgressTimer::Type::Bar);
        // A midpoint at the left and a change rate on x only make the bar shrink towards its left
        // end.
        m_pEatProgress->setMidpoint(engine::Vec2(0, 0));
        m_pEatProgress->setBarChangeRate(engine::Vec2(1, 0));
        m_pEatProgress->setPercentage(100);
        m_pEatProgress->setScale(0.5f);
        m_pEatProgress->setPositionY(getPositionY() + 40);
        m_pEatProgress->setVisible(false);
        addChild(m_pEatProgress, 102);
    }
}

void CHeroMain::onEnter()
{
    CHero::onEnter();
    if (!isShow) {
        engine::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, 0, true);
        // The names must be chosen before __startLevelInvincibility, because its fly call reads
        // the flight slot from the table.
        __chihuozhengshuChange();
        __startLevelInvincibility();
    } else {
        playMovement(sm_actionNames[ACTION_FLY]);
    }
    if (getAnimation()) {
        getAnimation()->setMovementEventCallFunc(
            [this](engine::Armature* a, engine::MovementEventType type, const std::string& movement) {
                __onMovementEvent(a, type, movement);
            });
    }
    // Runs last because it changes the speed factor and then calls fly again, so that the speed is
    // worked out with the new factor.
    if (!isShow) dealWithSpecailLevel(false);
}

void CHeroMain::onExit()
{
    CHero::onExit();
    // Pairs with the registration in onEnter, so touches stop reaching a fly that has left the
    // scene.
    engine::Director::getInstance()->getTouchDispatcher()->removeDelegate(this);
}

// Death ends the run only here, once its movement has played through: reason 5 for the normal fly,
// 6 for the transformed one. These names must match those written to the death slot, or the run
// would not end from this path.
void CHeroMain::__onMovementEvent(engine::Armature*, engine::MovementEventType type, const std::string& movement)
{
    if (type != engine::MovementEventType::Complete) return;
    IRunWorld* world = IRunWorld::current();
    if (movement == "cy1cmdeath1") {
        if (world) world->endRun(5);
    } else if (movement == "cy1cmdeath2" || movement == "cy1cmdadeach1") {
        if (world) world->endRun(6);
    } else if (movement == "cy1cmbianshen") {
        // By now bianshenAction has filled the flight slot with the transformed name, so this
        // starts the transformed flight.
        changeActionByStatus(STATUS_FLY);
    }
}

// Returning false refuses the whole touch. Accepting it needs a started, unpaused game, steering
// enabled and a finger on the fly itself.
bool CHeroMain::ccTouchBegan(engine::Touch* touch)
{
    IRunWorld* world = IRunWorld::current();
    if (isShow || !world || !world->getIsGameStart() || engine::Director::getInstance()->isPaused() || !isOperate)
        return false;
    if (!_isContaintLocation(touch)) return false;
    intervalSpeed = 0;
    deltaPos = engine::Vec2(0, 0);
    return true;
}

void CHeroMain::ccTouchMoved(engine::Touch* touch)
{
    IRunWorld* world = IRunWorld::current();
    if (!world || !world->getIsGameStart() || engine::Director::getInstance()->isPaused() || !isOperate) return;
    deltaPos = touch->getDelta();
    // The step is applied first and tested afterwards. If the new point lies outside the allowed
    // rectangle the whole step is taken back, on both axes: from x 100 with a step of 10 and an
    // edge at 105, the fly goes to 110 and returns to 100. The world hears only of accepted steps.
    setPosition(getPosition() + deltaPos);
    if (getSportRect().containsPoint(getPosition()))
        world->hideGuanZi(deltaPos.x, deltaPos.y, this);
    else
        setPosition(getPosition() - deltaPos);
}

void CHeroMain::ccTouchEnded(engine::Touch*)
{
    // The same value that fly sets, so a released fly and a freshly flying one report the same
    // interval speed.
    intervalSpeed = 120;
    deltaPos = engine::Vec2(0, 0);
}

// Compares the fly with the trailing screen edge in the parent's coordinates. With the parent at x
// -1000 and direction 1, that edge is at 1000; a margin of -50 makes the result true for any x
// below 1050. For direction -1 the edge is the right one and the test is mirrored.
bool CHeroMain::isGoOutWithLeft()
{
    const engine::Node* parent = getParent();
    float px = parent ? parent->getPositionX() : 0;
    float wp = parent ? parent->getContentSize().width : 0;
    float margin = -boundingBox().size.width * getScaleX();
    if (levelDirection() == -1) return getPositionX() - (wp - px + VisibleRect::getVisibleRect().size.width) > margin;
    return (-px - getPositionX()) > margin;
}

bool CHeroMain::isGoOutWithUp()
{
    float limit = VisibleRect::getVisibleRect().size.height - getContentSize().height * getScaleY() / 2;
    if (getPositionY() <= limit) return false;
    if (status == STATUS_FLY) setPositionY(limit);
    return true;
}

bool CHeroMain::isGoOutWithDown()
{
    float limit = getContentSize().height * getScaleY() / 2;
    if (getPositionY() >= limit) return false;
    if (status == STATUS_FLY) setPositionY(limit);
    return true;
}

// Being too near the trailing edge comes first, because the scrolling screen would leave the fly
// behind; it is then carried whatever its status, even in the tutorial. Otherwise a fly without
// steering drifts along moveVector, and a steerable one is carried only in flight or a power-up.
void CHeroMain::updateSelf(float dt)
{
    bool tutorial = isTutorialRunMode();
    auto carry = [this, dt] { setPositionX(getPositionX() + dt * speed); };
    if (!isOperate) {
        if (isGoOutWithLeft()) {
            // Uses the speed left by the last action, so a dizzy fly at the edge still keeps
            // moving with the level.
            carry();
        } else if (status == STATUS_FLY && !tutorial && !isBianShenNames()) {
            setPosition(getPositionX() + moveStep * moveVector.x * static_cast<float>(directionX),
                        getPositionY() + moveStep * moveVector.y * static_cast<float>(directionY));
        }
        return;
    }
    if (isGoOutWithLeft()) {
        carry();
        return;
    }
    // Both limits are checked (and clamped) before either stops the frame.
    bool up = isGoOutWithUp();
    bool down = isGoOutWithDown();
    // A frame that touches a limit gives up its forward step; a flying fly was clamped just above
    // and goes on in the next frame.
    if (up || down) return;
    if ((status == STATUS_FLY || status == STATUS_SUPER_HIDDEN || status == STATUS_SUPER_ALL) && !tutorial) carry();
}

void CHeroMain::updateLefe(float)
{
    // Tested before the exemptions and before the deduction, so the run ends one tick after
    // stamina runs out: with 3 left and a keepPower of 3, the first tick leaves 0 and the second
    // ends the run with reason 4.
    if (property.lefe <= 0) {
        if (IRunWorld* world = IRunWorld::current()) world->endRun(4);
        return;
    }
    if (runMode().specialLevel) return;
    // Eating, capture and the dash cost no stamina; the invisible spell does.
    if (status == STATUS_EAT || status == STATUS_CATCHED || status == STATUS_SUPER_ALL) return;
    if (isTutorialRunMode()) return;
    property.lefe -= property.keepPower;
}

void CHeroMain::fly(const char* movement)
{
    MusicManager::stopEffect(musicID);
    // Forgets the stopped effect, so a later stop does not refer to it again.
    musicID = -1;
    CHero::fly(movement);
    float d = static_cast<float>(levelDirection());
    // The factor applies on special levels only: with 5 the flight speed is 120 * 5 = 600,
    // otherwise it stays 120.
    speed = runMode().specialLevel ? 120 * d * runMode().specialLevelSpeed : 120 * d;
    // The transformed fly has a fixed scale; the ordinary names go back to the scale from the
    // profile's size. Other names keep the current scale.
    if (movement && std::strcmp(movement, "cy1cmdafly") == 0)
        setScale(0.755f);
    else if (movement && (std::strcmp(movement, "cy1cmfly") == 0 || std::strcmp(movement, "cy1cmfly2") == 0))
        restoreScale();
    if (m_pEatNumber && m_pEatNumber->isVisible()) m_pEatNumber->setVisible(false);
    intervalSpeed = 120;
}

void CHeroMain::eat(const char* movement)
{
    // Repeated calls while the movement is running return here, so neither the sound nor the
    // movement restarts.
    if (isPlaying(movement)) return;
    MusicManager::stopEffect(musicID);
    musicID = -1;
    setEffect("music/eat.ogg", false);
    CHero::eat(movement);
    if (movement && std::strcmp(movement, "cy1cmdaeat2") == 0)
        setScale(0.755f);
    else if (movement && std::strcmp(movement, "cy1cmeat2") == 0)
        restoreScale();
    // updateSelf does not carry STATUS_EAT forward in general; this speed matters there when the
    // trailing edge catches up.
    speed = 60.0f * static_cast<float>(levelDirection());
}

void CHeroMain::diziness(const char* movement)
{
    if (isPlaying(movement)) return;
    setEffect("music/xuanyun.ogg", false);
    CHero::diziness(movement);
    // Steering stays off until updateOperateStatusOnce gives it back and resumes flight.
    isOperate = false;
}

void CHeroMain::updateOperateStatusOnce(float)
{
    isOperate = true;
    fly(sm_actionNames[ACTION_FLY]);
}

// Unlike die, which leaves the end of the run to the finished movement, this ends it at once with
// the caller's reason.
void CHeroMain::catched(const char* movement, int reason)
{
    CHero::catched(movement);
    isOperate = false;
    if (IRunWorld* world = IRunWorld::current()) world->endRun(reason);
}

void CHeroMain::die(const char* movement)
{
    // Either guardian flag turns the death into a free revive. relive(0) clears both flags, so the
    // next death is a real one.
    if (propHeroMain.isShouHu || propHeroMain.isShouHuTimely) {
        relive(0);
        return;
    }
    CHero::die(movement);
    // Power-up timers still pending would otherwise call fly on a dead fly.
    unschedule(schedule_selector(CHeroMain::changeStatusToFly));
    unschedule(schedule_selector(CHeroMain::changeStatusFromSuperAllToFly));
    unschedule(schedule_selector(CHeroMain::changeStatusFromBianShenToFly));
    isOperate = false;
}

void CHeroMain::removeSelf() { CHero::removeSelf(); }

// True means that hazards may act. A transformed, invincible, dead or already captured fly is
// exempt, and so is any fly before the game starts.
bool CHeroMain::IsNotCatch()
{
    if (isBianShenNames()) return false;
    if (status == STATUS_SUPER_HIDDEN || status == STATUS_SUPER_ALL || status == STATUS_DIE || status == STATUS_CATCHED)
        return false;
    IRunWorld* world = IRunWorld::current();
    return world && world->getIsGameStart();
}

// Re-playing has the full effect of each action: STATUS_CATCHED ends the run with reason 0, and
// STATUS_DIE may use up the guardian.
void CHeroMain::changeActionByStatus(EStatus value)
{
    switch (value) {
    case STATUS_FLY: fly(sm_actionNames[ACTION_FLY]); break;
    case STATUS_EAT: eat(sm_actionNames[ACTION_EAT]); break;
    case STATUS_CATCHED: catched("", 0); break;
    case STATUS_DIE: die(sm_actionNames[ACTION_DEATH]); break;
    case STATUS_DIZINESS: diziness(sm_actionNames[ACTION_DIZZY]); break;
    case STATUS_SUPER_HIDDEN: superHidden(sm_actionNames[ACTION_WUDI]); break;
    case STATUS_SUPER_ALL: superAll("cy1cmchongci"); break;
    default: break;
    }
}

void CHeroMain::__showHitEffect(engine::RefPtr<engine::Armature>& effect, const char* scoreText)
{
    // While the effect is still on the map, another hit of the same kind gives neither effect nor
    // score. The held reference keeps the pointer valid after the armature removes itself from the
    // map.
    if (effect && effect->getParent()) return;
    IRunWorld* world = IRunWorld::current();
    engine::Node* map = world ? world->getTmxMap() : nullptr;
    engine::Armature* created = map ? engine::Armature::create("pengzhuangtexiao") : nullptr;
    if (created) {
        effect.reset(created);
        created->setPosition(getPosition());
        map->addChild(created, 100000);
        created->getAnimation()->playByIndex(0);
        created->getAnimation()->setMovementEventCallFunc(
            [](engine::Armature* a, engine::MovementEventType type, const std::string& movement) {
                if (type == engine::MovementEventType::Complete && movement == "Animation1")
                    a->removeFromParentAndCleanup(true);
            });
    }
    // The text serves as both number and floating award: "100" scores 100, and null scores 0 with
    // no award. Points are given even if no effect could be created.
    int points = scoreText ? std::atoi(scoreText) : 0;
    if (world) world->showScore(static_cast<unsigned>(points));
    if (world && scoreText) world->addScoreForAward(scoreText, getPosition());
    showLittleFace("face_yunhou.png");
}

void CHeroMain::hitBarrierDiziness(const char* scoreText) { __showHitEffect(m_pBarrierHitEffect, scoreText); }

void CHeroMain::hitNPCDiziness() { __showHitEffect(m_pNPCHitEffect, "100"); }

void CHeroMain::showLittleFace(const char* frameName)
{
    if (!frameName) return;
    // Recorded before the bubble is made, so it names the last face asked for even if its picture
    // is missing.
    m_sLastFace = frameName;
    // The bubble is drawn from the face sheet; without it the bubble is skipped, not the game.
    CLittleFace* bubble = CLittleFace::createWithSpriteFrameName(frameName);
    if (!bubble) return;
    bubble->setPosition(littleFacePosition());
    addChild(bubble, 50000);
    // Only this face is kept for removeLittleFace; the pointer is cleared there because the node
    // may be gone after removal.
    if (std::strcmp(frameName, "esile.png") == 0) m_pSmileFace = bubble;
}

void CHeroMain::removeLittleFace()
{
    if (!m_pSmileFace) return;
    m_pSmileFace->removeFromParentAndCleanup(true);
    m_pSmileFace = nullptr;
}

// Changes the text only; SetVisible shows the number, and fly hides it again.
void CHeroMain::EatNumberShow(int number)
{
    if (m_pEatNumber) m_pEatNumber->setString(std::to_string(number));
}

void CHeroMain::SetVisible(bool visible)
{
    if (m_pEatNumber) m_pEatNumber->setVisible(visible);
}

void CHeroMain::SetUpEatProgress(int percent)
{
    SetUpEatProgressVisable(true);
    if (m_pEatProgress) m_pEatProgress->setPercentage(static_cast<float>(percent));
}

void CHeroMain::SetUpEatProgressVisable(bool visible)
{
    if (m_pEatBarBg) m_pEatBarBg->setVisible(visible);
    if (m_pEatProgress) m_pEatProgress->setVisible(visible);
}

// Records are passed by value: changing the returned copy does nothing until it is handed to the
// setter. The setter does not write the profile, which saveHeroProperty does.
StructDef::SHERO CHeroMain::getProperty() { return property; }
void CHeroMain::setProperty(StructDef::SHERO value) { property = value; }
int CHeroMain::getScore() { return score; }
void CHeroMain::setScore(int value) { score = value; }
int CHeroMain::getEatedSweetNums() { return eatedSweetNums; }
int CHeroMain::getAllSweetNums() { return allSweetNums; }
void CHeroMain::setAllSweetNums(int count) { allSweetNums = count; }
int CHeroMain::getSweetIntegral() { return sweetIntegral; }
void CHeroMain::setSweetIntegral(int value) { sweetIntegral = value; }
int CHeroMain::getEatFootAllForExtraAdd() { return eatFootAllForExtraAdd; }
void CHeroMain::setEatFootAllForExtraAdd(int value) { eatFootAllForExtraAdd = value; }
bool CHeroMain::getIsInGuanZi() { return isInGuanZi; }
void CHeroMain::setIsInGuanZi(bool inside) { isInGuanZi = inside; }
float CHeroMain::getIntervalSpeed() { return intervalSpeed; }
engine::Vec2 CHeroMain::getDeltaPos() { return deltaPos; }
float CHeroMain::getEatFootSpeed() { return eatFootSpeed; }
void CHeroMain::setEatFootSpeed(float value) { eatFootSpeed = value; }
// Also a copy, so flags must be read, changed and set back as a whole.
CHeroMain::SPROPHEROMAIN CHeroMain::getPropHeroMain() { return propHeroMain; }
void CHeroMain::setPropHeroMain(SPROPHEROMAIN flags) { propHeroMain = flags; }
int CHeroMain::getFlyDistance() { return flyDistance; }
void CHeroMain::setFlyDistance(int distance) { flyDistance = distance; }
int CHeroMain::getWuDiNums() { return wuDiNums; }
void CHeroMain::setWuDiNums(int count) { wuDiNums = count; }
// False while a dash from startTimedDash runs; changeStatusFromSuperAllToFly and the per-level
// reset make it true again.
bool CHeroMain::getIsCanChangeToFly() { return isCanChangeToFly; }
void CHeroMain::setIsCanChangeToFly(bool value) { isCanChangeToFly = value; }
