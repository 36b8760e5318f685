// The player's fly's timed power-ups, start-of-level dash, special-speed levels and revive.
#include "Classes/Data/CDataTools.h"
#include "Classes/Data/RunMode.h"
#include "Classes/Data/TaskCounter.h"
#include "Classes/Data/SettingsKeys.h"
#include "Classes/Data/UtilTools.h"
#include "Classes/Flies/CHeroMain.h"
#include "Classes/View/VisibleRect.h"
#include "Classes/World/IRunWorld.h"
#include "engine/actions/Actions.h"
#include "engine/armature/ArmatureDataManager.h"

namespace {

// Starts, times and ends the fly's power-ups, and moves props between the stored profile and the
// running game. The mode setters superHidden and superAll start no timer; their callers schedule
// the matching changeStatus method, which returns the fly to flight. Flags in propHeroMain record
// what is active, and the shared name table carries the look, so flags are changed first, names
// next and the movement is played last. initHeroProperty prepares a game, and relive brings the
// fly back after a death.
constexpr int kBlinkTag = 1000;

// Returns the record by value, so the caller's copy does not depend on the temporary item.
StructDef::SHERO readProfile()
{
    CPropertyItem* item = CPropertyItem::create();
    CDataTools::getRoleData(item);
    return *item->m_uProperty.pHero;
}

} // namespace

// The size is a percentage: a quality of 51 gives a scale of 0.51. Display copies keep the scale
// that show gave them.
void CHeroMain::restoreScale()
{
    if (!isShow) setScale(property.quality / 100.0f);
}

// Lasts until something calls fly or another action, so a caller wanting a limited spell must
// schedule changeStatusToFly itself. A repeated call during the movement changes nothing.
void CHeroMain::superHidden(const char* movement)
{
    if (isPlaying(movement)) return;
    setEffect("music/yinshen.ogg", false);
    status = STATUS_SUPER_HIDDEN;
    playMovement(movement);
    speed = 120.0f * static_cast<float>(runMode().direction);
    restoreScale();
}

// Has no check for a dash already playing, so every call restarts the movement and sound. The flag
// set here stays on until changeStatusFromSuperAllToFly or the level reset clears it.
void CHeroMain::superAll(const char* movement)
{
    setEffect("music/yinshen.ogg", false);
    status = STATUS_SUPER_ALL;
    propHeroMain.isKuaiDaoWanLiTimely = true;
    playMovement(movement);
    restoreScale();
    speed = 600.0f * static_cast<float>(runMode().direction);
}

void CHeroMain::changeStatusToFly(float)
{
    if (status == STATUS_SUPER_ALL && isCanChangeToFly) return;
    fly(getActionName(ACTION_FLY));
}

void CHeroMain::changeStatusFromSuperAllToFly(float)
{
    propHeroMain.isKuaiDaoWanLiTimely = false;
    // Called after the flag is cleared, so the icons are refreshed with the dash already over.
    if (IRunWorld* world = IRunWorld::current()) world->showPowerUpIcons();
    fly(getActionName(ACTION_FLY));
    isCanChangeToFly = true;
}

// Sets the speed factor that fly multiplies in on special levels; other levels leave it unchanged.
// relive passes true so that the spell it has just started is not replaced by plain flight.
void CHeroMain::dealWithSpecailLevel(bool keepMovement)
{
    if (runMode().challengeLevel) return;
    int level = UtilTools::getIntegerForKey(SettingsKeys::kLevel);
    if (level == 4)
        runMode().specialLevelSpeed = 5.0f;
    else if (level == 9)
        runMode().specialLevelSpeed = 1.0f;
    else
        return;
    if (!keepMovement) fly(getActionName(ACTION_FLY));
}

// Only rewrites the slots. The new look appears when fly or eat next reads them, so callers play a
// movement afterwards.
void CHeroMain::__chihuozhengshuChange()
{
    bool certificate = propHeroMain.isChiHuoZhengShu || propHeroMain.isChiHuoZhengShuTimely;
    setActionName(ACTION_FLY, certificate ? "cy1cmfly2" : "cy1cmfly");
    setActionName(ACTION_EAT, certificate ? "cy1cmeat3" : "cy1cmeat2");
}

