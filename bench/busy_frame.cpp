// Cost of one frame of a busy run: the fly, two companions, about 60 barriers in the scene and 500
// to 100,000 waiting further along the level; logic alone, and logic with drawing offscreen. A
// frame should cost the same however many wait.
#include "Classes/Data/UtilTools.h"
#include "Classes/Flies/CHeroMain.h"
#include "Classes/Run/CGameLayer.h"
#include "Classes/Run/CGameManager.h"
#include "Classes/Run/CMainGameScene.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/RefPtr.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "bench/BenchAssets.h"
#include "engine/testing/Harness.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

// Paths below roles/ without the .ExportJson ending, which prepare() adds; it returns false at the
// first one that does not load.
const char* const kAnimations[] = {"hero/cy1cmstandby", "chishidaojishi/chishidaojishi", "food/fish/fish",
                                   "food/rou/rou",      "cycmhuangcang/cycmhuangcang",   "wushui/wushui",
                                   "xiangwei/xiangwei", "qingwa/qingwa",                 "pengzhuangtexiao/pengzhuangtexiao"};

/// A level 80,000 points long: 60 things within the first two screens, `waiting` (a multiple of
/// 500) spread over the rest.
std::string writeBusyMap(const std::string& dir, int waiting)
{
    // Whole division: 500 gives 1, 100,000 gives 200, and 750 would still give 1, hence the
    // multiple of 500.
    const int scale = waiting / 500;
    std::string path = dir + "busy.tmx";
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return {};
    std::fprintf(f, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<map version=\"1.10\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\"2000\" "
                    "height=\"12\" tilewidth=\"40\" tileheight=\"40\" infinite=\"0\" nextlayerid=\"5\" nextobjectid=\"1\">\n");
    int id = 1;
    // Writes one object group. Near objects start at x = 300 and share 1200 points, far ones start
    // at 3000 and share 76,000; y cycles through five rows, dy apart. Groups and objects draw from
    // the same id counter, so no id repeats.
    auto group = [&](const char* name, const char* props, int near, int far, float y0, float dy) {
        std::fprintf(f, " <objectgroup id=\"%d\" name=\"%s\">\n%s", id++, name, props);
        for (int i = 0; i < near; ++i) {
            std::fprintf(f, "  <object id=\"%d\" x=\"%d\" y=\"%.0f\"><point/></object>\n", id++, 300 + i * 1200 / near,
                         y0 + dy * static_cast<float>(i % 5));
        }
        for (int i = 0; i < far; ++i) {
            // The product needs 64 bits: with 100,000 waiting the first group has 50,000 far
            // objects, and 49,999 * 76,000 is about 3.8 billion, beyond a 32-bit int. That last
            // object lands at x = 78,998, still inside the 2000 * 40 = 80,000 points of the map.
            std::fprintf(f, "  <object id=\"%d\" x=\"%lld\" y=\"%.0f\"><point/></object>\n", id++,
                         3000 + static_cast<long long>(i) * 76000 / far,
                         y0 + dy * static_cast<float>(i % 5));
        }
        std::fprintf(f, " </objectgroup>\n");
    };
    // The near counts of the four groups add up to 60 and the far counts to 500 per unit of scale.
    // The build benchmark counts on that 60 for its items.
    group("xw", "", 30, 250 * scale, 60, 30);
    group("fish", "  <properties><property name=\"eng\" value=\"200\"/><property name=\"name\" value=\"fish\"/></properties>\n",
          15, 125 * scale, 330, 20);
    group("rou", "  <properties><property name=\"eng\" value=\"160\"/><property name=\"name\" value=\"rou\"/></properties>\n",
          10, 75 * scale, 360, 20);
    group("qw", "", 5, 50 * scale, 420, 0);
    std::fprintf(f, "</map>\n");
    std::fclose(f);
    return path;
}

// One busy game, used in the order prepare(), build(), tearDown(). The harness is declared first,
// so it is constructed before the hero and the map path and destroyed after them.
struct BusyRun {
    engine::Harness harness{engine::Size(1280, 768)};
    engine::RefPtr<CHeroMain> hero;

    std::string map;

    /// Loads the animations, sets the profile up and writes the level; builds nothing yet.
    bool prepare(int waiting)
    {
        engine::AudioEngine::getInstance()->useRecordingBackend();
        for (const char* a : kAnimations) {
            std::string entry = a;
            std::string file = "roles/" + entry + ".ExportJson";
            if (!engine::ArmatureDataManager::getInstance()->addArmatureFileInfo(file)) return false;
        }
        UtilTools::setIntegerForKey("es", 0);
        UtilTools::setIntegerForKey("test", 1);
        UtilTools::setIntegerForKey("nl", 1);
        UtilTools::setIntegerForKey("ln", 9);
        CGameManager* gm = CGameManager::getInstance();
        gm->setDiection(1);
        gm->setIsSpecailLevel(false);
        gm->setIsChanllengeLevel(false);
        gm->setDifficulty(EDIFFICULTY_EASY);
        hero.reset(CHeroMain::create("cy1cmstandby"));
        if (!hero) return false;
        gm->setHeroMain(hero.get());
        // The path comes back empty when the file cannot be opened, and that makes prepare() fail.
        map = writeBusyMap(harness.writableDir(), waiting);
        return !map.empty();
    }

