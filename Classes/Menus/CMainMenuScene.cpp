// The hub: building the screen, the stamina clock and points, the preparation panel, dialogs and the back key.
#include "Classes/Menus/CMainMenuScene.h"
#include "Classes/Menus/MyScrollView.h"
#include "Classes/Menus/Shop.h"
#include "Classes/Menus/TurnTable.h"

#include "Classes/Data/CDataTools.h"
#include "Classes/Data/CPropertyItem.h"
#include "Classes/Data/DailyTasks.h"
#include "Classes/Data/SettingsKeys.h"
#include "Classes/Data/UtilTools.h"
#include "Classes/Flies/CHeroMain.h"
#include "Classes/Menus/MyScrollView.h"
#include "Classes/Network/NetConnect.h"
#include "Classes/View/CWidgetHelper.h"
#include "Classes/Audio/MusicManager.h"
#include "Classes/Run/AppDelegate.h"
#include "Classes/Run/CGameManager.h"
#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureAnimation.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/platform/Clock.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/text/Label.h"
#include "engine/ui/Label.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UIReader.h"

#include <algorithm>
#include <cstdio>

using engine::ui::TouchEventType;
using engine::ui::Widget;

// Other code changes the gem figure through this static alone; update() copies it into the label
// on the next frame, so nobody needs to touch the widget.
int CMainMenuScene::s_iRMB = 0;
// A reference bound to scoreT's own pointer, not a second copy: when a new board is put there, the
// hub reads the new one through this name.
std::unique_ptr<ScoreTArray>& CMainMenuScene::sm_pScoreTArray = scoreT::sm_leaderboard;

namespace {

const char* const kHeroArmature = "cy1cmstandby";
const float kDisplayFlyScale = 1.0f;
const int kDialogDepth = 10;
const int kQuitDepth = 100;
const int kQuitTag = 100;
// The task button's badges: new tasks drawn, a reward waiting.
const int kTaskBadgeTag = 88;
// It differs from kTaskBadgeTag so that the two badges can be looked up, added and removed
// independently while both hang on the same button.
const int kRewardBadgeTag = 8888;

long clockSeconds() { return static_cast<long>(engine::Clock::now()); }

// Builds a new item from the saved role data on each call. Changes made to it are lost unless they
// go through CDataTools::saveRoleDatas, and an item loaded earlier doesn't see later saves.
// Callers keep the RefPtr for as long as they read through pHero.
engine::RefPtr<CPropertyItem> loadProfile()
{
    engine::RefPtr<CPropertyItem> item(CPropertyItem::create());
    CDataTools::getRoleData(item.get());
    return item;
}

// Registers the three files an armature is built from, named after it: for "baoshixiaoguo" they
// are baoshixiaoguo0.png, baoshixiaoguo0.plist and baoshixiaoguo.ExportJson in its folder. It runs
// before the armature is created by name.
void loadArmature(const std::string& folder, const std::string& name)
{
    engine::ArmatureDataManager::getInstance()->addArmatureFileInfo(
        folder + name + "0.png", folder + name + "0.plist", folder + name + ".ExportJson");
}

// An armature playing movement `index`, or null (logged) when its files are missing.
engine::Armature* playingArmature(const char* name, int index)
{
    engine::Armature* armature = engine::Armature::create(name);
    if (!armature) {
        engine::log("CMainMenuScene: armature %s is missing", name);
        return nullptr;
    }
    armature->getAnimation()->playByIndex(index);
    return armature;
}

// Visibility and touch change together, so a hidden button cannot still be pressed. Null is
// accepted because widgets are looked up by name in layout files and may not be found.
void showWidget(Widget* widget, bool shown)
{
    if (!widget) return;
    widget->setVisible(shown);
    widget->setTouchEnabled(shown);
}

} // namespace

engine::Scene* CMainMenuScene::scene()
{
    CMainMenuScene* hub = create();
    if (!hub) return nullptr;
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(hub);
    // Registration comes last, so a hub that failed to build never replaces the one the manager
    // already knows.
    CGameManager::getInstance()->setMainMenuScene(hub);
    return scene;
}

CMainMenuScene* CMainMenuScene::create()
{
    CMainMenuScene* hub = new CMainMenuScene();
    isfirst = false;
    // Before the layer is initialised: the points the time away brought are in the profile the
    // screen then shows.
    hub->m_clock.start(clockSeconds());
    // A failed hub is deleted here, which runs the destructor and so writes the clock back. It was
    // not yet registered with the manager, so the manager's hub is left alone.
    if (!hub->init()) {
        delete hub;
        return nullptr;
    }
    hub->autorelease();
    return hub;
}

CMainMenuScene::~CMainMenuScene()
{
    // The seconds counted so far are stored together with the present time, the counterpart of the
    // start() call in create().
    m_clock.save(clockSeconds());
    CGameManager* gm = CGameManager::getInstance();
    // A hub replaced by a fresh one (a language switch) leaves the fresh one in charge.
    if (gm->getMainMenuScene() == this) {
        gm->setMainMenuScene(nullptr);
        isfirst = true;
    }
}

