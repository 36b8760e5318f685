// Attribute steps and level prices: whole numbers from the profile's fields, never from shown text.
#include "Classes/Data/AttributeSteps.h"

#include <cmath>

namespace AttributeSteps {

namespace {

// Default value and change per step of each attribute, in list order.
struct Rule {
    // The value at step 1, which is also the value at which step() reports 1.
    double base;
    double perStep;
};
// Rows are indexed by EAttribute, so their order must follow the enum. A negative perStep makes
// the value fall as the step rises: row 3 goes from 10.0 at step 1 to 10.0 - 49 * 0.1 = 5.1 at
// step 50.
const Rule kRules[EATTR_COUNT] = {
    {51.0, 0.5}, {200.0, 4.0}, {50.0, 2.0}, {10.0, -0.1}, {236.0, -4.0}, {5.0, 0.1},
};

double valueOf(const StructDef::SHERO& hero, EAttribute attribute)
{
    switch (attribute) {
    case EATTR_QUALITY: return hero.quality;
    case EATTR_MAX_LEFE: return hero.maxLefe;
    case EATTR_RECOVER: return hero.recoverPower;
    case EATTR_KEEP: return hero.keepPower;
    case EATTR_CONTROL: return hero.autoControl;
    case EATTR_EAT_SPEED: return hero.fEatSpeed;
    default: return 0;
    }
}

bool known(EAttribute attribute) { return attribute >= 0 && attribute < EATTR_COUNT; }

} // namespace

int step(const StructDef::SHERO& hero, EAttribute attribute)
{
    if (!known(attribute)) return 0;
    const Rule& rule = kRules[attribute];
    // A maxLefe of 208 gives (208 - 200) / 4 = 2 steps above the default, which is reported as
    // step 3.
    double steps = std::round((valueOf(hero, attribute) - rule.base) / rule.perStep);
    // A hand-edited file can hold anything; keep the number inside what an int carries.
    if (!(steps > -1e6)) steps = -1e6;
    // The lower test is written negated so that NaN, which fails every comparison, also becomes
    // -1e6; casting NaN to int would be undefined.
    if (steps > 1e6) steps = 1e6;
    return static_cast<int>(steps) + 1;
}

void setStep(StructDef::SHERO& hero, EAttribute attribute, int s)
{
    if (!known(attribute)) return;
    const Rule& rule = kRules[attribute];
    // This inverts step(): s = 3 for maxLefe gives 200 + 2 * 4 = 208. The range of s is not
    // checked here; raise() keeps it at kMaxStep or below.
    double value = rule.base + (s - 1) * rule.perStep;
    switch (attribute) {
    case EATTR_QUALITY: hero.quality = static_cast<float>(value); break;
    case EATTR_MAX_LEFE: hero.maxLefe = static_cast<std::int32_t>(std::lround(value)); break;
    case EATTR_RECOVER: hero.recoverPower = static_cast<float>(value); break;
    case EATTR_KEEP: hero.keepPower = static_cast<float>(value); break;
    case EATTR_CONTROL: hero.autoControl = static_cast<float>(value); break;
    case EATTR_EAT_SPEED: hero.fEatSpeed = static_cast<float>(value); break;
    default: break;
    }
}

Price levelPrice(int level)
{
    // The first coin brackets rise without a drop: level 12 costs 1200, 13 costs 1400, 24 costs
    // 3600 and 25 costs 3900.
    if (level >= 1 && level <= 12) return {100 * level, false};
    if (level >= 13 && level <= 24) return {200 * level - 1200, false};
    if (level >= 25 && level < kGemLevel) return {300 * level - 3600, false};
    if (level >= kGemLevel && level <= kMaxLevel) return {20, true};
    return {88888888, level >= kGemLevel};
}

EResult raise(StructDef::SHERO& hero, EAttribute attribute)
{
    // This must come first, because step() returns 0 for an unknown attribute and that would pass
    // the maximum test below.
    if (!known(attribute)) return EMAX_STEP;
    int s = step(hero, attribute);
    if (s >= kMaxStep) return EMAX_STEP;
    if (hero.leavesPoint <= 0) return ENO_POINTS;
    // Both refusals are behind us here, so a point is taken only when the step is really raised.
    hero.leavesPoint -= 1;
    setStep(hero, attribute, s + 1);
    return EOK;
}

EResult levelUp(StructDef::SHERO& hero)
{
    if (hero.level >= kMaxLevel) return EMAX_LEVEL;
    // The price belongs to the level being left: going from 39 to 40 costs 8100 coins, from 40 to
    // 41 costs 20 gems.
    Price price = levelPrice(hero.level);
    CEncryptValue<int>& purse = price.gems ? hero.jewel : hero.coinmoney;
    if (purse.getValue() < price.amount) return price.gems ? ENO_GEMS : ENO_COINS;
    purse.offset(-price.amount);
    hero.level += 1;
    hero.leavesPoint += kPointsPerLevel;
    return EOK;
}

} // namespace AttributeSteps
