// The attribute dialog: the display fly, scores, level-ups and the six attribute steps with the held plus button.
#include "Classes/Audio/MusicManager.h"
#include "Classes/Data/AttributeSteps.h"
#include "Classes/Data/CDataTools.h"
#include "Classes/Data/CPropertyItem.h"
#include "Classes/Data/Language.h"
#include "Classes/Data/SettingsKeys.h"
#include "Classes/Data/UtilTools.h"
#include "Classes/Flies/CHeroMain.h"
#include "Classes/Menus/CMainMenuScene.h"
#include "Classes/Menus/CModalDialog.h"
#include "Classes/Network/NetConnect.h"
#include "Classes/Run/CGameManager.h"
#include "Classes/View/CWidgetHelper.h"
#include "engine/armature/ArmatureAnimation.h"
#include "engine/text/Label.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Label.h"
#include "engine/ui/LabelAtlas.h"
#include "engine/ui/LoadingBar.h"

#include <cstdio>
#include <string>

using engine::ui::Widget;

namespace {

// Ties an attribute to its widgets in the UI file and to what the side panel shows when it is
// selected.
struct AttributeWidgets {
    const char* button;
    const char* image;
    const char* label;
    const char* bar;
    const char* bigPicture;
    const char* namePicture;
    // Passed through Language::text before display, unlike the two picture paths above it.
    const char* description;
};

// The index of an entry is cast to EAttribute elsewhere, so the order here must follow that enum.
const AttributeWidgets kAttributes[EATTR_COUNT] = {
    {"Button_zhiliang", "ImageView_zhiliang", "Label_zhiliangnum", "LoadingBar_zhiliang",
     "scence/shuxing/zhiliang1.png", "scence/shuxing/zi5.png", "想不被大苍蝇欺负么？让我给你力量！ "},
    {"Button_tili", "ImageView_tili", "Label_tilinum", "LoadingBar_tili", "scence/shuxing/tili1.png",
     "scence/shuxing/zi4.png", " 体力没有了？会死人的！ "},
    {"Button_huifu", "ImageView_huifu", "Label_hunfunum", "LoadingBar_huifu", "scence/shuxing/huifuli1.png",
     "scence/shuxing/zi3.png", "想体力充沛么？快来吧！ "},
    {"Button_chijiu", "ImageView_chijiu", "Label_chijiunum", "LoadingBar_chijiu", "scence/shuxing/chijiuli1.png",
     "scence/shuxing/zi1.png", "想飞得更远吗？点我吧！ "},
    {"Button_kongzhi", "ImageView_kongzhi", "Label_kongzhinum", "LoadingBar_kongzhi",
     "scence/shuxing/kuangzhi1.png", "scence/shuxing/zi2.png", "想把我吸走？门都没有！ "},
    {"Button_eatSpeed", "ImageView_eatSpeed", "Label_eatSpeed", "LoadingBar_eatSpeed", "scence/shuxing/shisu1.png",
     "scence/shuxing/zi6.png", " 想迅速吃完整个食物？点我没错的。 "},
};

// Entries of shuXingWidgets: three per attribute, then the panel's three.
constexpr int kPanelEntry = EATTR_COUNT * 3;
// Not a duration but a mark: onShuXingPlus passes it as dt for the first step, and ShuXingLianJia
// takes anything smaller, such as the 0.2 of the timer, as a repeat.
constexpr float kFirstStep = 100.0f;
constexpr float kRepeat = 0.2f;
constexpr float kShowFlyScale = 1.3f;
const char* const kStepMovement = "cy1cmflyshuxingshengji";
const char* const kLevelMovement = "cy1cmxiaocangshengji";

engine::RefPtr<CPropertyItem> loadProfile()
{
    engine::RefPtr<CPropertyItem> item(CPropertyItem::create());
    CDataTools::getRoleData(item.get());
    return item;
}

// A null widget or one of another type is ignored, which lets callers pass entries of
// shuXingWidgets unchecked.
void setLabel(Widget* widget, const std::string& text)
{
    if (auto* label = dynamic_cast<engine::ui::Label*>(widget)) label->setText(text);
}

void setBar(Widget* widget, int percent)
{
    if (auto* bar = dynamic_cast<engine::ui::LoadingBar*>(widget)) bar->setPercent(percent);
}

} // namespace

