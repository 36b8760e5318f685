// Many moving, turning 32 × 32 sprites in a window, drawn by the engine or by a plain SDL loop:
// the pieces the window benchmarks share.
#pragma once

#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/testing/Harness.h"

// SDL's include folder is private to the render module; its headers sit under SDL2/ as well.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace bench {

constexpr int kWidth = 1280, kHeight = 768;  // the default window: 1.6 pixels per point

/// A 32 × 32 round sprite with an outline, like the game's small props.
inline engine::Texture2D* makeBall()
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
    return engine::Texture2D::createWithSurface(s, "bench:ball");
}

/// Where sprite i is at frame f: spread over the screen, drifting and turning.
struct Pose {
    float x, y, degrees;
};
inline Pose poseOf(int i, int frame)
{
    float t = static_cast<float>(frame) * 0.016f;
    float x = static_cast<float>((i * 37) % 780) + 10 + 8 * std::sin(t + static_cast<float>(i));
    float y = static_cast<float>((i * 53) % 460) + 10 + 8 * std::cos(t + static_cast<float>(i));
    return {x, y, static_cast<float>((i * 7 + frame * 3) % 360)};
}

/// A window for one benchmark run, on SDL's GL ES 2 back-end with no vertical sync.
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
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    SDL_Window* window = nullptr;
};

/// Whether a real display is there; skips the benchmark with the reason when not.
inline bool videoReady(benchmark::State& state)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) || SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver && std::string(driver) != "offscreen" && std::string(driver) != "dummy") return true;
    }
    state.SkipWithError("needs a display: run under xvfb-run");
    return false;
}

/// The engine's way: sprites on a running scene, moved and turned, drawn by the Director.
class EngineField {
public:
    EngineField() : m_ball(makeBall()), m_scene(engine::Scene::create())
    {
        m_ball->retain();
        m_scene->retain();
    }
    ~EngineField()
    {
        m_scene->release();
        m_ball->release();
    }
    EngineField(const EngineField&) = delete;
    EngineField& operator=(const EngineField&) = delete;

    /// Shows exactly `n` sprites, adding or removing from the end.
    void resize(int n)
    {
        while (static_cast<int>(m_sprites.size()) < n) {
            engine::Sprite* s = engine::Sprite::createWithTexture(m_ball);
            m_scene->addChild(s);
            m_sprites.push_back(s);
        }
        while (static_cast<int>(m_sprites.size()) > n) {
            m_sprites.back()->removeFromParent();
            m_sprites.pop_back();
        }
    }
    engine::Scene* scene() const { return m_scene; }

    /// Moves every sprite to its pose of `frame` and draws and shows the frame through `r`.
    template <typename R>
    void frame(R& renderer, int frame)
    {
        for (std::size_t i = 0; i < m_sprites.size(); ++i) {
            Pose p = poseOf(static_cast<int>(i), frame);
            m_sprites[i]->setPosition(p.x, p.y);
            m_sprites[i]->setRotation(p.degrees);
        }
        renderer.beginFrame();
        engine::Director::getInstance()->drawScene(renderer);
        renderer.present();
    }

private:
    engine::Texture2D* m_ball;
    engine::Scene* m_scene;
    std::vector<engine::Sprite*> m_sprites;
};

/// The yardstick: the same sprites as one SDL_RenderGeometry call a frame, no engine between.
class PlainField {
public:
    explicit PlainField(SDL_Window* window) : m_sdl(SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED))
    {
        engine::Texture2D* ball = makeBall();
        ball->retain();
        if (m_sdl) {
            m_texture = SDL_CreateTextureFromSurface(m_sdl, ball->getSurface());
            SDL_SetTextureScaleMode(m_texture, SDL_ScaleModeLinear);
        }
        ball->release();
    }
    ~PlainField()
    {
        if (m_texture) SDL_DestroyTexture(m_texture);
        if (m_sdl) SDL_DestroyRenderer(m_sdl);
    }
    PlainField(const PlainField&) = delete;
    PlainField& operator=(const PlainField&) = delete;
    bool ready() const { return m_sdl && m_texture; }

    void resize(int n)
    {
        m_vertices.resize(static_cast<std::size_t>(n) * 4);
        m_indices.clear();
        for (int i = 0; i < n; ++i)
            for (int c : {0, 1, 2, 0, 2, 3}) m_indices.push_back(4 * i + c);
    }

    void frame(int frame)
    {
        fill(frame);
        SDL_SetRenderDrawColor(m_sdl, 0, 0, 0, 255);
        SDL_RenderClear(m_sdl);
        SDL_RenderGeometry(m_sdl, m_texture, m_vertices.data(), static_cast<int>(m_vertices.size()), m_indices.data(),
                           static_cast<int>(m_indices.size()));
        SDL_RenderPresent(m_sdl);
    }

    /// Works out every corner of the frame, the whole of the loop's own work.
    void fill(int frame)
    {
        const float k = static_cast<float>(kHeight) / 480.0f;
        const float cu[4] = {0, 1, 1, 0}, cv[4] = {1, 1, 0, 0};
        const int n = static_cast<int>(m_vertices.size() / 4);
        for (int i = 0; i < n; ++i) {
            Pose p = poseOf(i, frame);
            float rad = p.degrees * 3.14159265f / 180.0f, cs = std::cos(rad), sn = std::sin(rad);
            for (int c = 0; c < 4; ++c) {
                float lx = (cu[c] - 0.5f) * 32, ly = (0.5f - cv[c]) * 32;
                float x = p.x + lx * cs + ly * sn, y = p.y - lx * sn + ly * cs;
                SDL_Vertex& out = m_vertices[static_cast<std::size_t>(4 * i + c)];
                out.position = SDL_FPoint{x * k, static_cast<float>(kHeight) - y * k};
                out.color = SDL_Color{255, 255, 255, 255};
                out.tex_coord = SDL_FPoint{cu[c], cv[c]};
            }
        }
    }
    const std::vector<SDL_Vertex>& vertices() const { return m_vertices; }

private:
    SDL_Renderer* m_sdl;
    SDL_Texture* m_texture = nullptr;
    std::vector<SDL_Vertex> m_vertices;
    std::vector<int> m_indices;
};

} // namespace bench
