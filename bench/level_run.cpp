// Cost of a level as a player meets it: loading it through the level loading scene, and flying a
// whole level headless with the autopilot; the process's peak memory is reported with both.
#include "Classes/Flies/CHeroMain.h"
#include "Classes/Run/CGameLayer.h"
#include "Classes/Run/CGameManager.h"
#include "Classes/Run/CLevelLoadingScene.h"
#include "Classes/Run/CMainGameScene.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/platform/Random.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Director.h"
#include "bench/BenchAssets.h"
#include "engine/testing/Harness.h"
#include "platform/desktop/Autopilot.h"
#include "platform/desktop/GameStart.h"
#include "platform/desktop/HeadlessRun.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <memory>

namespace {

double peakResidentMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// One game of one level, from the level dialog's start to the level's first frame.
struct LevelGame {
    engine::Harness harness{engine::Size(1280, 768)};

    explicit LevelGame(int level, int difficulty)
    {
        engine::AudioEngine::getInstance()->setBackend(std::make_unique<engine::SilentAudioBackend>());
        engine::DesktopOptions options;
        options.level = level;
        options.difficulty = difficulty;
        std::string error;
        if (flyfeast::prepareGame(options, error)) harness.runScene(flyfeast::levelLoadingSceneFor(options));
    }
    ~LevelGame()
    {
        flyfeast::shutDownGame();
        engine::AudioEngine::getInstance()->setBackend(nullptr);
    }

    /// Steps through the level loading scene; false when no level came of it.
    bool load()
    {
        for (int i = 0; i < 1200; ++i) {
            flyfeast::finishLevelLoads(flyfeast::runningLevelLoadingScene());
            if (!flyfeast::runningLevelLoadingScene() && CGameManager::getInstance()->getMainGameScene()) return true;
            harness.step(1);
        }
        return false;
    }
};

// Wall time from the level loading scene's start to the level's first frame. The caches are
// emptied between iterations, so pictures, animations and the map are decoded again each time.
void BM_LevelLoad(benchmark::State& state)
{
    if (!bench::assetsFound(state)) return;
    const int level = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto game = std::make_unique<LevelGame>(level, 0);
        state.ResumeTiming();
        if (!game->load()) {
            state.SkipWithError("the level did not load");
            return;
        }
        state.PauseTiming();
        // One frame drawn offscreen, so the memory counted holds the uploaded pictures too.
        if (auto renderer = engine::SdlRenderer::createOffscreen(1280, 768)) {
            renderer->beginFrame(engine::Color4B(0, 0, 0, 255));
            engine::Director::getInstance()->drawScene(*renderer);
            renderer->flush();
        }
        game.reset();
        state.ResumeTiming();
    }
    state.counters["peak_rss_mb"] = peakResidentMegabytes();
}
BENCHMARK(BM_LevelLoad)->Arg(1)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// A whole easy level flown headless by the autopilot, as the level checks and tests do.
void BM_HeadlessLevel(benchmark::State& state)
{
    if (!bench::assetsFound(state)) return;
    const int level = static_cast<int>(state.range(0));
    int frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto game = std::make_unique<LevelGame>(level, 0);
        if (!game->load()) {
            state.SkipWithError("the level did not load");
            return;
        }
        engine::Random::srand48(1);
        flyfeast::Autopilot pilot;
        CMainGameScene* scene = CGameManager::getInstance()->getMainGameScene();
        state.ResumeTiming();
        for (frames = 0; frames < 200 * 60; ++frames) {
            pilot.step();
            game->harness.step(1);
            if (scene->getOverSuccessCount() > 0 || scene->getOverCount() > 0) break;
        }
        state.PauseTiming();
        game.reset();
        state.ResumeTiming();
    }
    state.counters["frames"] = frames;
    state.counters["flight_s"] = frames / 60.0;
    state.counters["peak_rss_mb"] = peakResidentMegabytes();
}
BENCHMARK(BM_HeadlessLevel)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

BENCHMARK_MAIN();
