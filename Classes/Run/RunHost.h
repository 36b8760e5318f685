// What the lower layers of a run (the game layer, the HUD) reach of the layers above them (the HUD,
// the game scene) without including them: the game scene installs the real host when it is first built.
#pragma once

#include "engine/base/Geometry.h"

namespace engine {
class Node;
}

class RunHost {
public:
    virtual ~RunHost() = default;

    /// The HUD of the running game, which award labels fly up to; null without one.
    virtual engine::Node* hud() = 0;
    /// Where the HUD's score label stands, in the HUD's space.
    virtual engine::Vec2 scoreLabelPosition() = 0;
    /// The distance flown in this level, in units of 80 points.
    virtual void showDistance(int units) = 0;
    virtual void addScore(unsigned points) = 0;
    virtual void showPowerUpIcons() = 0;
    virtual void showStamina(int percent) = 0;
    virtual void playBonus(int bonus) = 0;
    /// The run has ended for `reason`: the revive offer.
    virtual void runOver(int reason) = 0;
    /// The fly has left the end of the level.
    virtual void levelCompleted() = 0;
    /// Whether the run may be paused now.
    virtual bool pauseAllowed() = 0;

    /// Installs the host (not owned; it outlives every game layer). Null uninstalls.
    static void install(RunHost* host);
    /// The installed host, or null while none is: the layer then shows nothing of its own.
    static RunHost* get();
};