void CMainMenuScene::rebuildInLanguage()
{
    // The fresh hub starts from this one's clock, so a switch neither costs nor gives stamina.
    m_clock.save(clockSeconds());
    // Today's tasks were drawn by this hub: the fresh one still shows they are new.
    const bool newTasks = taskButton && taskButton->getChildByTag(kTaskBadgeTag);
    engine::Scene* fresh = scene();
    // scene() registers a hub only on success, so on this path the present hub is still the
    // manager's and its screen simply stays as it is.
    if (!fresh) {
        engine::log("CMainMenuScene: the hub cannot be rebuilt in the new language");
        return;
    }
    engine::Director::getInstance()->replaceScene(fresh);
    // The player was in the settings: they stay there, now in the new language, with the music going on.
    if (CMainMenuScene* hub = CGameManager::getInstance()->getMainMenuScene()) {
        // scene() has already made the fresh hub the manager's, so this pointer is the new one and
        // not this object. Both flags are consumed in its onEnter(), the music one by way of
        // __initResources(), so they must be set before it enters.
        hub->m_bKeepMusic = true;
        hub->m_bKeepTaskBadge = newTasks;
        hub->addModalDialog(EMODAL_SET, engine::Vec2(), "");
    }
}

bool CMainMenuScene::init()
{
    if (!engine::Layer::init()) return false;
    // Without this the layer gets no key events and keyBackClicked() would not run.
    setKeypadEnabled(true);
    CGameManager::getInstance()->setIsChanllengeLevel(false);
    UtilTools::setIntegerForKey(SettingsKeys::kLevel, 0);
    // Asks for update() on each frame; the stamina clock has its own one-second timer, set up in
    // __initResources().
    scheduleUpdate();
    return true;
}

void CMainMenuScene::onEnter()
{
    engine::Layer::onEnter();
    // Built once: a hub that leaves the stage and comes back keeps its screen.
    if (!m_bBuilt) {
        // Set before the build starts, so the resources are built once even if the layer enters
        // again.
        m_bBuilt = true;
        __initResources();
    }
    // Runs on each entry and after the build, because the badge needs taskButton. updateTask()
    // comes last so that the reward badge reflects the tasks just drawn.
    __randomTask();
    if (m_bKeepTaskBadge && taskButton) __addTaskBadge(kTaskBadgeTag);
    m_bKeepTaskBadge = false;
    updateTask();
}

void CMainMenuScene::__randomTask()
{
    // The draw stands first in the condition on purpose: the day's tasks are drawn even when the
    // button is missing from the layout. With the order swapped, a missing button would leave the
    // day without new tasks.
    if (!DailyTasks::drawIfNewDay(engine::Clock::now()) || !taskButton) return;
    __addTaskBadge(kTaskBadgeTag);
}

void CMainMenuScene::updateTask()
{
    if (!taskButton) return;
    if (DailyTasks::anyWaiting()) {
        __addTaskBadge(kRewardBadgeTag);
    } else if (engine::Node* badge = taskButton->getChildByTag(kRewardBadgeTag)) {
        badge->removeFromParent();
    }
}

void CMainMenuScene::__addTaskBadge(int tag)
{
    // One badge per tag: updateTask() runs on each entry while a reward may still be waiting, and
    // without this test sprites would pile up on the button.
    if (taskButton->getChildByTag(tag)) return;
    if (engine::Sprite* badge = engine::Sprite::create("scence/mainscene/new.png")) {
        // Worn on the button's top-left shoulder, above its word and clear of the leaderboard.
        badge->setAnchorPoint(engine::Vec2(0.4f, -0.3f));
        // Both kinds of badge use the same picture, anchor and position, so when both are present
        // they cover each other and look like one.
        badge->setPosition(0, 40);
        taskButton->addChild(badge, 0, tag);
    }
}

// The order matters. __mainResoure() loads the stamina points and potions, and __ShowCountdown()
// needs them as well as the label and sign made by __initCountdown(). The timer starts only when
// all of these are in place.
void CMainMenuScene::__initResources()
{
    __initPlayerFly();
    __initCountdown();
    __mainResoure();
    __ShowCountdown(m_clock.elapsed());
    schedule(schedule_selector(CMainMenuScene::__UpdateBlood), 1.0f);
    if (!m_bKeepMusic) __playMusic();
}

