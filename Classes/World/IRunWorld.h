// The narrow view of a running level that flies and barriers act on, so neither reaches up to the layers and scenes that own them.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"

#include <functional>
#include <vector>

namespace engine {
class Node;
class TMXTiledMap;
} // namespace engine

class CBarrier;
class CBarrierFood;
class CHero;
class CHeroAround;
class CHeroMain;

/// What holds a fly (a web, a spider, a frog's tongue); a fly that leaves the level lets go of its holder.
class IFlyHolder {
public:
    /// The fly held, or null to let go.
    virtual void setEatedBarrier(CHero* hero) = 0;

protected:
    ~IFlyHolder() = default;
};

/// The level being played as its flies and barriers see it. The game layer is the real one; tests may
/// set a small one of their own.
class IRunWorld {
public:
    /// A retained list of barriers.
    using BarrierList = std::vector<engine::RefPtr<CBarrier>>;
    /// A retained list of companions.
    using HeroAroundList = std::vector<engine::RefPtr<CHeroAround>>;

    virtual ~IRunWorld() = default;

    /// The level being played, or null between levels.
    static IRunWorld* current();
    /// Makes `world` (not owned) the level being played; null when it ends.
    static void setCurrent(IRunWorld* world);
    /// The player's fly of the level being played, or null.
    static CHeroMain* currentHero();

    /// The player's fly (not owned), or null.
    virtual CHeroMain* getHeroMain() = 0;
    /// Barriers in the scene, updated every frame.
    virtual BarrierList& getBarriersInScreen() = 0;
    /// The companions on the map.
    virtual HeroAroundList& getHeroAroundInScreen() = 0;
    /// The level's map, the parent of every world object, or null.
    virtual engine::TMXTiledMap* getTmxMap() = 0;
    /// Whether the run loop runs.
    virtual bool getIsGameStart() = 0;
    /// Undoes the last move of an actor that has entered a pipe's end cap.
    virtual void hideGuanZi(float dx, float dy, engine::Node* actor) = 0;
    /// Drops a barrier from the in-screen list (it has left the level).
    virtual void removeBarrierInScreen(CBarrier* barrier) = 0;
    /// Drops a companion from the companion list.
    virtual void removeHeroAroundInScreen(CHeroAround* hero) = 0;
    /// Adds one companion fly off the trailing edge.
    virtual void addHeroAround() = 0;
    /// A floating digit label at a map-local point.
    virtual void addScoreForAward(const char* text, engine::Vec2 point) = 0;
    /// The first food in the scene, in list order, whose node passes `pick`; null when none does.
    virtual CBarrierFood* findFood(const std::function<bool(engine::Node* food)>& pick) = 0;
    /// The node of a food, for following it on the map.
    virtual engine::Node* foodNode(CBarrierFood* food) = 0;
    /// Shows or hides the tutorial's hint about food, when one is up.
    virtual void showFoodHint(bool show) = 0;

    /// The HUD: the power-up icons follow the fly's flags again.
    virtual void showPowerUpIcons() = 0;
    /// The HUD: adds `points` to the shown score.
    virtual void showScore(unsigned points) = 0;
    /// The HUD: the stamina bar at `percent`.
    virtual void showStamina(int percent) = 0;
    /// The HUD: the bonus counter bounces with `bonus`.
    virtual void playBonus(int bonus) = 0;
    /// The game scene: the run ends for `reason` (the scene's over reasons).
    virtual void endRun(int reason) = 0;
};
