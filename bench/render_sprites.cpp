// Drawing cost of many moving, turning sprites offscreen: our batched triangles against a plain
// loop of SDL_RenderCopyEx calls on the same software renderer. Times are milliseconds per frame.
#include "bench/SpriteField.h"
#include "engine/render/SdlRenderer.h"

#include <vector>

namespace {

using namespace engine;

using bench::kHeight;
using bench::kWidth;
using bench::makeBall;

// The window benchmarks' poses, held upright when the sprites do not turn.
bench::Pose poseOf(int i, int frame, bool turning)
{
    bench::Pose p = bench::poseOf(i, frame);
    // Only the angle is dropped; positions stay the same, so the turning and upright runs differ
    // in rotation alone.
    if (!turning) p.degrees = 0;
    return p;
}

void engineSprites(benchmark::State& state, bool turning)
{
    Harness h(Size(kWidth, kHeight));
    auto renderer = SdlRenderer::createOffscreen(kWidth, kHeight);
    Texture2D* ball = makeBall();
    Scene* scene = Scene::create();
    const int n = static_cast<int>(state.range(0));
    // Plain pointers for quick access; the sprites are children of the scene, which has to outlive
    // their use here.
    std::vector<Sprite*> sprites;
    for (int i = 0; i < n; ++i) {
        Sprite* s = Sprite::createWithTexture(ball);
        scene->addChild(s);
        sprites.push_back(s);
    }
    h.runScene(scene);
    int frame = 0;
    for (auto _ : state) {
        // Working out the poses is timed here and in the plain loop alike, so it weighs on both
        // sides.
        for (int i = 0; i < n; ++i) {
            bench::Pose p = poseOf(i, frame, turning);
            sprites[static_cast<std::size_t>(i)]->setPosition(p.x, p.y);
            sprites[static_cast<std::size_t>(i)]->setRotation(p.degrees);
        }
        renderer->beginFrame();
        // Draws the scene directly instead of stepping the harness, which keeps the main loop's
        // other work out of the time.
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
    // No sprite or scene holds the ball in this benchmark, so it takes its own reference, given
    // back at the end.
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
            bench::Pose p = poseOf(i, frame, turning);
            // Poses give the centre with y upwards, SDL wants the top left corner with y
            // downwards. At k = 1 a centre of (100, 200) gives left 84 and top kHeight - 216, 32
            // points each way.
            SDL_FRect dst{(p.x - 16) * k, static_cast<float>(kHeight) - (p.y + 16) * k, 32 * k, 32 * k};
            // The null centre makes SDL turn the sprite about the middle of dst.
            SDL_RenderCopyExF(sdl, texture, nullptr, &dst, p.degrees, nullptr, SDL_FLIP_NONE);
        }
        // SDL may queue render commands; flushing makes it carry them out within the timed frame.
        SDL_RenderFlush(sdl);
        ++frame;
    }
    state.counters["sprites"] = n;
    // The renderer, which supplied the texture for the ball, goes while the ball is still held.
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
