// The HUD's widgets, gauges, icons, pause button and the delayed start of the run.
#include "Classes/Run/CUILayer.h"

#include "Classes/Audio/MusicManager.h"
#include "Classes/Data/SettingsKeys.h"
#include "Classes/Data/UtilTools.h"
#include "Classes/Flies/CHeroMain.h"
#include "Classes/Run/CGameLayer.h"
#include "Classes/Run/CGameManager.h"
#include "Classes/Run/RunDialogs.h"
#include "Classes/Run/RunHost.h"
#include "Classes/View/CWidgetHelper.h"
#include "Classes/View/VisibleRect.h"
#include "engine/actions/Actions.h"
#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureAnimation.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "engine/ui/Slider.h"

#include <cstdio>
#include <new>

using namespace engine::ui;

namespace {

// The three looks of the stamina bar. __updatePower swaps them through setPowerState, which also
// writes the matching POWER_ state into the bar's tag, so a texture is loaded on a change of state
// and not on every update.
const char* const kNormalBar = "scence/fightUI_1/nengliang.png";
const char* const kLowBar = "scence/fightUI_1/huangse.png";
const char* const kCriticalBar = "scence/fightUI_1/hong.png";
const char* const kBannerDescription = "scence/guanqia/guanqia.ExportJson";

int currentLevel() { return UtilTools::getIntegerForKey(SettingsKeys::kLevel); }

bool isChallenge() { return CGameManager::getInstance()->getIsChanllengeLevel(); }

// Any value but -1 counts as 1, so callers need to test for -1 alone to choose the turned layout.
int direction() { return CGameManager::getInstance()->getDiection() == -1 ? -1 : 1; }

// The new player's first level: its own start, half stamina and the blinking bar.
bool isTutorialRun()
{
    CGameManager* gm = CGameManager::getInstance();
    return currentLevel() == 0 && UtilTools::getIntegerForKey(SettingsKeys::kTutorialDone) == 0 && !gm->getIsChanllengeLevel() &&
           gm->getDifficulty() == EDIFFICULTY_EASY;
}

float runPercent()
{
    // Without a game layer the run counts as not begun. Callers multiply the result by 90 for the
    // slider, so 0.5 puts it at 45 and 1.0 at 90.
    CGameLayer* layer = CGameManager::getInstance()->getGameLayer();
    return layer ? layer->getRunPercent() : 0.0f;
}

std::string format(const char* pattern, int a)
{
    // snprintf cuts the text at 47 characters instead of overrunning the buffer. The pattern must
    // take exactly one int, as nothing here checks it against the argument.
    char text[48];
    std::snprintf(text, sizeof text, pattern, a);
    return text;
}

std::string format(const char* pattern, int a, int b)
{
    char text[48];
    std::snprintf(text, sizeof text, pattern, a, b);
    return text;
}

// The zero-based chapter and level within it; levels past the second chapter go on in fives.
void chapterOf(int level, int& chapter, int& index)
{
    // The first chapter has four levels, the later ones five: level 4 gives 0 and 3, level 5 gives
    // 1 and 0, level 9 gives 1 and 4, level 10 gives 2 and 0. Level 0 would give index -1, so both
    // callers deal with it before coming here.
    if (level <= 4) {
        chapter = 0;
        index = level - 1;
    } else if (level <= 9) {
        chapter = 1;
        index = level - 5;
    } else {
        chapter = level / 5;
        index = level % 5;
    }
}

} // namespace

