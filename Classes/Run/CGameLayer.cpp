// The run loop: start, scrolling, spawning, pipes, floating scores and the end of the level.
#include "Classes/Run/CGameLayer.h"

#include "Classes/Audio/MusicManager.h"
#include "Classes/Barriers/CBarrier.h"
#include "Classes/Barriers/CBarrierDrip.h"
#include "Classes/Barriers/CBarrierRosin.h"
#include "Classes/Data/SettingsKeys.h"
#include "Classes/Data/UtilTools.h"
#include "Classes/Flies/CHeroAround.h"
#include "Classes/Flies/CHeroMain.h"
#include "Classes/Run/CGameManager.h"
#include "Classes/Run/RunHost.h"
#include "Classes/View/VisibleRect.h"
#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Random.h"
#include "engine/scene/Director.h"
#include "engine/text/Label.h"
#include "engine/tilemap/TMXLayer.h"
#include "engine/tilemap/TMXTiledMap.h"

#include <algorithm>
#include <cstdio>

namespace {

// 1 for levels that scroll with the fly heading for larger map x, -1 for turned levels where it
// starts at the map's right end and heads for smaller x. Movement below multiplies by this sign or
// branches on it.
int levelDirection() { return CGameManager::getInstance()->getDiection(); }

float viewWidth() { return VisibleRect::getVisibleRect().size.width; }

float viewHeight() { return VisibleRect::getVisibleRect().size.height; }

// A null text becomes an empty label. The digit atlas has 24 by 32 glyphs and begins at '0', so
// only characters from '0' onwards map to a glyph.
engine::LabelAtlas* digitLabel(const char* text)
{
    return engine::LabelAtlas::create(text ? text : "", "labelatlasimg.png", 24, 32, '0');
}

} // namespace

// Seeds the shared random sequence from the clock, so the rosin and drip positions drawn with
// lrand48 differ from one run to the next.
CGameLayer::CGameLayer()
{
    CGameManager::m_pIsESC = false;
    engine::Random::srand48(static_cast<long>(engine::Clock::now()));
}

CGameLayer* CGameLayer::create() { return createWithMapFile(mapFileForMode()); }

