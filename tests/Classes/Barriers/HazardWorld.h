// A still running level with one hazard of kind T placed by hand, for the hazards' scenario tests.
#pragma once

#include <string>

// The game's hand-written maps, found next to this file's folder.
inline std::string hazardTestData()
{
    std::string file = __FILE__;
    return file.substr(0, file.rfind("tests/Classes/")) + "tests/Classes/Run/data/";
}
#define GAME_TEST_DATA hazardTestData()
#include "tests/Classes/Flies/FlyWorld.h"

#include "Classes/Flies/CHeroAround.h"
#include "Classes/View/VisibleRect.h"
#include "engine/audio/AudioEngine.h"
#include "tests/Classes/Barriers/TaskSlot.h"

#include <cmath>

namespace hazardtest {

/// The run of an empty map with the world standing still, companions parked, and the task slot
/// counting `taskEvent`; `place` puts one T, made from `animation`, where a test wants it.
template <class T>
struct HazardWorld : flytest::FlyWorld {
    engine::RefPtr<T> placed;
    engine::Vec2 home;

    void startHazardRun(int taskEvent)
    {
        startRun(flytest::kEmptyMap);
        // A still map keeps the distances the tests set.
        hero->setSpeed(0);
        countTask(taskEvent);
        parkCompanions();
    }

    // The screen point as a whole-point map position, so set distances are exact.
    engine::Vec2 at(float sx, float sy) const
    {
        engine::Vec2 p = map()->convertToNodeSpace(engine::Vec2(sx, sy));
        return engine::Vec2(std::round(p.x), std::round(p.y));
    }
    T* placeKind(const char* animation, engine::Vec2 p)
    {
        T* s = T::create(animation);
        EXPECT_NE(s, nullptr);
        if (!s) return nullptr;
        s->setPosition(p);
        s->setDownOrder(5);
        s->setUpOrder(10000);
        map()->addChild(s, 5);
        layer()->getBarriersInScreen().emplace_back(s);
        placed.reset(s);
        home = p;
        return s;
    }
    // Companions stand still out of the way, not taking part, unless a test brings one in.
    void parkCompanions()
    {
        float y = 40;
        for (auto& c : layer()->getHeroAroundInScreen()) {
            c->setPosition(at(40, y));
            c->setIsCanCalUpdateSelf(false);
            y += 60;
        }
    }
    // Companion `i`, taking part again, at `p`.
    CHeroAround* bring(std::size_t i, engine::Vec2 p) const
    {
        CHeroAround* c = layer()->getHeroAroundInScreen().at(i).get();
        c->setIsCanCalUpdateSelf(true);
        c->setPosition(p);
        return c;
    }
    static void countTask(int event) { tasktest::trackInFirstSlot(event); }
    static int taskCount() { return tasktest::firstSlotCount(); }
    // Plays until `done` holds; false when it never does within `frames`.
    template <class F> bool playUntil(F done, int frames = 600)
    {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            harness.step(1);
        }
        return done();
    }
};

/// Whether the effect with this id was started and not stopped since.
inline bool effectStillPlaying(unsigned int id)
{
    bool on = false;
    for (const auto& e : engine::AudioEngine::getInstance()->recorded()) {
        if (e.id != id) continue;
        if (e.action == "playEffect") on = true;
        if (e.action == "stopEffect") on = false;
    }
    return on;
}

/// The id of the last start of `file` as an effect, 0 when it never started.
inline unsigned int lastEffectId(const std::string& file)
{
    unsigned int id = 0;
    for (const auto& e : engine::AudioEngine::getInstance()->recorded())
        if (e.action == "playEffect" && e.path == file) id = e.id;
    return id;
}

} // namespace hazardtest