void CModalDialog::__initShuXing()
{
    engine::RefPtr<CPropertyItem> fresh = loadProfile();
    const StructDef::SHERO& hero = *fresh->m_uProperty.pHero;

    // The fly is added before the UI file is loaded and does not depend on it. If it cannot be
    // made, m_pShowFly is not set here and the dialog goes on without it.
    if (CHeroMain* fly = CHeroMain::show("cy1cmstandby")) {
        fly->setPosition(230, 200);
        // Large enough to read as the player's fly on the card, like the hub's own.
        fly->setScale(kShowFlyScale);
        addChild(fly, 2);
        m_pShowFly = fly;
        if (engine::Label* name = engine::Label::create(
                NetConnect::shownOwnName(UtilTools::getStringForKey(SettingsKeys::kName)), "Arial", 50)) {
            name->setPosition(20, 100);
            // The name is a child of the fly and takes on its scale; dividing by 1.3 cancels that,
            // so the text appears at 0.5.
            name->setScale(0.5f / kShowFlyScale);
            name->setColor(engine::Color3B(92, 52, 24));
            fly->addChild(name);
        }
    }

    if (!__loadContent("scence/shuxing/shuxing.json")) return;
    engine::ui::UILayer* ui = m_pContent.get();
    addChild(ui, 1);
    setContentSize(engine::Size(734, 440));

    if (auto* last = CWidgetHelper::LoadLabelAtlas(ui, "LabelAtlas_zuijinscore"))
        last->setStringValue(std::to_string(UtilTools::getIntegerForKey(SettingsKeys::kLastScore)));
    if (auto* best = CWidgetHelper::LoadLabelAtlas(ui, "LabelAtlas_topscore"))
        best->setStringValue(std::to_string(UtilTools::getIntegerForKey(SettingsKeys::kBestScore)));

    m_pCurrency = CWidgetHelper::LoadImageview(this, ui, "ImageView_shengji_borj");
    for (const AttributeWidgets& a : kAttributes)
        CWidgetHelper::LoadWidget(this, ui, a.button, toucheventselector(CModalDialog::onClick));
    if (Widget* plus = CWidgetHelper::LoadWidget(this, ui, "Button_jia", toucheventselector(CModalDialog::onClick)))
        plus->setTag(0);

    // The list is read by position: attribute i has its picture at 3i, its label at 3i + 1 and its
    // bar at 3i + 2, then come the panel's three. A missing widget is stored as null so the later
    // ones do not shift.
    shuXingWidgets.clear();
    for (const AttributeWidgets& a : kAttributes) {
        for (const char* name : {a.image, a.label, a.bar}) shuXingWidgets.emplace_back(ui->getWidgetByName(name));
    }
    for (const char* name : {"ImageView_zhanshi_touxiang", "Label_zhanshi_num", "LoadingBar_zhanshi_tiao"})
        shuXingWidgets.emplace_back(ui->getWidgetByName(name));

    m_pShuoMing = CWidgetHelper::LoadLabel(ui, "Label_shuoming");
    m_pTiShi = CWidgetHelper::LoadImageview(this, ui, "ImageView_tishi");
    CWidgetHelper::LoadWidget(this, ui, "Button_shengji", toucheventselector(CModalDialog::onClick));
    CWidgetHelper::LoadWidget(this, ui, "Button_exit", toucheventselector(CModalDialog::onClick));

    // Must be a valid index before __showShuXing runs, because that method reads it for the panel.
    m_iShuXing = 0;
    __showShuXing(hero);
    __selectShuXing(0);
}

