// The level loading scene: panels, loading animation, run mode, the fly's dress and the asynchronous loads.
#include "Classes/Run/CLevelLoadingScene.h"

#include "Classes/Data/CDataTools.h"
#include "Classes/Data/SettingsKeys.h"
#include "Classes/Data/UtilTools.h"
#include "Classes/Flies/CHeroMain.h"
#include "Classes/Run/CGameManager.h"
#include "Classes/Run/CMainGameScene.h"
#include "Classes/View/VisibleRect.h"
#include "engine/actions/Actions.h"
#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/base/Log.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"

#include <cstdio>

namespace {

// Tag and drawing order of the guardian puppet on the fly.
const int kPuppetTag = 8888;

// The format must hold exactly one %d: "hardmap%d.json" with 7 gives hardmap7.json. A result over
// 63 characters is cut, not written past the buffer.
std::string listName(const char* format, int number)
{
    char name[64];
    std::snprintf(name, sizeof name, format, number);
    return name;
}

// Joins entry and member into the key used by the resource lists: entry 2, member 3 gives "2_3".
std::string entryKey(int index, int member)
{
    char key[32];
    std::snprintf(key, sizeof key, "%d_%d", index, member);
    return key;
}

std::string valueOf(const std::map<std::string, std::string>& list, const std::string& key)
{
    // Looked up with find because operator[] would insert the missing key; an absent entry reads
    // as an empty string.
    auto it = list.find(key);
    return it == list.end() ? std::string() : it->second;
}

} // namespace

// Creation already reads the mode and difficulty, prepares the fly and starts the panels, so the
// manager's mode must be set before this call.
engine::Scene* CLevelLoadingScene::scene(int challengeNumber)
{
    CLevelLoadingScene* layer = create(challengeNumber);
    if (!layer) return nullptr;
    engine::Scene* s = engine::Scene::create();
    s->addChild(layer);
    return s;
}

