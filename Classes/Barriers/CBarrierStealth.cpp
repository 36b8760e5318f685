// A power bubble holding a transformation, invisibility, a guardian puppet or a dash: the draw and set-up.
#include "Classes/Barriers/CBarrierStealth.h"

#include "Classes/Data/RunMode.h"
#include "Classes/Data/UtilTools.h"
#include "Classes/Flies/CHeroMain.h"
#include "Classes/World/IRunWorld.h"

// Turns a draw into an animation name when the bubble is built, and that same name into an effect
// on the player's fly when it is applied. The strings returned here must therefore match the ones
// __applyPowerUp compares. Of the draws 0 to 99, two give "shouhumuou", five "wudijiasu", 44
// "yinshen" and 49 "bianshenqiu". The timers that end an effect are scheduled on the fly, not on
// the bubble.
const char* CBarrierStealth::choosePowerUp(long r)
{
    if (r <= 1) return "shouhumuou";
    if (r <= 6) return "wudijiasu";
    if (r <= 50) return "yinshen";
    return "bianshenqiu";
}

CBarrierStealth* CBarrierStealth::create()
{
    const char* animation = choosePowerUp(drawContent());
    CBarrierStealth* barrier = new CBarrierStealth();
    return initBubble(barrier, animation) ? barrier : nullptr;
}

void CBarrierStealth::__applyPowerUp()
{
    CHeroMain* hero = IRunWorld::currentHero();
    const std::string& name = getArmatureName();
    // Transformation, invisibility and dash cannot interrupt a dash; the bubble is wasted.
    bool dashing = hero->getStatus() == STATUS_SUPER_ALL;
    if (name == "bianshenqiu" && !dashing) {
        // This is a local copy, so the changed flag takes effect only through setPropHeroMain.
        CHeroMain::SPROPHEROMAIN flags = hero->getPropHeroMain();
        flags.isBianShen = true;
        hero->removeSchedule();
        hero->setPropHeroMain(flags);
        hero->bianshenAction();
        // Dropping a pending end first gives a repeated transformation its full 10 s.
        hero->unschedule(schedule_selector(CHeroMain::changeStatusFromBianShenToFly));
        hero->scheduleOnce(schedule_selector(CHeroMain::changeStatusFromBianShenToFly), 10.0f);
        hero->removeBlinkSchedule();
        // Blinking starts at 7 s, 3 s before the effect ends.
        hero->scheduleOnce(schedule_selector(CHeroMain::blink), 7.0f);
    } else if (name == "yinshen" && !dashing) {
        hero->superHidden("cy1cmwudi");
        // A second invisibility starts the 10 s over.
        if (hero->getStatus() == STATUS_SUPER_HIDDEN) hero->unschedule(schedule_selector(CHeroMain::changeStatusToFly));
        hero->removeSchedule();
        hero->scheduleOnce(schedule_selector(CHeroMain::changeStatusToFly), 10.0f);
        hero->removeBlinkSchedule();
        hero->scheduleOnce(schedule_selector(CHeroMain::blink), 7.0f);
    } else if (name == "shouhumuou") {
        // This branch has no dash test, so the puppet is granted even during a dash.
        CHeroMain::SPROPHEROMAIN flags = hero->getPropHeroMain();
        flags.isShouHuTimely = true;
        hero->setPropHeroMain(flags);
        hero->addShouHuMuOuQian();
    } else if (name == "wudijiasu" && !dashing) {
        hero->startTimedDash();
    }
}
