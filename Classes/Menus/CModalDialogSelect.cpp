// Choosing a game from the hub: difficulty, chapter, the gem unlock of a second chapter and the challenge list.
#include "Classes/Data/CDataTools.h"
#include "Classes/Data/CPropertyItem.h"
#include "Classes/Data/SettingsKeys.h"
#include "Classes/Data/UtilTools.h"
#include "Classes/Flies/CHeroMain.h"
#include "Classes/Menus/CMainMenuScene.h"
#include "Classes/Menus/CModalDialog.h"
#include "Classes/View/CWidgetHelper.h"
#include "Classes/Menus/MyScrollView.h"
#include "Classes/Run/CGameManager.h"
#include "Classes/Run/CLevelLoadingScene.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"

#include <algorithm>

using engine::ui::Widget;

namespace {

// Unlock progress thresholds: difficulties, then each difficulty's second chapter.
constexpr int kNormalOpen = 16;
constexpr int kHardOpen = 32;
// Charged in gems by __unlockChapterTwo. Challenge entries have their own prices in
// kChallengeButtons.
constexpr int kUnlockPrice = 38;
// Written to the saved level setting when a second chapter starts; the first chapter starts from
// 1, or from 0 for the tutorial.
constexpr int kFirstLevelOfChapterTwo = 5;
// These two tints only show the state. A grey button still takes clicks, and __onSelectClick
// decides what such a click does.
const engine::Color3B kLocked(125, 125, 125);
const engine::Color3B kOpen(255, 255, 255);

// Read from the settings on each call, so a value written by __unlockChapterTwo counts from the
// next click on.
int unlocks() { return UtilTools::getIntegerForKey(SettingsKeys::kUnlocks); }

// The least progress that opens the second chapter of a difficulty.
int chapterTwoOpensAt(EDIFFICULTY difficulty)
{
    // Each threshold lies two above the one that opens its difficulty: 16 gives 18, 32 gives 34,
    // and easy, open from 0, gives 2. __unlockChapterTwo writes the same three numbers, so change
    // both places together.
    switch (difficulty) {
    case EDIFFICULTY_NORMAL:
        return 18;
    case EDIFFICULTY_HARD:
        return 34;
    default:
        return 2;
    }
}

// Depends on the difficulty held by the game manager, which must therefore be set before the
// chapter list is built or a chapter is clicked.
bool chapterTwoOpen() { return unlocks() >= chapterTwoOpensAt(CGameManager::getInstance()->getDifficulty()); }

// Challenge buttons and their entry prices in gems; the third is not open yet.
struct ChallengeButton {
    // Must match the widget name in the item UI file, because both the wiring and the click
    // handler look the button up by it.
    const char* name;
    int level;
    // A price of 0 marks an entry that cannot be bought; the click handler passes over it.
    int price;
};
const ChallengeButton kChallengeButtons[] = {
    {"Button_tiaozhan", 1, 5}, {"Button_tiaozhan_0", 2, 8}, {"Button_tiaozhan_1", 3, 0}};

// Takes `price` gems from the saved profile; false (and nothing taken) when there are fewer.
bool payGems(int price)
{
    engine::RefPtr<CPropertyItem> profile(CPropertyItem::create());
    CDataTools::getRoleData(profile.get());
    StructDef::SHERO& hero = *profile->m_uProperty.pHero;
    // The check comes before the subtraction, so the balance cannot drop below zero: 7 gems
    // against a price of 8 returns false and the 7 stay.
    if (hero.jewel.getValue() < price) return false;
    hero.jewel = hero.jewel.getValue() - price;
    // Until this save the subtraction exists only in the copy loaded above. The hub is refreshed
    // after it, so it shows a balance that was really stored.
    if (!CDataTools::saveRoleDatas(profile.get())) return false;
    if (CMainMenuScene* hub = CGameManager::getInstance()->getMainMenuScene()) hub->updateDatas(profile.get());
    return true;
}

// One row of a horizontal list, cloned from the panel `panel` of an item UI file.
Widget* listRow(CModalDialog* dialog, engine::ui::UILayer* ui, const char* list, const char* itemFile,
                const char* panel)
{
    // Returns null when the list or the panel is absent. Callers then skip wiring the row's
    // buttons but still show the rest of the dialog.
    engine::ui::ScrollView* view = CWidgetHelper::LoadScrollView(dialog, ui, list);
    engine::RefPtr<engine::ui::UILayer> item(CWidgetHelper::LoadUIFromJson(itemFile));
    Widget* source = item->getWidgetByName(panel);
    if (!view || !source) {
        engine::log("CModalDialog: %s or %s of %s is missing", list, panel, itemFile);
        return nullptr;
    }
    // A clone is used because the loaded item file is released when this function returns, and the
    // source panel belongs to it.
    Widget* row = source->clone();
    row->setPosition(engine::Vec2());
    MyScrollView::create(view, 1)->additem(row);
    return row;
}

} // namespace

