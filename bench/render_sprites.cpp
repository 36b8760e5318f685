// Drawing cost of many moving, turning sprites offscreen: our batched triangles against a plain
// loop of SDL_RenderCopyEx calls on the same software renderer. Times are milliseconds per frame.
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

constexpr int kWidth = 1280, kHeight = 768;  // the default window: 1.6 pixels per point

// A 32 × 32 round sprite with an outline, like the game's small props.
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

// Where sprite i is at frame f: spread over the screen, drifting, and turning unless upright.
struct Pose {
    float x, y, degrees;
};
Pose poseOf(int i, int frame, bool turning)
{
    float t = static_cast<float>(frame) * 0.016f;
    float x = static_cast<float>((i * 37) % 780) + 10 + 8 * std::sin(t + static_cast<float>(i));
    float y = static_cast<float>((i * 53) % 460) + 10 + 8 * std::cos(t + static_cast<float>(i));
    return {x, y, turning ? static_cast<float>((i * 7 + frame * 3) % 360) : 0.0f};
}

void engineSprites(benchmark::State& state, bool turning)
{
    Harness h(Size(kWidth, kHeight));
    auto renderer = SdlRenderer::createOffscreen(kWidth, kHeight);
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
            Pose p = poseOf(i, frame, turning);
            sprites[static_cast<std::size_t>(i)]->setPosition(p.x, p.y);
            sprites[static_cast<std::size_t>(i)]->setRotation(p.degrees);
        }
        renderer->beginFrame();
        Director::getInstance()->drawScene(*renderer);
        renderer->flush();
        ++frame;
    }
    state.counters["batches"] = renderer->getBatchCount();
    state.counters["sprites"] = n;
}

void plainCopyEx(benchmark::State& state, bool turning)
{
    Harness h(Size(kWidth, kHeight));
    auto renderer = SdlRenderer::createOffscreen(kWidth, kHeight);
    Texture2D* ball = makeBall();
    ball->retain();
    SDL_Renderer* sdl = renderer->getSdlRenderer();
    SDL_Texture* texture = renderer->textureFor(ball);
    const int n = static_cast<int>(state.range(0));
    const float k = renderer->getScale();
    int frame = 0;
    for (auto _ : state) {
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
        for (int i = 0; i < n; ++i) {
            Pose p = poseOf(i, frame, turning);
            SDL_FRect dst{(p.x - 16) * k, static_cast<float>(kHeight) - (p.y + 16) * k, 32 * k, 32 * k};
            SDL_RenderCopyExF(sdl, texture, nullptr, &dst, p.degrees, nullptr, SDL_FLIP_NONE);
        }
        SDL_RenderFlush(sdl);
        ++frame;
    }
    state.counters["sprites"] = n;
    renderer.reset();
    ball->release();
}

void BM_EngineSpritesTurning(benchmark::State& state) { engineSprites(state, true); }
void BM_PlainCopyExTurning(benchmark::State& state) { plainCopyEx(state, true); }
void BM_EngineSpritesUpright(benchmark::State& state) { engineSprites(state, false); }
void BM_PlainCopyExUpright(benchmark::State& state) { plainCopyEx(state, false); }

BENCHMARK(BM_EngineSpritesTurning)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainCopyExTurning)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineSpritesUpright)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainCopyExUpright)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
