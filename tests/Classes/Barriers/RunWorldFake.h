// A small world of the barriers' and flies' own, standing in for the game layer: a plain map node and lists.
#pragma once

#include "Classes/Barriers/CBarrier.h"
#include "Classes/Flies/CHeroAround.h"
#include "Classes/World/EmptyRunWorld.h"

#include <algorithm>
#include <vector>

namespace worldtest {

/// The empty world with a player's fly, dropping what leaves its lists and writing down how the run ended.
struct FakeRunWorld : EmptyRunWorld {
    CHeroMain* hero = nullptr;
    std::vector<int> ends;

    CHeroMain* getHeroMain() override { return hero; }
    void removeBarrierInScreen(CBarrier* barrier) override
    {
        barriers.erase(std::remove_if(barriers.begin(), barriers.end(),
                                      [barrier](const engine::RefPtr<CBarrier>& b) { return b.get() == barrier; }),
                       barriers.end());
    }
    void removeHeroAroundInScreen(CHeroAround* companion) override
    {
        companions.erase(std::remove_if(companions.begin(), companions.end(),
                                        [companion](const engine::RefPtr<CHeroAround>& c) { return c.get() == companion; }),
                         companions.end());
    }
    void endRun(int reason) override { ends.push_back(reason); }
};

} // namespace worldtest