// The lock pictures are decoration: all three difficulty buttons are wired whatever the progress,
// and the click handler compares the thresholds again.
void CModalDialog::__selectENH_UI()
{
    if (!__loadContent("scence/mainscene/selectNanDu.json")) return;
    engine::ui::UILayer* ui = m_pContent.get();
    for (const char* name : {"Button_exit", "Button_easy", "Button_normal", "Button_hard"})
        CWidgetHelper::LoadWidget(this, ui, name, toucheventselector(CModalDialog::onClick));
    // With a progress of 20 the normal lock is hidden (20 is not below 16) and the hard lock is
    // shown (20 is below 32).
    int progress = unlocks();
    if (Widget* lock = ui->getWidgetByName("ImageView_normal_suo")) lock->setVisible(progress < kNormalOpen);
    if (Widget* lock = ui->getWidgetByName("ImageView_hard_suo")) lock->setVisible(progress < kHardOpen);
    addChild(ui);
}

void CModalDialog::__initSelectGuanQia()
{
    if (!__loadContent("scence/mainscene/selectGuanQia.json")) return;
    engine::ui::UILayer* ui = m_pContent.get();
    CWidgetHelper::LoadWidget(this, ui, "Button_exit", toucheventselector(CModalDialog::onClick));
    if (Widget* row = listRow(this, ui, "ScrollView_selectGuanQia", "scence/mainscene/selectGuanQia_item.json",
                              "Panel_item_selectGuanQia")) {
        for (const char* name : {"Button_one", "Button_two", "Button_three"}) {
            Widget* button = row->findByName(name);
            if (!button) continue;
            button->setTouchEnabled(true);
            // The buttons sit in a cloned row, so each gets its own listener here. The lambda
            // keeps a bare this, which means the buttons must not outlive the dialog.
            button->addTouchEventListener(
                [this](Widget* sender, engine::ui::TouchEventType type) { onClick(sender, type); });
        }
        // Kept as a member so that the unlock dialog opened on top can recolour this button
        // through getSelectTwo.
        selectTwo = row->findByName("Button_two");
        if (selectTwo) selectTwo->setColor(chapterTwoOpen() ? kOpen : kLocked);
        if (Widget* three = row->findByName("Button_three")) three->setColor(kLocked);
    }
    addChild(ui);
}

// One button pays gems through __unlockChapterTwo, the other just closes the dialog; both are
// resolved by name in __onSelectClick.
void CModalDialog::__jewelJieSuo()
{
    if (!__loadContent("scence/mainscene/jieSuoGuanQia.json")) return;
    engine::ui::UILayer* ui = m_pContent.get();
    for (const char* name : {"Button_jewelJieSuo", "Button_passJieSuo"})
        CWidgetHelper::LoadWidget(this, ui, name, toucheventselector(CModalDialog::onClick));
    addChild(ui);
}