CGameLayer* CGameLayer::createWithMapFile(const std::string& mapFile)
{
    CGameLayer* layer = new CGameLayer();
    // The name has to be in place before init(), which loads the map from it.
    layer->m_sMapFile = mapFile;
    if (!layer->init()) {
        // The layer is not autoreleased yet, so a failed init() must delete it here. The
        // destructor therefore also runs on a half-built layer, where the fly or the map may still
        // be null.
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// The player's fly is borrowed and outlives this layer. Teardown therefore ends its transformation
// and takes it off the map, instead of leaving either to the next level.
CGameLayer::~CGameLayer()
{
    m_barriersInScreen.clear();
    m_allBarriers.clear();
    m_heroAroundInScreen.clear();
    m_pNewNPC.reset();
    if (m_pHeroMain) {
        // This is a copy of the fly's flags, so the cleared isBianShen takes effect only through
        // setPropHeroMain below.
        CHeroMain::SPROPHEROMAIN flags = m_pHeroMain->getPropHeroMain();
        if (flags.isBianShen) {
            flags.isBianShen = false;
            m_pHeroMain->setPropHeroMain(flags);
            // Back to the untransformed names the next level starts from.
            bool certificate = flags.isChiHuoZhengShu || flags.isChiHuoZhengShuTimely;
            CHeroMain::setActionName(CHeroMain::ACTION_FLY, certificate ? "cy1cmfly2" : "cy1cmfly");
            CHeroMain::setActionName(CHeroMain::ACTION_EAT, certificate ? "cy1cmeat3" : "cy1cmeat2");
            CHeroMain::setActionName(CHeroMain::ACTION_DEATH, "cy1cmdeath1");
            CHeroMain::setActionName(CHeroMain::ACTION_DIZZY, "cy1cmyun");
            CHeroMain::setActionName(CHeroMain::ACTION_WUDI, "cy1cmwudi");
        }
        // The fly may already sit in another level's map by now. It is removed only while this
        // layer's map is still its parent.
        if (m_pHeroMain->getParent() == m_pTmxMap) m_pHeroMain->removeSelf();
    }
    CGameManager* gm = CGameManager::getInstance();
    // A newer layer may already be registered with the manager, and its entry must survive the end
    // of this one.
    if (gm->getGameLayer() == this) gm->setGameLayer(nullptr);
}

bool CGameLayer::init()
{
    if (!engine::Layer::init()) return false;
    // The level numbers must be read first, because __initResources tests m_iLevel.
    __initParams();
    return __initResources();
}

void CGameLayer::__initParams()
{
    m_iLevel = UtilTools::getIntegerForKey(SettingsKeys::kLevel);
    m_iLastLevel = UtilTools::getIntegerForKey(SettingsKeys::kLastLevel);
}

// A challenge goes by its own number and ignores difficulty and level: challenge 2 gives
// scence/tiaozhan2.tmx. Otherwise the difficulty picks the family, so level 3 on hard gives
// scence/hardmap3.tmx, and any difficulty other than hard or normal falls to the plain "map"
// family.
std::string CGameLayer::mapFileForMode()
{
    CGameManager* gm = CGameManager::getInstance();
    char name[64];
    if (gm->getIsChanllengeLevel()) {
        std::snprintf(name, sizeof name, "scence/tiaozhan%d.tmx", gm->getNowChanllengeLevel());
        return name;
    }
    int level = UtilTools::getIntegerForKey(SettingsKeys::kLevel);
    const char* family = gm->getDifficulty() == EDIFFICULTY_HARD     ? "hardmap"
                         : gm->getDifficulty() == EDIFFICULTY_NORMAL ? "normalmap"
                                                                      : "map";
    std::snprintf(name, sizeof name, "scence/%s%d.tmx", family, level);
    return name;
}

bool CGameLayer::isTutorialRun() { return isTutorialRunMode(); }

bool CGameLayer::__initResources()
{
    m_pHeroMain = CGameManager::getInstance()->getHeroMain();
    if (!m_pHeroMain) {
        engine::log("CGameLayer: no player's fly to put in the level");
        return false;
    }
    // Level 0 starts with both food hints marked as not shown, so they can come up again on a
    // replay.
    if (m_iLevel == 0) {
        UtilTools::setIntegerForKey(SettingsKeys::kHintFood, 0);
        UtilTools::setIntegerForKey(SettingsKeys::kHintFoodSay, 0);
    }
    const std::string& file = m_sMapFile;
    m_pTmxMap = engine::TMXTiledMap::create(file);
    if (!m_pTmxMap) {
        engine::log("CGameLayer: cannot read the level map %s", file.c_str());
        return false;
    }
    if (levelDirection() == 1) {
        m_pTmxMap->setPosition(0, 0);
        // The water is a child of the map and would scroll away with it, so __UpdateMap shifts it
        // back by each scroll step. Only levels with direction 1 have it, and a missing armature
        // just leaves the pointer null.
        m_pOldWater = engine::Armature::create("wushui");
        if (m_pOldWater) {
            m_pOldWater->getAnimation()->playByIndex(0);
            m_pOldWater->setPosition(viewWidth() / 2, m_pOldWater->boundingBox().size.height / 2);
            m_pTmxMap->addChild(m_pOldWater, 10);
        }
    } else {
        // Anchoring at the right edge and standing at the view's width puts the map's right end on
        // the screen's right edge. The scroll of a turned level is then the map's x minus the
        // view's width, which starts at 0.
        m_pTmxMap->setAnchorPoint(engine::Vec2(1, 0));
        m_pTmxMap->setPosition(viewWidth(), 0);
    }
    addChild(m_pTmxMap, 0);
    __initBarrierObjs();
    // Spawning runs from here on, before the fly has moved in. The scroll waits for __gameStart,
    // so frames counted by __DynamicLoad include the time before the start.
    schedule(schedule_selector(CGameLayer::__DynamicLoad));
    __initHeroData();
    return true;
}

void CGameLayer::__initHeroData()
{
    // The old parent may hold the last reference, so the fly is retained across the move from one
    // map to the other. Once the new map has it, the extra reference is given back.
    CHeroMain* hero = m_pHeroMain;
    // The fly outlives the scenes it visits; it may still sit in the last level's map.
    hero->retain();
    // Passing false keeps the fly's actions and timers, which a full cleanup would drop.
    if (hero->getParent()) hero->removeFromParentAndCleanup(false);
    if (levelDirection() == -1) {
        hero->setRotation(-90);
        hero->setPosition(m_pTmxMap->getContentSize().width, viewHeight() / 2);
    } else {
        hero->setPosition(0, viewHeight() / 2);
    }
    // Hidden at the edge of the map until gameStart() shows it and flies it in.
    hero->setVisible(false);
    m_pTmxMap->addChild(hero, 10002);
    hero->release();
    addHeroAround();
    addHeroAround();
}

void CGameLayer::addHeroAround()
{
    if (!m_pTmxMap || CGameManager::getInstance()->getIsSpecailLevel()) return;
    int direction = levelDirection();
    CHeroAround* hero = nullptr;
    if (direction == -1) {
        hero = CHeroAround::create("cyfshuang00");
        if (!hero) return;
        // With the right-edge anchor this is 100 units beyond the screen's right edge at any
        // scroll. At the start the map's x equals the view's width, leaving the content width plus
        // 100.
        hero->setPosition(m_pTmxMap->getContentSize().width - m_pTmxMap->getPositionX() + viewWidth() + 100, 240);
        hero->setRotation(-90);
    } else {
        hero = CHeroAround::create("cycmhuangcang");
        if (!hero) return;
        hero->setPosition(m_pTmxMap->convertToNodeSpace(engine::Vec2(-100, 240)));
    }
    m_heroAroundInScreen.emplace_back(hero);
    m_pTmxMap->addChild(hero, 10001);
    // The companion flies in over 45% of the view's width, 360 units for a view of 800, and
    // offsetUpdateSelf is called once it has arrived.
    hero->runAction(engine::Sequence::create(
        {engine::MoveBy::create(0.8f, engine::Vec2(viewWidth() * 0.45f * static_cast<float>(direction), 0)),
         engine::CallFunc::create([hero] { hero->offsetUpdateSelf(); })}));
    // Some companions are smaller, by the count left: 11, 22, 33, 44 and 55 give scale 0.6, while
    // 56 and 112 give 0.75. Counts up to 10, and others such as 66, keep the normal size.
    int left = m_pHeroMain ? m_pHeroMain->getHeroAroundLeft() : 0;
    if (left > 10) {
        if (left > 55 && left % 56 == 0)
            hero->setScale(0.75f);
        else if (left <= 55 && left % 11 == 0)
            hero->setScale(0.6f);
    }
}

// The fly cannot be steered while it moves in. __gameStart, called at the end of that move, hands
// over control and starts the scroll.
void CGameLayer::gameStart()
{
    if (!m_pHeroMain) return;
    m_pHeroMain->setVisible(true);
    m_pHeroMain->setIsOperate(false);
    CGameManager* gm = CGameManager::getInstance();
    // Normally the fly stops at mid-screen. In the tutorial level it covers a quarter of the view,
    // so with a view of 800 it moves 200 units instead of 400.
    float share = 0.5f;
    if (m_iLevel == 0 && UtilTools::getIntegerForKey(SettingsKeys::kTutorialDone) == 0 && !gm->getIsChanllengeLevel() &&
        gm->getDifficulty() == EDIFFICULTY_EASY)
        share = 0.25f;
    float dx = static_cast<float>(levelDirection()) * viewWidth() * share;
    m_pHeroMain->runAction(engine::Sequence::create(
        {engine::MoveBy::create(0.8f, engine::Vec2(dx, 0)), engine::CallFunc::create([this] { __gameStart(); })}));
}

void CGameLayer::__gameStart()
{
    schedule(schedule_selector(CGameLayer::__UpdateMap));
    // This once-a-second timer belongs to the fly, not to the layer. gameOver() has to stop it
    // separately, or it would go on after the run.
    m_pHeroMain->schedule(schedule_selector(CHeroMain::updateLefe), 1.0f);
    m_bIsGameStart = true;
    m_pHeroMain->setIsOperate(true);
    // Only the new player's level looks for tutorial pages; other runs save the timer.
    if (isTutorialRun() && levelDirection() == 1) schedule(schedule_selector(CGameLayer::__CheckNewLayer));
}

// Pausing the director also halts actions, so a caller that still wants something to move, like
// the successful end in __UpdateMap, must resume it afterwards.
void CGameLayer::gameOver()
{
    unschedule(schedule_selector(CGameLayer::__UpdateMap));
    unschedule(schedule_selector(CGameLayer::__DynamicLoad));
    if (m_pHeroMain) m_pHeroMain->unschedule(schedule_selector(CHeroMain::updateLefe));
    m_bIsGameStart = false;
    engine::Director::getInstance()->pause();
}

float CGameLayer::getRunPercent()
{
    if (!m_pTmxMap) return 0;
    // The level counts as done 1% of a view before the map's edge. With a map of 4000 and a view
    // of 800 the span is 4000 - 808 = 3192, so a map at x -1596 is at 0.5.
    float span = m_pTmxMap->getContentSize().width - 1.01f * viewWidth();
    // A map no wider than the screen has nothing to scroll: it is done at once.
    if (span <= 0) return 1.0f;
    float scrolled = levelDirection() == -1 ? m_pTmxMap->getPositionX() - viewWidth() : -m_pTmxMap->getPositionX();
    return scrolled / span;
}

// Flies the player's fly off the leading edge and then reports the level as completed. It needs
// running actions, so the director must not be paused.
void CGameLayer::__leaveScreen()
{
    CHeroMain* hero = m_pHeroMain;
    float width = hero->boundingBox().size.width * hero->getScale();
    float distance = 0;
    engine::Vec2 target;
    if (levelDirection() == -1) {
        distance = hero->getPositionX() - width;
        target = engine::Vec2(-width, viewHeight() / 2);
    } else {
        distance = viewWidth() - (hero->getPositionX() + m_pTmxMap->getPositionX()) + width;
        target = m_pTmxMap->convertToNodeSpace(engine::Vec2(viewWidth() + hero->boundingBox().size.width, viewHeight() / 2));
    }
    // Captures nothing and looks the host up when called, so it does not depend on this layer
    // still existing.
    auto success = [] {
        if (RunHost* host = RunHost::get()) host->levelCompleted();
    };
    // The exit runs at 240 units a second: 460 units take about 1.9 seconds. A fly already past
    // the edge has no way left to go, so completion is reported at once.
    if (distance > 0)
        hero->runAction(engine::Sequence::create(
            {engine::MoveTo::create(distance / 240.0f, target), engine::CallFunc::create(success)}));
    else
        success();
}

// One frame of the run: test for the end, scroll, settle the pipe state, then update the fly, the
// companions and the barriers. The scroll comes first so that they all see the map where it stands
// this frame.
void CGameLayer::__UpdateMap(float dt)
{
    CHeroMain* hero = m_pHeroMain;
    if (m_iLevel == 0 && !m_bIsNewPlayer) m_newPlayerHeroPosition = hero->getPosition();
    if (m_pTmxMap && getRunPercent() >= 1.0f) {
        __showAwardForOverSuccess();
        gameOver();
        // gameOver() has just paused the director, but the award label and the exit flight are
        // actions and need it running.
        engine::Director::getInstance()->resume();
        __leaveScreen();
        MusicManager::playEffect("music/NPCcangying.ogg");
        engine::AudioEngine::getInstance()->stopBackgroundMusic();
        return;
    }
    EStatus status = hero->getStatus();
    // In any other status the map stands still, though the fly and the barriers are still updated
    // below.
    if (status == STATUS_FLY || status == STATUS_EAT || status == STATUS_DIZINESS || status == STATUS_SUPER_HIDDEN ||
        status == STATUS_SUPER_ALL) {
        float step = hero->getSpeed() * dt;
        if (!m_bIsNewPlayer) {
            // Subtracting a positive step moves the map left. A turned level advances only when
            // the fly's speed is negative, since its scroll grows with the map's x.
            m_pTmxMap->setPositionX(m_pTmxMap->getPositionX() - step);
            // The opposite shift keeps the water fixed on the screen: a map moved by -5 gets water
            // moved by +5.
            if (levelDirection() == 1 && m_pOldWater) m_pOldWater->setPositionX(m_pOldWater->getPositionX() + step);
        }
        float distance =
            levelDirection() == -1 ? m_pTmxMap->getPositionX() - viewWidth() : -m_pTmxMap->getPositionX();
        // One unit of shown distance is 80 map units, with the fraction cut off: a scroll of 1650
        // shows 20.
        if (RunHost* host = RunHost::get()) host->showDistance(static_cast<int>(distance / 80));
    }
    if (status == STATUS_FLY) {
        bool inside = false;
        // The rectangles come in threes with the pipe's body first, so a step of 3 tests bodies
        // only. They and the fly's position are both map-local.
        for (std::size_t i = 0; i < m_guanZi.size(); i += 3) {
            if (!m_guanZi[i].containsPoint(hero->getPosition())) continue;
            inside = true;
            if (m_pGuanZiLayer) m_pGuanZiLayer->setVisible(false);
            hero->setIsInGuanZi(true);
            // Repeated every frame inside the pipe, so barriers that enter the scene meanwhile are
            // hidden and switched off too.
            for (auto& barrier : m_barriersInScreen) {
                if (!barrier->getIsUpGuanZi()) continue;
                barrier->setVisible(false);
                barrier->setIsOperate(false);
            }
            break;
        }
        // Leaving a pipe also counts in maps without the cover layer.
        bool hidden = m_pGuanZiLayer ? !m_pGuanZiLayer->isVisible() : hero->getIsInGuanZi();
        // Runs only on the frame the fly comes out. Restoring the cover, or clearing the fly's
        // flag when there is no cover, makes the test false from the next frame on.
        if (!inside && hidden) {
            if (m_pGuanZiLayer) m_pGuanZiLayer->setVisible(true);
            hero->setIsInGuanZi(false);
            for (auto& barrier : m_barriersInScreen) {
                if (!barrier->getIsUpGuanZi()) continue;
                barrier->setVisible(true);
                barrier->setIsOperate(true);
            }
        }
    }
    hero->updateSelf(dt);
    // Updates may remove flies and barriers from the lists; walk copies and skip what has left.
    HeroAroundList companions = m_heroAroundInScreen;
    for (auto& companion : companions)
        if (companion->getParent() && companion->getIsCanCalUpdateSelf()) companion->updateSelf(dt);
    BarrierList barriers = m_barriersInScreen;
    for (auto& barrier : barriers)
        if (barrier->getParent()) barrier->updateSelf(dt);
}

// Periods are counted in frames, not seconds, so the elapsed time is ignored. Level rules add
// timed hazards, then the spawn pass brings in the barriers waiting from the map.
void CGameLayer::__DynamicLoad(float)
{
    ++m_iFrameCounter;
    if (m_iLevel == 6 && m_iFrameCounter % 80 == 0) __initBarrierHP();
    if (m_iLevel == 7) {
        m_iDripA = 80;
        m_iDripB = 80;
        __initBarrierDrip();
    } else if (m_iLevel == 8) {
        m_iDripA = 50;
        m_iDripB = 80;
        __initBarrierDrip();
    } else if (m_iLevel == 9) {
        // With the starting period of 80 this holds until frame 480, and the early return keeps
        // the spawn pass waiting as well. Afterwards the period is 11 and 480 / 11 is 43, so the
        // gate stays open.
        if (m_iFrameCounter / m_iDripA < 6) return;
        m_iDripA = 11;
        m_iDripB = 16;
        // Both calls see the same frame number, so drips come in pairs: two random ones every 11
        // frames and two aimed ones every 16.
        __initBarrierDrip();
        __initBarrierDrip();
    } else if (CGameManager::getInstance()->getIsChanllengeLevel() &&
               CGameManager::getInstance()->getNowChanllengeLevel() == 2) {
        m_iDripA = 50;
        m_iDripB = 80;
        __initBarrierDrip();
    }
    __spawnPass();
}

// Timed hazards skip the waiting list and go straight into the scene. They need both steps: the
// list gets them updated, the map draws them and gives them the parent that __UpdateMap checks
// for. Their order puts them above the fly and the floating scores.
void CGameLayer::__addTimedBarrier(CBarrier* barrier)
{
    m_barriersInScreen.emplace_back(barrier);
    m_pTmxMap->addChild(barrier, 888888);
}

void CGameLayer::__initBarrierHP()
{
    CBarrierRosin* rosin = CBarrierRosin::create("songzhiqiu");
    if (!rosin || !m_pTmxMap) return;
    engine::Rect r = rosin->getAtlasRect();
    // In a turned level this is the map-local x of the screen's left edge. With a map of 4000, a
    // view of 800 and a scroll of 200 the map's x is 1000, giving 3000.
    float left = m_pTmxMap->getContentSize().width - m_pTmxMap->getPositionX();
    rosin->setPosition(static_cast<float>(engine::Random::lrand48() % 500) - r.getMidX() + left,
                       static_cast<float>(engine::Random::lrand48() % 400) + r.getMidY());
    __addTimedBarrier(rosin);
}

// The two periods are tested independently, so one call can add a random drip, an aimed one, both
// or neither.
void CGameLayer::__initBarrierDrip()
{
    if (!m_pTmxMap) return;
    float left = m_pTmxMap->getContentSize().width - m_pTmxMap->getPositionX();
    if (m_iFrameCounter % m_iDripA == 0) {
        if (CBarrierDrip* drip = CBarrierDrip::create("yudi")) {
            engine::Rect r = drip->getAtlasRect();
            // The random range starts 300 units before the reference x and spans 1000, so some of
            // these drips land outside the view.
            drip->setPosition(static_cast<float>(engine::Random::lrand48() % 1000) - r.getMidX() + (left - 300),
                              static_cast<float>(engine::Random::lrand48() % 500) + r.getMidY() - 50);
            __addTimedBarrier(drip);
        }
    }
    if (m_iFrameCounter % m_iDripB == 0 && m_pHeroMain) {
        if (CBarrierDrip* drip = CBarrierDrip::create("yudi")) {
            engine::Vec2 p = m_pHeroMain->getPosition();
            // Level 9 aims 100 units towards smaller x, which is ahead of the fly in a turned
            // level.
            if (m_iLevel == 9) p.x -= 100;
            drip->setPosition(p);
            __addTimedBarrier(drip);
        }
    }
}

static int awardForDifficulty(EDIFFICULTY difficulty)
{
    return difficulty == EDIFFICULTY_HARD ? 15000 : difficulty == EDIFFICULTY_NORMAL ? 9000 : 6000;
}

// Called before gameOver(), while the fly is still in place to start the label from. The score is
// added when the label reaches the HUD's score, not when it appears. Without a HUD nothing is
// paid.
void CGameLayer::__showAwardForOverSuccess()
{
    RunHost* host = RunHost::get();
    engine::Node* hud = host ? host->hud() : nullptr;
    int award = awardForDifficulty(CGameManager::getInstance()->getDifficulty());
    engine::LabelAtlas* label = digitLabel(std::to_string(award).c_str());
    if (!hud || !label || !m_pHeroMain) {
        // No label to fly: the award is still earned.
        if (hud) __onAwardForOverSuccess(award);
        return;
    }
    hud->addChild(label, 100000);
    engine::Vec2 target = host->scoreLabelPosition();
    float duration = 0.5f;
    if (levelDirection() == -1) {
        label->setPosition(m_pTmxMap->convertToWorldSpace(m_pHeroMain->getPosition()));
        label->setRotation(-90);
        duration = 1.0f;
    } else {
        // Takes the map's right edge to be at the screen's right edge, which at the end of a level
        // is true to within 1% of the view. A fly at 3600 on a map of 4000 with a view of 800
        // gives 400.
        label->setPosition(viewWidth() - (m_pTmxMap->getContentSize().width - m_pHeroMain->getPositionX()),
                           m_pHeroMain->getPositionY());
    }
    // The award is paid before the label goes: removing it stops its actions.
    label->runAction(engine::Sequence::create({engine::MoveTo::create(duration, target),
                                               engine::CallFunc::create([award] {
                                                   // The label lives in the HUD and may outlast this layer.
                                                   if (CGameLayer* layer = CGameManager::getInstance()->getGameLayer())
                                                       layer->__onAwardForOverSuccess(award);
                                               }),
                                               engine::RemoveSelf::create()}));
}

void CGameLayer::__onAwardForOverSuccess(int award)
{
    if (RunHost* host = RunHost::get()) host->addScore(static_cast<unsigned>(award));
}

// The label is a child of the map, so it scrolls along with the spot where the points were earned,
// and removes itself after one second.
void CGameLayer::addScoreForAward(const char* text, engine::Vec2 point)
{
    engine::LabelAtlas* label = digitLabel(text);
    if (!label || !m_pTmxMap) return;
    label->setPosition(point);
    m_pTmxMap->addChild(label, 100000);
    engine::Vec2 rise(0, 100);
    if (levelDirection() == -1) {
        // In a turned level the label's own upward direction is towards smaller x, so the rise
        // becomes a move along x.
        rise = engine::Vec2(-220, 0);
        label->setRotation(-90);
    }
    label->runAction(engine::Sequence::create(
        {engine::Spawn::create({engine::MoveBy::create(1.0f, rise), engine::FadeOut::create(1.0f)}),
         engine::RemoveSelf::create()}));
}

void CGameLayer::hideGuanZi(float dx, float dy, engine::Node* actor)
{
    if (!actor) return;
    for (std::size_t i = 0; i < m_guanZi.size(); ++i) {
        // Index 0 of each three is the body, which may be entered; only the caps at 1 and 2 push
        // back. An actor moved by (6, -4) to (106, 196) inside a cap returns to (100, 200).
        if (i % 3 == 0 || !m_guanZi[i].containsPoint(actor->getPosition())) continue;
        // One step back is the whole undo, even where two caps overlap.
        actor->setPosition(actor->getPositionX() - dx, actor->getPositionY() - dy);
        return;
    }
}

// Only the list's reference goes; the node is not taken off the map here. A barrier that is not
// listed is ignored, and a call during __UpdateMap is allowed for because that loop walks a copy.
void CGameLayer::removeBarrierInScreen(CBarrier* barrier)
{
    auto it = std::find_if(m_barriersInScreen.begin(), m_barriersInScreen.end(),
                           [barrier](const engine::RefPtr<CBarrier>& b) { return b.get() == barrier; });
    if (it != m_barriersInScreen.end()) m_barriersInScreen.erase(it);
}

// Works like removeBarrierInScreen, for the companions.
void CGameLayer::removeHeroAroundInScreen(CHeroAround* hero)
{
    auto it = std::find_if(m_heroAroundInScreen.begin(), m_heroAroundInScreen.end(),
                           [hero](const engine::RefPtr<CHeroAround>& h) { return h.get() == hero; });
    if (it != m_heroAroundInScreen.end()) m_heroAroundInScreen.erase(it);
}

bool CGameLayer::getIsNewPlayer() { return m_bIsNewPlayer; }
// While this is set, __UpdateMap neither scrolls the map nor records the tutorial position of the
// fly.
void CGameLayer::setIsNewPlayer(bool open) { m_bIsNewPlayer = open; }
CBarrier* CGameLayer::getNewNPC() { return m_pNewNPC.get(); }
void CGameLayer::setNewNPC(CBarrier* barrier) { m_pNewNPC.reset(barrier); }
std::string CGameLayer::getNewNPCName() { return m_sNewNPCName; }
void CGameLayer::setNewNPCName(const std::string& key) { m_sNewNPCName = key; }
CHeroMain* CGameLayer::getHeroMain() { return m_pHeroMain; }
// The live list, not a copy: changes by the caller take effect in the next update.
CGameLayer::BarrierList& CGameLayer::getBarriersInScreen() { return m_barriersInScreen; }
CGameLayer::HeroAroundList& CGameLayer::getHeroAroundInScreen() { return m_heroAroundInScreen; }
// Returns a copy, so editing the result leaves the pipes used for collision as they are.
std::vector<engine::Rect> CGameLayer::getGuanZi() { return m_guanZi; }
engine::TMXLayer* CGameLayer::getGuanZiLayer() { return m_pGuanZiLayer; }
engine::TMXTiledMap* CGameLayer::getTmxMap() { return m_pTmxMap; }
engine::Armature* CGameLayer::getOldWater() { return m_pOldWater; }
// True from the end of the fly's move-in until gameOver(), not from the call of gameStart().
bool CGameLayer::getIsGameStart() { return m_bIsGameStart; }