void CHeroMain::__startLevelInvincibility()
{
    if (propHeroMain.isWuDi) {
        int level = UtilTools::getIntegerForKey(SettingsKeys::kLevel);
        // Levels above 4 are counted from 5 onwards. With 2 charges, level 2 dashes and level 3
        // does not; on level 6 the sum is 2 + 4 = 6, so it dashes, and level 7 does not.
        int charges = wuDiNums + (level > 4 ? 4 : 0);
        if (level <= charges) {
            // A start-of-level dash lasts the whole level: no timer ends it.
            superAll("cy1cmchongci");
            return;
        }
        // Once a level is out of reach the prop is used up, and later levels start in plain
        // flight.
        propHeroMain.isWuDi = false;
        propHeroMain.isKuaiDaoWanLiTimely = false;
        wuDiNums = 0;
    }
    fly(getActionName(ACTION_FLY));
}

void CHeroMain::startTimedDash()
{
    // Must come before superAll: it picks the timer to cancel from the current status, which
    // superAll overwrites.
    removeSchedule();
    superAll("cy1cmchongci");
    setIsCanChangeToFly(false);
    // For a transformed fly removeSchedule cancels only the transformation timer, so an earlier
    // dash timer is cancelled here; picking up a second dash thus starts a full 10 s again.
    unschedule(schedule_selector(CHeroMain::changeStatusFromSuperAllToFly));
    scheduleOnce(schedule_selector(CHeroMain::changeStatusFromSuperAllToFly), 10.0f);
    removeBlinkSchedule();
    // Blinking lasts 3 s, so starting it at 7 s makes it finish as the dash ends at 10 s.
    scheduleOnce(schedule_selector(CHeroMain::blink), 7.0f);
}

// Mode 1 refills stamina, moves the fly to mid-screen and gives a 10 s dash, or 3 s of
// invisibility on a challenge level. Any other value uses up the guardian where the fly is.
void CHeroMain::relive(int mode)
{
    if (mode == 1) {
        property.lefe = static_cast<float>(property.maxLefe);
        engine::Size view = VisibleRect::getVisibleRect().size;
        const engine::Node* parent = getParent();
        float px = parent ? parent->getPositionX() : 0;
        float wp = parent ? parent->getContentSize().width : 0;
        // The left screen edge in the parent's coordinates. With direction 1, the parent at -1000
        // and a view 800 wide, it is 1000 and the fly lands at x 1400.
        float left = runMode().direction == -1 ? wp - px : -px;
        setPosition(left + view.width / 2, view.height / 2);
        // A bought revive may come after death or capture; the base refuses fly() then.
        status = STATUS_FLY;
        // Timers left from before the death would otherwise cut the new spell short.
        unschedule(schedule_selector(CHeroMain::changeStatusToFly));
        unschedule(schedule_selector(CHeroMain::changeStatusFromSuperAllToFly));
        if (!runMode().challengeLevel) {
            superAll("cy1cmchongci");
            scheduleOnce(schedule_selector(CHeroMain::changeStatusFromSuperAllToFly), 10.0f);
            removeBlinkSchedule();
            scheduleOnce(schedule_selector(CHeroMain::blink), 7.0f);
        } else {
            superHidden(getActionName(ACTION_WUDI));
            scheduleOnce(schedule_selector(CHeroMain::changeStatusToFly), 3.0f);
        }
    } else {
        // The armature data is registered before create asks for it by name.
        engine::ArmatureDataManager::getInstance()->addArmatureFileInfo(
            "roles/muouxiaoguo/muouxiaoguo0.png", "roles/muouxiaoguo/muouxiaoguo0.plist",
            "roles/muouxiaoguo/muouxiaoguo.ExportJson");
        if (m_pPuppet) {
            m_pPuppet->removeFromParentAndCleanup(true);
            m_pPuppet = nullptr;
        }
        // Both guardians go together, whichever one was held, so one revive never leaves a second
        // behind.
        propHeroMain.isShouHu = false;
        propHeroMain.isShouHuTimely = false;
        if (IRunWorld* world = IRunWorld::current()) world->showPowerUpIcons();
        setEffect("music/muou.ogg", false);
        m_pReliveEffect = engine::Armature::create("muouxiaoguo");
        if (m_pReliveEffect) {
            addChild(m_pReliveEffect, 88888888);
            m_pReliveEffect->getAnimation()->playByIndex(0);
            // The invisible spell starts only when the effect has played through. Special levels
            // go straight to STATUS_FLY without it.
            m_pReliveEffect->getAnimation()->setMovementEventCallFunc(
                [this](engine::Armature* a, engine::MovementEventType type, const std::string& movement) {
                    if (type != engine::MovementEventType::Complete || movement != "Animation1") return;
                    a->removeFromParentAndCleanup(true);
                    m_pReliveEffect = nullptr;
                    if (runMode().specialLevel) {
                        status = STATUS_FLY;
                    } else {
                        superHidden(getActionName(ACTION_WUDI));
                        scheduleOnce(schedule_selector(CHeroMain::changeStatusToFly), 3.0f);
                    }
                });
        }
    }
    intervalSpeed = 120;
    // Steering returns at once in both modes, without waiting for the guardian effect to finish.
    isOperate = true;
    restoreScale();
    dealWithSpecailLevel(true);
}

