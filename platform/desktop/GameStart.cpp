// Starting a game from the command line, until the hub starts them.
#include "platform/desktop/GameStart.h"

#include "Classes/Data/CDataTools.h"
#include "Classes/Data/Language.h"
#include "Classes/Data/UtilTools.h"
#include "Classes/Data/SettingsKeys.h"
#include "Classes/Flies/CHeroMain.h"
#include "Classes/Menus/MenusInstall.h"
#include "Classes/Network/CLoadingScene.h"
#include "Classes/Network/CLog.h"
#include "Classes/Network/NetConnect.h"
#include "Classes/Run/CGameLayer.h"
#include "Classes/Run/CGameManager.h"
#include "Classes/Run/CLevelLoadingScene.h"
#include "Classes/Run/CMainGameScene.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/SettingsStore.h"
#include "engine/scene/Director.h"
#include "engine/tilemap/TMXTiledMap.h"
#include "platform/desktop/HeadlessRun.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace flyfeast {

const char* const kAssetProbe = "roles/hero/cy1cmstandby.ExportJson";

bool checkAssetFolder(std::string& error)
{
    engine::FileUtils& files = engine::FileUtils::getInstance();
    if (files.isFileExist(kAssetProbe)) return true;
    std::string looked;
    for (const std::string& dir : files.getSearchPaths())
        looked += "\n  " + dir + (dir.empty() || dir[0] != '/' ? " (under the current folder)" : "");
    const char* env = std::getenv("FLYFEAST_ASSETS");
    error = std::string("the game's asset folder was not found: no ") + kAssetProbe + " in any of" + looked + "\n" +
            (env && *env ? "FLYFEAST_ASSETS=" + std::string(env) + " is not the asset folder; point it"
                         : std::string("point FLYFEAST_ASSETS")) +
            " at the game's assets folder, e.g. FLYFEAST_ASSETS=/path/to/flyfeast/assets";
    return false;
}

bool checkDataFolder(const std::string& dir, std::string& error)
{
    // The same check a headless run makes: made, resolved, writable, and every file in it readable.
    return engine::FileUtils::getInstance().openWritableFolder(dir, error);
}

bool checkRunMap(const engine::DesktopOptions& options, const std::string& map, std::string& error)
{
    const std::string file = map.empty() ? CGameLayer::mapFileForMode() : map;
    const char* difficulty = options.difficulty == 2 ? "hard" : options.difficulty == 1 ? "normal" : "easy";
    const std::string what = !map.empty()             ? "the map \"" + options.map + "\""
                             : options.challenge >= 0 ? "challenge " + std::to_string(options.challenge)
                                                      : std::string(difficulty) + " level " +
                                                            std::to_string(options.level >= 0 ? options.level : 1);
    if (!engine::FileUtils::getInstance().isFileExist(file)) {
        error = map.empty() ? what + " does not exist (no " + file + " in the assets)" : "cannot read " + what;
        return false;
    }
    bool readable = engine::TMXTiledMap::create(file) != nullptr;
    engine::AutoreleasePool::current().drain();
    if (!readable) {
        error = what + " (" + file + ") is not a map the game can read";
        return false;
    }
    return true;
}

std::string startLanguage(const engine::DesktopOptions& options)
{
    // A headless run reads no locale, so it plays and reports the same on every machine.
    std::string guess;
    if (!options.headless)
        guess = Language::fromLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
    return Language::start(options.language, guess);
}

bool checkWindowedStart(const engine::DesktopOptions& options, std::string& error)
{
    if (!checkAssetFolder(error)) return false;
    if (!checkDataFolder(options.dataDir, error)) return false;
    startLanguage(options);
    if (startsAtHub(options)) return true;
    return prepareGame(options, error) && checkRunMap(options, resolveMapFile(options.map), error);
}

void releaseGameFly() { CGameManager::getInstance()->setHeroMain(nullptr); }

bool startsAtHub(const engine::DesktopOptions& options)
{
    // The autopilot flies levels, so a run of it with no level still starts easy level 1.
    return options.level < 0 && options.challenge < 0 && options.map.empty() && !options.autopilot;
}

const char* const kDefaultServer = "http://127.0.0.1:8080/gameserver/userc/";

void configureServer(const engine::DesktopOptions& options)
{
    const std::string url = !options.server.empty() ? options.server : options.headless ? "" : kDefaultServer;
    if (!NetConnect::setBaseUrl(url)) engine::log("desktop: %s is no http:// or https:// URL; playing offline", url.c_str());
}