void CMainMenuScene::__initPlayerFly()
{
    // Must come before both uses of the armature below: the hero handed to the game manager and
    // the separate display copy that stands on this screen.
    loadArmature("roles/hero/", kHeroArmature);
    CGameManager* gm = CGameManager::getInstance();
    if (CHeroMain* hero = CHeroMain::create(kHeroArmature)) {
        gm->setHeroMain(hero);
    } else {
        engine::log("CMainMenuScene: the player's fly %s cannot be built", kHeroArmature);
    }
    engine::Size win = engine::Director::getInstance()->getWinSize();
    CHeroMain* display = CHeroMain::show(kHeroArmature);
    if (!display) return;
    display->setPosition(200, win.height / 2);
    // The hub's hero: twice the size it flies at, with its name kept at the size it reads at.
    display->setScale(kDisplayFlyScale);
    addChild(display, 2);
    engine::Label* name =
        engine::Label::create(NetConnect::shownOwnName(UtilTools::getStringForKey(SettingsKeys::kName)), "Arial", 50);
    if (name) {
        name->setPosition(20, 100);
        // The label is a child of the fly and inherits its scale. Dividing by that scale cancels
        // it, so the 50-point text is drawn at half size, about 25, whatever kDisplayFlyScale is.
        name->setScale(0.5f / kDisplayFlyScale);
        // Dark on the pale sky behind the fly.
        name->setColor(engine::Color3B(92, 52, 24));
        display->addChild(name);
    }
}

void CMainMenuScene::__initCountdown()
{
    engine::Size view = engine::Director::getInstance()->getVisibleSize();
    countdownLabel = engine::Label::create("0", "Arial", 30);
    if (countdownLabel) {
        // Just right of the middle, with the label's top edge 4 units below the top of the screen.
        countdownLabel->setPosition(view.width / 2 + 20,
                                    view.height - countdownLabel->getContentSize().height / 2 - 4);
        addChild(countdownLabel, 2);
    }
    maxSprite = engine::Sprite::create("scence/shuxing/max.png");
    if (maxSprite) {
        // The sign is placed relative to the countdown, or at nearly the same spot if the label
        // could not be made. In a view 800 wide the label is at x 420 and the sign at 390.
        float x = countdownLabel ? countdownLabel->getPositionX() : view.width / 2 + 20;
        float y = countdownLabel ? countdownLabel->getPositionY() : view.height - 20;
        maxSprite->setPosition(x - 30, y);
        addChild(maxSprite, 2);
    }
}

void CMainMenuScene::__mainResoure()
{
    engine::RefPtr<CPropertyItem> profile = loadProfile();
    const StructDef::SHERO& hero = *profile->m_uProperty.pHero;
    xingDongLiYao = hero.xingdongliyao;
    // The static is refreshed from the profile here, so a value left by an earlier hub doesn't
    // survive into this one.
    s_iRMB = hero.jewel.getValue();

    engine::Size view = engine::Director::getInstance()->getVisibleSize();
    if (engine::Sprite* background = engine::Sprite::create("scence/mainscene/beijing.jpg")) {
        background->setPosition(view.width / 2, view.height / 2);
        addChild(background, 0);
        loadArmature("scence/babakaishiBG/", "babakaishiBG");
        if (engine::Armature* decoration = playingArmature("babakaishiBG", 0)) {
            // Positioned in the background's own coordinates, since it is its child; the screen's
            // middle would be wrong if picture and screen differ in size.
            decoration->setPosition(background->getContentSize().width / 2, background->getContentSize().height / 2);
            background->addChild(decoration, 1);
        }
    }

    m_pMainUI.reset(CWidgetHelper::LoadUIFromJson("scence/mainscene/mainscene.json"));
    engine::ui::UILayer* ui = m_pMainUI.get();
    // The file's tree is one 800 × 480 panel anchored in its middle.
    Widget* root = ui->getRootWidget();
    // Placing the panel's middle 400 from the right edge makes its right side flush with the
    // screen. In a view 854 wide the middle is at 454 and the panel covers 54 to 854. An empty
    // tree, or a first child that is not a widget, is left where it is.
    if (root && !root->getChildren().empty())
        if (auto* tree = dynamic_cast<Widget*>(root->getChildren().front()))
            tree->setPosition(engine::Vec2(view.width - 400, view.height / 2));
    addChild(ui, 2);

    for (const char* name : {"ImageView_tou", "ImageView_top_touxiang"}) {
        if (engine::ui::ImageView* avatar = CWidgetHelper::LoadImageview(this, ui, name))
            avatar->loadTexture("scence/fightUI_1/zhujuetouxiang.png");
    }
    if (Widget* small = ui->getWidgetByName("ImageView_top_touxiang")) small->setScale(0.5f);

    paihangPanel = CWidgetHelper::LoadPanel(this, ui, "Panel_paihang");
    // Looks up ImageView_dongli_0 to ImageView_dongli_4, so the array index equals the point it
    // stands for. A name that is not found stays null and is skipped when the points are shown.
    for (int i = 0; i < StaminaClock::kMaxPoints; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "ImageView_dongli_%d", i);
        dongliImages[i] = ui->getWidgetByName(name);
    }
    // This works on its own copy of the profile and may turn potions into points and save them.
    // From here on the stamina figures in hero can be out of date; the coins, gems, level and life
    // read below are not affected.
    updateXingDongLi(hero.xingdongli);

    golds = CWidgetHelper::LoadLabel(ui, "Label_gold");
    gemstone = CWidgetHelper::LoadLabel(ui, "Label_baoshi");
    level = CWidgetHelper::LoadLabelAtlas(ui, "LabelAtlas_level");
    nengLiang = CWidgetHelper::LoadLoadingBar(ui, "LoadingBar_nengliang");
    if (golds) golds->setText(std::to_string(hero.coinmoney.getValue()));
    if (gemstone) gemstone->setText(std::to_string(s_iRMB));
    if (level) level->setStringValue(std::to_string(hero.level));
    // A maximum of zero or less gives an empty bar instead of a division by zero.
    if (nengLiang) nengLiang->setPercent(hero.maxLefe > 0 ? static_cast<int>(hero.lefe / hero.maxLefe * 100) : 0);

    // Has to run before __attachSparkles(), which hangs its glow on the beiZhanButton found here.
    __attachMainButtons();
    __attachSparkles();
    __fillTopPanel();
    __fillLeaderboard();
}

