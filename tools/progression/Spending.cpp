// The simulated player's shopping, through the game's own level-up and attribute rules.
#include "tools/progression/Spending.h"

namespace progression {

Spent spend(StructDef::SHERO& hero, int coinReserve)
{
    Spent out;
    for (;;) {
        AttributeSteps::Price price = AttributeSteps::levelPrice(hero.level);
        // The reserve binds coin prices only: with 100 coins, a reserve of 30 and a price of 80,
        // 20 would remain, so buying stops. A gem price is left to levelUp, whose refusal ends the
        // loop.
        if (!price.gems && hero.coinmoney.getValue() - price.amount < coinReserve) break;
        if (AttributeSteps::levelUp(hero) != AttributeSteps::EOK) break;
        out.levels += 1;
        (price.gems ? out.gems : out.coins) += price.amount;
    }
    while (hero.leavesPoint > 0) {
        EAttribute pick = EATTR_COUNT;
        // Starting at the cap with a strict comparison leaves out attributes already at kMaxStep
        // and lets the earlier one in kRaiseOrder win a tie.
        int lowest = AttributeSteps::kMaxStep;
        for (EAttribute a : kRaiseOrder) {
            int s = AttributeSteps::step(hero, a);
            if (s < lowest) {
                lowest = s;
                pick = a;
            }
        }
        // No pick means every attribute is at the cap; leaving here keeps unspendable points from
        // looping forever.
        if (pick == EATTR_COUNT || AttributeSteps::raise(hero, pick) != AttributeSteps::EOK) break;
        out.points += 1;
    }
    return out;
}

namespace {

// Points into `hero` itself, so buyProps can add through it; null marks a prop without a counter.
std::int32_t* counter(StructDef::SHERO& hero, PROP prop)
{
    switch (prop) {
    case PROP_XINGDONGLIYAO: return &hero.xingdongliyao;
    case PROP_WUDIDAOJU: return &hero.wudidaoju;
    case PROP_SHOUHU: return &hero.shouhu;
    case PROP_KUAIDAOWANLI: return &hero.kuaidaowanli;
    case PROP_CHIHUOZHENGSHU: return &hero.chihuozhengshu;
    default: return nullptr;
    }
}

} // namespace

int held(const StructDef::SHERO& hero, PROP prop)
{
    StructDef::SHERO copy = hero;
    std::int32_t* c = counter(copy, prop);
    return c ? *c : 0;
}

Spent buyProps(StructDef::SHERO& hero, const std::vector<PropOffer>& offers)
{
    Spent out;
    for (const PropOffer& offer : offers) {
        std::int32_t* c = counter(hero, offer.prop);
        // A second offer of the same prop is skipped too, as its counter is then already 1.
        if (!c || *c > 0 || offer.price <= 0) continue;
        CEncryptValue<int>& purse = offer.inGems ? hero.jewel : hero.coinmoney;
        if (purse.getValue() < offer.price) continue;
        purse = purse.getValue() - offer.price;
        (offer.inGems ? out.gems : out.coins) += offer.price;
        *c += 1;
        out.props += 1;
    }
    return out;
}

} // namespace progression
