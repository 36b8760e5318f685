// Cost of one frame of timers and actions: N nodes each with a running action and a timer.
#include "engine/actions/Actions.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scheduler.h"
#include "engine/testing/Harness.h"

#include <benchmark/benchmark.h>

namespace {

using namespace engine;

// Times three loads on the engine's timers: stepping a scene full of busy nodes, adding and
// removing one timer per node, and filling then emptying a scheduler of its own. The first two
// build their nodes before the timed loop, so just the stepping or the scheduling is measured. The
// tick methods do next to nothing, which leaves the cost of the engine's own bookkeeping.
class Ticking : public Node {
public:
    static Ticking* create() { return createAutoreleased<Ticking>(); }
    void tick(float dt) { m_total += dt; }
    float m_total = 0;
};

void BM_FrameWithTimersAndActions(benchmark::State& state)
{
    Harness harness;
    Scene* scene = Scene::create();
    harness.runScene(scene);
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        // Intervals run from 0 for i = 0 up to 0.49 for i = 49, then repeat from i = 50. The two
        // moves cancel out after one second, so positions do not drift however long the loop runs.
        Ticking* node = Ticking::create();
        scene->addChild(node);
        node->runAction(RepeatForever::create(
            static_cast<ActionInterval*>(Sequence::create({MoveBy::create(0.5f, Vec2(10, 0)), MoveBy::create(0.5f, Vec2(-10, 0))}))));
        // Staggered intervals, so some fire every frame and some rarely.
        node->schedule(schedule_selector(Ticking::tick), 0.01f * static_cast<float>(i % 50));
    }
    for (auto _ : state) {
        harness.step(1);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FrameWithTimersAndActions)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

// One iteration covers 2000 calls, 1000 to schedule and 1000 to unschedule. Removing the timers
// inside the loop lets the next iteration start again without them.
void BM_ScheduleAndUnschedule(benchmark::State& state)
{
    Harness harness;
    Scene* scene = Scene::create();
    harness.runScene(scene);
    std::vector<Ticking*> nodes;
    for (int i = 0; i < 1000; ++i) {
        nodes.push_back(Ticking::create());
        scene->addChild(nodes.back());
    }
    for (auto _ : state) {
        for (Ticking* t : nodes) t->schedule(schedule_selector(Ticking::tick), 0.5f);
        for (Ticking* t : nodes) t->unschedule(schedule_selector(Ticking::tick));
    }
}
BENCHMARK(BM_ScheduleAndUnschedule)->Unit(benchmark::kMicrosecond);

struct Bare : Ref {
    void tick(float) {}
};

// A level being built and torn down: N targets each get a timer, then leave one at a time.
void BM_ScheduleAndTearDownTargets(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<Bare*> targets;
    for (int i = 0; i < n; ++i) targets.push_back(new Bare());
    for (auto _ : state) {
        // A new scheduler per iteration keeps leftovers of one pass out of the next; its creation
        // and release are part of the measured time.
        Scheduler* s = new Scheduler();
        for (Bare* t : targets) s->schedule(t, schedule_selector(Bare::tick), 0.5f, kRepeatForever, 0, false);
        for (Bare* t : targets) s->unscheduleAllForTarget(t);
        s->release();
    }
    // The targets came from plain new, so this drops the reference that each has held since
    // creation.
    for (Bare* t : targets) t->release();
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ScheduleAndTearDownTargets)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
