// Contact rules several hazard kinds share: who a falling impact catches, companions killed on touch,
// and what a spider's ram does to the player's fly.
#pragma once

#include "engine/base/Geometry.h"

class CGameLayer;
class CHero;
class CHeroMain;

/// The fly a falling hazard's impact catches: the player's fly when it can be caught and touches
/// `hitRect`, else the first companion on the map, neither dying nor caught, standing inside it; null when none.
CHero* impactPrey(CGameLayer* layer, const engine::Rect& hitRect);

/// Kills with "cy1cmdeath1" every companion on the map that touches `hitRect`, takes part in the run
/// and is neither dying nor caught.
void killTouchingCompanions(CGameLayer* layer, const engine::Rect& hitRect);

/// A spider's ram on the player's fly: sets `bumpSlide` from the fly's last drag step and quality,
/// stuns the fly (with its hit scores) when the step is long and the fly strong enough, and pushes it back
/// along the spider's heading. Returns whether the fly was stunned.
bool spiderRam(CHeroMain* hero, float spiderScale, const engine::Vec2& patrolStep, engine::Vec2& bumpSlide);
