// Food: the countdown, the player's and the companions' bites, the stages, the bonus and the dash swallow.
#include "Classes/Barriers/CBarrierFood.h"

#include "Classes/Data/RunMode.h"
#include "Classes/Flies/CHeroAround.h"
#include "Classes/Flies/CHeroMain.h"
#include "Classes/World/IRunWorld.h"
#include "engine/base/Log.h"

#include <algorithm>

namespace {

// A fly that has no parent counts as absent, so callers need only the null test.
CHeroMain* mainFly()
{
    CHeroMain* hero = IRunWorld::currentHero();
    return hero && hero->getParent() ? hero : nullptr;
}

IRunWorld* hud() { return IRunWorld::current(); }

void hideTutorialHint(bool hide)
{
    IRunWorld* world = IRunWorld::current();
    if (!world) return;
    world->showFoodHint(!hide);
}

} // namespace

// A negative size from a broken map would pay negative points; such food is empty instead.
CBarrierFood::CBarrierFood(int size) : remaining(size > 0 ? size : 0), total(size > 0 ? size : 0) {}

CBarrierFood* CBarrierFood::create(int size, const char* animationName)
{
    CBarrierFood* food = new CBarrierFood(size);
    if (runMode().direction == -1) food->setRotation(-90);
    if (!initNew(food, animationName)) return nullptr;
    food->__initParams();
    food->getAnimation()->playByIndex(0);
    return food;
}

// The release is skipped when no world is left, as the companions are reached through it.
CBarrierFood::~CBarrierFood()
{
    if (IRunWorld::current()) __releaseCompanions();
}

void CBarrierFood::__initParams()
{
    _initParams();
    // These values must come after _initParams(), which resets the scale to 0.5 and both rectangle
    // factors to 1.
    setScale(1.0f);
    widthScale = heightScale = 0.6f;
    countdown = engine::Armature::create("chishidaojishi");
    if (!countdown) {
        // Without its countdown the food can still be eaten, just without the wait.
        engine::log("CBarrierFood: no countdown animation \"chishidaojishi\"; food is eaten at once");
        // 1 means the wait is over, so updateSelf() goes straight to eating. The places that reset
        // the wait put back 1 instead of 0 when there is no countdown.
        countdownDone = 1.0f;
        return;
    }
    countdown->setPosition(0, 0);
    countdown->setVisible(false);
    countdown->getAnimation()->setMovementEventCallFunc(
        [this](engine::Armature* a, engine::MovementEventType type, const std::string& movement) {
            __onMovementCallback(a, type, movement);
        });
    addChild(countdown, 100);
}

// Only the end of "chishidaojishi2" opens the food. The end of "chishidaojishi1", started here, is
// ignored by the same test.
void CBarrierFood::__onMovementCallback(engine::Armature*, engine::MovementEventType type, const std::string& movement)
{
    if (type != engine::MovementEventType::Complete || movement != "chishidaojishi2") return;
    countdown->getAnimation()->play("chishidaojishi1");
    countdownDone = 1.0f;
}

// Only the width of `sz` counts and the flag is ignored. Food 90 high and a fly 40 wide touch
// below a distance of 90 / 1.5 + 40 / 2 = 80.
bool CBarrierFood::isContanitRect(engine::Vec2 centre, engine::Size sz, bool)
{
    return getPosition().distance(centre) < boundingBox().size.height / 1.5f + sz.width / 2;
}

int CBarrierFood::stageFor(int r, int d)
{
    // Integer division rounds the limits down: of 10 units, 2 left give stage 3, but 3 left give
    // stage 2. Zero or less also ends here, even for food of size 0.
    if (r <= d / 4) return 3;
    if (r <= d / 2) return 2;
    if (r > 2 * d / 3 && r <= 3 * d / 4) return 1;
    return 0;
}