void CHeroMain::saveHeroProperty(StructDef::SHERO record)
{
    // Stamina of exactly 0 is filled to the maximum, so a game never starts from an empty record.
    // The member is updated before its address is lent to the item for writing.
    if (record.lefe == 0) record.lefe = static_cast<float>(record.maxLefe);
    property = record;
    CPropertyItem* item = CPropertyItem::create();
    item->lendHero(&property);
    CDataTools::saveRoleDatas(item);
}

void CHeroMain::initHeroProperty()
{
    // Writes the profile back once so that empty stamina is refilled before the second read, from
    // which the props are deducted.
    saveHeroProperty(readProfile());

    StructDef::SHERO q = readProfile();
    bool challenge = runMode().challengeLevel;
    if (!challenge) {
        // At most one invincibility prop is spent per game, the two-type first. It brings its own
        // number of charges; the other kind gives 2.
        if (q.wudidaojutwo >= 1) {
            --q.wudidaojutwo;
            propHeroMain.isWuDi = true;
            wuDiNums = q.wudidaojutwoCount;
        } else if (q.wudidaoju >= 1) {
            --q.wudidaoju;
            propHeroMain.isWuDi = true;
            wuDiNums = 2;
        }
    }
    if (q.shouhu >= 1) {
        --q.shouhu;
        propHeroMain.isShouHu = true;
        addShouHuMuOuQian();
    } else {
        m_pPuppet = nullptr;
    }
    if (q.chihuozhengshu >= 1) {
        --q.chihuozhengshu;
        propHeroMain.isChiHuoZhengShu = true;
    }
    if (q.kuaidaowanli >= 1) {
        --q.kuaidaowanli;
        propHeroMain.isKuaiDaoWanLi = true;
    }
    if (!challenge) {
        propHeroMain.isXingDongLiYao = runMode().staminaFromPotion;
        // The mark from a potion is taken over once, so the next game does not inherit it.
        runMode().staminaFromPotion = false;
        // Level 0 costs no stamina point and counts no task event.
        if (UtilTools::getIntegerForKey(SettingsKeys::kLevel) != 0) {
            --q.xingdongli;
            countTaskEvent(ETASK_STAMINA_DRINK, 1);
        }
    }
    dealWithEveryLevelData();
    // All deductions above were made on the local copy and reach the member and the profile only
    // here.
    saveHeroProperty(q);

    eatFootSpeed = property.fEatSpeed;
    // The base is taken fresh from the record, so the bonus does not build up between games: 5
    // becomes 6 each time.
    if (propHeroMain.isChiHuoZhengShu) eatFootSpeed *= 1.2f;
    restoreScale();
    m_pNPCHitEffect.reset();
    m_pBarrierHitEffect.reset();
    eatedSweetNums = allSweetNums = flyDistance = eatFootAllForExtraAdd = sweetIntegral = 0;
    if (runMode().direction == -1) setRotation(-90);
    runMode().paidRevivesUsed = 0;
}

// Clears what was picked up in the level and keeps the flags brought from the profile. The puppet
// stays only if the profile's guardian is still unused.
void CHeroMain::dealWithEveryLevelData()
{
    propHeroMain.isShouHuTimely = false;
    if (m_pPuppet && !propHeroMain.isShouHu) {
        m_pPuppet->removeFromParentAndCleanup(true);
        m_pPuppet = nullptr;
    }
    propHeroMain.isQianNengYaoTimely = false;
    propHeroMain.isShiWuZhuanHuanJiTimely = false;
    propHeroMain.isChiHuoZhengShuTimely = false;
    propHeroMain.isBianShenTimely = false;
    propHeroMain.isXingDongLiYaoTimely = false;
    propHeroMain.isKuaiDaoWanLiTimely = false;
    propHeroMain.isQiaoKeLiTimely = false;
    m_pSmileFace = nullptr;
    isCanChangeToFly = true;
}