// Returns an autoreleased layer, or null when init fails. The widgets do not exist yet at this
// point: onEnter builds them, which is why the setters check their widget pointers first.
CUILayer* CUILayer::create()
{
    CUILayer* layer = new (std::nothrow) CUILayer();
    if (!layer) return nullptr;
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

CUILayer::~CUILayer()
{
    // The manager's pointer is cleared only while it still names this layer. A newer HUD may have
    // been registered before the old one is destroyed, and it must stay registered.
    if (CGameManager::getInstance()->getUILayer() == this) CGameManager::getInstance()->setUILayer(nullptr);
}

bool CUILayer::init()
{
    if (!engine::Layer::init()) return false;
    __initParams();
    setKeypadEnabled(true);
    return true;
}

void CUILayer::__initParams()
{
    // Score and distance go on from what the fly already has, so the fly must be in the manager
    // before this layer is created. SetShowDistance later adds each distance to this base.
    if (CHeroMain* hero = CGameManager::getInstance()->getHeroMain()) {
        m_iScoreTotal = hero->getScore();
        m_iDistanceBase = hero->getFlyDistance();
    }
    m_iShownDistance = m_iDistanceBase;
    m_pModalDialog = nullptr;
}

void CUILayer::onEnter()
{
    // The tree pointer doubles as the "already built" mark. If the layout could not be loaded it
    // stays null, and the next entry tries again.
    engine::Layer::onEnter();
    // Entering again (after a dialog scene or a re-parenting) keeps the tree already built.
    if (m_pWidgetTree) return;
    __initResources();
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui/littleface.plist");
}

// Finds the widgets by name in the layout for the current direction, then fills them. The lookups
// come first because ShowIcon, SetShowScore and SetShowDistance write to what they found. A widget
// that is not found is skipped by the null checks, and the rest of the HUD still works.
void CUILayer::__initResources()
{
    CGameManager* gm = CGameManager::getInstance();
    const char* file = direction() == -1 ? "scence/fightUI_1/fightUI_1_1.json" : "scence/fightUI_1/fightUI_1.json";
    m_pWidgetTree = CWidgetHelper::LoadUIFromJson(file);
    if (!m_pWidgetTree) return;
    m_pScoreLabel = CWidgetHelper::LoadLabelAtlas(m_pWidgetTree, "LabelAtlas_49");
    m_pTitleImage = CWidgetHelper::LoadImageview(this, m_pWidgetTree, "ImageView_61");
    m_pChallengeTitle = CWidgetHelper::LoadLabelAtlas(m_pWidgetTree, "LabelAtlas_85");
    m_pPowerBar = CWidgetHelper::LoadLoadingBar(m_pWidgetTree, "LoadingBar_48");
    m_pSweetBar = CWidgetHelper::LoadLoadingBar(m_pWidgetTree, "LoadingBar_80");
    m_pDistanceLabel = CWidgetHelper::LoadLabelAtlas(m_pWidgetTree, "LabelAtlas_68");
    m_pBonusLabel = CWidgetHelper::LoadLabelAtlas(m_pWidgetTree, "LabelAtlas_73");
    m_pBonusImage = CWidgetHelper::LoadImageview(this, m_pWidgetTree, "ImageView_71");
    m_pProgress = dynamic_cast<Slider*>(CWidgetHelper::LoadWidget(nullptr, m_pWidgetTree, "Slider_74"));
    m_pSweetPercent = CWidgetHelper::LoadLabel(m_pWidgetTree, "Label_82");

    const int level = currentLevel();
    if (LabelAtlas* title = CWidgetHelper::LoadLabelAtlas(m_pWidgetTree, "LabelAtlas_77")) {
        // The challenge test comes before the one for level 0, since a challenge can be played
        // while the stored level is 0. Challenge 3 gives the string ":;92"; normal level 7 is
        // chapter 1, index 2 and gives "192".
        if (isChallenge()) {
            title->setStringValue(format(":;9%d", gm->getNowChanllengeLevel() - 1));
        } else if (level == 0) {
            title->setVisible(false);
        } else {
            int chapter = 0, index = 0;
            chapterOf(level, chapter, index);
            title->setStringValue(format("%d9%d", chapter, index));
        }
    }
    if (m_pProgress) {
        m_pProgress->setTouchEnabled(false);
        m_pProgress->setPercent(static_cast<int>(runPercent() * 90));
    }
    if (m_pTitleImage) m_pTitleImage->setVisible(false);
    if (m_pChallengeTitle) m_pChallengeTitle->setVisible(false);
    CWidgetHelper::LoadWidget(this, m_pWidgetTree, "Button_51", toucheventselector(CUILayer::onPause));
    // The gauge is polled on a schedule, while the run itself starts once, 1.2 seconds later, in
    // __PlayBox.
    schedule(schedule_selector(CUILayer::__updatePower));
    scheduleOnce(schedule_selector(CUILayer::__PlayBox), 1.2f);
    if (m_pBonusImage) m_pBonusImage->setVisible(false);
    if (m_pBonusLabel) m_pBonusLabel->setVisible(false);
    if (m_pPowerBar) m_pPowerBar->setPercent(m_iPowerPercent);
    ShowIcon();
    // Adding zero draws the score carried over without writing it back to the fly. The distance
    // call shows the base in the same way.
    SetShowScore(0);
    SetShowDistance(0);
    addChild(m_pWidgetTree);

    if (UtilTools::getIntegerForKey(SettingsKeys::kMusicOn) != 0) {
        engine::AudioEngine* audio = engine::AudioEngine::getInstance();
        audio->stopBackgroundMusic();
        audio->playBackgroundMusic("music/guanQiaBJ.ogg", true);
        MusicManager::m_cCurMusic = "music/guanQiaBJ.ogg";
        UtilTools::setIntegerForKey(SettingsKeys::kMusicOn, 1);
    }

    CHeroMain* hero = gm->getHeroMain();
    if (hero && !isChallenge() && gm->getDifficulty() == EDIFFICULTY_EASY) {
        // Early easy levels begin with sweets already collected; -1 leaves the fly's count alone.
        // With the gauge maxima below, level 0 starts at 142 of 150 (94%), level 1 at 105 of 150
        // (70%) and level 5 at 175 of 250 (70%). The second SetShowScore(0) is needed because the
        // gauge was drawn before the count changed.
        int headStart = level == 0 ? 142 : level == 1 ? 105 : level == 5 ? 175 : -1;
        if (headStart >= 0) {
            hero->setSweetIntegral(headStart);
            SetShowScore(0);
        }
    }
    if (hero && isTutorialRun()) {
        // p is a copy, so the halved stamina takes effect only through setProperty. The bar is set
        // here as well, so that it does not show the old value until the next __updatePower.
        StructDef::SHERO p = hero->getProperty();
        p.lefe = static_cast<float>(p.maxLefe / 2);
        hero->setProperty(p);
        if (m_pPowerBar && p.maxLefe > 0) m_pPowerBar->setPercent(static_cast<int>(p.lefe * 100 / p.maxLefe));
    }
}

// Starts the run after the delay. Level 0 outside a challenge starts without a banner. Otherwise
// the banner is prepared and gameStart is called at once, so the world already runs while the
// banner plays; NewPlayerStart waits for the banner's end in __onMovementCallback.
void CUILayer::__PlayBox(float)
{
    CGameManager* gm = CGameManager::getInstance();
    CGameLayer* layer = gm->getGameLayer();
    const int level = currentLevel();
    if (level == 0 && !isChallenge()) {
        if (m_pTitleImage) m_pTitleImage->setVisible(false);
        if (m_pChallengeTitle) m_pChallengeTitle->setVisible(false);
        if (layer) layer->gameStart();
        return;
    }
    engine::ArmatureDataManager* armatures = engine::ArmatureDataManager::getInstance();
    // The registration check avoids loading the description again on each level. A failed load is
    // only logged, and the null checks on the banner cover what follows.
    if (!armatures->isRegistered(kBannerDescription) && !armatures->addArmatureFileInfo(kBannerDescription))
        engine::log("start banner %s not loaded", kBannerDescription);
    m_pBanner = engine::Armature::create("guanqia");
    if (m_pBanner) {
        m_pBanner->setPosition(VisibleRect::center());
        if (direction() == -1) m_pBanner->setRotation(-90);
        m_pBanner->getAnimation()->play("Animation1");
        m_pBanner->getAnimation()->setMovementEventCallFunc(
            this, movementEvent_selector(CUILayer::__onMovementCallback));
    }
    if (m_pTitleImage) m_pTitleImage->setVisible(true);

    if (isChallenge()) {
        if (m_pChallengeTitle) {
            m_pChallengeTitle->setStringValue(format(":;9%d", gm->getNowChanllengeLevel() - 1));
            m_pChallengeTitle->setVisible(true);
        }
        if (m_pTitleImage) m_pTitleImage->setVisible(false);
        if (layer) layer->gameStart();
    } else {
        int chapter = 0, index = 0;
        chapterOf(level, chapter, index);
        __ShowGate(chapter + 1, index);
    }
    // No banner art: the run has still started.
    if (m_pBanner) addChild(m_pBanner, 10);
}

// Fills in the chapter and level numbers and then starts the game layer. The start does not depend
// on either label being found.
void CUILayer::__ShowGate(int chapter, int level)
{
    if (LabelAtlas* a = CWidgetHelper::LoadLabelAtlas(m_pWidgetTree, "LabelAtlas_64"))
        a->setStringValue(format("%d", chapter));
    if (LabelAtlas* b = CWidgetHelper::LoadLabelAtlas(m_pWidgetTree, "LabelAtlas_65"))
        b->setStringValue(format("%d", level));
    if (CGameLayer* layer = CGameManager::getInstance()->getGameLayer()) layer->gameStart();
}

void CUILayer::__onMovementCallback(engine::Armature*, engine::MovementEventType type, const std::string&)
{
    // The animation reports other events too; acting on those would hide the title early and call
    // NewPlayerStart before the banner is done.
    if (type != engine::MovementEventType::Complete) return;
    if (m_pTitleImage) m_pTitleImage->setVisible(false);
    if (m_pChallengeTitle) m_pChallengeTitle->setVisible(false);
    if (CGameLayer* layer = CGameManager::getInstance()->getGameLayer()) layer->NewPlayerStart();
}

// Needs the power bar to exist; __updatePower checks that before any call. Opacity is put back to
// full because a blink can be stopped halfway through a fade, which would leave the bar faint.
void CUILayer::stopPowerBlink(int tag)
{
    m_pPowerBar->stopActionByTag(tag);
    m_pPowerBar->setOpacity(255);
}

void CUILayer::startPowerBlink(int tag)
{
    // One blink takes 0.2 seconds and repeats until stopped. The tag is what stopPowerBlink and
    // the "already blinking" checks find it by.
    engine::Action* blink = engine::RepeatForever::create(
        engine::Sequence::create({engine::FadeIn::create(0.1f), engine::FadeOut::create(0.1f)}));
    if (!blink) return;
    blink->setTag(tag);
    m_pPowerBar->runAction(blink);
}

// The widget's tag serves as the memory of the current state: __updatePower reads it to tell a
// change of state from a repeat.
void CUILayer::setPowerState(const char* image, int tag, int percent)
{
    m_pPowerBar->loadTexture(image);
    m_pPowerBar->setOpacity(255);
    m_pPowerBar->setTag(tag);
    m_pPowerBar->setPercent(percent);
}

void CUILayer::__updatePower(float)
{
    CGameManager* gm = CGameManager::getInstance();
    CHeroMain* hero = gm->getHeroMain();
    if (!hero || !m_pPowerBar) return;
    const StructDef::SHERO property = hero->getProperty();
    const float lefe = property.lefe;
    // A broken profile with no maximum shows an empty bar rather than dividing by zero.
    const int p = property.maxLefe > 0 ? static_cast<int>(lefe * 100 / property.maxLefe) : 0;
    m_pPowerBar->setPercent(p);

    CGameLayer* layer = gm->getGameLayer();
    // While the new player's tutorial is on, this branch returns before the low and critical
    // states are considered, so the bar keeps its normal texture and blinks. The check for a
    // running blink keeps a second one from being stacked on it at each update.
    if (layer && layer->getIsNewPlayer() && currentLevel() == 0 && !isChallenge() &&
        gm->getDifficulty() == EDIFFICULTY_EASY) {
        if (m_pPowerBar->getActionByTag(BLINK_TUTORIAL) || UtilTools::getIntegerForKey(SettingsKeys::kTutorialDone) == 1) return;
        m_pPowerBar->loadTexture(kNormalBar);
        m_pPowerBar->setOpacity(255);
        m_pPowerBar->setPercent(p);
        startPowerBlink(BLINK_TUTORIAL);
        return;
    }

    // Read before setPowerState can change it, so below it means the state left behind. That is
    // how leaving the critical state takes the little face away.
    const int tag = m_pPowerBar->getTag();
    // The low state compares a percentage, the critical one the raw stamina. With a maximum of
    // 200, stamina 100 is 50% and normal, 99 is 49% and low, and 50 is critical. With a maximum of
    // 100 or less the low state cannot occur, as anything under 50% is already critical.
    if (p < 50 && lefe > 50) {
        stopPowerBlink(BLINK_CRITICAL);
        stopPowerBlink(BLINK_TUTORIAL);
        if (tag == POWER_CRITICAL) hero->removeLittleFace();
        if (tag == POWER_LOW) return;
        setPowerState(kLowBar, POWER_LOW, p);
        hero->showLittleFace("haoe.png");
    } else if (lefe <= 50) {
        // The critical blink is already running and the percentage was set above, so nothing is
        // left to do. Going on would load the texture and show the face again at each update.
        if (m_pPowerBar->getActionByTag(BLINK_CRITICAL)) return;
        stopPowerBlink(BLINK_TUTORIAL);
        if (tag == POWER_CRITICAL) return;
        setPowerState(kCriticalBar, POWER_CRITICAL, p);
        startPowerBlink(BLINK_CRITICAL);
        hero->showLittleFace("esile.png");
    } else {
        stopPowerBlink(BLINK_CRITICAL);
        stopPowerBlink(BLINK_TUTORIAL);
        if (tag == POWER_CRITICAL) hero->removeLittleFace();
        if (tag == POWER_NORMAL) return;
        setPowerState(kNormalBar, POWER_NORMAL, p);
    }
}

void CUILayer::setPowerPercent(int percent)
{
    // Remembered so that a value set before the widgets exist is applied by __initResources. Once
    // a fly is in the manager, __updatePower replaces it with the real stamina.
    m_iPowerPercent = percent;
    if (m_pPowerBar) m_pPowerBar->setPercent(percent);
}

int CUILayer::getPowerPercent() const { return m_pPowerBar ? m_pPowerBar->getPercent() : m_iPowerPercent; }

int CUILayer::sweetGaugeMaximum(bool challenge, int level, int difficulty)
{
    // Rows are levels up to 4, up to 9 and beyond; columns are the difficulty, clamped to 0 to 2.
    // Level 12 at difficulty 5 reads the last column and gives 500. No entry may be zero, because
    // SetShowScore divides by the result.
    static const int kMaxima[3][3] = {{150, 250, 400}, {250, 300, 400}, {350, 400, 500}};
    if (challenge) return 300;
    const int row = level <= 4 ? 0 : level <= 9 ? 1 : 2;
    const int column = difficulty < 0 ? 0 : difficulty > 2 ? 2 : difficulty;
    return kMaxima[row][column];
}

int CUILayer::currentSweetMaximum() const
{
    CGameManager* gm = CGameManager::getInstance();
    return sweetGaugeMaximum(gm->getIsChanllengeLevel(), currentLevel(), static_cast<int>(gm->getDifficulty()));
}

// Takes points to add, not a new total; zero just refreshes the label and the sweet gauge. The
// percentage is a whole number rounded down: 100 sweets of 150 show as 66%.
void CUILayer::SetShowScore(unsigned add)
{
    m_iScoreTotal += static_cast<int>(add);
    if (m_pScoreLabel) m_pScoreLabel->setStringValue(format("%d", m_iScoreTotal));
    CHeroMain* hero = CGameManager::getInstance()->getHeroMain();
    if (hero) {
        const int percent = hero->getSweetIntegral() * 100 / currentSweetMaximum();
        if (m_pSweetBar) m_pSweetBar->setPercent(percent);
        if (m_pSweetPercent) m_pSweetPercent->setText(format("%d%%", percent));
    }
    // A plain refresh must not write the score, or it would overwrite one set on the fly elsewhere
    // with the HUD's own total.
    if (add != 0 && hero) hero->setScore(m_iScoreTotal);
}

// Unlike SetShowScore this takes the distance flown in this run, not an increment. With a base of
// 1200, a call with 300 shows 1500 and stores 1500 in the fly.
void CUILayer::SetShowDistance(int distance)
{
    m_iShownDistance = distance + m_iDistanceBase;
    if (m_pDistanceLabel) m_pDistanceLabel->setStringValue(format("%d:;", m_iShownDistance));
    if (m_pProgress) m_pProgress->setPercent(static_cast<int>(runPercent() * 90));
    if (CHeroMain* hero = CGameManager::getInstance()->getHeroMain()) hero->setFlyDistance(m_iShownDistance);
}

void CUILayer::playBounds(int bonus)
{
    m_iShownBonus = bonus;
    m_bBonusShowing = true;
    if (m_pBonusLabel) {
        m_pBonusLabel->setStringValue(format(":%d", bonus));
        m_pBonusLabel->setVisible(true);
    }
    if (m_pBonusImage) m_pBonusImage->setVisible(true);
    // A new bonus shows for its full time, not the rest of the last one's.
    unschedule(schedule_selector(CUILayer::__HideBounds));
    scheduleOnce(schedule_selector(CUILayer::__HideBounds), 1.2f);
}

void CUILayer::__HideBounds(float)
{
    m_bBonusShowing = false;
    if (m_pBonusLabel) m_pBonusLabel->setVisible(false);
    if (m_pBonusImage) m_pBonusImage->setVisible(false);
}

bool CUILayer::isBonusShowing() const { return m_bBonusShowing; }

void CUILayer::ShowIcon()
{
    if (!m_pWidgetTree) return;
    // Frames carry tags 7 to 13 and icons 1 to 6, with the last two kinds sharing tag 6. Hence the
    // inner loop: a single removal per tag would leave one of those two icons behind. Clearing
    // first lets ShowIcon be called again whenever the fly's props change.
    for (int tag = 1; tag <= 13; ++tag) {
        while (m_pWidgetTree->getChildByTag(tag)) m_pWidgetTree->removeChildByTag(tag);
    }
    CHeroMain* hero = CGameManager::getInstance()->getHeroMain();
    if (!hero) return;
    const CHeroMain::SPROPHEROMAIN f = hero->getPropHeroMain();
    const struct {
        const char* image;
        bool shown;
    } kinds[] = {
        {"scence/mainscene/jiangzhuang.png", f.isChiHuoZhengShu || f.isChiHuoZhengShuTimely},
        {"scence/mainscene/wan.png", f.isKuaiDaoWanLi || f.isKuaiDaoWanLiTimely},
        {"scence/mainscene/qiannengyao.png", f.isQianNengYao || f.isQianNengYaoTimely},
        {"scence/mainscene/shiwuzhuanhuanji.png", f.isShiWuZhuanHuanJi || f.isShiWuZhuanHuanJiTimely},
        {"scence/mainscene/shouhumuou.png", f.isShouHu || f.isShouHuTimely},
        {"scence/mainscene/nailaokuai.png", f.isXingDongLiYao || f.isXingDongLiYaoTimely},
        {"scence/mainscene/qiaokeli.png", f.isQiaoKeLi || f.isQiaoKeLiTimely},
    };
    const engine::Size view = VisibleRect::getVisibleRect().size;
    const bool turned = direction() == -1;
    // Upright, the icons run in a row to the right from just past the middle of the top edge;
    // turned, they run in a column upwards along the right edge. Kinds not shown are skipped
    // before the point moves, so the icons stay without gaps, and neighbouring frames overlap by
    // 3.
    engine::Vec2 point = turned ? engine::Vec2(view.width / 1.05f, view.height / 9)
                                : engine::Vec2(view.width * 0.5f + 90, view.height / 1.05f);
    for (int k = 0; k < 7; ++k) {
        if (!kinds[k].shown) continue;
        engine::Sprite* frame = engine::Sprite::create("ui/kuang.png");
        engine::Sprite* icon = engine::Sprite::create(kinds[k].image);
        // A missing picture leaves a gap of the frame's size rather than no icon at all.
        engine::Size step = frame ? frame->getContentSize() : engine::Size(60, 60);
        if (frame) {
            frame->setPosition(point);
            m_pWidgetTree->addChild(frame, 0, 7 + k);
        }
        if (icon) {
            icon->setPosition(point);
            icon->setScale(0.4f);
            if (turned) icon->setRotation(-90);
            m_pWidgetTree->addChild(icon, 0, k < 6 ? 1 + k : 6);
        }
        if (turned)
            point.y += step.height - 3;
        else
            point.x += step.width - 3;
    }
}

// Acts on the release of the button, and only when no dialog is open, the host allows pausing and
// the director still runs. The dialog is made before the pause, so if it cannot be built the run
// simply goes on. It is registered and added under the HUD because CMainGameScene::pictureFront
// looks for it there.
void CUILayer::onPause(Widget*, TouchEventType type)
{
    if (type != TouchEventType::Ended) return;
    engine::Director* director = engine::Director::getInstance();
    RunHost* host = RunHost::get();
    if (m_pModalDialog || !host || !host->pauseAllowed() || director->isPaused()) return;
    RunDialogs* dialogs = RunDialogs::get();
    engine::Node* dialog = dialogs ? dialogs->createPauseDialog() : nullptr;
    if (!dialog) return;
    setModalDialog(dialog);
    addChild(dialog, kPauseDialogDepth);
    director->pause();
}

engine::Vec2 CUILayer::getScoreLabelPosition() const
{
    // The label's position is relative to its parent, so it goes through world space into this
    // layer's coordinates. Without a label or a parent the result is (0, 0).
    if (!m_pScoreLabel || !m_pScoreLabel->getParent()) return engine::Vec2(0, 0);
    return convertToNodeSpace(m_pScoreLabel->getParent()->convertToWorldSpace(m_pScoreLabel->getPosition()));
}

engine::Node* CUILayer::getModalDialog() { return m_pModalDialog; }
// Only records the dialog; adding it to the tree and removing it is up to the caller. Null must be
// set when it closes, since onPause refuses to open another while one is recorded.
void CUILayer::setModalDialog(engine::Node* dialog) { m_pModalDialog = dialog; }