// Splits the units into fifties, twenties, tens, fives and single ones, the larger pieces paying
// more per unit. 78 units at speed 5 give 250 + 80 + 10 + 3 = 343. The comparisons are strict, so
// exactly 50 units are paid as two twenties and two fives. Each part is cut to a whole number on
// its own.
int CBarrierFood::bonusFor(int extra, float eatSpeed)
{
    const double s = eatSpeed;
    int r = extra;
    int a = 0;
    if (r > 50) {
        a += static_cast<int>(250.0 * (r / 50) * s * 0.2);
        r %= 50;
    }
    if (r > 20) {
        a += static_cast<int>(80.0 * (r / 20) * s * 0.2);
        r %= 20;
    }
    if (r > 10) {
        a += static_cast<int>(30.0 * (r / 10) * s * 0.2);
        r %= 10;
    }
    if (r > 5) {
        a += static_cast<int>(10.0 * (r / 5) * s * 0.2);
        r %= 5;
    }
    if (r > 0) a += static_cast<int>(r * s * 0.2);
    return a;
}

void CBarrierFood::__showStage()
{
    int k = stageFor(remaining, total);
    // Playing only on a change keeps the animation from restarting at every tick.
    if (getAnimation() && getAnimation()->getCurrentMovementIndex() != k) getAnimation()->playByIndex(k);
}

void CBarrierFood::__hideCountdown()
{
    if (countdown) countdown->setVisible(false);
}

// Sends off every companion in the world's on-screen list, without checking which food it is at.
void CBarrierFood::__releaseCompanions()
{
    IRunWorld* world = IRunWorld::current();
    if (!world) return;
    IRunWorld::HeroAroundList companions = world->getHeroAroundInScreen();
    for (auto& companion : companions) {
        companion->fly("cy1cmfly");
        companion->setMyFoot(nullptr);
    }
}

void CBarrierFood::updateEat(float)
{
    IRunWorld* world = IRunWorld::current();
    if (!world) return;
    IRunWorld::HeroAroundList companions = world->getHeroAroundInScreen();
    for (auto& companion : companions) {
        engine::Size reach = companion->boundingBox().size;
        reach.width *= 0.3f;
        reach.height *= 0.3f;
        EStatus s = companion->getStatus();
        // Companions already in STATUS_EAT are passed over, so eat() is not started anew at each
        // update.
        if (!isContanitRect(companion->getPosition(), reach, false) || !companion->getIsCanCalUpdateSelf() ||
            !companion->getIsOperate() || s == STATUS_DIE || s == STATUS_CATCHED || s == STATUS_EAT)
            continue;
        // The tick runs on the food, not on the companion; each call of __NPCEatFood() takes 2
        // units, however many companions are eating.
        schedule(schedule_selector(CBarrierFood::__NPCEatFood), eatInterval);
        companion->eat("cy1cmeat2");
    }
}

// The cast needs the player's fly; updateSelf() passes nothing else. The whole food is paid at
// once, whatever was left of it: size 30 gives 60 points of score and an award of 150.
void CBarrierFood::__swallow(CHero* fly)
{
    CHeroMain* hero = static_cast<CHeroMain*>(fly);
    remaining = 0;
    StructDef::SHERO p = hero->getProperty();
    p.lefe = static_cast<float>(p.maxLefe);
    hero->setProperty(p);
    if (IRunWorld* h = hud()) {
        h->showStamina(100);
        h->playBonus(2 * total);
        h->showScore(static_cast<unsigned>(2 * total));
    }
    if (IRunWorld* world = IRunWorld::current())
        world->addScoreForAward(std::to_string(5 * total).c_str(), getPosition());
    hero->showLittleFace("face_xwhou.png");
    hero->SetVisible(false);
    hero->SetUpEatProgressVisable(false);
    __hideCountdown();
    __releaseCompanions();
    hero->setEatFootAllForExtraAdd(hero->getEatFootAllForExtraAdd() + 2 * total);
    bonus = 0;
    removeSelf();
}