void CModalDialog::__TiaoZhanUI()
{
    if (!__loadContent("scence/mainscene/tiaozhanUI.json")) return;
    engine::ui::UILayer* ui = m_pContent.get();
    CWidgetHelper::LoadWidget(this, ui, "Button_exit", toucheventselector(CModalDialog::onClick));
    if (Widget* row = listRow(this, ui, "ScrollView_tiaozhan", "scence/mainscene/tiaozhan_item.json",
                              "Panel_tiaozhan_item")) {
        // The table that wires the buttons also supplies their prices and levels on a click, so a
        // new challenge needs a single entry here. A name the row lacks is skipped.
        for (const ChallengeButton& entry : kChallengeButtons) {
            Widget* button = row->findByName(entry.name);
            if (!button) continue;
            button->setTouchEnabled(true);
            button->addTouchEventListener(
                [this](Widget* sender, engine::ui::TouchEventType type) { onClick(sender, type); });
        }
    }
    addChild(ui);
}

// Returns true when the name belongs to one of these dialogs, even if the click ended in a
// warning, and false when it matched nothing.
bool CModalDialog::__onSelectClick(const std::string& name)
{
    CGameManager* gm = CGameManager::getInstance();
    if (name == "Button_easy" || name == "Button_normal" || name == "Button_hard") {
        static const struct {
            const char* button;
            EDIFFICULTY difficulty;
            int opensAt;
            const char* locked;
        } kChoices[] = {{"Button_easy", EDIFFICULTY_EASY, 0, ""},
                        {"Button_normal", EDIFFICULTY_NORMAL, kNormalOpen, "通过普通难度后开启 "},
                        {"Button_hard", EDIFFICULTY_HARD, kHardOpen, "通过困难难度后开启 "}};
        for (const auto& choice : kChoices) {
            if (name != choice.button) continue;
            // Reaching the threshold is enough: 16 opens normal, 15 gives the warning. Easy has 0
            // as its threshold.
            if (unlocks() < choice.opensAt) {
                __warn(choice.locked);
            } else {
                // Must come before the chapter dialog opens, since that dialog colours its second
                // button by the difficulty set here.
                gm->setDifficulty(choice.difficulty);
                addModalDialog(EMODAL_SELECT_GUANQIA, this, 0, "");
            }
        }
        return true;
    }
    if (name == "Button_one") {
        // Only an easy game with the tutorial not yet marked done starts at level 0; on the other
        // difficulties, or once it is done, the game starts at 1.
        bool tutorial = gm->getDifficulty() == EDIFFICULTY_EASY &&
                        UtilTools::getIntegerForKey(SettingsKeys::kTutorialDone) == 0;
        __initGameData(tutorial ? 0 : 1);
        __startLevel(1);
        return true;
    }
    if (name == "Button_two") {
        // Progress is checked again here instead of trusting the button's colour. A closed chapter
        // leads to the unlock dialog, with this dialog as its parent.
        if (chapterTwoOpen()) {
            __initGameData(kFirstLevelOfChapterTwo);
            __startLevel(1);
        } else {
            addModalDialog(EMODAL_JIESUO, this, 0, "");
        }
        return true;
    }
    // Button_tiaozhan_1 is answered here because the price loop further down skips its zero price
    // and would leave the click unhandled.
    if (name == "Button_three" || name == "Button_tiaozhan_1") {
        __warn("暂未开放，敬请期待！ ");
        return true;
    }
    if (name == "Button_jewelJieSuo") {
        __unlockChapterTwo();
        return true;
    }
    if (name == "Button_passJieSuo") {
        __closeThroughHub();
        return true;
    }
    for (const ChallengeButton& entry : kChallengeButtons) {
        if (name != entry.name || entry.price <= 0) continue;
        // Payment comes first: the challenge starts only after payGems has taken and saved the
        // price.
        if (payGems(entry.price)) {
            __selectTiaoZhanGuanQia(entry.level);
        } else {
            __warn("宝石不足 ");
        }
        return true;
    }
    return false;
}

