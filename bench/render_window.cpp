// Drawing cost of many moving, turning sprites in a real window: our GL ES 2 renderer against our
// SDL renderer and a plain SDL_RenderGeometry loop, both on SDL's GL ES 2 back-end of the same GL.
// Needs a display: xvfb-run -s "-screen 0 1280x800x24" build/bench/render_window
// Times are milliseconds per frame, the frame shown (swapped) included.
#include "engine/render/GlRenderer.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/testing/Harness.h"

// SDL's include folder is private to the render module; its headers sit under SDL2/ as well.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using namespace engine;

constexpr int kWidth = 1280, kHeight = 768;

Texture2D* makeBall()
{
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            float d = std::hypot(static_cast<float>(x) - 15.5f, static_cast<float>(y) - 15.5f);
            Uint32 c = d > 15.5f ? SDL_MapRGBA(s->format, 0, 0, 0, 0)
                       : d > 13  ? SDL_MapRGBA(s->format, 30, 30, 40, 255)
                                 : SDL_MapRGBA(s->format, 240, static_cast<Uint8>(8 * x), 60, 255);
            static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] = c;
        }
    }
    return Texture2D::createWithSurface(s, "bench:ball");
}

struct Pose {
    float x, y, degrees;
};
Pose poseOf(int i, int frame)
{
    float t = static_cast<float>(frame) * 0.016f;
    float x = static_cast<float>((i * 37) % 780) + 10 + 8 * std::sin(t + static_cast<float>(i));
    float y = static_cast<float>((i * 53) % 460) + 10 + 8 * std::cos(t + static_cast<float>(i));
    return {x, y, static_cast<float>((i * 7 + frame * 3) % 360)};
}

// A window for one benchmark run; SDL's video stays up for the whole program.
struct Window {
    explicit Window(bool gl)
    {
        SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengles2");
        window = SDL_CreateWindow("render bench", 0, 0, kWidth, kHeight, gl ? SDL_WINDOW_OPENGL : 0);
    }
    ~Window()
    {
        if (window) SDL_DestroyWindow(window);
    }
    SDL_Window* window = nullptr;
};

bool videoReady(benchmark::State& state)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) || SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver && std::string(driver) != "offscreen" && std::string(driver) != "dummy") return true;
    }
    state.SkipWithError("needs a display: run under xvfb-run");
    return false;
}

// The engine's sprites, moved and turned every frame, drawn through `R` and shown.
template <typename R>
void engineSprites(benchmark::State& state, R& renderer, Harness& h)
{
    Texture2D* ball = makeBall();
    Scene* scene = Scene::create();
    const int n = static_cast<int>(state.range(0));
    std::vector<Sprite*> sprites;
    for (int i = 0; i < n; ++i) {
        Sprite* s = Sprite::createWithTexture(ball);
        scene->addChild(s);
        sprites.push_back(s);
    }
    h.runScene(scene);
    int frame = 0;
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            Pose p = poseOf(i, frame);
            sprites[static_cast<std::size_t>(i)]->setPosition(p.x, p.y);
            sprites[static_cast<std::size_t>(i)]->setRotation(p.degrees);
        }
        renderer.beginFrame();
        Director::getInstance()->drawScene(renderer);
        renderer.present();
        ++frame;
    }
    state.counters["batches"] = renderer.getBatchCount();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_GlRenderer(benchmark::State& state)
{
    if (!videoReady(state)) return;
    Window w(true);
    Harness h(Size(kWidth, kHeight));
    auto renderer = GlRenderer::createForWindow(w.window);
    if (!renderer) return state.SkipWithError("no GL context");
    SDL_GL_SetSwapInterval(0);
    engineSprites(state, *renderer, h);
    h.runScene(Scene::create());
    Director::getInstance()->mainLoop(0);
}

void BM_SdlRenderer(benchmark::State& state)
{
    if (!videoReady(state)) return;
    Window w(false);
    Harness h(Size(kWidth, kHeight));
    auto renderer = SdlRenderer::createForWindow(w.window);
    if (!renderer) return state.SkipWithError("no SDL renderer");
    engineSprites(state, *renderer, h);
    h.runScene(Scene::create());
    Director::getInstance()->mainLoop(0);
}

// The same sprites as one SDL_RenderGeometry call a frame, with no engine in between.
void BM_PlainSdlGeometry(benchmark::State& state)
{
    if (!videoReady(state)) return;
    Window w(false);
    SDL_Renderer* sdl = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_ACCELERATED);
    if (!sdl) return state.SkipWithError("no SDL renderer");
    Harness h(Size(kWidth, kHeight));
    Texture2D* ball = makeBall();
    ball->retain();
    SDL_Texture* texture = SDL_CreateTextureFromSurface(sdl, ball->getSurface());
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    const int n = static_cast<int>(state.range(0));
    const float k = static_cast<float>(kHeight) / 480.0f;
    std::vector<SDL_Vertex> v(static_cast<std::size_t>(n) * 4);
    std::vector<int> idx;
    for (int i = 0; i < n; ++i)
        for (int c : {0, 1, 2, 0, 2, 3}) idx.push_back(4 * i + c);
    const float cu[4] = {0, 1, 1, 0}, cv[4] = {1, 1, 0, 0};
    int frame = 0;
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            Pose p = poseOf(i, frame);
            float rad = p.degrees * 3.14159265f / 180.0f, cs = std::cos(rad), sn = std::sin(rad);
            for (int c = 0; c < 4; ++c) {
                float lx = (cu[c] - 0.5f) * 32, ly = (0.5f - cv[c]) * 32;
                float x = p.x + lx * cs + ly * sn, y = p.y - lx * sn + ly * cs;
                SDL_Vertex& out = v[static_cast<std::size_t>(4 * i + c)];
                out.position = SDL_FPoint{x * k, static_cast<float>(kHeight) - y * k};
                out.color = SDL_Color{255, 255, 255, 255};
                out.tex_coord = SDL_FPoint{cu[c], cv[c]};
            }
        }
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
        SDL_RenderGeometry(sdl, texture, v.data(), static_cast<int>(v.size()), idx.data(), static_cast<int>(idx.size()));
        SDL_RenderPresent(sdl);
        ++frame;
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(sdl);
    ball->release();
}

BENCHMARK(BM_GlRenderer)->Arg(1000)->Arg(6000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SdlRenderer)->Arg(1000)->Arg(6000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainSdlGeometry)->Arg(1000)->Arg(6000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