// updateSelf() calls this at every update while the fly is dead, caught or stunned. Repeats add
// nothing, because the bonus is zeroed once it has been added to the fly's total. The wait is
// reset too, so a fly that recovers must hover through the countdown again.
void CBarrierFood::__endBout(CHero* fly)
{
    CHeroMain* hero = static_cast<CHeroMain*>(fly);
    hero->SetVisible(false);
    unschedule(schedule_selector(CBarrierFood::__EatFood));
    __hideCountdown();
    isOperateOwn = false;
    countdownDone = countdown ? 0.0f : 1.0f;
    extraEaten = 0;
    lastBonus = 0;
    hero->setEatFootAllForExtraAdd(hero->getEatFootAllForExtraAdd() + bonus);
    hero->SetUpEatProgressVisable(false);
    bonus = 0;
}

void CBarrierFood::updateSelf(float dt)
{
    if (!getParent()) return;
    updateEat(dt);
    CHeroMain* hero = mainFly();
    if (!hero) {
        CBarrier::updateSelf(dt);
        return;
    }
    EStatus status = hero->getStatus();
    if (status == STATUS_SUPER_ALL) {
        // Height plays no part here. With food 60 wide and the fly at x = 500, food below x = 560
        // is swallowed, or above 440 when direction is -1.
        float reach = boundingBox().size.width;
        bool passed = runMode().direction == -1 ? getPositionX() > hero->getPositionX() - reach
                                                                        : getPositionX() < hero->getPositionX() + reach;
        if (passed) __swallow(hero);
        return;
    }
    if (status == STATUS_DIE || status == STATUS_CATCHED || status == STATUS_DIZINESS) {
        __endBout(hero);
        return;
    }
    isOperateOwn = true;
    if (isContanitRect(hero->getPosition(), hero->getAtlasRect().size, false) && !hero->isGoOutWithLeft()) {
        if (status == STATUS_EAT) {
            hero->changeActionByStatus(STATUS_EAT);
        } else {
            // Stored only while the fly is not eating, so it cannot become STATUS_EAT. __EatFood()
            // and __finishMeal() return the fly to this status.
            savedStatus = status;
            // Visibility doubles as the "already started" mark; without the test the countdown
            // would restart at each update and not run out.
            if (countdown && !countdown->isVisible()) {
                countdown->setVisible(true);
                countdown->getAnimation()->play("chishidaojishi2");
            }
            // Until __onMovementCallback() reports the end, each update stops here. Leaving the
            // circle before that sets the wait back to its start.
            if (countdownDone < 1.0f) return;
            schedule(schedule_selector(CBarrierFood::__EatFood), eatInterval);
            hero->changeActionByStatus(STATUS_EAT);
        }
    }
    if (!isContanitRect(hero->getPosition(), hero->_getAtlasRect().size, false)) {
        __hideCountdown();
        countdownDone = countdown ? 0.0f : 1.0f;
        // Adds the bonus to the fly's total and zeroes it, so neither later updates nor the
        // closing part of __EatFood() can count it twice.
        hero->setEatFootAllForExtraAdd(hero->getEatFootAllForExtraAdd() + bonus);
        bonus = 0;
    }
    CBarrier::updateSelf(dt);
}

