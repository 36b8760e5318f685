// The hub between games: the player's fly and numbers, the stamina points and their clock, the dialogs it opens.
#pragma once

#include "Classes/Data/StaminaClock.h"
#include "Classes/Menus/CModalDialog.h"
#include "Classes/Network/scoreT.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class Label;
class Scene;
class Sprite;
namespace ui {
class ImageView;
class Label;
class LabelAtlas;
class LoadingBar;
class Panel;
class ScrollView;
class UILayer;
} // namespace ui
} // namespace engine
class CPropertyItem;
class CHeroMain;

/// The layer of the hub's scene. While it exists it is the game manager's hub, keeps the topmost
/// dialog for the back key, and brings a stamina point back every ten minutes up to five.
class CMainMenuScene : public engine::Layer {
public:
    /// A new scene holding a new hub, which the game manager then knows as its hub.
    static engine::Scene* scene();
    /// The hub layer, autoreleased; null when it cannot be built.
    static CMainMenuScene* create();
    ~CMainMenuScene() override;
    bool init() override;
    void onEnter() override;
    /// Writes the gem mirror into the gem label.
    void update(float dt) override;
    /// Closes the topmost dialog, then the quit dialog; with nothing open, opens the quit dialog.
    void keyBackClicked() override;
    /// The menu key does nothing in the hub.
    void keyMenuClicked() override {}

    /// The topmost dialog opened over the hub, or null.
    virtual CModalDialog* getModalDialog();
    virtual void setModalDialog(CModalDialog* dialog);
    /// The quit dialog while it is shown, or null.
    virtual CModalDialog* getQuitDialog();
    virtual void setQuitDialog(CModalDialog* dialog);
    /// Stamina points shown (0 to 5).
    virtual int getXingDongLi();
    virtual void setXingDongLi(int points);
    /// Stamina potions held.
    virtual int getXingDongLiYao();
    virtual void setXingDongLiYao(int potions);

    /// Refreshes coins, gems, level and stamina points from `item`, or from the saved profile when null.
    void updateDatas(CPropertyItem* item);
    /// Tops `points` up from the potions while below five, saves them and shows one image per point.
    void updateXingDongLi(int points);
    /// Opens a dialog of `type` over the hub and makes it the topmost. `point` is not used.
    CModalDialog* addModalDialog(EModalType type, engine::Vec2 point, const char* text);
    /// Closes the topmost dialog; the dialog under it, if any, becomes the topmost.
    void removeMoadalDialog();
    /// A dialog leaves the stage: a closed dialog never stays the topmost one.
    void dialogClosed(CModalDialog* dialog);
    /// Shows the reward badge on the task button while a finished task waits to be collected, else removes it.
    void updateTask();
    /// Replaces this hub with a fresh one built in the language now chosen, with the settings
    /// dialog open again on it; nothing of the player's changes.
    void rebuildInLanguage();
    /// Touches of the hub's buttons and of the preparation panel's.
    void onClick(engine::ui::Widget* sender, engine::ui::TouchEventType type);

    /// Sells one spin of the lucky wheel at the price of entry 0 and shows the wheel; a warning when short.
    void buyTurnTable();
    /// The wheel's prize handler: the prize is already saved; shows the new count and figures.
    void tests(int prize);
    /// The preparation panel's count label of row 0 to 5, once built.
    engine::ui::Widget* getCountLabel(int row) const;

    /// Mirror of the player's gems, written into the gem label every frame.
    static int s_iRMB;
    /// The leaderboard from the last score answer (the player's own record first), null until one came.
    static std::unique_ptr<ScoreTArray>& sm_pScoreTArray;
    /// Rows the leaderboard list shows at most, whatever the server sends.
    static constexpr int kMaxLeaderboardRows = 50;

    /// Seconds counted towards the next stamina point.
    int getElapsedSeconds() const { return m_clock.elapsed(); }
    /// The countdown's text and whether the max sign stands in for it.
    std::string getCountdownText() const;
    bool isMaxSignShown() const;
    /// The main screen's widgets and the preparation panel's, once built.
    engine::ui::UILayer* getMainUI() const { return m_pMainUI.get(); }
    engine::ui::UILayer* getBeiZhanUI() const { return m_pBeiZhanUI.get(); }
    /// Whether the preparation panel is open.
    bool isBeiZhanOpen() const { return m_bBeiZhanOpen; }

private:
    CMainMenuScene() = default;

    void __initResources();
    void __initPlayerFly();
    void __initCountdown();
    void __mainResoure();
    void __attachMainButtons();
    void __attachSparkles();
    void __fillTopPanel();
    void __fillLeaderboard();
    void __ShowCountdown(int seconds);
    void __UpdateBlood(float dt);
    void __playMusic();

    void __openBeiZhan();
    void __beiZhanResource();
    void __closeBeiZhan();
    void __setBeiZhanShown(bool shown);
    void __begin();
    void __openDialogFor(const std::string& name);
    /// Draws the day's tasks when the local date changed, with the new-tasks badge.
    void __randomTask();
    void __addTaskBadge(int tag);
    void __buyRow(engine::ui::Widget* button);
    void __updateBuy(engine::ui::Widget* button, int row);
    void __showCount(int row);

    StaminaClock m_clock;
    CModalDialog* modalDialog = nullptr;
    CModalDialog* quitDialog = nullptr;
    int xingDongLi = 0;
    int xingDongLiYao = 0;

    engine::RefPtr<engine::ui::UILayer> m_pMainUI;
    engine::RefPtr<engine::ui::UILayer> m_pBeiZhanUI;
    engine::ui::LoadingBar* nengLiang = nullptr;
    engine::ui::Label* golds = nullptr;
    engine::ui::Label* gemstone = nullptr;
    engine::ui::LabelAtlas* level = nullptr;
    engine::ui::Widget* dongliImages[StaminaClock::kMaxPoints] = {};
    engine::ui::Widget* taskButton = nullptr;
    engine::ui::Widget* paihangPanel = nullptr;
    engine::ui::Widget* beiZhanButton = nullptr;
    engine::ui::Widget* beginButton = nullptr;
    engine::ui::Widget* beiZhanBackButton = nullptr;
    engine::Node* beiZhanGlow = nullptr;
    engine::Label* countdownLabel = nullptr;
    engine::Sprite* maxSprite = nullptr;
    std::vector<engine::RefPtr<engine::ui::Widget>> countLabels;
    bool m_bBeiZhanOpen = false;
    bool m_bBuilt = false;
    // A hub rebuilt for a language switch lets the music play on.
    bool m_bKeepMusic = false;
    // ... and keeps the new-tasks badge the hub it replaces was showing.
    bool m_bKeepTaskBadge = false;
};