void CMainMenuScene::__fillLeaderboard()
{
    // Besides skipping an absent board, this guarantees at least one record, so board[0] exists
    // and size() - 1 below cannot wrap around. Record 0 is the player's own and gets no row: 12
    // records give 11 rows, and 80 give 50.
    if (!sm_pScoreTArray || sm_pScoreTArray->empty()) return;
    const ScoreTArray& board = *sm_pScoreTArray;
    engine::ui::UILayer* ui = m_pMainUI.get();
    const int rank = std::max(0, board[0]->getTopLevel());
    if (engine::ui::LabelAtlas* own = CWidgetHelper::LoadLabelAtlas(ui, "LabelAtlas_top_paiming"))
        own->setStringValue(std::to_string(rank));
    // Saved before the list is made, so the rank is kept even if the scroll view is missing.
    UtilTools::setIntegerForKey(SettingsKeys::kRank, rank);
    MyScrollView* list = MyScrollView::create(CWidgetHelper::LoadScrollView(this, ui, "ScrollView_paihang"), 0);
    if (!list) return;
    // However many records the server sends, the hub shows the first fifty.
    const std::size_t rows = std::min<std::size_t>(board.size() - 1, kMaxLeaderboardRows);
    // The first row is read from the layout file and each later one is cloned from the row before
    // it. A clone carries the previous player's texts, so name, score and level have to be
    // rewritten for every record, even when they are empty or zero.
    Widget* row = nullptr;
    for (std::size_t i = 1; i <= rows; ++i) {
        Widget* next = row ? row->clone() : engine::ui::UIReader::widgetFromFile("scence/mainscene/paihangbang.json");
        if (!next) return;
        const scoreT& record = *board[i];
        if (auto* name = engine::ui::findWidget<engine::ui::Label>(next, "Label_name"))
            name->setText(record.getUserName().value_or(std::string()));
        if (auto* score = engine::ui::findWidget<engine::ui::LabelAtlas>(next, "LabelAtlas_gold"))
            score->setStringValue(std::to_string(std::max(0, record.getUserScore())));
        if (auto* lv = engine::ui::findWidget<engine::ui::Label>(next, "Label_level")) {
            char text[32];
            std::snprintf(text, sizeof text, "lv.%d", record.getUserLevel());
            lv->setText(text);
        }
        // The first row keeps the file's own number, the first place.
        if (i >= 2)
            if (auto* number = engine::ui::findWidget<engine::ui::LabelAtlas>(next, "LabelAtlas_xuhao"))
                number->setStringValue(std::to_string(i));
        list->additem(next);
        row = next;
    }
}

void CMainMenuScene::__attachMainButtons()
{
    engine::ui::UILayer* ui = m_pMainUI.get();
    // All nine buttons share one handler; onClick() tells them apart by widget name, so renaming
    // one in the layout also means changing the handler or its table.
    for (const char* name : {"Button_shuxing", "Button_renwu", "Button_tiaozhan", "Button_help", "Button_beizhan",
                             "Button_dongli_buy", "Button_gold_buy", "Button_set", "Button_shangcheng"})
        CWidgetHelper::LoadWidget(this, ui, name, toucheventselector(CMainMenuScene::onClick));
    taskButton = ui->getWidgetByName("Button_renwu");
    beiZhanButton = ui->getWidgetByName("Button_beizhan");
}