void CModalDialog::__unlockChapterTwo()
{
    if (!payGems(kUnlockPrice)) {
        // A shortage says so, as every other one does.
        __warn("宝石不足 ");
        return;
    }
    int progress = unlocks();
    // The band is found from the progress alone. A progress of 17 falls in the normal band and
    // gives 18; 33 falls in the hard band and gives 34; 1 gives 2.
    int opened = progress >= kHardOpen ? 34 : progress >= kNormalOpen ? 18 : 2;
    // Taking the larger value means a purchase can never lower progress already earned.
    UtilTools::setIntegerForKey(SettingsKeys::kUnlocks, std::max(progress, opened));
    // The parent is the chapter list when the dialog was opened from there; with another kind of
    // parent the cast yields null and there is nothing to recolour.
    if (auto* levels = dynamic_cast<CModalDialog*>(getParent())) {
        if (Widget* two = levels->getSelectTwo()) two->setColor(kOpen);
    }
    // Closing comes last, because nothing here may touch the dialog once it has been removed.
    __closeThroughHub();
}

// Prepares the saved state for an ordinary level. The level travels through the settings, not
// through __startLevel, which gets 1 for both chapters, so this has to run first.
void CModalDialog::__initGameData(int level)
{
    CDataTools::AlterHeroPropertyLefe();
    UtilTools::setIntegerForKey(SettingsKeys::kLevel, level);
    UtilTools::setIntegerForKey(SettingsKeys::kLevelStartMark, 0);
    UtilTools::setIntegerForKey(SettingsKeys::kExtraCoins, 0);
    if (CHeroMain* hero = CGameManager::getInstance()->getHeroMain()) hero->initHeroProperty();
}

// Unlike an ordinary start, the challenge number goes to the game manager and the loading scene,
// while the saved level is set to 0. All of it must be in place before __startLevel.
void CModalDialog::__selectTiaoZhanGuanQia(int level)
{
    CGameManager* gm = CGameManager::getInstance();
    gm->setIsChanllengeLevel(true);
    // A challenge is its own mode: no tutorial pages and the easy end award, whatever was chosen before.
    gm->setDifficulty(EDIFFICULTY_EASY);
    UtilTools::setIntegerForKey(SettingsKeys::kLevel, 0);
    CDataTools::AlterHeroPropertyLefe();
    UtilTools::setIntegerForKey(SettingsKeys::kLevelStartMark, 0);
    UtilTools::setIntegerForKey(SettingsKeys::kExtraCoins, 0);
    if (CHeroMain* hero = gm->getHeroMain()) hero->initHeroProperty();
    gm->setNowChanllengeLevel(level);
    __startLevel(level);
}

void CModalDialog::__startLevel(int argument)
{
    // When no scene can be built the failure is logged and the current scene stays.
    if (engine::Scene* loading = CLevelLoadingScene::scene(argument)) {
        engine::Director::getInstance()->replaceScene(loading);
    } else {
        engine::log("CModalDialog: the level loading scene cannot be built");
    }
}

void CModalDialog::__warn(const char* message)
{
    // The hub shows the warning when there is one; otherwise it is opened on top of this dialog.
    if (CMainMenuScene* hub = CGameManager::getInstance()->getMainMenuScene()) {
        hub->addModalDialog(EMODAL_WARN, engine::Vec2(), message);
    } else {
        addModalDialog(EMODAL_WARN, this, 0, message);
    }
}

void CModalDialog::__closeThroughHub()
{
    CMainMenuScene* hub = CGameManager::getInstance()->getMainMenuScene();
    // The hub removes the dialog it holds as its current one; a dialog nested in another closes
    // itself. Treat the dialog as gone afterwards, or hold a reference across the call as
    // __onShopClick does.
    if (hub && hub->getModalDialog() == this) {
        hub->removeMoadalDialog();
    } else {
        close();
    }
}
