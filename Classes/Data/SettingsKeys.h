// The keys of the settings store, one named constant each with its meaning; the stored names never change.
#pragma once

namespace SettingsKeys {

// Plain integers of the store.
/// The first launch has been handled (1).
constexpr const char* kFirstLaunchDone = "ifp";
/// The opening cutscene has been shown (1).
constexpr const char* kCutsceneShown = "isnc";

// Integers stored as base64 text (UtilTools).
/// Background music on (1) or off (0).
constexpr const char* kMusicOn = "ms";
/// Sound effects on (1) or off (0).
constexpr const char* kEffectsOn = "es";
/// Number of the level in play; 0 in challenges and at the hub.
constexpr const char* kLevel = "nl";
/// Number of the last level.
constexpr const char* kLastLevel = "ln";
/// The new-player tutorial is passed (1).
constexpr const char* kTutorialDone = "test";
/// Score of the latest game.
constexpr const char* kLastScore = "xnc";
/// Best score.
constexpr const char* kBestScore = "xmc";
/// Coins added by the results; 0 when a level starts.
constexpr const char* kExtraCoins = "xlc";
/// Set to 0 when a level starts; not read.
constexpr const char* kLevelStartMark = "xls";
/// The player's rank from the last leaderboard received.
constexpr const char* kRank = "fgfgf";
/// Revives taken in numbered levels; a revive is free while it is at most 2.
constexpr const char* kRevivesTaken = "cvzxv";
/// Unlock progress of the difficulties and second chapters: 0, 2, 17, 18, 33 or 34.
constexpr const char* kUnlocks = "sdfdfdfds";
/// The first lucky-wheel spin has been made (1).
constexpr const char* kFirstSpinDone = "isFirstTurn";

// Strings stored as base64 text.
/// The player's name.
constexpr const char* kName = "nm";
/// The player's code from the game server; empty while not registered.
constexpr const char* kCode = "cd";
/// The language texts are shown in: "zh" (Chinese, the default) or "en" (English).
constexpr const char* kLanguage = "lang";

// Tutorial hints shown (1 once shown); the food hints are set back to 0 whenever a level is built.
constexpr const char* kHintFood = "food";
constexpr const char* kHintFoodSay = "foodsay";

} // namespace SettingsKeys
