// The revive offer after a death in a run: free revives first, then revives bought with gems.
#include "Classes/Audio/MusicManager.h"
#include "Classes/Data/CDataTools.h"
#include "Classes/Data/CPropertyItem.h"
#include "Classes/Data/SettingsKeys.h"
#include "Classes/Data/UtilTools.h"
#include "Classes/Flies/CHeroMain.h"
#include "Classes/Menus/CModalDialog.h"
#include "Classes/Run/CGameLayer.h"
#include "Classes/Run/CGameManager.h"
#include "Classes/Run/CMainGameScene.h"
#include "Classes/View/CWidgetHelper.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"

#include <string>

using engine::ui::Widget;

namespace {

// Free revives are used while "cvzxv" is at most this.
constexpr int kLastFreeRevive = 2;

const char* const kCausePictures[] = {"scence/mainscene/qingwa.png",       "scence/mainscene/die_zhizhu3.png",
                                      "scence/mainscene/die_zhizhu2.png",  "scence/mainscene/die_zhizhu1.png",
                                      "scence/mainscene/die_tilibuzu.png", "scence/mainscene/die_shuiguan.png",
                                      "scence/mainscene/die_penqi.png",    "scence/mainscene/hupao.png"};

} // namespace

// Counts outside 0 to 4 are clamped: -1 costs 9 like the first paid revive, and the sixth costs 53
// like the fifth. The upper clamp is the last index of the table, so both must change together.
int CModalDialog::fuHuoPrice(int paidUsed)
{
    static const int kPrices[] = {9, 17, 26, 37, 53};
    if (paidUsed < 0) paidUsed = 0;
    if (paidUsed > 4) paidUsed = 4;
    return kPrices[paidUsed];
}

void CModalDialog::__initFuHuoUI()
{
    CGameManager* gm = CGameManager::getInstance();
    // Stops the world, the flies and their timers until a revive starts it again.
    if (CGameLayer* world = gm->getGameLayer()) world->onExit();
    if (!__loadContent("scence/mainscene/fuhuo.json")) return;
    engine::ui::UILayer* ui = m_pContent.get();
    if (gm->getDiection() == -1) {
        // Turned about the tree's own centre, not the group's corner, so it stays on screen.
        Widget* root = ui->getRootWidget();
        if (root && !root->getChildren().empty()) {
            if (auto* tree = dynamic_cast<Widget*>(root->getChildren().front())) {
                tree->setScale(0.7f);
                tree->setRotation(-90);
            }
        }
    }
    // The same stored count and limit decide the branch in __fuHuoOK, so the offer shown matches
    // what is charged: 0 to 2 is free, 3 and above is paid.
    int used = UtilTools::getIntegerForKey(SettingsKeys::kRevivesTaken);
    engine::ui::ImageView* freeOffer = CWidgetHelper::LoadImageview(this, ui, "ImageView_fuhuo_free");
    engine::ui::ImageView* paidOffer = CWidgetHelper::LoadImageview(this, ui, "ImageView_fuhuo_buy");
    if (used > kLastFreeRevive) {
        if (freeOffer) freeOffer->setVisible(false);
        if (paidOffer) paidOffer->setVisible(true);
        if (auto* price = CWidgetHelper::LoadLabelAtlas(ui, "LabelAtlas_zuanshi"))
            price->setStringValue(std::to_string(fuHuoPrice(CMainGameScene::sm_iUseFuHuoCiShu)));
    } else {
        if (paidOffer) paidOffer->setVisible(false);
        // With one free revive used the label shows 2 (2 + 1 - 1). At level 0 free revives are not
        // counted, so the free picture with its number is hidden too.
        if (UtilTools::getIntegerForKey(SettingsKeys::kLevel) != 0) {
            if (auto* left = CWidgetHelper::LoadLabelAtlas(ui, "LabelAtlas_freeCiShu"))
                left->setStringValue(std::to_string(kLastFreeRevive + 1 - used));
        } else if (freeOffer) {
            freeOffer->setVisible(false);
        }
    }
    CWidgetHelper::LoadWidget(this, ui, "Button_fuhuo_cancle", toucheventselector(CModalDialog::onClick));
    CWidgetHelper::LoadWidget(this, ui, "Button_fuhuo_ok", toucheventselector(CModalDialog::onClick));
    tishiImage = CWidgetHelper::LoadImageview(this, ui, "ImageView_tishi");
    addChild(ui);
    // addModalDialog hands over the cause after adding the dialog. If the content is built only
    // later, the cause waits in m_iFuHuoReason and is shown here; -1 means none has been given
    // yet.
    if (m_iFuHuoReason >= 0) __showFuHuoCause(m_iFuHuoReason);
}

