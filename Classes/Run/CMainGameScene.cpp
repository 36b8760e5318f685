// The game scene: the world and the HUD, the back key and pause, a level's end and the results panel.
#include "Classes/Run/CMainGameScene.h"

#include "Classes/Audio/MusicManager.h"
#include "Classes/Data/CDataTools.h"
#include "Classes/Data/SettingsKeys.h"
#include "Classes/Data/TaskCounter.h"
#include "Classes/Data/UtilTools.h"
#include "Classes/Flies/CHeroMain.h"
#include "Classes/Run/CGameLayer.h"
#include "Classes/Run/CGameManager.h"
#include "Classes/Run/CUILayer.h"
#include "Classes/Run/RunHost.h"
#include "Classes/Run/RunDialogs.h"
#include "Classes/View/CWidgetHelper.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

int& CMainGameScene::sm_iUseFuHuoCiShu = runMode().paidRevivesUsed;

namespace {

static_assert(CMainGameScene::kHudDepth < RunDialogs::kDialogDepth, "the results and the dialogs are drawn over the HUD");
const int kLastLevel = 9;

// Unlock progress only ever grows: opening a chapter must not close a difficulty opened a moment ago.
void raiseUnlocks(int to)
{
    if (UtilTools::getIntegerForKey(SettingsKeys::kUnlocks) < to) UtilTools::setIntegerForKey(SettingsKeys::kUnlocks, to);
}

int clampToInt(double v)
{
    if (!(v > INT_MIN)) return v != v ? 0 : INT_MIN;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(v);
}

// The host of the game layer and the HUD: the running game's HUD and scene, as the manager knows them at each call.
class RunningGameHost : public RunHost {
public:
    engine::Node* hud() override { return CGameManager::getInstance()->getUILayer(); }
    engine::Vec2 scoreLabelPosition() override
    {
        CUILayer* layer = CGameManager::getInstance()->getUILayer();
        return layer ? layer->getScoreLabelPosition() : engine::Vec2(0, 0);
    }
    void showDistance(int units) override
    {
        if (CUILayer* layer = CGameManager::getInstance()->getUILayer()) layer->SetShowDistance(units);
    }
    void addScore(unsigned points) override
    {
        if (CUILayer* layer = CGameManager::getInstance()->getUILayer()) layer->SetShowScore(points);
    }
    void showPowerUpIcons() override
    {
        if (CUILayer* layer = CGameManager::getInstance()->getUILayer()) layer->ShowIcon();
    }
    void showStamina(int percent) override
    {
        if (CUILayer* layer = CGameManager::getInstance()->getUILayer()) layer->setPowerPercent(percent);
    }
    void playBonus(int bonus) override
    {
        if (CUILayer* layer = CGameManager::getInstance()->getUILayer()) layer->playBounds(bonus);
    }
    void runOver(int reason) override
    {
        if (CMainGameScene* scene = CGameManager::getInstance()->getMainGameScene()) scene->addOver(reason);
    }
    void levelCompleted() override
    {
        if (CMainGameScene* scene = CGameManager::getInstance()->getMainGameScene()) scene->addOverSuccess();
    }
    bool pauseAllowed() override
    {
        CMainGameScene* scene = CGameManager::getInstance()->getMainGameScene();
        return scene && scene->getAllowPause();
    }
};

} // namespace

std::string& CMainGameScene::mapOverride()
{
    static std::string file;
    return file;
}

void CMainGameScene::setMapFileOverride(const std::string& mapFile) { mapOverride() = mapFile; }

const std::string& CMainGameScene::getMapFileOverride() { return mapOverride(); }

engine::Scene* CMainGameScene::scene()
{
    return sceneWithMapFile(CGameLayer::mapFileForMode());
}

engine::Scene* CMainGameScene::sceneWithMapFile(const std::string& mapFile)
{
    CMainGameScene* layer = createWithMapFile(mapFile);
    if (!layer) return nullptr;
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(layer);
    layer->initUILayer();
    CGameManager::getInstance()->setMainGameScene(layer);
    return scene;
}

CMainGameScene* CMainGameScene::create()
{
    return createWithMapFile(CGameLayer::mapFileForMode());
}

