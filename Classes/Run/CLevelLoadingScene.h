// The scene between the hub (or a finished level) and a run: panels close, the level's art loads, the run starts.
#pragma once

#include "engine/scene/Layer.h"

#include <map>
#include <memory>
#include <string>

namespace engine {
class Armature;
class Texture2D;
} // namespace engine

class CHeroMain;

/// Decides the run's direction and special-speed flag, re-dresses the player's fly for turned
/// levels, loads the level's two resource lists asynchronously and then replaces itself with
/// the game scene. A load that fails counts as finished (with a log line), so a broken or
/// missing list never keeps the player here.
class CLevelLoadingScene : public engine::Layer {
public:
    /// A new scene holding create(challengeNumber); 1 for normal runs.
    static engine::Scene* scene(int challengeNumber);
    /// The layer, autoreleased; null if it cannot be built.
    static CLevelLoadingScene* create(int challengeNumber);
    ~CLevelLoadingScene() override;
    bool init() override;
    void onEnter() override;

    /// Plays this map file instead of the one the mode selects (empty: the mode's map); kept until changed.
    static void setMapFileOverride(const std::string& mapFile);
    static const std::string& getMapFileOverride();

    /// The panels have closed: the loading animation starts and the loads are requested.
    void callbackN(engine::Node* node);

    /// The level number read from "nl" (normal runs).
    int getLevel() const { return m_iLevel; }
    /// The challenge number given at creation.
    int getChallengeNumber() const { return m_iChanllengeNumber; }
    /// Entries of the animation and image lists.
    int getAnimationCount() const { return m_iAnimationCount; }
    int getImageCount() const { return m_iImageCount; }
    /// Loads requested in all, and finished so far (failed ones included).
    int getTotal() const { return m_iTotal; }
    int getLoaded() const { return m_iLoaded; }
    /// Loads that failed.
    int getFailed() const { return m_iFailed; }
    /// Whether the loads have been requested.
    bool getIsLoading() const { return m_bLoading; }
    /// Whether the game scene has been asked for (it then replaces this one on the next frame).
    bool getIsDone() const { return m_bDone; }
    /// The loading animation, once the panels have closed.
    engine::Armature* getLoadingAnimation() const { return m_pLoading; }

    /// The resource lists a run uses: animations and images, by mode, difficulty and level.
    static std::string animationListFor(bool challenge, int challengeNumber, int difficulty, int level);
    static std::string imageListFor(bool challenge, int challengeNumber, int difficulty, int level);

private:
    explicit CLevelLoadingScene(int challengeNumber);
    void __initParams();
    void __initParamsChanllenge();
    void __initResources();
    void __preloadMusicAndEffect();
    void __redressHeroForTurnedLevel();
    void __AnsyResources();
    void __loadingCallBack(engine::Texture2D* texture, const std::string& path);
    void __loadingCallBack(float dt, bool ok, const std::string& path);
    void __finishOne();

    int m_iLevel = 0;
    int m_iChanllengeNumber = 1;
    std::map<std::string, std::string> m_animationList;
    std::map<std::string, std::string> m_imageList;
    int m_iAnimationCount = 0;
    int m_iImageCount = 0;
    int m_iTotal = 0;
    int m_iLoaded = 0;
    int m_iFailed = 0;
    bool m_bLoading = false;
    bool m_bDone = false;
    engine::Armature* m_pLoading = nullptr;
    // Completions may arrive after the scene has gone; they check this first.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
