// What a headless run reports: the facts its loop gathered and the game's state at the end, as JSON.
#pragma once

#include "platform/desktop/DesktopOptions.h"

#include <json/value.h>

#include <string>
#include <vector>

namespace engine {
class Node;
class Scene;
} // namespace engine

namespace flyfeast {

class Autopilot;

/// The scene's own layer (scenes hold one), else the scene itself; null for no scene.
engine::Node* mainNodeOf(engine::Scene* scene);

/// What the run loop saw while it played, frame by frame.
struct RunRecord {
    int frames = 0;
    int screenshots = 0;
    int loadsTotal = 0;
    int loadsFailed = 0;
    /// "level completed", "run over", "frames", "time limit" or "director ended".
    std::string endReason;
    /// The level as the game scene began: its number ("nl"), map file and sweet target.
    bool levelStarted = false;
    int level = 0;
    std::string map;
    int sweetTarget = 0;
    /// Meals the player's fly finished (it stopped eating), counted every frame.
    int foodsEaten = 0;
    bool wasEating = false;
    /// The tutorial pages opened, by key, in the order they opened.
    std::vector<std::string> tutorialPages;
    std::string openPage;

    /// Notes the frame just stepped: the level once its game scene runs, and finished meals.
    void watchFrame(const std::string& mapOverride);
};

/// Where the summary's outside facts come from.
struct SummarySources {
    const engine::DesktopOptions* options = nullptr;
    const RunRecord* record = nullptr;
    const Autopilot* pilot = nullptr;
    /// The writable folder (ends in '/'); reported unless it is the run's own temporary one.
    std::string dataDir;
    bool ownDataDir = true;
};

/// The whole summary of the run that just played.
Json::Value runSummary(const SummarySources& from);

/// The player's fly at this moment: stamina, status, sweet meter, power-ups, props, meals, companions.
Json::Value flySummary(const RunRecord& record);

/// The results panel's breakdown when the run reached it, else null.
Json::Value resultsSummary();

} // namespace flyfeast
