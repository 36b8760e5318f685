// Rules several hazard kinds share: who a falling impact catches, companions killed on touch,
// what a spider's ram does to the player's fly, and how both spiders patrol.
#pragma once

#include "Classes/Data/TaskCounter.h"
#include "engine/base/Geometry.h"

class CBarrier;
class IRunWorld;
class CHero;
class CHeroAround;
class CHeroMain;

/// A companion a hazard may take: alive, free and running its own update.
bool isTakeable(CHeroAround* hero);

/// The fly a falling hazard's impact catches: the player's fly when it can be caught and touches
/// `hitRect`, else the first companion on the map, neither dying nor caught, standing inside it; null when none.
CHero* impactPrey(IRunWorld* world, const engine::Rect& hitRect);

/// The fly a falling ball (drip, rosin) takes: on its impact movement ("Animation2"), the impactPrey
/// of its drawn rectangle in the current run; null on any other movement or with no run.
CHero* fallingBallPrey(CBarrier* ball);

/// Kills with "cy1cmdeath1" every companion on the map that touches `hitRect`, takes part in the run
/// and is neither dying nor caught.
void killTouchingCompanions(IRunWorld* world, const engine::Rect& hitRect);

/// The touch kill of sewage and exhaust, with `hitRect` the hazard's rectangle: the player's fly dies when
/// it touches it (counted as `event`), in its own death movement or else in "cy1cmdeath1"; then the
/// companions touching it die. Nothing happens while the player's fly is untouchable or already gone.
void killTouchingFlies(IRunWorld* world, const engine::Rect& hitRect, ETaskEvent event, bool ownDeathMovement);

/// A spider's ram on the player's fly: sets `bumpSlide` from the fly's last drag step and quality,
/// stuns the fly (with its hit scores) when the step is long and the fly strong enough, and pushes it back
/// along the spider's heading. Returns whether the fly was stunned.
bool spiderRam(CHeroMain* hero, float spiderScale, const engine::Vec2& patrolStep, engine::Vec2& bumpSlide);

/// How both spiders walk their patrol circle: a heading held for 50 update steps, drifting with the
/// player's fly; a step back and a new heading when they stray out of the circle.
struct SpiderPatrol {
    /// Displacement per update step on the current heading.
    engine::Vec2 step;
    /// Update steps left on the current heading.
    float countdown = 0;

    /// One update step of the patrol of `spider`.
    void walk(CBarrier& spider, float dt);
    /// A new uniform random heading: the spider turns to it and `step` follows.
    void chooseHeading(CBarrier& spider, float dt);
};
