// The result of a challenge level, shown over the game scene before the results panel.
#include "Classes/Data/CDataTools.h"
#include "Classes/Data/CPropertyItem.h"
#include "Classes/Flies/CHeroMain.h"
#include "Classes/Menus/CModalDialog.h"
#include "Classes/Run/CGameManager.h"
#include "Classes/Run/CMainGameScene.h"
#include "Classes/View/CWidgetHelper.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/ui/LabelAtlas.h"

#include <string>

using engine::ui::Widget;

namespace {

// Entry price and reward in gems, by challenge level from 1.
struct ChallengePrice {
    int entry;
    int reward;
};
const ChallengePrice kChallenges[] = {{5, 50}, {8, 80}, {10, 100}};

constexpr float kFailureShown = 2.0f;
constexpr float kSuccessShown = 5.0f;

} // namespace

// The table starts at level 1, so level 2 reads index 1 and gives 80, while levels 0 and 4 give 0.
// The bound is taken from the table's size, so an added row is accepted without a change here.
int CModalDialog::tiaoZhanReward(int level)
{
    if (level < 1 || level > static_cast<int>(sizeof kChallenges / sizeof kChallenges[0])) return 0;
    return kChallenges[level - 1].reward;
}

void CModalDialog::__TiaoZhanResult()
{
    CGameManager* gm = CGameManager::getInstance();
    // The outcome arrives as the dialog's text: empty is a failure, anything else a success.
    // __fuhuoCancle passes "" for this reason.
    bool success = !text.empty();
    // Closing leads on to the results, so it is scheduled even when the file cannot be shown.
    scheduleOnce(schedule_selector(CModalDialog::exitTiaoZhanResult), success ? kSuccessShown : kFailureShown);
    if (!__loadContent("scence/mainscene/taiozhansuccess.json")) return;
    engine::ui::UILayer* ui = m_pContent.get();
    if (gm->getDiection() == -1) {
        Widget* root = ui->getRootWidget();
        if (root && !root->getChildren().empty())
            if (auto* tree = dynamic_cast<Widget*>(root->getChildren().front())) tree->setRotation(-90);
    }
    engine::ui::ImageView* won = CWidgetHelper::LoadImageview(this, ui, "ImageView_chenggong");
    engine::ui::ImageView* lost = CWidgetHelper::LoadImageview(this, ui, "ImageView_shibai");
    engine::ui::ImageView* rays = CWidgetHelper::LoadImageview(this, ui, "ImageView_zhuan");
    // The reward plate is ours to show or hide: a failure pays nothing, so it shows nothing.
    engine::ui::ImageView* plate = CWidgetHelper::LoadImageview(this, ui, "ImageView_jiangli");
    addChild(ui);
    // A failure ends here, before any gems are touched; the timer set above still closes the
    // dialog.
    if (!success) {
        if (won) won->setVisible(false);
        if (lost) lost->setVisible(true);
        if (rays) rays->setVisible(false);
        if (plate) plate->setVisible(false);
        return;
    }
    if (lost) lost->setVisible(false);
    if (rays) rays->runAction(engine::RepeatForever::create(engine::RotateBy::create(1.5f, 360)));
    int reward = tiaoZhanReward(gm->getNowChanllengeLevel());
    if (auto* label = CWidgetHelper::LoadLabelAtlas(ui, "LabelAtlas_jiangli"))
        label->setStringValue(std::to_string(reward));
    CHeroMain* hero = gm->getHeroMain();
    if (!hero) {
        engine::log("CModalDialog: no fly to pay the challenge reward to");
        return;
    }
    // A copy of the hero's record, which takes effect only through setProperty. The hero is paid
    // before the profile is read, so an unreadable profile leaves the saved gems as they were
    // while the run's hero has the reward.
    StructDef::SHERO record = hero->getProperty();
    record.jewel = record.jewel.getValue() + reward;
    hero->setProperty(record);
    profile.reset(CPropertyItem::create());
    CDataTools::getRoleData(profile.get());
    if (!profile->m_uProperty.pHero) {
        engine::log("CModalDialog: the profile cannot be read; the challenge reward is not saved");
        return;
    }
    // The hero's total replaces the saved count instead of the reward being added to it: 120 gems
    // and a reward of 80 save 200, whatever the profile held. Nothing else in the profile is
    // altered here.
    profile->m_uProperty.pHero->jewel = record.jewel.getValue();
    CDataTools::saveRoleDatas(profile.get());
}

void CModalDialog::exitTiaoZhanResult(float)
{
    // The parent may hold the last reference, and close() drops it; this one keeps the dialog
    // alive until the method returns.
    engine::RefPtr<CModalDialog> self(this);
    CMainGameScene* scene = CGameManager::getInstance()->getMainGameScene();
    close();
    if (scene) scene->accounts();
}