CLevelLoadingScene* CLevelLoadingScene::create(int challengeNumber)
{
    CLevelLoadingScene* layer = new CLevelLoadingScene(challengeNumber);
    if (!layer->init()) {
        // Not yet in the autorelease pool, so a failed layer is deleted directly.
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

CLevelLoadingScene::CLevelLoadingScene(int challengeNumber) : m_iChanllengeNumber(challengeNumber) {}

// The flag is cleared before the members go, so a completion that can still lock it sees that the
// scene is ending.
CLevelLoadingScene::~CLevelLoadingScene()
{
    *m_alive = false;
}

void CLevelLoadingScene::setMapFileOverride(const std::string& mapFile)
{
    CMainGameScene::setMapFileOverride(mapFile);
}

const std::string& CLevelLoadingScene::getMapFileOverride()
{
    return CMainGameScene::getMapFileOverride();
}

std::string CLevelLoadingScene::animationListFor(bool challenge, int challengeNumber, int difficulty, int level)
{
    // A challenge ignores difficulty and level. Otherwise level 7 gives hardmap7.json,
    // normalmap7.json or, for any other difficulty, map7.json.
    if (challenge) return listName("tiaozhan%d.json", challengeNumber);
    if (difficulty == EDIFFICULTY_HARD) return listName("hardmap%d.json", level);
    if (difficulty == EDIFFICULTY_NORMAL) return listName("normalmap%d.json", level);
    return listName("map%d.json", level);
}

// Tests the cases in the same order as animationListFor, so both lists belong to the same level;
// keep the two in step.
std::string CLevelLoadingScene::imageListFor(bool challenge, int challengeNumber, int difficulty, int level)
{
    if (challenge) return listName("tiaozhanjpg%d.json", challengeNumber);
    if (difficulty == EDIFFICULTY_HARD) return listName("hardjpg%d.json", level);
    if (difficulty == EDIFFICULTY_NORMAL) return listName("normaljpg%d.json", level);
    return listName("mapjpg%d.json", level);
}

bool CLevelLoadingScene::init()
{
    if (!engine::Layer::init()) return false;
    // Must come first: __initResources picks the direction from the level number read here.
    __initParams();
    __initResources();
    return true;
}

void CLevelLoadingScene::onEnter()
{
    engine::Layer::onEnter();
    __preloadMusicAndEffect();
}

void CLevelLoadingScene::__preloadMusicAndEffect() {}

void CLevelLoadingScene::__initParams()
{
    CGameManager* gm = CGameManager::getInstance();
    // The flag lives in the process-wide mode and would otherwise carry over from the previous
    // level.
    gm->setIsSpecailLevel(false);
    if (gm->getIsChanllengeLevel()) {
        __initParamsChanllenge();
    } else {
        m_iLevel = UtilTools::getIntegerForKey(SettingsKeys::kLevel);
        if (m_iLevel == 4 || m_iLevel == 9) gm->setIsSpecailLevel(true);
        int difficulty = gm->getDifficulty();
        // The returned count is what __AnsyResources later uses to build the entry keys.
        m_iAnimationCount = CDataTools::GetDiyMap(m_animationList, animationListFor(false, 0, difficulty, m_iLevel));
        m_iImageCount = CDataTools::GetDiyMap(m_imageList, imageListFor(false, 0, difficulty, m_iLevel));
    }
    // One completion is awaited per entry: 12 images and 5 animations make 17.
    m_iTotal = m_iAnimationCount + m_iImageCount;
    m_iLoaded = 0;
    if (CHeroMain* hero = gm->getHeroMain()) hero->dealWithEveryLevelData();
}

// The level is not read for a challenge, so m_iLevel stays 0 and the zeros passed below are
// ignored.
void CLevelLoadingScene::__initParamsChanllenge()
{
    m_iAnimationCount = CDataTools::GetDiyMap(m_animationList, animationListFor(true, m_iChanllengeNumber, 0, 0));
    m_iImageCount = CDataTools::GetDiyMap(m_imageList, imageListFor(true, m_iChanllengeNumber, 0, 0));
}

void CLevelLoadingScene::__initResources()
{
    engine::Size visible = VisibleRect::getVisibleRect().size;
    engine::Sprite* left = engine::Sprite::create("scence/zhandou/ZUO.png");
    engine::Sprite* right = engine::Sprite::create("scence/zhandou/YOU.png");
    // Without the left panel its width is unknown; a zero width still slides for the full second.
    float w = left ? left->getContentSize().width : 0.0f;
    float h = visible.height / 2;
    if (left) {
        // The panel starts just off the left edge and ends flush with it: a width of 400 moves
        // from x -200 to 200.
        left->setPosition(-w / 2, h);
        left->runAction(engine::MoveTo::create(1.0f, engine::Vec2(w / 2, h)));
        addChild(left);
    }
    // The left panel's width serves for both sides, so the art is expected to match. On 800 points
    // with a width of 400, the right panel goes from 1000 to 600.
    engine::FiniteTimeAction* slide = engine::MoveTo::create(1.0f, engine::Vec2(visible.width - w / 2, h));
    engine::CallFuncN* done = engine::CallFuncN::create([this](engine::Node* n) { callbackN(n); });
    if (right) {
        right->setPosition(visible.width + w / 2, h);
        right->runAction(engine::Sequence::create({slide, done}));
        addChild(right);
    } else {
        // The loads must start even when the panel art is missing.
        runAction(engine::Sequence::create({engine::DelayTime::create(1.0f), done}));
    }

    CGameManager* gm = CGameManager::getInstance();
    CHeroMain* hero = gm->getHeroMain();
    if (gm->getIsChanllengeLevel()) {
        // Odd challenges scroll left with an upright fly, even ones are turned: 3 gives direction
        // 1, 4 gives -1.
        if (m_iChanllengeNumber % 2 != 0) {
            gm->setDiection(1);
            if (hero) hero->setRotation(0);
        } else {
            __redressHeroForTurnedLevel();
        }
    } else if (m_iLevel >= 0 && m_iLevel <= 4) {
        gm->setDiection(1);
        if (hero) hero->setRotation(0);
    } else if (m_iLevel >= 5 && m_iLevel <= 9) {
        // A level outside 0 to 9 reaches neither branch and keeps the direction already in the run
        // mode.
        __redressHeroForTurnedLevel();
    }
}

void CLevelLoadingScene::__redressHeroForTurnedLevel()
{
    CGameManager* gm = CGameManager::getInstance();
    // Set before the checks on the fly, so the level is turned even when there is no fly or its
    // new dress cannot be built.
    gm->setDiection(-1);
    CHeroMain* old = gm->getHeroMain();
    if (!old) return;
    old->setRotation(-90);
    engine::ArmatureDataManager::getInstance()->addArmatureFileInfo(
        "roles/hero/cy1fs000.png", "roles/hero/cy1fs000.plist", "roles/hero/cy1fs00.ExportJson");
    // A fly that comes from another turned level, say from 5 to 6, already wears this dress and
    // needed only the rotation.
    if (old->getArmatureName() == "cy1fs00") return;
    // An armature cannot change its bones, so the turned dress is a new fly carrying the old one's state;
    // its own set-up builds the bonus number and stamina bar afresh.
    CHeroMain* hero = CHeroMain::create("cy1fs00");
    if (!hero) {
        engine::log("CLevelLoadingScene: no turned dress cy1fs00 for the fly; it keeps its own");
        return;
    }
    // State not copied in this block starts at the new fly's defaults, so a field that must
    // survive the change of dress needs its own line here.
    hero->setProperty(old->getProperty());
    hero->setPropHeroMain(old->getPropHeroMain());
    hero->setScore(old->getScore());
    hero->setAllSweetNums(old->getAllSweetNums());
    hero->setSweetIntegral(old->getSweetIntegral());
    hero->setEatFootAllForExtraAdd(old->getEatFootAllForExtraAdd());
    hero->setFlyDistance(old->getFlyDistance());
    hero->setWuDiNums(old->getWuDiNums());
    hero->setEatFootSpeed(old->getEatFootSpeed());
    hero->setIsCanChangeToFly(old->getIsCanChangeToFly());
    hero->setHeroAroundLeft(old->getHeroAroundLeft());
    hero->setScale(old->getScale());
    hero->setRotation(-90);
    engine::Node* puppet = old->getChildByTag(kPuppetTag);
    if (puppet && dynamic_cast<engine::Armature*>(puppet)) {
        // The new fly grows its own puppet so its guardian revive still finds it.
        puppet->removeFromParentAndCleanup(true);
        hero->addShouHuMuOuQian();
    }
    // Must stay last: the manager releases its reference to the old fly here, so old may be gone
    // afterwards.
    gm->setHeroMain(hero);
}

void CLevelLoadingScene::callbackN(engine::Node*)
{
    // A second call would request every load again, and the extra completions would bring
    // m_iLoaded to the total too early.
    if (m_bLoading) return;
    m_bLoading = true;
    engine::ArmatureDataManager::getInstance()->addArmatureFileInfo(
        "scence/loading/loading0.png", "scence/loading/loading0.plist", "scence/loading/loading.ExportJson");
    m_pLoading = engine::Armature::create("loading");
    if (m_pLoading) {
        m_pLoading->getAnimation()->playByIndex(0);
        m_pLoading->setPosition(VisibleRect::center());
        // The direction was settled in __initResources, before the panels began to slide.
        if (CGameManager::getInstance()->getDiection() == -1) m_pLoading->setRotation(-90);
        addChild(m_pLoading, 100);
    } else {
        engine::log("CLevelLoadingScene: no loading animation");
    }
    __AnsyResources();
}

void CLevelLoadingScene::__AnsyResources()
{
    if (m_iTotal == 0) {
        // Nothing listed (or both lists unreadable): nothing to wait for.
        engine::log("CLevelLoadingScene: the level lists no resources");
        // Loaded and total are both 0, so the check there passes at once and the game scene is
        // built.
        __finishOne();
        return;
    }
    std::weak_ptr<bool> alive = m_alive;
    // Entries are numbered from 2, so the last index is the count plus one: three images are read
    // under 2_1, 3_1 and 4_1.
    for (int i = 2; i <= m_iImageCount + 1; ++i) {
        std::string path = valueOf(m_imageList, entryKey(i, 1));
        // The path is captured by value because the loop's string is gone when a later completion
        // logs it.
        engine::TextureCache::getInstance()->addImageAsync(path, [this, alive, path](engine::Texture2D* t) {
            auto a = alive.lock();
            if (a && *a) __loadingCallBack(t, path);
        });
    }
    for (int i = 2; i <= m_iAnimationCount + 1; ++i) {
        // Members 1, 2 and 3 of an animation entry are its image, sheet and description file.
        std::string image = valueOf(m_animationList, entryKey(i, 1));
        std::string sheet = valueOf(m_animationList, entryKey(i, 2));
        std::string description = valueOf(m_animationList, entryKey(i, 3));
        engine::ArmatureDataManager::getInstance()->addArmatureFileInfoAsync(
            image, sheet, description, [this, alive, description](bool ok) {
                auto a = alive.lock();
                // The 0.0f fills a parameter that this overload never reads.
                if (a && *a) __loadingCallBack(0.0f, ok, description);
            });
    }
}

void CLevelLoadingScene::__loadingCallBack(engine::Texture2D* texture, const std::string& path)
{
    if (!texture) {
        // A failure raises both counters, so the total is still reached: 17 loads with 2 failures
        // end at 17 loaded and 2 failed.
        ++m_iFailed;
        engine::log("CLevelLoadingScene: cannot load the image \"%s\"; going on without it", path.c_str());
    }
    ++m_iLoaded;
    __finishOne();
}

void CLevelLoadingScene::__loadingCallBack(float, bool ok, const std::string& path)
{
    if (!ok) {
        ++m_iFailed;
        engine::log("CLevelLoadingScene: cannot load the animation \"%s\"; going on without it", path.c_str());
    }
    ++m_iLoaded;
    __finishOne();
}

void CLevelLoadingScene::__finishOne()
{
    // Completions before the last one stop here, as does any call after the scene change has
    // begun.
    if (m_bDone || m_iLoaded < m_iTotal) return;
    // Set before the game scene is built, so the attempt is made once; it stays set even when
    // building fails.
    m_bDone = true;
    const std::string& file = CMainGameScene::getMapFileOverride();
    // An empty override means the map is chosen by the run mode.
    engine::Scene* next = file.empty() ? CMainGameScene::scene() : CMainGameScene::sceneWithMapFile(file);
    if (!next) {
        engine::log("CLevelLoadingScene: the game scene cannot be built; staying on the loading scene");
        return;
    }
    engine::Director::getInstance()->replaceScene(next);
}
