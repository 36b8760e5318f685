// How the simulated player spends what the runs pay: level-ups first, then the attribute points.
#pragma once

#include "Classes/Data/AttributeSteps.h"
#include "Classes/Data/StructDef.h"

namespace progression {

/// The order ties are broken in when two attributes stand at the same step: stamina first, since
/// running dry ends most lost runs, then what refills it, then the rest.
constexpr EAttribute kRaiseOrder[EATTR_COUNT] = {EATTR_MAX_LEFE, EATTR_RECOVER, EATTR_KEEP,
                                                 EATTR_EAT_SPEED, EATTR_CONTROL, EATTR_QUALITY};

/// What one shopping trip bought.
struct Spent {
    int levels = 0;
    int coins = 0;
    int gems = 0;
    int points = 0;
};

/// Buys every level-up the purse pays for (coins, or gems from the gem level on), keeping
/// `coinReserve` coins back, then spends every point, one at a time, on the lowest attribute (ties
/// in kRaiseOrder). All prices and steps come from AttributeSteps.
Spent spend(StructDef::SHERO& hero, int coinReserve = 0);

} // namespace progression
