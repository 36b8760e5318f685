// The scene of a run: the world under the HUD, and where a run's end is reported.
#pragma once

#include "engine/scene/Layer.h"

#include <string>

/// The only layer of the game scene. This version stacks the game layer and the HUD and records how
/// the run ended; the pause, revive and results panels are still to come.
class CMainGameScene : public engine::Layer {
public:
    /// A new scene holding the layer and its HUD; null when the level cannot be built.
    static engine::Scene* scene();
    /// The layer with its game layer, autoreleased; null when the level cannot be built.
    static CMainGameScene* create();
    /// The same with the level read from a given map file.
    static engine::Scene* sceneWithMapFile(const std::string& mapFile);
    static CMainGameScene* createWithMapFile(const std::string& mapFile);
    ~CMainGameScene() override;
    bool init() override;
    /// Adds the HUD over the world.
    void initUILayer();

    /// The run has ended with `reason` (4 stamina, 5 and 6 death movements, hazards their own codes).
    void addOver(int reason);
    /// The fly has left the screen at the end of the level.
    void addOverSuccess();
    /// The last reason passed to addOver, 0 before any.
    int getOverReason() const { return m_iOverReason; }
    /// How many times addOver and addOverSuccess have been called.
    int getOverCount() const { return m_iOverCount; }
    int getOverSuccessCount() const { return m_iOverSuccessCount; }
    /// Whether the back key may pause the run.
    bool getAllowPause() const { return m_bAllowPause; }

    /// Revives used in the current game.
    static int sm_iUseFuHuoCiShu;

private:
    CMainGameScene() = default;
    void __initParams();
    bool __initResources();

    std::string m_sMapFile;

    int m_iOverReason = 0;
    int m_iOverCount = 0;
    int m_iOverSuccessCount = 0;
    bool m_bAllowPause = true;
};