std::string resolveMapFile(const std::string& map)
{
    if (map.empty() || map[0] == '/') return map;
    char full[PATH_MAX];
    // The asset folder's own names (scence/...) resolve there when no such file is here.
    if (::realpath(map.c_str(), full)) return full;
    return map;
}

void shutDownGame()
{
    releaseGameFly();
    CLevelLoadingScene::setMapFileOverride("");
    engine::Director* d = engine::Director::getInstance();
    d->reset();
    engine::AutoreleasePool::current().drain();
    d->purgeCachedData();
    engine::AutoreleasePool::current().drain();
}

bool prepareGame(const engine::DesktopOptions& options, std::string& error)
{
    // Every start goes through here or the hub: the run opens the menus' dialogs from now on.
    installMenus();
    CGameManager* gm = CGameManager::getInstance();
    releaseGameFly();
    // The first start writes the last level's number; a fresh data folder has not seen it.
    if (!engine::SettingsStore::getInstance().hasKey(SettingsKeys::kLastLevel)) UtilTools::setIntegerForKey(SettingsKeys::kLastLevel, 9);
    engine::ArmatureDataManager::getInstance()->addArmatureFileInfo(
        "roles/hero/cy1cmstandby0.png", "roles/hero/cy1cmstandby0.plist", "roles/hero/cy1cmstandby.ExportJson");
    CHeroMain* hero = CHeroMain::create("cy1cmstandby");
    if (!hero) {
        if (checkAssetFolder(error)) {
            error = "the player's fly \"cy1cmstandby\" cannot be built from " +
                    engine::FileUtils::getInstance().fullPathForFilename(kAssetProbe);
        }
        return false;
    }
    // As the hub: the manager's fly lives on through the loading scene into the level.
    gm->setHeroMain(hero);
    gm->setDiection(1);
    gm->setDifficulty(static_cast<EDIFFICULTY>(options.difficulty));
    CDataTools::AlterHeroPropertyLefe();
    UtilTools::setIntegerForKey(SettingsKeys::kLevelStartMark, 0);
    UtilTools::setIntegerForKey(SettingsKeys::kExtraCoins, 0);
    if (options.challenge >= 0) {
        gm->setIsChanllengeLevel(true);
        UtilTools::setIntegerForKey(SettingsKeys::kLevel, 0);
        hero->initHeroProperty();
        gm->setNowChanllengeLevel(options.challenge);
    } else {
        gm->setIsChanllengeLevel(false);
        UtilTools::setIntegerForKey(SettingsKeys::kLevel, options.level >= 0 ? options.level : 1);
        hero->initHeroProperty();
    }
    return true;
}

engine::Scene* levelLoadingSceneFor(const engine::DesktopOptions& options)
{
    return CLevelLoadingScene::scene(options.challenge >= 0 ? options.challenge : 1);
}

engine::Scene* desktopFirstScene(const engine::DesktopOptions& options)
{
    installMenus();
    if (startsAtHub(options)) {
        configureServer(options);
        return CLog::scene();
    }
    std::string error;
    // A start checked beforehand has prepared the game already; preparing again would build a second fly.
    if (!CGameManager::getInstance()->getHeroMain() && !prepareGame(options, error)) {
        engine::log("desktop: %s", error.c_str());
        return nullptr;
    }
    CLevelLoadingScene::setMapFileOverride(resolveMapFile(options.map));
    return levelLoadingSceneFor(options);
}

bool playerFlyOnScreen(engine::Vec2& out)
{
    CGameLayer* layer = CGameManager::getInstance()->getGameLayer();
    CHeroMain* hero = layer ? layer->getHeroMain() : nullptr;
    if (!hero || !hero->getParent() || !layer->getIsGameStart() || engine::Director::getInstance()->isPaused() ||
        !hero->getIsOperate()) {
        return false;
    }
    out = hero->getParent()->convertToWorldSpace(hero->getPosition());
    return true;
}

bool turnedLevelShowing()
{
    CGameManager* game = CGameManager::getInstance();
    if (game->getDiection() != -1) return false;
    // The hub may be left with a turned level's direction; only the level's own scenes are turned.
    return game->getMainGameScene() != nullptr || runningLevelLoadingScene() != nullptr;
}

} // namespace flyfeast
