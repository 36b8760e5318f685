// The null twin of the run world: a level with nothing in it, for small worlds of tests and tools to build on.
#pragma once

#include "Classes/World/IRunWorld.h"

/// No fly and no map; the two lists are its own and start empty; the HUD and the scene are told nothing.
/// It keeps whatever is put into its lists: a world that watches barriers or companions leave overrides the
/// removals. Header-only, so it needs the barriers and flies only where one is made.
class EmptyRunWorld : public IRunWorld {
public:
    CHeroMain* getHeroMain() override { return nullptr; }
    BarrierList& getBarriersInScreen() override { return barriers; }
    HeroAroundList& getHeroAroundInScreen() override { return companions; }
    engine::TMXTiledMap* getTmxMap() override { return nullptr; }
    /// The run loop is taken to run.
    bool getIsGameStart() override { return true; }
    void hideGuanZi(float, float, engine::Node*) override {}
    void removeBarrierInScreen(CBarrier*) override {}
    void removeHeroAroundInScreen(CHeroAround*) override {}
    void addHeroAround() override {}
    void addScoreForAward(const char*, engine::Vec2) override {}
    /// No food is looked for.
    CBarrierFood* findFood(const std::function<bool(engine::Node* food)>&) override { return nullptr; }
    engine::Node* foodNode(CBarrierFood*) override { return nullptr; }
    void showFoodHint(bool) override {}
    void showPowerUpIcons() override {}
    void showScore(unsigned) override {}
    void showStamina(int) override {}
    void playBonus(int) override {}
    void endRun(int) override {}

protected:
    BarrierList barriers;
    HeroAroundList companions;
};