void CModalDialog::__showFuHuoCause(int reason)
{
    // Kept before the picture is looked for, so that a cause given ahead of the content is not
    // lost.
    m_iFuHuoReason = reason;
    if (!tishiImage) return;
    // Valid causes are the indexes 0 to 7. For any other the picture from the UI file stays as it
    // is.
    if (reason < 0 || reason >= static_cast<int>(sizeof kCausePictures / sizeof kCausePictures[0])) {
        engine::log("CModalDialog: no picture for cause of death %d", reason);
        return;
    }
    tishiImage->loadTexture(kCausePictures[reason]);
}

// Undoes what the offer did to the world: the onEnter here answers the onExit in __initFuHuoUI, so
// it belongs once to each stopped run. Both ways of accepting call it after close() and before
// relive(), so the fly revives in a world that is running again.
void CModalDialog::__resumeRun()
{
    CGameManager* gm = CGameManager::getInstance();
    if (CGameLayer* world = gm->getGameLayer()) world->onEnter();
    if (CMainGameScene* scene = gm->getMainGameScene()) scene->setAllowPause(true);
    // The fly comes back to life under whatever may still stand over the world.
    engine::Director::getInstance()->invalidatePicture();
}

void CModalDialog::__fuHuoOK(Widget*)
{
    CGameManager* gm = CGameManager::getInstance();
    CHeroMain* hero = gm->getHeroMain();
    if (!hero) {
        engine::log("CModalDialog: no fly to revive");
        return;
    }
    engine::RefPtr<CModalDialog> self(this);
    int used = UtilTools::getIntegerForKey(SettingsKeys::kRevivesTaken);
    // The free path leaves gems alone. The third free revive finds 2 and stores 3, which makes the
    // next offer a paid one.
    if (used <= kLastFreeRevive) {
        close();
        __resumeRun();
        hero->relive(1);
        MusicManager::playEffect("music/fuHuo.ogg");
        // The tutorial level's revives are on the house.
        if (UtilTools::getIntegerForKey(SettingsKeys::kLevel) != 0) UtilTools::setIntegerForKey(SettingsKeys::kRevivesTaken, used + 1);
        return;
    }
    profile.reset(CPropertyItem::create());
    CDataTools::getRoleData(profile.get());
    StructDef::SHERO record = hero->getProperty();
    // The balance is taken from the saved profile, while the rest of the record stays as the hero
    // has it in the run.
    record.jewel = profile->m_uProperty.pHero->jewel.getValue();
    // After two paid revives the price is 26: a balance of 30 leaves 4, and exactly 26 is still
    // enough and leaves 0.
    int price = fuHuoPrice(CMainGameScene::sm_iUseFuHuoCiShu);
    if (record.jewel.getValue() < price) {
        // Stacked on the offer, so it closes alone and the player may still decline.
        addModalDialog(EMODAL_WARN, this, 0, "钻石不足 ");
        return;
    }
    close();
    __resumeRun();
    record.jewel = record.jewel.getValue() - price;
    // The reduced balance goes to both the profile and the hero, so the saved gems and those of
    // the run agree.
    profile->m_uProperty.pHero->jewel = record.jewel.getValue();
    CDataTools::saveRoleDatas(profile.get());
    hero->setProperty(record);
    hero->relive(1);
    // Raised only once the price has been taken, so this revive costs 9 and the next 17. A refused
    // purchase returns earlier and does not make the next one dearer.
    ++CMainGameScene::sm_iUseFuHuoCiShu;
    MusicManager::playEffect("music/fuHuo.ogg");
}

void CModalDialog::__fuhuoCancle()
{
    engine::RefPtr<CModalDialog> self(this);
    CGameManager* gm = CGameManager::getInstance();
    CMainGameScene* scene = gm->getMainGameScene();
    // Read before close(), which detaches the dialog; afterwards there would be no parent to fall
    // back on when the game scene is absent.
    engine::Node* parent = getParent();
    close();
    // The challenge path returns without calling accounts(), because exitTiaoZhanResult calls it
    // when the result dialog's time is up. Declining does not restart the world.
    if (gm->getIsChanllengeLevel()) {
        // Failure of a challenge: the result dialog leads on to the results.
        addModalDialog(EMODAL_TIAOZHAN_RESULT, scene ? static_cast<engine::Node*>(scene) : parent, 0, "");
        return;
    }
    if (scene) scene->accounts();
}