// Refreshes every number from the given profile without saving or changing it. Callers pass a hero
// they have just loaded or just saved.
void CModalDialog::__showShuXing(const StructDef::SHERO& hero)
{
    // With six attributes this asks for 18 + 3 = 21 entries; a list not yet filled, as when the UI
    // file failed to load, ends the call here.
    if (shuXingWidgets.size() < kPanelEntry + 3) return;
    for (int i = 0; i < EATTR_COUNT; ++i) {
        int step = AttributeSteps::step(hero, static_cast<EAttribute>(i));
        setLabel(shuXingWidgets[i * 3 + 1].get(), std::to_string(step));
        setBar(shuXingWidgets[i * 3 + 2].get(), AttributeSteps::barPercent(step));
    }
    // The panel repeats the step of the selected attribute, so it changes along with that
    // attribute's own row.
    int selected = AttributeSteps::step(hero, static_cast<EAttribute>(m_iShuXing));
    setLabel(shuXingWidgets[kPanelEntry + 1].get(), std::to_string(selected));
    setBar(shuXingWidgets[kPanelEntry + 2].get(), AttributeSteps::barPercent(selected));

    engine::ui::UILayer* ui = m_pContent.get();
    if (auto* lv = CWidgetHelper::LoadLabelAtlas(ui, "LabelAtlas_level")) lv->setStringValue(std::to_string(hero.level));
    // The price depends on the current level, and so does its currency; the amount and the picture
    // must therefore be updated together.
    AttributeSteps::Price price = AttributeSteps::levelPrice(hero.level);
    if (auto* cost = CWidgetHelper::LoadLabelAtlas(ui, "LabelAtlas_jine")) cost->setStringValue(std::to_string(price.amount));
    if (m_pCurrency)
        m_pCurrency->loadTexture(price.gems ? "scence/mainscene/baoshi.png" : "scence/mainscene/gold.png");
    if (auto* left = CWidgetHelper::LoadLabel(ui, "Label_shengyu")) left->setText(std::to_string(hero.leavesPoint));
}

void CModalDialog::__selectShuXing(int index)
{
    if (index < 0 || index >= EATTR_COUNT || shuXingWidgets.size() < kPanelEntry + 3) return;
    // Set before __showShuXing is called at the end, which uses it to choose what the panel shows.
    m_iShuXing = index;
    // Shows the picture of the chosen attribute and hides the others, so one selection is marked
    // at a time.
    for (int i = 0; i < EATTR_COUNT; ++i)
        if (Widget* image = shuXingWidgets[i * 3].get()) image->setVisible(i == index);
    if (auto* big = dynamic_cast<engine::ui::ImageView*>(shuXingWidgets[kPanelEntry].get()))
        big->loadTexture(kAttributes[index].bigPicture);
    if (m_pTiShi) m_pTiShi->loadTexture(kAttributes[index].namePicture);
    if (m_pShuoMing) m_pShuoMing->setText(Language::text(kAttributes[index].description));
    if (m_pContent) {
        if (Widget* plus = m_pContent->getWidgetByName("Button_jia")) plus->setTag(index);
    }
    // The panel shows the step as the profile holds it, never as a label's text.
    engine::RefPtr<CPropertyItem> fresh = loadProfile();
    __showShuXing(*fresh->m_uProperty.pHero);
}

bool CModalDialog::__onShuXingClick(const std::string& name)
{
    // Buttons of the other dialogs come through the same class, so names are compared only when
    // this is the attribute dialog.
    if (modelType != EMODAL_SHUXING) return false;
    for (int i = 0; i < EATTR_COUNT; ++i) {
        if (name == kAttributes[i].button) {
            __selectShuXing(i);
            return true;
        }
    }
    // A completed click only stops the repetition. The raising itself starts in onShuXingPlus when
    // the button goes down.
    if (name == "Button_jia") {
        unschedule(schedule_selector(CModalDialog::ShuXingLianJia));
        return true;
    }
    if (name == "Button_shengji") {
        __shuXingShengJi();
        return true;
    }
    return false;
}

void CModalDialog::onShuXingPlus(bool down)
{
    // Done for press and release alike: a release ends the repetition, and a new press starts from
    // a clean timer.
    unschedule(schedule_selector(CModalDialog::ShuXingLianJia));
    if (!down) return;
    // The first step comes at once, so a short tap raises by one; holding the button adds another
    // about every 0.2 seconds.
    ShuXingLianJia(kFirstStep);
    schedule(schedule_selector(CModalDialog::ShuXingLianJia), kRepeat);
}