void CMainMenuScene::__attachSparkles()
{
    engine::ui::UILayer* ui = m_pMainUI.get();
    loadArmature("scence/beizhanxiaoguo/", "beizhanxiaoguo");
    // The glow is remembered because __beiZhanResource() later moves it to the begin button. The
    // pointer does not own it; the button it hangs on keeps it alive.
    if (beiZhanButton && (beiZhanGlow = playingArmature("beizhanxiaoguo", 0))) beiZhanButton->addChild(beiZhanGlow);
    loadArmature("scence/baoshixiaoguo/", "baoshixiaoguo");
    if (Widget* gem = ui->getWidgetByName("ImageView_baoshi")) {
        if (engine::Armature* sparkle = playingArmature("baoshixiaoguo", 0)) gem->addChild(sparkle);
    }
    if (Widget* gold = ui->getWidgetByName("ImageView_gold")) {
        // Same armature data as the gem's sparkle, registered once above, but playing its second
        // movement.
        if (engine::Armature* sparkle = playingArmature("baoshixiaoguo", 1)) {
            sparkle->setPosition(5, 2);
            gold->addChild(sparkle);
        }
    }
}

void CMainMenuScene::__fillTopPanel()
{
    engine::ui::UILayer* ui = m_pMainUI.get();
    engine::RefPtr<CPropertyItem> profile = loadProfile();
    if (engine::ui::Label* name = CWidgetHelper::LoadLabel(ui, "Label_top_name"))
        name->setText(NetConnect::shownOwnName(UtilTools::getStringForKey(SettingsKeys::kName)));
    if (engine::ui::Label* lv = CWidgetHelper::LoadLabel(ui, "Label_top_level")) {
        char text[32];
        std::snprintf(text, sizeof text, "lv.%d", profile->m_uProperty.pHero->level);
        lv->setText(text);
    }
    if (engine::ui::LabelAtlas* best = CWidgetHelper::LoadLabelAtlas(ui, "LabelAtlas_top_fenshu"))
        best->setStringValue(std::to_string(UtilTools::getIntegerForKey(SettingsKeys::kBestScore)));
}

void CMainMenuScene::__playMusic()
{
    // Zero means the player turned the music off; any other value counts as on and is stored as 1
    // below.
    if (UtilTools::getIntegerForKey(SettingsKeys::kMusicOn) == 0) return;
    engine::AudioEngine::getInstance()->playBackgroundMusic("music/begin_bj.ogg", true);
    MusicManager::m_cCurMusic = "music/begin_bj.ogg";
    UtilTools::setIntegerForKey(SettingsKeys::kMusicOn, 1);
}

void CMainMenuScene::update(float)
{
    if (gemstone) gemstone->setText(std::to_string(s_iRMB));
}

void CMainMenuScene::__UpdateBlood(float dt)
{
    // The time spent in the background is handed to the clock once and then zeroed; if it stayed
    // set, the same seconds would be counted again at each tick.
    m_clock.advance(dt, inbacktime);
    inbacktime = 0;
    __ShowCountdown(m_clock.elapsed());
    int points = m_clock.creditWholePeriods(clockSeconds());
    // A negative result means there is no new total to apply, and the profile is not loaded and
    // saved again every second. Otherwise the result is the full number of points, not the number
    // gained, and the countdown is redrawn for the new state.
    if (points >= 0) {
        updateXingDongLi(points);
        __ShowCountdown(m_clock.elapsed());
    }
}

void CMainMenuScene::__ShowCountdown(int seconds)
{
    // Called before the display is updated, with the points as they now stand, so each refresh
    // also tells the clock whether the points are full.
    m_clock.holdWhileFull(xingDongLi);
    if (countdownLabel) countdownLabel->setString(StaminaClock::countdownText(xingDongLi, xingDongLiYao, seconds));
    // The sign needs full points and no potions: 5 points with 0 potions show it, while 5 points
    // with 2 potions keep it hidden.
    if (maxSprite) maxSprite->setVisible(xingDongLi >= StaminaClock::kMaxPoints && xingDongLiYao <= 0);
}

std::string CMainMenuScene::getCountdownText() const
{
    return countdownLabel ? countdownLabel->getString() : std::string();
}

bool CMainMenuScene::isMaxSignShown() const { return maxSprite && maxSprite->isVisible(); }

void CMainMenuScene::updateXingDongLi(int points)
{
    // Loads the saved profile anew and writes all of it back with only stamina and potions
    // changed. A caller that has altered its own item must save it first, or those changes are not
    // part of what is stored here.
    engine::RefPtr<CPropertyItem> profile = loadProfile();
    StructDef::SHERO& hero = *profile->m_uProperty.pHero;
    points = std::clamp(points, 0, StaminaClock::kMaxPoints);
    // With 2 points and 4 potions, 3 are wanted and used, leaving 5 points and 1 potion. With 3
    // points and 1 potion, the result is 4 points and none left. At five points no potion is
    // touched.
    if (points <= StaminaClock::kMaxPoints - 1 && hero.xingdongliyao > 0) {
        CGameManager::sm_IsUseXingDongLiYao = true;
        int wanted = StaminaClock::kMaxPoints - points;
        int used = std::min(hero.xingdongliyao, wanted);
        points += used;
        hero.xingdongliyao -= used;
    }
    hero.xingdongli = points;
    CDataTools::saveRoleDatas(profile.get());
    // The members copy what was just saved, after potions were used, so the countdown and the
    // getters agree with the profile.
    xingDongLi = points;
    xingDongLiYao = hero.xingdongliyao;
    for (int i = 0; i < StaminaClock::kMaxPoints; ++i)
        if (dongliImages[i]) dongliImages[i]->setVisible(i < points);
}

