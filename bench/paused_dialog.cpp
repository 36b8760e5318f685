// Frame cost of a paused run with the pause dialog open: the whole scene walked and drawn every
// frame (as before the kept picture) against the world copied from the renderer's kept picture.
// Offscreen (software and GL) anywhere; in a window (GL and SDL renderers) under a display:
//   xvfb-run -s "-screen 0 1280x800x24" build/bench/paused_dialog
// Times are milliseconds per frame; "cpu%" is the whole process's CPU time (every thread, the GL
// driver's included) over the wall time.
#include "Classes/Run/CGameLayer.h"
#include "Classes/Run/CGameManager.h"
#include "Classes/Run/CUILayer.h"
#include "bench/BenchAssets.h"
#include "bench/SpriteField.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Director.h"
#include "engine/testing/Harness.h"
#include "platform/desktop/GameStart.h"
#include "platform/desktop/HeadlessRun.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

using engine::Director;

double processCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Level 1 played two seconds, then paused with the back key.
struct PausedGame {
    engine::Harness harness{engine::Size(bench::kWidth, bench::kHeight)};
    bool ready = false;

    PausedGame()
    {
        engine::AudioEngine::getInstance()->setBackend(std::make_unique<engine::SilentAudioBackend>());
        engine::DesktopOptions options;
        options.level = 1;
        std::string error;
        if (!flyfeast::prepareGame(options, error)) return;
        harness.runScene(flyfeast::levelLoadingSceneFor(options));
        for (int i = 0; i < 1200; ++i) {
            flyfeast::finishLevelLoads(flyfeast::runningLevelLoadingScene());
            CGameLayer* world = CGameManager::getInstance()->getGameLayer();
            if (!flyfeast::runningLevelLoadingScene() && world && world->getIsGameStart()) break;
            harness.step(1);
        }
        harness.stepSeconds(2.0f);
        harness.pressBack();
        CUILayer* hud = CGameManager::getInstance()->getUILayer();
        ready = Director::getInstance()->isPaused() && hud && hud->getModalDialog();
    }
    ~PausedGame()
    {
        flyfeast::shutDownGame();
        engine::AudioEngine::getInstance()->setBackend(nullptr);
    }
};

enum Mode { kLive = 0, kPicture = 1 };

// One frame as the host runs it; `live` walks and draws the whole scene instead of the director's split.
template <typename R>
void frame(R& r, bool live, bool show)
{
    Director* d = Director::getInstance();
    r.beginFrame(engine::Color4B(0, 0, 0, 255));
    if (live) {
        d->mainLoop(engine::Harness::kFrame);
        d->getRunningScene()->visit(r, engine::AffineTransform::identity(), 255);
    } else {
        d->mainLoop(engine::Harness::kFrame, &r);
    }
    if (show)
        r.present();
    else
        r.flush();
}

// Second argument 1: frames paced at 60 a second as the host paces them, so "cpu%" compares with
// what a player's machine spends on an open dialog; 0: as fast as they go.
template <typename R>
void run(benchmark::State& state, R& r, bool show)
{
    const bool live = state.range(0) == kLive;
    const bool paced = state.range(1) != 0;
    r.resetStats();
    frame(r, live, show);
    const double cpu0 = processCpuSeconds();
    const auto wall0 = std::chrono::steady_clock::now();
    auto next = wall0;
    for (auto _ : state) {
        frame(r, live, show);
        if (!paced) continue;
        next += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(next);
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    state.counters["cpu%"] = wall > 0 ? 100.0 * (processCpuSeconds() - cpu0) / wall : 0;
    state.counters["draws/frame"] =
        static_cast<double>(r.getStats().drawCalls) / static_cast<double>(state.iterations() + 1);
    state.counters["pictures"] = static_cast<double>(r.getStats().picturesMade);
    state.SetLabel(live ? "live" : "picture");
}

void BM_OffscreenSoftware(benchmark::State& state)
{
    if (!bench::assetsFound(state)) return;
    PausedGame game;
    if (!game.ready) return state.SkipWithError("the paused run did not start");
    auto r = engine::SdlRenderer::createOffscreen(bench::kWidth, bench::kHeight);
    if (!r) return state.SkipWithError("no software renderer");
    run(state, *r, false);
}

void BM_OffscreenGl(benchmark::State& state)
{
    if (!bench::assetsFound(state)) return;
    PausedGame game;
    if (!game.ready) return state.SkipWithError("the paused run did not start");
    auto r = engine::GlRenderer::createOffscreen(bench::kWidth, bench::kHeight);
    if (!r) return state.SkipWithError("no GL ES 2 through EGL");
    run(state, *r, false);
}

void BM_WindowGl(benchmark::State& state)
{
    if (!bench::videoReady(state) || !bench::assetsFound(state)) return;
    bench::Window w(true);
    PausedGame game;
    if (!game.ready) return state.SkipWithError("the paused run did not start");
    auto r = engine::GlRenderer::createForWindow(w.window);
    if (!r) return state.SkipWithError("no GL context");
    SDL_GL_SetSwapInterval(0);
    run(state, *r, true);
}

void BM_WindowSdl(benchmark::State& state)
{
    if (!bench::videoReady(state) || !bench::assetsFound(state)) return;
    bench::Window w(false);
    PausedGame game;
    if (!game.ready) return state.SkipWithError("the paused run did not start");
    auto r = engine::SdlRenderer::createForWindow(w.window);
    if (!r) return state.SkipWithError("no SDL renderer");
    run(state, *r, true);
}

void modes(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"picture", "paced"});
    for (int paced : {0, 1})
        for (int mode : {kLive, kPicture}) b->Args({mode, paced});
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_OffscreenSoftware)->Apply(modes);
BENCHMARK(BM_OffscreenGl)->Apply(modes);
BENCHMARK(BM_WindowGl)->Apply(modes);
BENCHMARK(BM_WindowSdl)->Apply(modes);

} // namespace

BENCHMARK_MAIN();