// Where there is a hub its current dialog decides; without one the direct children of this dialog
// are searched.
bool CModalDialog::__warningShown()
{
    CMainMenuScene* hub = CGameManager::getInstance()->getMainMenuScene();
    if (hub) {
        CModalDialog* top = hub->getModalDialog();
        return top && top->getModelType() == EMODAL_WARN;
    }
    for (engine::Node* child : getChildren())
        if (auto* d = dynamic_cast<CModalDialog*>(child); d && d->getModelType() == EMODAL_WARN) return true;
    return false;
}

void CModalDialog::ShuXingLianJia(float dt)
{
    if (modelType != EMODAL_SHUXING) return;
    bool repeated = dt < kFirstStep;
    // Loaded, changed and saved inside the step: the hub's stamina tick saves the same file meanwhile.
    engine::RefPtr<CPropertyItem> fresh = loadProfile();
    StructDef::SHERO& hero = *fresh->m_uProperty.pHero;
    // Changes only the loaded copy. On any result but EOK the method returns without saving.
    AttributeSteps::EResult result = AttributeSteps::raise(hero, static_cast<EAttribute>(m_iShuXing));
    if (result != AttributeSteps::EOK) {
        // While the button is held this runs again and again; the test keeps warnings from piling
        // up.
        if (__warningShown()) return;
        addModalDialog(EMODAL_WARN, this, 0,
                       result == AttributeSteps::EMAX_STEP ? "属性已达到最大值 " : "剩余属性不足 ");
        // Only a timer call has a timer to stop; the first step runs before onShuXingPlus
        // schedules one.
        if (repeated) unschedule(schedule_selector(CModalDialog::ShuXingLianJia));
        return;
    }
    // The display is updated after the save, so a step that was not stored never appears on the
    // card.
    if (!CDataTools::saveRoleDatas(fresh.get())) return;
    __showShuXing(hero);
    __playShowFly(kStepMovement);
}

void CModalDialog::__shuXingShengJi()
{
    engine::RefPtr<CPropertyItem> fresh = loadProfile();
    StructDef::SHERO& hero = *fresh->m_uProperty.pHero;
    // A successful levelUp has already changed the loaded hero. The three refusals return before
    // the save, so nothing of them is kept.
    switch (AttributeSteps::levelUp(hero)) {
    case AttributeSteps::EMAX_LEVEL:
        addModalDialog(EMODAL_WARN, this, 0, "已达到最高级");
        return;
    case AttributeSteps::ENO_COINS:
        addModalDialog(EMODAL_WARN, this, 0, "金币不足");
        return;
    case AttributeSteps::ENO_GEMS:
        addModalDialog(EMODAL_WARN, this, 0, "宝石不足");
        return;
    default:
        break;
    }
    Widget* button = m_pContent ? m_pContent->getWidgetByName("Button_shengji") : nullptr;
    // Input is held off while the new level is saved and shown, and both the flag and the button
    // are restored below even if the save fails.
    ready = false;
    if (button) button->setEnabled(false);
    MusicManager::playEffect("music/shengji.ogg");
    if (CDataTools::saveRoleDatas(fresh.get())) {
        __showShuXing(hero);
        // The hub gets the very profile that was just saved, so both displays show the same level
        // and balance.
        if (CMainMenuScene* hub = CGameManager::getInstance()->getMainMenuScene()) hub->updateDatas(fresh.get());
        __playShowFly(kLevelMovement);
    }
    if (button) button->setEnabled(true);
    ready = true;
}

// Plays a movement once and starts a watcher that returns the fly to its first movement
// afterwards. Without a fly it does nothing.
void CModalDialog::__playShowFly(const char* movement)
{
    if (!m_pShowFly) return;
    m_pShowFly->getAnimation()->play(movement, 0);
    schedule(schedule_selector(CModalDialog::__watchShowFly));
}

void CModalDialog::__watchShowFly(float)
{
    // Called repeatedly by the scheduler; it does nothing until the movement has finished.
    if (!m_pShowFly || !m_pShowFly->getAnimation()->isComplete()) return;
    m_pShowFly->getAnimation()->playByIndex(0);
    // The watcher removes itself, otherwise it would restart the first movement each time that one
    // completed.
    unschedule(schedule_selector(CModalDialog::__watchShowFly));
}
