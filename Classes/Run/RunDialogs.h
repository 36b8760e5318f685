// What a run needs of the dialogs, the hub and the level loading scene, which sit above it: the
// application installs the real ones once at start-up, so the run opens them without including them.
#pragma once

namespace engine {
class Node;
class Scene;
} // namespace engine

class RunDialogs {
public:
    /// The depth dialogs are added at over their parent; the game scene keeps its HUD below it.
    static constexpr int kDialogDepth = 10;

    virtual ~RunDialogs() = default;

    /// The pause dialog, autoreleased and not yet added; null when it cannot be built.
    virtual engine::Node* createPauseDialog() = 0;
    /// Opens the revive offer over `parent` showing the cause of death `reason`.
    virtual void openReviveOffer(engine::Node* parent, int reason) = 0;
    /// Whether `node` is an open revive offer.
    virtual bool isReviveOffer(engine::Node* node) = 0;
    /// Opens the result of a completed challenge over `parent`.
    virtual void openChallengeResult(engine::Node* parent) = 0;
    /// Saves a screenshot of the running scene and offers it to the host's sharer; false when either fails.
    virtual bool shareScreen() = 0;
    /// The hub's scene, autoreleased, where leaving a run goes; null when it cannot be built.
    virtual engine::Scene* createHubScene() = 0;
    /// The loading scene of the next level, autoreleased; null when it cannot be built.
    virtual engine::Scene* createNextLevelScene() = 0;

    /// Installs the dialogs (not owned; they must outlive every run). Null uninstalls.
    static void install(RunDialogs* dialogs);
    /// The installed dialogs, or null (with one log line) before any were installed.
    static RunDialogs* get();
};
