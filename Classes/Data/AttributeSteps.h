// The fly's six attributes as whole steps from 1 to 50, and the price of the next player level.
#pragma once

#include "Classes/Data/StructDef.h"

/// The attributes in the order the attribute dialog lists them.
enum EAttribute : int {
    EATTR_QUALITY = 0,
    EATTR_MAX_LEFE = 1,
    EATTR_RECOVER = 2,
    EATTR_KEEP = 3,
    EATTR_CONTROL = 4,
    EATTR_EAT_SPEED = 5,
    EATTR_COUNT = 6,
};

namespace AttributeSteps {

/// The highest step of an attribute.
constexpr int kMaxStep = 50;
/// The highest player level.
constexpr int kMaxLevel = 60;
/// Attribute points one level-up gives.
constexpr int kPointsPerLevel = 5;
/// From this level on a level-up is paid in gems.
constexpr int kGemLevel = 40;

/// The step (1 for the default) of `attribute` in `hero`, rounded to the nearest whole step so a
/// value a float cannot hold exactly (5.6 eating speed) never reads one step short.
int step(const StructDef::SHERO& hero, EAttribute attribute);
/// The bar of a step, in percent.
inline int barPercent(int step) { return step * 2; }
/// Sets `attribute` of `hero` to the value of `step`, computed from the default, so steps never drift.
void setStep(StructDef::SHERO& hero, EAttribute attribute, int step);

/// The price of a level-up from `level`: coins below kGemLevel, gems from it.
struct Price {
    int amount = 0;
    bool gems = false;
};
Price levelPrice(int level);

/// Why a step or a level-up was refused, or EOK.
enum EResult { EOK, EMAX_STEP, ENO_POINTS, EMAX_LEVEL, ENO_COINS, ENO_GEMS };

/// Spends one point on one step of `attribute`; changes nothing when refused.
EResult raise(StructDef::SHERO& hero, EAttribute attribute);
/// Pays for one level and adds its points; changes nothing when refused.
EResult levelUp(StructDef::SHERO& hero);

} // namespace AttributeSteps
