// How the desktop starts a game from its command line, the way the level and challenge dialogs will.
#pragma once

#include "platform/desktop/DesktopOptions.h"

#include "engine/base/Geometry.h"

#include <string>

namespace engine {
class Scene;
}

namespace flyfeast {

/// The file every start needs from the asset folder.
extern const char* const kAssetProbe;

/// Whether the game's asset folder was found; false with a message naming the folders looked in
/// and how to point at one (FLYFEAST_ASSETS).
bool checkAssetFolder(std::string& error);
/// Whether `dir` can be made and written (the save files go there); false with the reason.
bool checkDataFolder(const std::string& dir, std::string& error);
/// After prepareGame: whether the map the run will play (`map`, else the mode's) can be read as a
/// map; false with the reason naming the level or the file.
bool checkRunMap(const engine::DesktopOptions& options, const std::string& map, std::string& error);

/// After the data folder is open: the language the game shows (--lang, else the stored choice, else
/// on a first start in a window the system locale's; Chinese when nothing says), applied and stored.
std::string startLanguage(const engine::DesktopOptions& options);
/// Everything a start in a window (or a screenshot) can find wrong before it opens anything: the
/// asset folder, the data folder, the level's map; on success the game is prepared (prepareGame).
bool checkWindowedStart(const engine::DesktopOptions& options, std::string& error);

/// Prepares the game data of the options' level (easy level 1 when none is given) or challenge:
/// the settings "nl", "xls", "xlc", the manager's mode, and a fresh player's fly stored and retained
/// as the hub stores it. False with a message when the fly cannot be built.
bool prepareGame(const engine::DesktopOptions& options, std::string& error);
/// Whether these options start at the hub: no level, challenge or map named (and no autopilot, which
/// flies levels).
bool startsAtHub(const engine::DesktopOptions& options);
/// The game server a window start talks to when --server names none: tools/play.sh's local server.
extern const char* const kDefaultServer;
/// Points the game's network client at the options' server: --server, else kDefaultServer for a
/// window and no server for a headless run (which then replays the same way on every machine).
void configureServer(const engine::DesktopOptions& options);
/// Lets go of the fly prepareGame stored (the manager's fly then is null).
void releaseGameFly();
/// A --map argument as the game opens it: a file under the current folder by its absolute path,
/// anything else unchanged (an asset name, or an absolute path).
std::string resolveMapFile(const std::string& map);
/// At exit: lets go of the fly, tears the scenes down and empties the caches, so nothing is left held.
void shutDownGame();
/// Where the player's fly is on screen (design points) while the player may steer it: a run has
/// started, the director is not paused and the fly takes the finger. False otherwise.
bool playerFlyOnScreen(engine::Vec2& out);
/// Whether a turned level (one played with the phone turned) is on screen: its loading scene or its run.
bool turnedLevelShowing();
/// The level loading scene for the prepared game, autoreleased.
engine::Scene* levelLoadingSceneFor(const engine::DesktopOptions& options);
/// The first scene for these options: the loading scene (which goes on to the hub), or the game
/// prepared and its level loading scene; null on failure.
engine::Scene* desktopFirstScene(const engine::DesktopOptions& options);

} // namespace flyfeast
