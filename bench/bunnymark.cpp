// N moving, turning 32 × 32 sprites in a window: through Director and Sprite on our GL renderer,
// beside a plain SDL_RenderGeometry loop in the same program, at 1k, 10k and 50k, and how many
// each shows at 60 frames a second. Needs a display:
//   xvfb-run -s "-screen 0 1280x800x24" build/bench/bunnymark
// Frame times are milliseconds, the frame shown (swapped) included; the two *Cpu benchmarks time
// the CPU side alone (no display needed) in microseconds.
#include "bench/SpriteField.h"
#include "engine/render/GlRenderer.h"

#include <algorithm>
#include <chrono>
#include <functional>

namespace {

using bench::EngineField;
using bench::PlainField;
using bench::Window;

void BM_EngineSprites(benchmark::State& state)
{
    if (!bench::videoReady(state)) return;
    Window w(true);
    engine::Harness h(engine::Size(bench::kWidth, bench::kHeight));
    auto renderer = engine::GlRenderer::createForWindow(w.window);
    if (!renderer) return state.SkipWithError("no GL context");
    SDL_GL_SetSwapInterval(0);
    {
        EngineField field;
        field.resize(static_cast<int>(state.range(0)));
        h.runScene(field.scene());
        int frame = 0;
        for (auto _ : state) field.frame(*renderer, frame++);
        state.counters["batches"] = renderer->getBatchCount();
        h.runScene(engine::Scene::create());
        engine::Director::getInstance()->mainLoop(0);
    }
}

void BM_PlainSdlGeometry(benchmark::State& state)
{
    if (!bench::videoReady(state)) return;
    Window w(false);
    engine::Harness h(engine::Size(bench::kWidth, bench::kHeight));
    PlainField field(w.window);
    if (!field.ready()) return state.SkipWithError("no SDL renderer");
    field.resize(static_cast<int>(state.range(0)));
    int frame = 0;
    for (auto _ : state) field.frame(frame++);
}

// Takes the triangles as a batch would, so the engine's own work per sprite shows without a GPU.
class CollectingRenderer : public engine::Renderer {
public:
    void beginFrame() { m_vertices.clear(); }
    void present() { benchmark::DoNotOptimize(m_vertices.data()); }
    void drawTriangles(engine::Texture2D*, const engine::Vertex* vertices, int vertexCount, const int*, int) override
    {
        m_vertices.insert(m_vertices.end(), vertices, vertices + vertexCount);
    }
    void pushClip(const engine::Rect&) override {}
    void popClip() override {}

private:
    std::vector<engine::Vertex> m_vertices;
};

// The CPU side alone: moving, turning and drawing the sprites into a batch, against the plain
// loop working out its corners.
void BM_EngineSpritesCpu(benchmark::State& state)
{
    engine::Harness h(engine::Size(bench::kWidth, bench::kHeight));
    CollectingRenderer renderer;
    {
        EngineField field;
        field.resize(static_cast<int>(state.range(0)));
        h.runScene(field.scene());
        int frame = 0;
        for (auto _ : state) field.frame(renderer, frame++);
        state.SetItemsProcessed(state.iterations() * state.range(0));
        h.runScene(engine::Scene::create());
        engine::Director::getInstance()->mainLoop(0);
    }
}

void BM_PlainLoopCpu(benchmark::State& state)
{
    PlainField field(nullptr);
    field.resize(static_cast<int>(state.range(0)));
    int frame = 0;
    for (auto _ : state) {
        field.fill(frame++);
        benchmark::DoNotOptimize(field.vertices().data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Median milliseconds of a frame with `n` sprites, over a few frames after a warm-up.
double medianFrameMs(const std::function<void(int)>& resize, const std::function<void(int)>& frame, int n)
{
    resize(n);
    static int counter = 0;
    for (int i = 0; i < 3; ++i) frame(counter++);
    std::vector<double> ms;
    for (int i = 0; i < 15; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        frame(counter++);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::nth_element(ms.begin(), ms.begin() + 7, ms.end());
    return ms[7];
}

// The most sprites whose median frame stays within 1/60 s: doubling, then halving the gap to 1 %.
int ceilingAt60(const std::function<void(int)>& resize, const std::function<void(int)>& frame)
{
    constexpr double kBudget = 1000.0 / 60.0;
    int lo = 0, hi = 1000;
    while (medianFrameMs(resize, frame, hi) <= kBudget) {
        lo = hi;
        hi *= 2;
        if (hi > 2'000'000) return lo;
    }
    while (hi - lo > std::max(10, lo / 100)) {
        int mid = lo + (hi - lo) / 2;
        (medianFrameMs(resize, frame, mid) <= kBudget ? lo : hi) = mid;
    }
    return lo;
}

void BM_EngineCeiling(benchmark::State& state)
{
    if (!bench::videoReady(state)) return;
    Window w(true);
    engine::Harness h(engine::Size(bench::kWidth, bench::kHeight));
    auto renderer = engine::GlRenderer::createForWindow(w.window);
    if (!renderer) return state.SkipWithError("no GL context");
    SDL_GL_SetSwapInterval(0);
    {
        EngineField field;
        h.runScene(field.scene());
        int found = 0;
        for (auto _ : state)
            found = ceilingAt60([&](int n) { field.resize(n); }, [&](int f) { field.frame(*renderer, f); });
        state.counters["sprites_at_60fps"] = found;
        h.runScene(engine::Scene::create());
        engine::Director::getInstance()->mainLoop(0);
    }
}

void BM_PlainCeiling(benchmark::State& state)
{
    if (!bench::videoReady(state)) return;
    Window w(false);
    engine::Harness h(engine::Size(bench::kWidth, bench::kHeight));
    PlainField field(w.window);
    if (!field.ready()) return state.SkipWithError("no SDL renderer");
    int found = 0;
    for (auto _ : state) found = ceilingAt60([&](int n) { field.resize(n); }, [&](int f) { field.frame(f); });
    state.counters["sprites_at_60fps"] = found;
}

BENCHMARK(BM_EngineSprites)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainSdlGeometry)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EngineSpritesCpu)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainLoopCpu)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineCeiling)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainCeiling)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
