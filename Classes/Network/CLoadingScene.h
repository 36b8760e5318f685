// The start-up screen: a progress bar and tips while the game signs in, uploads the best score and
// fetches the leaderboard; then the login, the cutscene or the hub.
#pragma once

#include "Classes/Network/NetConnect.h"
#include "engine/scene/Layer.h"

#include <algorithm>
#include <functional>
#include <string>

namespace engine {
class HttpResponse;
class Scene;
namespace ui {
class Label;
class LoadingBar;
class UILayer;
} // namespace ui
} // namespace engine

/// Lives for 110 ticks of 0.08 s; answers that come after it has gone only update the leaderboard.
class CLoadingScene : public engine::Layer, public NetConnect {
public:
    /// Ticks until the scene moves on; the bar shows the tick count as its percent.
    static constexpr int kTicks = 110;
    static constexpr float kTickSeconds = 0.08f;
    /// The gameplay tips, one shown at a time.
    static const char* const kTips[9];

    /// A new scene holding a new loading layer.
    static engine::Scene* scene();
    /// The layer, autoreleased; null when it cannot be built.
    static CLoadingScene* create();
    bool init() override;
    void onEnter() override;

    /// The loading timer: a tick, a new tip every 50th, the bar, and at the last tick the next scene.
    void loading(float dt);
    /// The answer to one of this scene's messages, on the game thread.
    void httpCallback(engine::Node* node, engine::HttpResponse* response);
    /// Makes sure the profile file exists: loads it and saves it back.
    void LHBDemo();

    /// On a first launch: the first-launch mark, music and effects on, level 1 of 9. True when it was one.
    static bool applyFirstLaunchSettings();

    /// Where a player online without a code goes; until set, the hub (as the anonymous player).
    static void setLoginSceneFactory(std::function<engine::Scene*()> factory);
    /// The opening cutscene of a first start; until set, the hub (and the cutscene is still to be shown).
    static void setCutsceneFactory(std::function<engine::Scene*()> factory);
    /// Where a player who has signed in (or gone on without) goes: the cutscene on a first start,
    /// marking it shown, else the hub. Null, with a log line, when neither can be built.
    static engine::Scene* createCutsceneOrHub();

    int getTickCount() const { return tickCount; }
    /// False only once an answer of the server itself has arrived, and while the last one was not a failure.
    bool isOffline() const { return offline; }
    /// The tip shown, empty before the first.
    std::string getTipText() const;
    int getProgressPercent() const;
    /// Whether the scene has handed over to the next one.
    bool hasLeft() const { return m_bLeft; }

private:
    CLoadingScene() = default;

    void __connectServer();
    void __postData(const char* operation, const std::string& body, const char* tag);
    void __initResources();
    void __leave();
    void __playMusic();

    engine::ui::UILayer* m_pUI = nullptr;
    engine::ui::Label* tipLabel = nullptr;
    engine::ui::LoadingBar* progressBar = nullptr;
    int tickCount = 0;
    // No answer yet is not online: a player is sent to the login only after the server has answered.
    bool offline = true;
    bool m_bLeft = false;
    bool m_bEntered = false;
};