void CHeroMain::addShouHuMuOuQian()
{
    // An existing puppet is kept, so a second guardian does not add another one.
    if (m_pPuppet) return;
    engine::ArmatureDataManager::getInstance()->addArmatureFileInfo(
        "roles/shgqgensui/shgqgensui0.png", "roles/shgqgensui/shgqgensui0.plist", "roles/shgqgensui/shgqgensui.ExportJson");
    m_pPuppet = engine::Armature::create("shgqgensui");
    if (!m_pPuppet) return;
    m_pPuppet->getAnimation()->playByIndex(0);
    addChild(m_pPuppet, 8888, 8888);
}

// With the flag set, the names are swapped before the change movement plays, because its
// completion starts flight from the table. Without it, the ordinary names return and the current
// status is re-played at once.
void CHeroMain::bianshenAction()
{
    if (propHeroMain.isBianShen) {
        setActionName(ACTION_FLY, "cy1cmdafly");
        setActionName(ACTION_EAT, "cy1cmdaeat2");
        setActionName(ACTION_DEATH, "cy1cmdadeach1");
        setActionName(ACTION_DIZZY, "cy1cmyun");
        setActionName(ACTION_WUDI, "cy1cmwudi");
        playMovement("cy1cmbianshen");
        setEffect("music/bianshen.ogg", false);
        return;
    }
    __chihuozhengshuChange();
    setActionName(ACTION_DEATH, "cy1cmdeath1");
    setActionName(ACTION_DIZZY, "cy1cmyun");
    setActionName(ACTION_WUDI, "cy1cmwudi");
    changeActionByStatus(status);
}

void CHeroMain::changeStatusFromBianShenToFly(float)
{
    propHeroMain.isBianShen = false;
    propHeroMain.isBianShenTimely = false;
    if (IRunWorld* world = IRunWorld::current()) world->showPowerUpIcons();
    __chihuozhengshuChange();
    setActionName(ACTION_DEATH, "cy1cmdeath1");
    setActionName(ACTION_DIZZY, "cy1cmyun");
    setActionName(ACTION_WUDI, "cy1cmwudi");
    if (status == STATUS_SUPER_ALL) {
        // A timed dash is re-played so that it goes on, and its own timer still ends it. A dash
        // without a timer is left as it is.
        if (!isCanChangeToFly) changeActionByStatus(STATUS_SUPER_ALL);
        return;
    }
    fly(getActionName(ACTION_FLY));
}

void CHeroMain::chihuozhengshuAction()
{
    __chihuozhengshuChange();
    changeActionByStatus(status);
}

// Multiplies the current speed, so each further call adds to it: 5, then 6, then 7.2. Call it once
// per certificate picked up.
void CHeroMain::dealWithDataWhenUpdate_lcf()
{
    if (propHeroMain.isChiHuoZhengShuTimely && property.chihuozhengshu == 0) eatFootSpeed *= 1.2f;
}

void CHeroMain::blink(float)
{
    // The closing call makes the fly visible whatever phase the blinking stopped in; the tag lets
    // removeBlinkSchedule find the action.
    engine::Action* action = engine::Sequence::create(
        {engine::Blink::create(3.0f, 12), engine::CallFunc::create([this] { setVisible(true); })});
    action->setTag(kBlinkTag);
    runAction(action);
}

void CHeroMain::removeBlinkSchedule()
{
    unschedule(schedule_selector(CHeroMain::blink));
    stopActionByTag(kBlinkTag);
    // A stopped sequence never reaches its closing call, so the fly could be left hidden without
    // this.
    setVisible(true);
}

// Cancels one timer only, and the transformation takes precedence over the status. Call it before
// the names or the status change, or it will look for the wrong timer.
void CHeroMain::removeSchedule()
{
    if (isBianShenNames())
        unschedule(schedule_selector(CHeroMain::changeStatusFromBianShenToFly));
    else if (status == STATUS_SUPER_HIDDEN)
        unschedule(schedule_selector(CHeroMain::changeStatusToFly));
    else if (status == STATUS_SUPER_ALL)
        unschedule(schedule_selector(CHeroMain::changeStatusFromSuperAllToFly));
}
