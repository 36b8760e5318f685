// The HUD of a run: score, distance, stamina and bonus numbers over the world, and the start of the run.
#pragma once

#include "engine/scene/Layer.h"

namespace engine {
class LabelAtlas;
}

class CModalDialog;

/// The upper layer of the game scene. This version keeps and shows the score, the distance, the
/// stamina percent and the bonus number, and starts the run 1.2 s after it enters the stage; the
/// widget file, banners, icons and pause button are still to come.
class CUILayer : public engine::Layer {
public:
    /// A HUD continuing the main fly's score and distance, autoreleased.
    static CUILayer* create();
    ~CUILayer() override;
    bool init() override;
    void onEnter() override;

    /// The dialog open over the run, or null.
    virtual CModalDialog* getModalDialog();
    virtual void setModalDialog(CModalDialog* dialog);

    /// Adds to the score.
    void SetShowScore(unsigned add);
    /// Shows this level's distance (units of 80 points) on top of the game's earlier levels.
    void SetShowDistance(int distance);
    /// Shows a bonus number for 1.2 s.
    void playBounds(int bonus);
    /// Rebuilds the power-up icons.
    void ShowIcon();
    /// The stamina bar's percent.
    void setPowerPercent(int percent) { m_iPowerPercent = percent; }
    int getPowerPercent() const { return m_iPowerPercent; }
    /// The score shown.
    int getScoreTotal() const { return m_iScoreTotal; }
    /// The distance shown, earlier levels included.
    int getShownDistance() const { return m_iShownDistance; }
    /// The bonus number last shown, and whether it still shows.
    int getShownBonus() const { return m_iShownBonus; }
    bool isBonusShowing() const;
    /// Where the score label sits, in the HUD's coordinates.
    engine::Vec2 getScoreLabelPosition() const;

private:
    CUILayer() = default;
    void __PlayBox(float dt);
    void __HideBounds(float dt);

    engine::LabelAtlas* m_pScoreLabel = nullptr;
    engine::LabelAtlas* m_pDistanceLabel = nullptr;
    engine::LabelAtlas* m_pBonusLabel = nullptr;
    int m_iScoreTotal = 0;
    int m_iDistanceBase = 0;
    int m_iShownDistance = 0;
    int m_iShownBonus = 0;
    int m_iPowerPercent = 100;
    CModalDialog* m_pModalDialog = nullptr;
};