void CMainMenuScene::updateDatas(CPropertyItem* item)
{
    // Keeps the loaded item alive to the end of the method; item is only a plain pointer to it.
    engine::RefPtr<CPropertyItem> fresh;
    if (!item) {
        fresh = loadProfile();
        item = fresh.get();
    }
    const StructDef::SHERO& hero = *item->m_uProperty.pHero;
    if (golds) golds->setText(std::to_string(hero.coinmoney.getValue()));
    // The gem label is not written here because update() does so on the next frame.
    s_iRMB = hero.jewel.getValue();
    if (level) level->setStringValue(std::to_string(hero.level));
    // Only the point count comes from item. The potions are read from the saved profile inside the
    // call, so a potion count changed only in item has no effect.
    updateXingDongLi(hero.xingdongli);
    __ShowCountdown(m_clock.elapsed());
}

CModalDialog* CMainMenuScene::getModalDialog() { return modalDialog; }
void CMainMenuScene::setModalDialog(CModalDialog* dialog) { modalDialog = dialog; }
CModalDialog* CMainMenuScene::getQuitDialog() { return quitDialog; }
void CMainMenuScene::setQuitDialog(CModalDialog* dialog) { quitDialog = dialog; }
int CMainMenuScene::getXingDongLi() { return xingDongLi; }
// Changes the member alone: nothing is saved or redrawn, and the next updateXingDongLi()
// overwrites it. The potion setter below works the same way.
void CMainMenuScene::setXingDongLi(int points) { xingDongLi = points; }
int CMainMenuScene::getXingDongLiYao() { return xingDongLiYao; }
void CMainMenuScene::setXingDongLiYao(int potions) { xingDongLiYao = potions; }

CModalDialog* CMainMenuScene::addModalDialog(EModalType type, engine::Vec2, const char* text)
{
    CModalDialog* dialog = CModalDialog::addModalDialog(type, this, 0, text);
    // If no dialog could be made, the previous topmost one stays in place.
    if (dialog) modalDialog = dialog;
    return dialog;
}

void CMainMenuScene::removeMoadalDialog()
{
    if (!modalDialog) return;
    engine::RefPtr<CModalDialog> closing(modalDialog);
    // The parent has to be read before the removal detaches the dialog. The cast gives the dialog
    // underneath, or null when the parent is the hub itself. Moving the pointer on first also
    // means that a dialogClosed() call for the closing dialog finds nothing left to change.
    modalDialog = dynamic_cast<CModalDialog*>(closing->getParent());
    closing->removeFromParentAndCleanup(true);
}

void CMainMenuScene::dialogClosed(CModalDialog* dialog)
{
    if (dialog == quitDialog) quitDialog = nullptr;
    // A dialog that is not the topmost leaves the pointer alone; otherwise closing a lower one
    // would hide the real topmost from the back key.
    if (dialog != modalDialog) return;
    // The dialog it was stacked on, if any, is on top again.
    modalDialog = dynamic_cast<CModalDialog*>(dialog->getParent());
}

void CMainMenuScene::keyBackClicked()
{
    if (modalDialog) {
        removeMoadalDialog();
        return;
    }
    if (quitDialog) {
        engine::RefPtr<CModalDialog> closing(quitDialog);
        // Cleared before the removal so the member never points at a dialog that is going away;
        // the local reference keeps it alive until the end of this block.
        quitDialog = nullptr;
        closing->removeFromParentAndCleanup(true);
        return;
    }
    // The lucky wheel takes the back key itself while it is open.
    if (getChildByName("TurnTable")) return;
    CGameManager::m_pIsESC = true;
    CModalDialog* quit = CModalDialog::create(EMODAL_QUIT, "");
    if (!quit) return;
    float width = engine::Director::getInstance()->getWinSize().width;
    // Centres an 800-wide dialog: on a window 854 wide it starts at x 27.
    quit->setPosition((width - 800) / 2, 0);
    addChild(quit, kQuitDepth, kQuitTag);
    // Kept apart from modalDialog, so the back key closes an ordinary dialog first and the quit
    // dialog only on a later press.
    quitDialog = quit;
}

