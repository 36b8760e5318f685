// The simulated player's shopping, through the game's own level-up and attribute rules.
#include "tools/progression/Spending.h"

namespace progression {

Spent spend(StructDef::SHERO& hero, int coinReserve)
{
    Spent out;
    for (;;) {
        AttributeSteps::Price price = AttributeSteps::levelPrice(hero.level);
        if (!price.gems && hero.coinmoney.getValue() - price.amount < coinReserve) break;
        if (AttributeSteps::levelUp(hero) != AttributeSteps::EOK) break;
        out.levels += 1;
        (price.gems ? out.gems : out.coins) += price.amount;
    }
    while (hero.leavesPoint > 0) {
        EAttribute pick = EATTR_COUNT;
        int lowest = AttributeSteps::kMaxStep;
        for (EAttribute a : kRaiseOrder) {
            int s = AttributeSteps::step(hero, a);
            if (s < lowest) {
                lowest = s;
                pick = a;
            }
        }
        if (pick == EATTR_COUNT || AttributeSteps::raise(hero, pick) != AttributeSteps::EOK) break;
        out.points += 1;
    }
    return out;
}

} // namespace progression
