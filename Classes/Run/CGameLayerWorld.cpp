// The game layer as the world its flies and barriers see: food look-ups, and the HUD and scene calls passed on.
#include "Classes/Run/CGameLayer.h"

#include "Classes/Barriers/CBarrierFood.h"
#include "Classes/Run/RunHost.h"

// Answers requests from the level's actors. The food search runs over the barriers held in
// m_barriersInScreen, while score, stamina, bonus, icon and end-of-run calls go to the RunHost
// that is current at that moment. The host is fetched anew on each call, and without one the call
// does nothing.
CBarrierFood* CGameLayer::findFood(const std::function<bool(engine::Node* food)>& pick)
{
    for (auto& barrier : m_barriersInScreen) {
        CBarrierFood* food = dynamic_cast<CBarrierFood*>(barrier.get());
        // The first match in list order wins; barriers that are not food never reach pick.
        if (food && pick(food)) return food;
    }
    return nullptr;
}

engine::Node* CGameLayer::foodNode(CBarrierFood* food) { return food; }

void CGameLayer::showFoodHint(bool show)
{
    if (engine::Node* hint = getChildByTag(222)) hint->setVisible(show);
}

void CGameLayer::showPowerUpIcons()
{
    if (RunHost* host = RunHost::get()) host->showPowerUpIcons();
}

void CGameLayer::showScore(unsigned points)
{
    if (RunHost* host = RunHost::get()) host->addScore(points);
}

void CGameLayer::showStamina(int percent)
{
    if (RunHost* host = RunHost::get()) host->showStamina(percent);
}

void CGameLayer::playBonus(int bonus)
{
    if (RunHost* host = RunHost::get()) host->playBonus(bonus);
}

void CGameLayer::endRun(int reason)
{
    if (RunHost* host = RunHost::get()) host->runOver(reason);
}