void CMainMenuScene::onClick(Widget* sender, TouchEventType type)
{
    if (!sender || type != TouchEventType::Ended) return;
    // Holds the hub until the handler returns, even if what the click sets off drops the last
    // other reference to it.
    engine::RefPtr<CMainMenuScene> self(this);
    int clickSound = MusicManager::playEffect("music/anniu.ogg");
    const std::string& name = sender->getName();
    if (name == "Button_beizhan") {
        __openBeiZhan();
    } else if (name == "Button_BeiZhanBack") {
        __closeBeiZhan();
    } else if (name == "Button_begin") {
        // __begin() plays its own start sound, so the click sound is cut to keep the two from
        // overlapping.
        MusicManager::stopEffect(clickSound);
        __begin();
    } else if (name == "Button_buy") {
        __buyRow(sender);
    } else if (name == "Button_dongli_buy") {
        CModalDialog::sm_iWuPin = 1;
        addModalDialog(EMODAL_SHOP_BUY, engine::Vec2(), "");
    } else {
        __openDialogFor(name);
    }
}

void CMainMenuScene::__openDialogFor(const std::string& name)
{
    struct Entry {
        const char* button;
        EModalType type;
    };
    static const Entry kDialogs[] = {
        {"Button_shangcheng", EMODAL_SHOP}, {"Button_shuxing", EMODAL_SHUXING}, {"Button_renwu", EMODAL_TASK},
        {"Button_tiaozhan", EMODAL_TIAOZHAN}, {"Button_help", EMODAL_HELP},     {"Button_gold_buy", EMODAL_EXCHANGE},
        {"Button_set", EMODAL_SET},
    };
    for (const Entry& entry : kDialogs) {
        if (name != entry.button) continue;
        // Opening the tasks counts as having seen them, so the new-tasks badge goes. The reward
        // badge stays until updateTask() finds nothing waiting.
        if (entry.type == EMODAL_TASK && taskButton) {
            if (engine::Node* badge = taskButton->getChildByTag(kTaskBadgeTag)) badge->removeFromParent();
        }
        addModalDialog(entry.type, engine::Vec2(), "");
        return;
    }
}

void CMainMenuScene::__openBeiZhan()
{
    // The panel is built on first use and afterwards only shown and hidden. Its rows are therefore
    // not rebuilt, and purchases and prizes must update counts and buttons themselves.
    if (!m_pBeiZhanUI) __beiZhanResource();
    __setBeiZhanShown(true);
}

void CMainMenuScene::__beiZhanResource()
{
    m_pBeiZhanUI.reset(CWidgetHelper::LoadUIFromJson("scence/mainscene/beizhanscene.json"));
    engine::ui::UILayer* panel = m_pBeiZhanUI.get();
    beginButton = CWidgetHelper::LoadWidget(this, panel, "Button_begin", toucheventselector(CMainMenuScene::onClick));
    beiZhanBackButton =
        CWidgetHelper::LoadWidget(this, panel, "Button_BeiZhanBack", toucheventselector(CMainMenuScene::onClick));
    if (beiZhanGlow && beginButton) {
        // Removing the glow drops the old button's reference to it; without this one it could be
        // destroyed before the begin button takes it.
        engine::RefPtr<engine::Node> glow(beiZhanGlow);
        glow->removeFromParent();
        glow->setPosition(-10, 2);
        beginButton->addChild(glow.get());
        if (auto* armature = dynamic_cast<engine::Armature*>(glow.get())) armature->getAnimation()->playByIndex(1);
    }
    if (engine::ui::ScrollView* scroll = CWidgetHelper::LoadScrollView(this, panel, "ScrollView_list")) {
        MyScrollView* list = MyScrollView::create(scroll, 0);
        engine::RefPtr<CPropertyItem> profile = loadProfile();
        const StructDef::SHERO& hero = *profile->m_uProperty.pHero;
        countLabels.clear();
        std::vector<engine::RefPtr<Widget>> rows = Shop::buildRows(hero, true);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            int row = static_cast<int>(i);
            // Stored even when the label is not found, so that the index in countLabels stays
            // equal to the row number.
            countLabels.emplace_back(rows[i]->findByName("Label_shuliang"));
            if (Widget* buy = rows[i]->findByName("Button_buy")) {
                buy->addTouchEventListener([this](Widget* sender, TouchEventType type) { onClick(sender, type); });
                // One of each prop at a time: buying again waits until the held one is used.
                bool held = row > 0 && Shop::heldCount(hero, row) > 0;
                bool forSale = Shop::priceOf(row).forSale;
                // A held prop hides its button, while one that is not for sale keeps it visible
                // but disabled. Row 0 never counts as held, so its button remains shown.
                showWidget(buy, !held);
                buy->setEnabled(forSale);
            }
            list->additem(rows[i].get());
        }
    }
    float width = engine::Director::getInstance()->getWinSize().width;
    panel->setPosition((width - 800) / 2, 0);
    addChild(panel, 3);
}