void CBarrierFood::__EatFood(float)
{
    CHeroMain* hero = mainFly();
    // The timer may still fire after the fly's status has changed; such a tick takes nothing.
    if (!hero || hero->getStatus() != STATUS_EAT) return;
    if (isTutorialRunMode()) hideTutorialHint(true);
    if (isContanitRect(hero->getPosition(), hero->getAtlasRect().size, false)) {
        float eatSpeed = hero->getEatFootSpeed();
        // The result is cut to a whole number: 10 units less a speed of 2.5 leave 7, so three
        // units go.
        remaining = static_cast<int>(static_cast<float>(remaining) - eatSpeed);
        __showStage();
        StructDef::SHERO p = hero->getProperty();
        // A recoverPower of 50 at speed 5 adds 50 * 5 * 0.02 = 5 stamina per tick. The cap returns
        // exactly maxLefe, which the equality test for `full` relies on.
        p.lefe = std::min(p.lefe + p.recoverPower * eatSpeed * 0.02f, static_cast<float>(p.maxLefe));
        hero->setProperty(p);
        int percent = p.maxLefe > 0 ? static_cast<int>(p.lefe / static_cast<float>(p.maxLefe) * 100) : 0;
        hero->SetUpEatProgress(percent);
        if (IRunWorld* h = hud()) h->showStamina(percent);
        bool full = p.lefe == static_cast<float>(p.maxLefe);
        if (full) {
            hero->SetUpEatProgressVisable(false);
            extraEaten = static_cast<int>(static_cast<float>(extraEaten) + eatSpeed);
            hero->SetVisible(true);
            int a = bonusFor(extraEaten, eatSpeed);
            // bonusFor() gives the sum for the whole bout, so only its growth goes to the score:
            // at speed 5 the first two full ticks give 5 and then 20, and the score gets 5 and 15.
            // The lower limit of 0 keeps a fall, possible when the eating speed drops, from
            // turning into a huge unsigned number.
            if (IRunWorld* h = hud()) h->showScore(static_cast<unsigned>(std::max(0, a - lastBonus)));
            lastBonus = a;
            hero->EatNumberShow(a);
            bonus = a;
        }
        if (remaining <= 0) {
            __finishMeal(hero);
            __releaseCompanions();
            hero->setEatFootAllForExtraAdd(hero->getEatFootAllForExtraAdd() + bonus);
            bonus = 0;
            // Comes last, once the fly and the companions have been let go and the bonus has been
            // added.
            removeSelf();
        }
        return;
    }
    // Reached when the fly has left the circle. Clearing extraEaten and lastBonus below makes the
    // next bout count its bonus from nothing.
    unschedule(schedule_selector(CBarrierFood::__EatFood));
    hero->changeActionByStatus(savedStatus);
    hero->SetVisible(false);
    hero->setEatFootAllForExtraAdd(hero->getEatFootAllForExtraAdd() + bonus);
    hero->SetUpEatProgressVisable(false);
    bonus = 0;
    __hideCountdown();
    countdownDone = countdown ? 0.0f : 1.0f;
    extraEaten = 0;
    lastBonus = 0;
    if (remaining > 0) hideTutorialHint(false);
}

// Shares `remaining` with the player's fly, so companions can finish food it is still eating; its
// meal is then closed here as well.
void CBarrierFood::__NPCEatFood(float)
{
    remaining -= 2;
    __showStage();
    if (remaining > 0) return;
    __releaseCompanions();
    CHeroMain* hero = mainFly();
    if (hero && hero->getStatus() == STATUS_EAT) __finishMeal(hero);
    removeSelf();
}

// Does not add the bonus to the fly's total or remove the food; both are left to the caller.
void CBarrierFood::__finishMeal(CHeroMain* hero)
{
    if (IRunWorld* h = hud()) {
        h->playBonus(2 * total);
        h->showScore(static_cast<unsigned>(2 * total));
    }
    hero->changeActionByStatus(savedStatus);
    hero->showLittleFace("face_xwhou.png");
    hero->SetVisible(false);
    hero->SetUpEatProgressVisable(false);
    __hideCountdown();
}

float CBarrierFood::getSpeed() { return speedOwn; }
void CBarrierFood::setSpeed(float value) { speedOwn = value; }
CHero* CBarrierFood::getEatedBarrier() { return eatedBarrierOwn; }
// Writes the food's own link, not the one CBarrier::removeSelf() clears, so removal does not reset
// that fly's enemy.
void CBarrierFood::setEatedBarrier(CHero* hero) { eatedBarrierOwn = hero; }
bool CBarrierFood::getIsOperate() { return isOperateOwn; }
// A value set here lasts only until updateSelf() next writes the flag: true when the fly is able
// to eat, false through __endBout().
void CBarrierFood::setIsOperate(bool operate) { isOperateOwn = operate; }
engine::Vec2 CBarrierFood::getAimPoint() { return aimPoint; }
void CBarrierFood::setAimPoint(engine::Vec2 point) { aimPoint = point; }
float CBarrierFood::getAngle() { return angle; }
void CBarrierFood::setAngle(float value) { angle = value; }