    /// Builds the level and shows its first frame.
    bool build()
    {
        engine::Scene* scene = CMainGameScene::sceneWithMapFile(map);
        if (!scene) return false;
        harness.runScene(scene);
        harness.step(1);
        return CGameManager::getInstance()->getGameLayer() != nullptr;
    }

    /// Replaces the level with an empty scene and lets it go.
    void tearDown()
    {
        engine::Director::getInstance()->replaceScene(engine::Scene::create());
        harness.step(2);
    }

    // Returns true only once the layer reports the game as started, so the loops that follow do
    // not time the entrance.
    bool start(int waiting)
    {
        if (!prepare(waiting) || !build()) return false;
        harness.stepSeconds(2.2f);  // the HUD's delay and the fly's entrance
        CGameLayer* layer = CGameManager::getInstance()->getGameLayer();
        return layer && layer->getIsGameStart();
    }

    /// Keeps the scene as it was built: the world still and the fly fed.
    void holdStill()
    {
        // Called before each timed step, so a late iteration meets the same scene as the first.
        // The property is fetched into a local, so the change counts only once it is set back.
        hero->setSpeed(0);
        StructDef::SHERO p = hero->getProperty();
        p.lefe = p.maxLefe;
        hero->setProperty(p);
    }

    // Runs after a failed start too. The level goes first, then the manager's plain pointer to the
    // hero is cleared, and only then is the hero let go, so the manager is not left pointing at a
    // released one.
    ~BusyRun()
    {
        tearDown();
        CGameManager::getInstance()->setHeroMain(nullptr);
        hero.reset();
        engine::AudioEngine::getInstance()->setBackend(nullptr);
    }
};

// Read after the loop, so the counters show the state the last frame left; without a layer they
// are left out. A steady in_scene beside a growing waiting is what makes the timings comparable.
void reportCounts(benchmark::State& state)
{
    CGameLayer* layer = CGameManager::getInstance()->getGameLayer();
    if (!layer) return;
    state.counters["in_scene"] = static_cast<double>(layer->getBarriersInScreen().size());
    state.counters["waiting"] = static_cast<double>(layer->getAllBarriers().size());
    state.counters["companions"] = static_cast<double>(layer->getHeroAroundInScreen().size());
}

// No renderer is given to the harness here, so the step is timed without offscreen drawing.
// Start-up happens before the loop and is not timed.
void BM_BusyFrameLogic(benchmark::State& state)
{
    if (!bench::assetsFound(state)) return;
    BusyRun run;
    if (!run.start(static_cast<int>(state.range(0)))) {
        state.SkipWithError("the busy level did not start");
        return;
    }
    for (auto _ : state) {
        run.holdStill();
        run.harness.step(1);
    }
    reportCounts(state);
}
BENCHMARK(BM_BusyFrameLogic)->Arg(500)->Arg(5000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Building a level and tearing it down again should cost the same per object at any size.
void BM_BusyLevelBuildAndTeardown(benchmark::State& state)
{
    if (!bench::assetsFound(state)) return;
    BusyRun run;
    const int waiting = static_cast<int>(state.range(0));
    // Done once, outside the loop: loading animations and writing the map are not part of the
    // time, while each iteration builds the scene from the map file again.
    if (!run.prepare(waiting)) {
        state.SkipWithError("the busy level was not written");
        return;
    }
    for (auto _ : state) {
        if (!run.build()) {
            state.SkipWithError("the busy level did not build");
            return;
        }
        run.tearDown();
    }
    // Items are the far objects plus the 60 near ones, 560 per iteration for 500 waiting, so the
    // rate can be compared across sizes.
    state.SetItemsProcessed(state.iterations() * (waiting + 60));
}
BENCHMARK(BM_BusyLevelBuildAndTeardown)->Arg(500)->Arg(5000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_BusyFrameLogicAndDrawing(benchmark::State& state)
{
    if (!bench::assetsFound(state)) return;
    BusyRun run;
    if (!run.start(500)) {
        state.SkipWithError("the busy level did not start");
        return;
    }
    auto renderer = engine::SdlRenderer::createOffscreen(1280, 768);
    if (!renderer) {
        state.SkipWithError("no offscreen renderer");
        return;
    }
    // The harness gets a plain pointer. The renderer is declared after the run and so destroyed
    // before it, while the run's destructor still steps two frames; the pointer must therefore be
    // cleared after the loop.
    run.harness.setRenderer(renderer.get());
    for (auto _ : state) {
        run.holdStill();
        renderer->beginFrame();
        run.harness.step(1);
        // Flushing inside the loop keeps the cost of batched drawing in the frame that caused it.
        renderer->flush();
    }
    run.harness.setRenderer(nullptr);
    reportCounts(state);
}
BENCHMARK(BM_BusyFrameLogicAndDrawing)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
