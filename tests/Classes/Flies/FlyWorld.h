// A run on the real engine for the game's scenario tests: the player's fly, the animations and a level scene.
#pragma once

#include "Classes/Data/UtilTools.h"
#include "Classes/Flies/CHeroMain.h"
#include "Classes/Run/CGameLayer.h"
#include "Classes/Run/CGameManager.h"
#include "Classes/Run/CMainGameScene.h"
#include "Classes/Run/CUILayer.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/RefPtr.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/testing/Harness.h"
#include "engine/tilemap/TMXTiledMap.h"

#include <gtest/gtest.h>

#include <string>

namespace flytest {

/// The hand-written maps of the game's tests.
inline const std::string kData = GAME_TEST_DATA;
/// A long level with nothing in it.
inline const std::string kEmptyMap = kData + "empty.tmx";

/// Every animation a level may name.
inline const char* const kAnimations[] = {
    "hero/cy1cmstandby", "chishidaojishi", "food/fish/fish", "food/rou/rou", "food/dangao/dangao",
    "food/shit/shit", "cycmhuangcang", "cyfshuang00", "wushui", "pengzhuangtexiao", "xiangwei", "qingwa",
    "penqi", "cemianwangdou00", "luoshui", "guankou", "luoshui2", "sawangzhu", "xunluozhu", "songzhiqiu",
    "yudi", "bubble/yinshen/yinshen", "bubble/wudijiasu/wudijiasu", "bubble/shouhumuou/shouhumuou",
    "bubble/bianshenqiu/bianshenqiu", "bubble/chihuozhengshu/chihuozhengshu",
    "bubble/kuaidaowanlilai/kuaidaowanlilai"};

/// The description file of an animation in the list above.
inline std::string descriptionOf(const std::string& entry)
{
    std::string leaf = entry.substr(entry.rfind('/') + 1);
    std::string folder = entry.find('/') == std::string::npos ? entry + "/" : entry.substr(0, entry.rfind('/') + 1);
    if (entry == "hero/cy1cmstandby") folder = "hero/";
    return "roles/" + folder + leaf + ".ExportJson";
}

/// A fresh director, settings and game manager, with the player's fly made as the hub makes it.
struct FlyWorld : ::testing::Test {
    engine::Harness harness;
    engine::RefPtr<CHeroMain> hero;
    engine::Scene* scene = nullptr;

    FlyWorld() = default;
    /// A run on a screen of `framePixels` (480 points high).
    explicit FlyWorld(engine::Size framePixels) : harness(framePixels) {}

    void SetUp() override
    {
        engine::AudioEngine::getInstance()->useRecordingBackend();
        engine::AudioEngine::getInstance()->clearRecorded();
        for (const char* a : kAnimations)
            ASSERT_TRUE(engine::ArmatureDataManager::getInstance()->addArmatureFileInfo(descriptionOf(a))) << a;
        UtilTools::setIntegerForKey("es", 1);
        UtilTools::setIntegerForKey("test", 1);
        UtilTools::setIntegerForKey("nl", 1);
        UtilTools::setIntegerForKey("ln", 9);
        CGameManager* gm = CGameManager::getInstance();
        gm->setDiection(1);
        gm->setIsSpecailLevel(false);
        gm->setIsChanllengeLevel(false);
        gm->setNowChanllengeLevel(0);
        gm->setDifficulty(EDIFFICULTY_EASY);
        gm->setSpecialLevelSpeed(1.0f);
        hero.reset(CHeroMain::create("cy1cmstandby"));
        ASSERT_TRUE(hero);
        gm->setHeroMain(hero.get());
    }

    void TearDown() override
    {
        // The scene goes first so the layers it holds let go of the fly before the fly itself.
        engine::Director::getInstance()->replaceScene(engine::Scene::create());
        harness.step(2);
        CGameManager* gm = CGameManager::getInstance();
        gm->setHeroMain(nullptr);
        gm->setGameLayer(nullptr);
        gm->setUILayer(nullptr);
        gm->setMainGameScene(nullptr);
        hero.reset();
        harness.step(1);
        engine::AudioEngine::getInstance()->setBackend(nullptr);
        engine::ArmatureDataManager::getInstance()->removeAll();
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        engine::TextureCache::getInstance()->removeAllTextures();
    }

    /// Builds and runs the game scene for `mapFile` (the mode's map when empty).
    void startLevel(const std::string& mapFile = "")
    {
        scene = mapFile.empty() ? CMainGameScene::scene() : CMainGameScene::sceneWithMapFile(mapFile);
        ASSERT_NE(scene, nullptr);
        harness.runScene(scene);
    }

    /// Builds the level, then plays until the run loop has started (HUD delay plus the fly's entrance).
    void startRun(const std::string& mapFile = "")
    {
        startLevel(mapFile);
        harness.stepSeconds(1.2f + 0.8f + 0.1f);
        ASSERT_TRUE(layer()->getIsGameStart());
    }

    CGameLayer* layer() const { return CGameManager::getInstance()->getGameLayer(); }
    CUILayer* hud() const { return CGameManager::getInstance()->getUILayer(); }
    CMainGameScene* gameScene() const { return CGameManager::getInstance()->getMainGameScene(); }
    engine::TMXTiledMap* map() const { return layer()->getTmxMap(); }

    /// The fly's position on screen.
    engine::Vec2 onScreen() const { return map()->convertToWorldSpace(hero->getPosition()); }

    float lefe() const { return hero->getProperty().lefe; }
    void setLefe(float value)
    {
        StructDef::SHERO p = hero->getProperty();
        p.lefe = value;
        hero->setProperty(p);
    }

    /// How many times the recording back-end played `file` as an effect.
    static int effectsPlayed(const std::string& file)
    {
        int n = 0;
        for (const auto& e : engine::AudioEngine::getInstance()->recorded())
            n += e.action == "playEffect" && e.path == file;
        return n;
    }
};

} // namespace flytest
