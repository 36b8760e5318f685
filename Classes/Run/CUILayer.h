// The HUD of a run: score, distance, stamina and sweet gauges, power-up icons, the pause button and the start of the run.
#pragma once

#include "engine/scene/Layer.h"

#include <string>

namespace engine {
class Armature;
enum class MovementEventType;
namespace ui {
class ImageView;
class Label;
class LabelAtlas;
class LoadingBar;
class Slider;
class UILayer;
class Widget;
enum class TouchEventType;
} // namespace ui
} // namespace engine

/// The upper layer of the game scene. It loads its widget file when it enters the stage, keeps the
/// stamina bar's colour in step with the main fly every frame and starts the run 1.2 s later.
class CUILayer : public engine::Layer {
public:
    /// Tags the stamina bar carries for its state.
    enum { POWER_LOW = 10, POWER_CRITICAL = 11, POWER_NORMAL = 12 };
    /// Tags of the stamina bar's blinking actions.
    enum { BLINK_CRITICAL = 110, BLINK_TUTORIAL = 114 };
    /// The depth of the pause dialog over the HUD.
    static constexpr int kPauseDialogDepth = 455;

    /// A HUD continuing the main fly's score and distance, autoreleased.
    static CUILayer* create();
    ~CUILayer() override;
    bool init() override;
    void onEnter() override;

    /// The dialog open over the run, or null.
    virtual engine::Node* getModalDialog();
    virtual void setModalDialog(engine::Node* dialog);

    /// Adds to the score and refreshes the sweet gauge.
    void SetShowScore(unsigned add);
    /// Shows this level's distance (units of 80 points) on top of the game's earlier levels.
    void SetShowDistance(int distance);
    /// Shows a bonus number for 1.2 s.
    void playBounds(int bonus);
    /// Rebuilds the power-up icons.
    void ShowIcon();
    /// Sets the stamina bar (the next frame's update follows the fly's stamina again).
    void setPowerPercent(int percent);
    /// The stamina bar's percent.
    int getPowerPercent() const;
    /// The score shown.
    int getScoreTotal() const { return m_iScoreTotal; }
    /// The distance shown, earlier levels included.
    int getShownDistance() const { return m_iShownDistance; }
    /// The bonus number last shown, and whether it still shows.
    int getShownBonus() const { return m_iShownBonus; }
    bool isBonusShowing() const;
    /// Where the score label sits, in the HUD's coordinates.
    engine::Vec2 getScoreLabelPosition() const;

    /// The sweet gauge's maximum for a level, the mode and difficulty (0 easy, 1 normal, 2 hard).
    static int sweetGaugeMaximum(bool challenge, int level, int difficulty);
    /// The loaded widget tree, or null before the HUD entered the stage.
    engine::ui::UILayer* getWidgetTree() const { return m_pWidgetTree; }
    /// The start banner once it has been added, or null.
    engine::Armature* getBanner() const { return m_pBanner; }

    /// The pause button's touch handler.
    void onPause(engine::ui::Widget* sender, engine::ui::TouchEventType type);

private:
    CUILayer() = default;
    void __initParams();
    void __initResources();
    void __updatePower(float dt);
    void __PlayBox(float dt);
    void __ShowGate(int chapter, int level);
    void __HideBounds(float dt);
    void __onMovementCallback(engine::Armature* armature, engine::MovementEventType type, const std::string& name);

    /// Stops a blink on the stamina bar and leaves it fully opaque.
    void stopPowerBlink(int tag);
    /// Starts a blink that runs until stopped.
    void startPowerBlink(int tag);
    /// Loads one of the three bar pictures, opaque, with its state tag and the percent.
    void setPowerState(const char* image, int tag, int percent);
    /// The sweet gauge's maximum for the running level.
    int currentSweetMaximum() const;

    engine::ui::LabelAtlas* m_pScoreLabel = nullptr;
    engine::ui::ImageView* m_pTitleImage = nullptr;
    engine::ui::LabelAtlas* m_pChallengeTitle = nullptr;
    engine::ui::LoadingBar* m_pPowerBar = nullptr;
    engine::ui::LoadingBar* m_pSweetBar = nullptr;
    engine::ui::UILayer* m_pWidgetTree = nullptr;
    engine::ui::LabelAtlas* m_pDistanceLabel = nullptr;
    engine::ui::LabelAtlas* m_pBonusLabel = nullptr;
    engine::ui::ImageView* m_pBonusImage = nullptr;
    engine::ui::Slider* m_pProgress = nullptr;
    engine::ui::Label* m_pSweetPercent = nullptr;
    int m_iScoreTotal = 0;
    int m_iDistanceBase = 0;
    engine::Node* m_pModalDialog = nullptr;

    engine::Armature* m_pBanner = nullptr;
    int m_iShownDistance = 0;
    int m_iShownBonus = 0;
    bool m_bBonusShowing = false;
    /// Kept for the moments before the widget file is loaded.
    int m_iPowerPercent = 100;
};
