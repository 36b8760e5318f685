// Starting a game from the command line, until the hub starts them.
#include "platform/desktop/GameStart.h"

#include "Classes/Data/CDataTools.h"
#include "Classes/Data/UtilTools.h"
#include "Classes/Flies/CHeroMain.h"
#include "Classes/Run/CGameManager.h"
#include "Classes/Run/CLevelLoadingScene.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/platform/SettingsStore.h"
#include "engine/scene/Director.h"

#include <climits>
#include <cstdlib>

namespace flyfeast {

void releaseGameFly() { CGameManager::getInstance()->setHeroMain(nullptr); }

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
    CGameManager* gm = CGameManager::getInstance();
    releaseGameFly();
    // The first start writes the last level's number; a fresh data folder has not seen it.
    if (!engine::SettingsStore::getInstance().hasKey("ln")) UtilTools::setIntegerForKey("ln", 9);
    engine::ArmatureDataManager::getInstance()->addArmatureFileInfo(
        "roles/hero/cy1cmstandby0.png", "roles/hero/cy1cmstandby0.plist", "roles/hero/cy1cmstandby.ExportJson");
    CHeroMain* hero = CHeroMain::create("cy1cmstandby");
    if (!hero) {
        error = "the player's fly \"cy1cmstandby\" cannot be built";
        return false;
    }
    // As the hub: the manager's fly lives on through the loading scene into the level.
    gm->setHeroMain(hero);
    gm->setDiection(1);
    gm->setDifficulty(static_cast<EDIFFICULTY>(options.difficulty));
    CDataTools::AlterHeroPropertyLefe();
    UtilTools::setIntegerForKey("xls", 0);
    UtilTools::setIntegerForKey("xlc", 0);
    if (options.challenge >= 0) {
        gm->setIsChanllengeLevel(true);
        UtilTools::setIntegerForKey("nl", 0);
        hero->initHeroProperty();
        gm->setNowChanllengeLevel(options.challenge);
    } else {
        gm->setIsChanllengeLevel(false);
        UtilTools::setIntegerForKey("nl", options.level >= 0 ? options.level : 1);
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
    std::string error;
    if (!prepareGame(options, error)) {
        engine::log("desktop: %s", error.c_str());
        return nullptr;
    }
    CLevelLoadingScene::setMapFileOverride(resolveMapFile(options.map));
    return levelLoadingSceneFor(options);
}

} // namespace flyfeast
