// A prop bubble holding a foodie certificate or a sweet magnet: the draw and set-up.
#include "Classes/Barriers/CBarrierShapeshift.h"

#include "Classes/Data/RunMode.h"
#include "Classes/Data/SettingsKeys.h"
#include "Classes/Data/UtilTools.h"
#include "Classes/Flies/CHeroMain.h"
#include "Classes/World/IRunWorld.h"

// Picks one of two power-ups for a bubble and grants it to the player's fly. The choice is kept as
// the armature name, which __applyPowerUp compares with the same strings, so a renamed animation
// must be changed in both places.
const char* CBarrierShapeshift::choosePowerUp(long r)
{
    // New players on the first difficulty always meet the sweet magnet.
    if (UtilTools::getIntegerForKey(SettingsKeys::kTutorialDone) == 0 && runMode().difficulty == EDIFFICULTY_EASY)
        return "kuaidaowanlilai";
    // Draws 0 to 50 are 51 of the 100 values, so 50 still gives the first power-up and 51 the
    // second.
    if (r <= 50) return "chihuozhengshu";
    return "kuaidaowanlilai";
}

CBarrierShapeshift* CBarrierShapeshift::create()
{
    const char* animation = choosePowerUp(drawContent());
    CBarrierShapeshift* barrier = new CBarrierShapeshift();
    return initBubble(barrier, animation) ? barrier : nullptr;
}

void CBarrierShapeshift::__initParams()
{
    // Called first so that the half-size factors below are not overwritten by the base setup.
    CBarrierBubble::__initParams();
    widthScale = heightScale = 0.5f;
}

void CBarrierShapeshift::__applyPowerUp()
{
    CHeroMain* hero = IRunWorld::currentHero();
    const std::string& name = getArmatureName();
    CHeroMain::SPROPHEROMAIN flags = hero->getPropHeroMain();
    if (name == "chihuozhengshu") {
        flags.isChiHuoZhengShuTimely = true;
        // Stored before the action is called, so the flag is already set while it runs.
        hero->setPropHeroMain(flags);
        hero->chihuozhengshuAction();
    } else if (name == "kuaidaowanlilai") {
        flags.isKuaiDaoWanLiTimely = true;
        hero->setPropHeroMain(flags);
    }
}

void CBarrierShapeshift::__afterPowerUp(CHeroMain* hero) { hero->dealWithDataWhenUpdate_lcf(); }
