// The lucky wheel: an arrow spins over the prize disc and stops in the sector of a prize already
// drawn and saved; the wheel takes every touch until the prize is shown, then any touch closes it.
#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"

#include <functional>

namespace engine {
class Sprite;
namespace ui {
class UILayer;
}
} // namespace engine

class TurnTable : public engine::Layer {
public:
    /// Rows of the sector tables: prize, start angle, end angle (degrees, clockwise), weight in percent.
    static const float kNormalRows[11][4];
    static const float kFirstRows[2][4];
    static constexpr int kNormalRowCount = 11;
    static constexpr int kFirstRowCount = 2;
    /// The tag and name the wheel has on its parent.
    static constexpr int kTag = 101;
    static constexpr const char* kName = "TurnTable";
    static constexpr float kSpinSeconds = 10.0f;

    /// The row a draw of 0 to 99 falls in: the first whose running sum of weights reaches it.
    static int rowForDraw(const float (*rows)[4], int rowCount, int draw);
    /// A draw of 0 to 99 from the game's random source.
    static int drawPercent();
    /// The arrow's final angle for a sector: twenty turns and 4° past a whole degree inside it.
    static float targetAngle(float start, float end, long draw);

    using PrizeHandler = std::function<void(int prize)>;

    static TurnTable* create(const char* disc, const char* arrow, const char* startButton);
    /// Stores the table and the handler and adds the wheel to `parent` at `zOrder` with kTag.
    void InitTurnTemp(const float (*rows)[4], int rowCount, engine::Node* parent, int zOrder, PrizeHandler handler);
    /// The row the spin stops in; drawn and saved by whoever sold the spin.
    void setResultRow(int row);
    int getResultRow() const { return resultRow; }

    bool ccTouchBegan(engine::Touch* touch) override;
    /// Claims every touch, as it does when one begins.
    bool wouldClaimTouchAt(const engine::Vec2&) const override { return true; }
    void ccTouchEnded(engine::Touch* touch) override;
    void keyBackClicked() override;
    void onEnter() override;
    void onExit() override;

    bool isSpinning() const { return spinning; }
    bool isDone() const { return done; }
    engine::Sprite* getArrow() const { return arrow; }
    engine::ui::Widget* getStartButton() const { return startButton; }

private:
    TurnTable() = default;
    bool __LoadResource(const char* disc, const char* arrowPicture, const char* startPicture);
    void __ButtentouchEvent(engine::ui::Widget* sender, engine::ui::TouchEventType type);
    void __Over();
    void GetMyProps(const char* picture);
    void __WillBack();

    const float (*rows)[4] = nullptr;
    int rowCount = 0;
    int resultRow = -1;
    PrizeHandler handler;
    engine::Sprite* arrow = nullptr;
    engine::ui::Widget* startButton = nullptr;
    engine::RefPtr<engine::ui::UILayer> buttonGroup;
    bool spinning = false;
    bool done = false;
    bool closeOnLift = false;
};
