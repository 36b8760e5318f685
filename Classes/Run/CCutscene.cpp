/*
 * Plays an animated comic one movement after another under a skip button, then replaces the
 * running scene with the hub that RunDialogs creates. init loads the sheet and builds the comic
 * and the button, and onEnter changes the music and starts movement 0. Each completed movement
 * comes back through onMovementEvent, which starts the next one or ends the comic. The last
 * movement, a skip and a comic that cannot play all meet in __leave, where m_bLeft lets only the
 * first through. The destructor unloads what init loaded.
 */
#include "Classes/Run/CCutscene.h"

#include "Classes/Audio/MusicManager.h"
#include "Classes/Data/SettingsKeys.h"
#include "Classes/Data/UtilTools.h"
#include "Classes/Run/RunDialogs.h"
#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/ui/Button.h"
#include "engine/ui/UILayer.h"

namespace {
const char* const kDescription = "scence/xcmanhua.ExportJson";
const char* const kImage = "scence/xcmanhua0.png";
const char* const kPlist = "scence/xcmanhua0.plist";
const char* const kSkipPicture = "skip_button.png";
const char* const kMusic = "music/juqing.mp3";
} // namespace

engine::Scene* CCutscene::scene()
{
    engine::Scene* scene = engine::Scene::create();
    // If the layer cannot be created, the caller still gets a scene, only an empty one.
    if (CCutscene* layer = CCutscene::create()) scene->addChild(layer);
    return scene;
}

CCutscene* CCutscene::create()
{
    CCutscene* layer = new CCutscene();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    // The layer has not been autoreleased at this point, so it is deleted directly.
    delete layer;
    return nullptr;
}

CCutscene::~CCutscene()
{
    // The comic's sheet is the biggest picture of the game; the panels still on screen keep their
    // own hold on it until they go with this layer.
    engine::ArmatureDataManager::getInstance()->removeArmatureFileInfo(kDescription);
    engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kPlist);
    engine::TextureCache::getInstance()->removeTextureForKey(kImage);
}

bool CCutscene::init()
{
    if (!engine::Layer::init()) return false;
    engine::Size view = engine::Director::getInstance()->getVisibleSize();
    // The description has to be loaded before Armature::create, which finds the armature by name.
    // A null result is tolerated here: init still succeeds and onEnter leaves at once.
    engine::ArmatureDataManager::getInstance()->addArmatureFileInfo(kImage, kPlist, kDescription);
    m_pComic = engine::Armature::create(kArmature);
    if (m_pComic) {
        m_pComic->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        m_pComic->setPosition(view.width / 2, view.height / 2);
        m_pComic->setScale(0.5f);
        addChild(m_pComic, 0);
        m_pComic->getAnimation()->setMovementEventCallFunc(
            [this](engine::Armature* a, engine::MovementEventType type, const std::string& id) {
                onMovementEvent(a, type, id);
            });
    } else {
        engine::log("CCutscene: no armature %s", kArmature);
    }
    m_pUI = engine::ui::UILayer::create();
    addChild(m_pUI, 1);
    m_pSkip = engine::ui::Button::create(kSkipPicture);
    m_pSkip->setName(kSkipName);
    m_pSkip->setPressedActionEnabled(true);
    const engine::Size button = m_pSkip->getContentSize();
    // For a view 800 wide and a button of 100 by 60, the position is (700, 90), so the button
    // keeps its distance from the edge in proportion to its own size.
    m_pSkip->setPosition(engine::Vec2(view.width - button.width, 1.5f * button.height));
    m_pSkip->addTouchEventListener([this](engine::ui::Widget*, engine::ui::TouchEventType type) {
        if (type == engine::ui::TouchEventType::Ended) skip();
    });
    m_pUI->addWidget(m_pSkip);
    return true;
}

void CCutscene::onEnter()
{
    engine::Layer::onEnter();
    // A layer can be entered more than once; a second entry must not restart the music or the
    // comic.
    if (m_bEntered) return;
    m_bEntered = true;
    // With music off, neither the player nor the record of the current track is touched.
    if (UtilTools::getIntegerForKey(SettingsKeys::kMusicOn) != 0) {
        engine::AudioEngine* audio = engine::AudioEngine::getInstance();
        audio->stopBackgroundMusic();
        audio->playBackgroundMusic(kMusic, true);
        MusicManager::m_cCurMusic = kMusic;
        UtilTools::setIntegerForKey(SettingsKeys::kMusicOn, 1);
    }
    // A comic that cannot be shown is no reason to keep a new player from the game.
    if (!m_pComic || m_pComic->getAnimation()->getMovementCount() == 0 ||
        !m_pComic->getAnimation()->playByIndex(0, 0))
        __leave();
}

void CCutscene::onMovementEvent(engine::Armature*, engine::MovementEventType type, const std::string& movement)
{
    // Once the scene is being left, late events must not start another movement.
    if (m_bLeft || type != engine::MovementEventType::Complete) return;
    if (movement == kLastMovement) {
        __leave();
        return;
    }
    // With three movements, finishing index 2 makes the counter 3 and the comic ends. The count is
    // tested first, so playByIndex is not asked for an index past the end.
    ++m_counter;
    // A comic short of movements, or without its last one, ends where its movements do.
    if (m_counter >= m_pComic->getAnimation()->getMovementCount() || !m_pComic->getAnimation()->playByIndex(m_counter, 0))
        __leave();
}

void CCutscene::skip()
{
    if (m_bLeft) return;
    if (m_pComic) m_pComic->getAnimation()->stop();
    __leave();
}

void CCutscene::__leave()
{
    // Once only: a completion and a skip can land in the same frame.
    if (m_bLeft) return;
    // Set before anything else happens, so a call that comes back here during the change of scene
    // returns at once.
    m_bLeft = true;
    if (m_pSkip) m_pSkip->setEnabled(false);
    // Both the RunDialogs object and the hub it makes may be null, and replaceScene is reached
    // only with a real scene.
    RunDialogs* above = RunDialogs::get();
    engine::Scene* hub = above ? above->createHubScene() : nullptr;
    if (!hub) {
        engine::log("CCutscene: no hub to go on to");
        return;
    }
    engine::Director::getInstance()->replaceScene(hub);
}
