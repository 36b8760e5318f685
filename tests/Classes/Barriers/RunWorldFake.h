// A small world of the barriers' and flies' own, standing in for the game layer: a plain map node and lists.
#pragma once

#include "Classes/Barriers/CBarrier.h"
#include "Classes/Flies/CHeroAround.h"
#include "Classes/World/IRunWorld.h"
#include "engine/scene/Node.h"

#include <algorithm>
#include <string>
#include <vector>

namespace worldtest {

/// Keeps the lists the world hands out and writes down what the HUD and the scene were told.
struct FakeRunWorld : IRunWorld {
    CHeroMain* hero = nullptr;
    BarrierList barriers;
    HeroAroundList companions;
    bool started = true;
    std::vector<int> ends;
    std::vector<unsigned> scores;
    std::vector<std::string> awards;
    int iconUpdates = 0;

    CHeroMain* getHeroMain() override { return hero; }
    BarrierList& getBarriersInScreen() override { return barriers; }
    HeroAroundList& getHeroAroundInScreen() override { return companions; }
    engine::TMXTiledMap* getTmxMap() override { return nullptr; }
    bool getIsGameStart() override { return started; }
    void hideGuanZi(float, float, engine::Node*) override {}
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
    void addHeroAround() override {}
    void addScoreForAward(const char* text, engine::Vec2) override { awards.emplace_back(text ? text : ""); }
    CBarrierFood* findFood(const std::function<bool(engine::Node*)>&) override { return nullptr; }
    engine::Node* foodNode(CBarrierFood*) override { return nullptr; }
    void showFoodHint(bool) override {}
    void showPowerUpIcons() override { ++iconUpdates; }
    void showScore(unsigned points) override { scores.push_back(points); }
    void showStamina(int) override {}
    void playBonus(int) override {}
    void endRun(int reason) override { ends.push_back(reason); }
};

} // namespace worldtest
