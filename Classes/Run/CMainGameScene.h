// The scene of a run: the world under the HUD, the back key and pause, the end of a level and the results panel.
#pragma once

#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"

#include <string>

namespace engine {
namespace ui {
class UILayer;
}
} // namespace engine
class CHeroMain;

/// The only layer of the game scene. It stacks the game layer under the HUD, pauses on the back key,
/// opens the revive offer when the fly dies, goes on to the next level when one is completed and
/// shows the results panel at the end of a game, where the score becomes coins and progress is saved.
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

    /// The map file the loading scene plays instead of the mode's (empty: the mode's); kept until changed.
    static void setMapFileOverride(const std::string& mapFile);
    static const std::string& getMapFileOverride();

    /// The depth of the HUD; the results panel and the dialogs on this layer (RunDialogs::kDialogDepth) go above it.
    static constexpr int kHudDepth = 1;

    /// Whether the back key may pause the run; cleared once the revive offer has opened.
    virtual bool getAllowPause();
    virtual void setAllowPause(bool allow);

    /// The run has ended with `reason` (4 stamina, 5 and 6 death movements, hazards their own codes):
    /// no more pausing, and the revive offer opens.
    void addOver(int reason);
    /// The fly has left the screen at the end of the level: challenge result, results panel or next level.
    void addOverSuccess();
    /// Builds the results panel: bonus, total, coins and stars; saves the coins, scores and progress.
    void accounts();
    /// Touches of the results panel's buttons.
    void onClick(engine::ui::Widget* sender, engine::ui::TouchEventType type);
    /// Leaves the run for what follows it (the results panel's back button and the pause dialog's home
    /// button both come here); the next scene is built once this one has gone. False, with a log line,
    /// when there is nowhere to go: the run's scene then stays.
    bool leaveRun();

    /// Keeps the world under the dialogs as one picture while they stand over a stopped run.
    void onEnter() override;
    void onExit() override;
    /// The node from which the scene is drawn live while what lies under it stands still: the pause
    /// dialog or the results panel over the paused run, the HUD over the world the revive offer
    /// stopped; null while the run plays (or a dialog stands over a world that still moves).
    engine::Node* pictureFront();

    /// Opens the pause dialog, or closes it while the run is paused.
    void keyBackClicked() override;
    /// The menu key does nothing in a run.
    void keyMenuClicked() override;

    /// The last reason passed to addOver, 0 before any.
    int getOverReason() const { return m_iOverReason; }
    /// How many times addOver and addOverSuccess have been called.
    int getOverCount() const { return m_iOverCount; }
    int getOverSuccessCount() const { return m_iOverSuccessCount; }
    /// The results panel once built, else null.
    engine::ui::UILayer* getAccountsPanel() const { return m_pAccounts; }
    /// What the results panel showed: bonus, total and the coins added (extra coins included).
    int getAccountBonus() const { return m_iAccountBonus; }
    int getAccountTotal() const { return m_iAccountTotal; }
    int getAccountCoins() const { return m_iAccountCoins; }
    /// Stars lit on the results panel.
    int getAccountStars() const { return m_iAccountStars; }
    /// The level this run plays ("nl" when it was built).
    int getLevel() const { return m_iLevel; }

    /// The bonus for a completion and a sweet rate, both in percent.
    static int bonusFor(float percent, float sweetRate);
    /// Stars for a total: one per 20000, at most five.
    static int starsFor(int total);
    /// Coins for a total at the player's level.
    static int coinsFor(int total, int level);

    /// Revives used in the current game.
    static int& sm_iUseFuHuoCiShu;

private:
    static std::string& mapOverride();
    CMainGameScene() = default;
    void __initParams();
    bool __initResources();
    /// The saved progress after a completed normal level; then the next level loads.
    void __nextLevel();

    // The results, in order: the score settled into total, best score and tasks; the coins paid;
    // the progress and sounds of a game's end; then the panel that shows it all.
    void __settleScore();
    void __payCoins();
    void __endGame();
    void __reportRunTasks();
    /// Loads, places and fills the results panel; false when its file cannot be shown.
    bool __showAccountsPanel();
    void __fillAccountsPanel();
    void __lightStars();

    std::string m_sMapFile;
    bool m_bAllowPause = true;

    engine::ui::UILayer* m_pAccounts = nullptr;
    int m_iOverReason = 0;
    int m_iOverCount = 0;
    int m_iOverSuccessCount = 0;
    int m_iAccountBonus = 0;
    int m_iAccountTotal = 0;
    int m_iAccountCoins = 0;
    int m_iAccountStars = 0;
    float m_fAccountPercent = 0;
    int m_iAccountSweets = 0;
    bool m_bAccounted = false;
    int m_iLevel = 0;
    bool m_bLeaving = false;
    bool m_bOwnMap = false;
    int m_iPictureHook = -1;
};
