// How the simulated player spends what the runs pay: level-ups first, then the attribute points.
#pragma once

#include "Classes/Data/AttributeSteps.h"
#include "Classes/Data/StructDef.h"

#include <vector>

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
    int props = 0;
};

/// One prop as the shop sells it.
struct PropOffer {
    PROP prop;
    int price;
    bool inGems;
};

/// The pieces of `prop` the fly holds (0 for the wheel spin, which is no counter).
int held(const StructDef::SHERO& hero, PROP prop);

/// Buys every level-up the purse pays for (coins, or gems from the gem level on), keeping
/// `coinReserve` coins back, then spends every point, one at a time, on the lowest attribute (ties
/// in kRaiseOrder). All prices and steps come from AttributeSteps.
Spent spend(StructDef::SHERO& hero, int coinReserve = 0);

/// Buys one piece of each offer, in the order given, that the fly holds none of and the purse pays
/// for (gems or coins, as the offer says); a prop it cannot pay for is passed over, not waited for.
Spent buyProps(StructDef::SHERO& hero, const std::vector<PropOffer>& offers);

} // namespace progression