Widget* CMainMenuScene::getCountLabel(int row) const
{
    return row >= 0 && row < static_cast<int>(countLabels.size()) ? countLabels[row].get() : nullptr;
}

void CMainMenuScene::__showCount(int row)
{
    auto* label = dynamic_cast<engine::ui::Label*>(getCountLabel(row));
    if (!label || row < 1) return;
    // Read anew because the purchase or prize was saved through another copy of the profile.
    engine::RefPtr<CPropertyItem> profile = loadProfile();
    label->setText(std::to_string(Shop::panelCount(*profile->m_uProperty.pHero, row)));
}

void CMainMenuScene::__buyRow(Widget* button)
{
    // The button's tag carries the shop row, which selects what is bought and which count label
    // changes.
    int row = button->getTag();
    if (row == PROP_DAZHUANPAN) {
        buyTurnTable();
        return;
    }
    Shop::Result result = Shop::buyProp(row, 1);
    if (result == Shop::Result::Bought) {
        __updateBuy(button, row);
    } else if (const char* warning = Shop::warningFor(result)) {
        addModalDialog(EMODAL_WARN, engine::Vec2(), warning);
    }
}

void CMainMenuScene::__updateBuy(Widget* button, int row)
{
    showWidget(button, false);
    __showCount(row);
    // A potion bought below five points becomes a point at once.
    updateDatas(nullptr);
}

void CMainMenuScene::buyTurnTable()
{
    if (getChildByName(TurnTable::kName)) return;
    // Anything but 1, including a key never written, counts as the first spin and selects the
    // first-spin table.
    bool first = UtilTools::getIntegerForKey(SettingsKeys::kFirstSpinDone) != 1;
    // Table and row count must be chosen together: both go to the draw and to the wheel, which
    // have to agree on the rows.
    const float(*rows)[4] = first ? TurnTable::kFirstRows : TurnTable::kNormalRows;
    int count = first ? TurnTable::kFirstRowCount : TurnTable::kNormalRowCount;
    // Made before anything is paid, so a wheel that cannot be built costs the player nothing.
    TurnTable* wheel = TurnTable::create("diceng.png", "jiantou.png", "kaishichoujiang.png");
    if (!wheel) return;
    int row = -1;
    Shop::Result result = Shop::buySpin(rows, count, TurnTable::drawPercent(), &row);
    if (result != Shop::Result::Bought) {
        if (const char* warning = Shop::warningFor(result)) addModalDialog(EMODAL_WARN, engine::Vec2(), warning);
        return;
    }
    // After the prize is saved: a spin cut short before this gets the guaranteed prize again.
    if (first) UtilTools::setIntegerForKey(SettingsKeys::kFirstSpinDone, 1);
    // The outcome is settled by buySpin() before the wheel turns; the wheel is given the drawn row
    // and then reports back through tests().
    wheel->setResultRow(row);
    wheel->InitTurnTemp(rows, count, this, 3, [this](int prize) { tests(prize); });
    updateDatas(nullptr);
}

void CMainMenuScene::tests(int prize)
{
    // A prize without a panel row gives zero or less and only refreshes the figures. For the
    // others the row's buy button is hidden, except for PROP_WUDIDAOJU won as prize 1. If the
    // panel was never built there is no label, and the button step is skipped.
    int row = Shop::prizeRow(prize);
    if (row > 0) {
        __showCount(row);
        // A won prop shows as held: no second one from the panel until it is used.
        if (Widget* label = getCountLabel(row))
            if (Widget* panelRow = dynamic_cast<Widget*>(label->getParent()))
                if (Widget* buy = panelRow->findByName("Button_buy"))
                    if (row != PROP_WUDIDAOJU || prize != 1) showWidget(buy, false);
    }
    updateDatas(nullptr);
}

void CMainMenuScene::__setBeiZhanShown(bool shown)
{
    // The panel and the main screen's leaderboard and preparation button take turns: showing one
    // side hides the other and switches off its touches.
    m_bBeiZhanOpen = shown;
    if (m_pBeiZhanUI) {
        m_pBeiZhanUI->setVisible(shown);
        m_pBeiZhanUI->setTouchEnabled(shown);
    }
    showWidget(beginButton, shown);
    showWidget(beiZhanBackButton, shown);
    showWidget(paihangPanel, !shown);
    showWidget(beiZhanButton, !shown);
}

void CMainMenuScene::__closeBeiZhan() { __setBeiZhanShown(false); }

void CMainMenuScene::__begin()
{
    MusicManager::playEffect("music/start.ogg");
    engine::RefPtr<CPropertyItem> profile = loadProfile();
    // Tests the saved points rather than the member. The point is only checked here; this method
    // does not take it.
    if (profile->m_uProperty.pHero->xingdongli >= 1) {
        addModalDialog(EMODAL_NANDU, engine::Vec2(), "");
    } else {
        addModalDialog(EMODAL_WARN, engine::Vec2(), "行动力不足 ");
    }
}
