// Drawing cost of many moving, turning sprites in a real window: our GL ES 2 renderer against our
// SDL renderer and a plain SDL_RenderGeometry loop, both on SDL's GL ES 2 back-end of the same GL.
// Needs a display: xvfb-run -s "-screen 0 1280x800x24" build/bench/render_window
// Times are milliseconds per frame, the frame shown (swapped) included.
#include "bench/SpriteField.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/SdlRenderer.h"

namespace {

using namespace engine;
using bench::EngineField;
using bench::PlainField;
using bench::Window;
using bench::videoReady;

// The engine's sprites, moved and turned every frame, drawn through `R` and shown.
template <typename R>
void engineSprites(benchmark::State& state, R& renderer, Harness& h)
{
    EngineField field;
    field.resize(static_cast<int>(state.range(0)));
    h.runScene(field.scene());
    int frame = 0;
    for (auto _ : state) field.frame(renderer, frame++);
    state.counters["batches"] = renderer.getBatchCount();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    h.runScene(Scene::create());
    Director::getInstance()->mainLoop(0);
}

void BM_GlRenderer(benchmark::State& state)
{
    if (!videoReady(state)) return;
    Window w(true);
    Harness h(Size(bench::kWidth, bench::kHeight));
    auto renderer = GlRenderer::createForWindow(w.window);
    if (!renderer) return state.SkipWithError("no GL context");
    SDL_GL_SetSwapInterval(0);
    engineSprites(state, *renderer, h);
}

void BM_SdlRenderer(benchmark::State& state)
{
    if (!videoReady(state)) return;
    Window w(false);
    Harness h(Size(bench::kWidth, bench::kHeight));
    auto renderer = SdlRenderer::createForWindow(w.window);
    if (!renderer) return state.SkipWithError("no SDL renderer");
    engineSprites(state, *renderer, h);
}

// The same sprites as one SDL_RenderGeometry call a frame, with no engine in between.
void BM_PlainSdlGeometry(benchmark::State& state)
{
    if (!videoReady(state)) return;
    Window w(false);
    Harness h(Size(bench::kWidth, bench::kHeight));
    PlainField field(w.window);
    if (!field.ready()) return state.SkipWithError("no SDL renderer");
    field.resize(static_cast<int>(state.range(0)));
    int frame = 0;
    for (auto _ : state) field.frame(frame++);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_GlRenderer)->Arg(1000)->Arg(6000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SdlRenderer)->Arg(1000)->Arg(6000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainSdlGeometry)->Arg(1000)->Arg(6000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