CMainGameScene* CMainGameScene::createWithMapFile(const std::string& mapFile)
{
    // Until a game scene exists there is no HUD or scene for a game layer to show through.
    static RunningGameHost host;
    RunHost::install(&host);
    CMainGameScene* layer = new CMainGameScene();
    layer->m_sMapFile = mapFile;
    // A map played on its own (neither the mode's nor the loading scene's) has no next map to go on to.
    const std::string& chosen = getMapFileOverride();
    layer->m_bOwnMap = mapFile != CGameLayer::mapFileForMode() && (chosen.empty() || mapFile != chosen);
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

CMainGameScene::~CMainGameScene()
{
    CGameManager::m_pIsESC = true;
    // The caches stay: the next level's loading scene has already filled them when this scene goes.
    engine::Director::getInstance()->resume();
    CGameManager* gm = CGameManager::getInstance();
    if (gm->getMainGameScene() == this) gm->setMainGameScene(nullptr);
    if (m_iPictureHook >= 0) engine::Director::getInstance()->removeFrameHook(m_iPictureHook);
}

bool CMainGameScene::init()
{
    if (!engine::Layer::init()) return false;
    __initParams();
    return __initResources();
}

void CMainGameScene::__initParams()
{
    setKeypadEnabled(true);
    m_iLevel = UtilTools::getIntegerForKey(SettingsKeys::kLevel);
}

bool CMainGameScene::__initResources()
{
    CGameLayer* layer = CGameLayer::createWithMapFile(m_sMapFile);
    if (!layer) return false;
    addChild(layer, 0);
    CGameManager::getInstance()->setGameLayer(layer);
    return true;
}

void CMainGameScene::initUILayer()
{
    CUILayer* hud = CUILayer::create();
    if (!hud) return;
    addChild(hud, kHudDepth);
    CGameManager::getInstance()->setUILayer(hud);
}

bool CMainGameScene::getAllowPause()
{
    return m_bAllowPause;
}

void CMainGameScene::setAllowPause(bool allow)
{
    m_bAllowPause = allow;
}

void CMainGameScene::keyBackClicked()
{
    CUILayer* hud = CGameManager::getInstance()->getUILayer();
    engine::Director* director = engine::Director::getInstance();
    if (!hud || m_bLeaving) return;
    if (engine::Node* open = hud->getModalDialog()) {
        // Only the pause dialog stops the director; any other dialog keeps the key to itself.
        if (director->isPaused()) {
            open->removeFromParent();
            hud->setModalDialog(nullptr);
            director->resume();
        }
        return;
    }
    if (!getAllowPause()) return;
    RunDialogs* dialogs = RunDialogs::get();
    engine::Node* pause = dialogs ? dialogs->createPauseDialog() : nullptr;
    if (!pause) return;
    hud->setModalDialog(pause);
    hud->addChild(pause, 455);
    director->pause();
}

void CMainGameScene::keyMenuClicked() {}

void CMainGameScene::addOver(int reason)
{
    setAllowPause(false);
    m_iOverReason = reason;
    ++m_iOverCount;
    // Two ends in one frame (a catch as the stamina runs out) still make one offer.
    RunDialogs* dialogs = RunDialogs::get();
    if (!dialogs) return;
    for (engine::Node* child : getChildren())
        if (dialogs->isReviveOffer(child)) return;
    dialogs->openReviveOffer(this, reason);
}

void CMainGameScene::addOverSuccess()
{
    ++m_iOverSuccessCount;
    // The run is over: nothing is left to pause, and the pause dialog's continue would restart it.
    setAllowPause(false);
    CGameManager* gm = CGameManager::getInstance();
    if (CGameLayer* layer = gm->getGameLayer()) layer->gameOver();
    if (gm->getIsChanllengeLevel()) {
        engine::Director::getInstance()->resume();
        if (RunDialogs* dialogs = RunDialogs::get()) dialogs->openChallengeResult(this);
        return;
    }
    if (UtilTools::getIntegerForKey(SettingsKeys::kLevel) == kLastLevel) {
        accounts();
        return;
    }
    __nextLevel();
}

void CMainGameScene::__nextLevel()
{
    const int b = UtilTools::getIntegerForKey(SettingsKeys::kLevel);
    const int c = UtilTools::getIntegerForKey(SettingsKeys::kUnlocks);
    const EDIFFICULTY difficulty = CGameManager::getInstance()->getDifficulty();
    if (b == 0) {
        UtilTools::setIntegerForKey(SettingsKeys::kTutorialDone, 1);
    } else if (b > 7) {
        if (difficulty == EDIFFICULTY_EASY && c <= 16)
            raiseUnlocks(17);
        else if (difficulty == EDIFFICULTY_NORMAL && c <= 32)
            raiseUnlocks(33);
    }
    if (b < UtilTools::getIntegerForKey(SettingsKeys::kLastLevel)) {
        UtilTools::setIntegerForKey(SettingsKeys::kLevel, b + 1);
        if (b + 1 > 3) {
            if (difficulty == EDIFFICULTY_EASY && c <= 1)
                raiseUnlocks(2);
            else if (difficulty == EDIFFICULTY_NORMAL && c <= 17)
                raiseUnlocks(18);
            else if (difficulty == EDIFFICULTY_HARD && c <= 33)
                raiseUnlocks(34);
        }
    }
    if (m_bOwnMap) return;
    // The next frame: whoever watches this run still finds it, completed, when this frame ends.
    m_bLeaving = true;
    engine::Director* director = engine::Director::getInstance();
    director->resume();
    const unsigned long completedOn = director->getTotalFrames();
    schedule("next level", [this, completedOn](float) {
        if (engine::Director::getInstance()->getTotalFrames() == completedOn) return;
        CMainGameScene* self = this; // the call-back goes with the unschedule
        self->unschedule("next level");
        RunDialogs* dialogs = RunDialogs::get();
        if (engine::Scene* next = dialogs ? dialogs->createNextLevelScene() : nullptr) {
            engine::Director::getInstance()->replaceScene(next);
            return;
        }
        engine::log("game scene: the next level cannot be loaded; showing the results");
        self->m_bLeaving = false;
        self->accounts();
    });
}

int CMainGameScene::bonusFor(float percent, float sweetRate)
{
    double g = sweetRate;
    double p = percent;
    return clampToInt(g * g * g / 100.0 + g + p * p * p / 100.0 * 0.5 + p * 10.0);
}

int CMainGameScene::starsFor(int total)
{
    return std::max(0, std::min(total / 20000, 5));
}

int CMainGameScene::coinsFor(int total, int level)
{
    return clampToInt(static_cast<double>(total) * (1.0 + 0.02 * level) / 100.0);
}

void CMainGameScene::accounts()
{
    if (m_bAccounted) return; // one settlement per game: a second call would pay the coins twice
    m_bAccounted = true;
    sm_iUseFuHuoCiShu = 0;
    setAllowPause(false);
    if (CGameLayer* layer = CGameManager::getInstance()->getGameLayer()) layer->gameOver();
    // Settled before anything is shown: a panel that cannot be drawn must not cost the player the game.
    __settleScore();
    __payCoins();
    __endGame();
    __reportRunTasks();
    if (__showAccountsPanel()) return;
    engine::log("game scene: the results panel cannot be shown; leaving the run");
    leaveRun();
}

void CMainGameScene::__settleScore()
{
    CGameManager* gm = CGameManager::getInstance();
    CGameLayer* layer = gm->getGameLayer();
    CHeroMain* hero = gm->getHeroMain();
    // Completion is capped: scrolling a little past the end is no extra progress.
    float p = layer ? std::max(0.0f, std::min(layer->getRunPercent() * 100.0f, 100.0f)) : 0.0f;
    int s = hero ? hero->getScore() : 0;
    int eaten = hero ? hero->getEatedSweetNums() : 0;
    int all = hero ? hero->getAllSweetNums() : 0;
    float g = all > 0 ? static_cast<float>(eaten) / static_cast<float>(all) * 100.0f : 0.0f;
    m_fAccountPercent = p;
    m_iAccountSweets = eaten;
    m_iAccountBonus = bonusFor(p, g);
    m_iAccountTotal = clampToInt(static_cast<double>(s) + m_iAccountBonus);
    m_iAccountStars = starsFor(m_iAccountTotal);
    UtilTools::setIntegerForKey(SettingsKeys::kLastScore, m_iAccountTotal);
    if (UtilTools::getIntegerForKey(SettingsKeys::kBestScore) < m_iAccountTotal) UtilTools::setIntegerForKey(SettingsKeys::kBestScore, m_iAccountTotal);
    countTaskEvent(ETASK_SCORE, m_iAccountTotal);
}

void CMainGameScene::__payCoins()
{
    int extra = UtilTools::getIntegerForKey(SettingsKeys::kExtraCoins);
    int coins = 0;
    if (CHeroMain* hero = CGameManager::getInstance()->getHeroMain()) {
        StructDef::SHERO property = hero->getProperty();
        coins = coinsFor(m_iAccountTotal, property.level);
        CEncryptValue<int> balance(clampToInt(static_cast<double>(property.coinmoney.getValue()) + coins + extra));
        if (!CDataTools::AlterHeroPropertyCoin(balance)) engine::log("game scene: the coins could not be saved");
        // The fly's own record follows, so a later save of it cannot put the old balance back.
        property.coinmoney = balance.getValue();
        hero->setProperty(property);
    }
    m_iAccountCoins = clampToInt(static_cast<double>(coins) + extra);
}

void CMainGameScene::__endGame()
{
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    audio->stopBackgroundMusic();
    audio->stopAllEffects();
    int level = UtilTools::getIntegerForKey(SettingsKeys::kLevel);
    if (m_fAccountPercent >= 100 && level < UtilTools::getIntegerForKey(SettingsKeys::kLastLevel))
        UtilTools::setIntegerForKey(SettingsKeys::kLevel, level + 1);
    if (m_fAccountPercent < 100) MusicManager::playEffect("music/fail.ogg");
}

void CMainGameScene::__reportRunTasks()
{
    if (CHeroMain* hero = CGameManager::getInstance()->getHeroMain()) {
        countTaskEvent(ETASK_DISTANCE, hero->getFlyDistance());
        countTaskEvent(ETASK_FOOD, hero->getEatFootAllForExtraAdd());
    }
}

bool CMainGameScene::__showAccountsPanel()
{
    engine::ui::UILayer* panel = CWidgetHelper::LoadUIFromJson("scence/mainscene/account_1.json");
    // The file's own root hangs under the group's holder widget; a file that did not load has none.
    engine::ui::Widget* root = nullptr;
    if (engine::ui::Widget* holder = panel ? panel->getRootWidget() : nullptr)
        for (engine::Node* child : holder->getChildren())
            if ((root = dynamic_cast<engine::ui::Widget*>(child))) break;
    if (!root) return false;
    m_pAccounts = panel;
    // Its dim takes every touch the panel's own buttons do not, as a dialog's does: nothing of the
    // HUD beneath (the pause button) can be tapped, or focused with the keys, while it is up.
    if (engine::ui::Widget* dim = panel->getWidgetByName("Panel_dim")) dim->setTouchEnabled(true);
    // Over the HUD, which its dim covers like any dialog's.
    addChild(panel, RunDialogs::kDialogDepth);
    // The panel is drawn for 800 points; wider screens centre it.
    engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    root->setPosition(visible.width / 2, visible.height / 2);
    if (CGameManager::getInstance()->getDiection() == -1) root->setRotation(-90);
    __fillAccountsPanel();
    __lightStars();
    return true;
}

void CMainGameScene::__fillAccountsPanel()
{
    engine::ui::UILayer* panel = m_pAccounts;
    CWidgetHelper::LoadWidget(this, panel, "Button_back", toucheventselector(CMainGameScene::onClick));
    CWidgetHelper::LoadWidget(this, panel, "Button_share", toucheventselector(CMainGameScene::onClick));
    const struct {
        const char* name;
        int value;
    } numbers[] = {{"LabelAtlas_zongpingfen", m_iAccountTotal},
                   {"LabelAtlas_jinbi", m_iAccountCoins},
                   {"LabelAtlas_score", m_iAccountBonus},
                   {"LabelAtlas_xiangwei", m_iAccountSweets}};
    for (const auto& n : numbers)
        if (auto* label = CWidgetHelper::LoadLabelAtlas(panel, n.name)) label->setStringValue(std::to_string(n.value));

    int shown = static_cast<int>(m_fAccountPercent);
    if (auto* bar = CWidgetHelper::LoadLoadingBar(panel, "LoadingBar_jindutiao")) bar->setPercent(shown);
    if (auto* label = CWidgetHelper::LoadLabel(panel, "Label_wanchengdu")) {
        char text[16];
        std::snprintf(text, sizeof text, "%d%%", shown);
        label->setText(text);
    }
}

void CMainGameScene::__lightStars()
{
    for (int i = 0; i < m_iAccountStars; ++i) {
        std::string name = "ImageView_star_" + std::to_string(i);
        if (auto* star = CWidgetHelper::LoadImageview(this, m_pAccounts, name.c_str()))
            star->loadTexture("scence/mainscene/star.png");
    }
}

void CMainGameScene::onClick(engine::ui::Widget* sender, engine::ui::TouchEventType type)
{
    if (type != engine::ui::TouchEventType::Ended || !sender || m_bLeaving) return;
    const std::string& name = sender->getName();
    if (name == "Button_back") {
        leaveRun();
    } else if (name == "Button_share") {
        if (RunDialogs* dialogs = RunDialogs::get()) dialogs->shareScreen();
    }
}
