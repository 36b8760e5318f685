// Drives the director like a host does, at a fixed 1/60 s step, for tests and headless runs.
#pragma once

#include "engine/base/Geometry.h"

#include <ctime>
#include <string>

namespace engine {

class Renderer;
class Scene;

/// A fresh director state, a private writable folder and a fake clock, torn down on destruction.
class Harness {
public:
    /// The fixed frame time.
    static constexpr float kFrame = 1.0f / 60.0f;

    /// Resets the director for a window of `framePixels` with the 800 × 480 fixed-height design,
    /// points the writable folder at a new temporary folder and freezes the clock at `now`.
    explicit Harness(Size framePixels = Size(800, 480), std::time_t now = 1767225600 /* 2026-01-01 UTC */);
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    /// Runs `scene` (first scene, or replacing the running one) and lets one frame pass.
    void runScene(Scene* scene);
    /// Steps `frames` frames of kFrame each, drawing into the renderer when one is set.
    void step(int frames = 1);
    /// Steps whole frames until at least `seconds` have passed.
    void stepSeconds(float seconds);

    /// Finger events in design points.
    void touchDown(const Vec2& p, int id = 0);
    void touchMove(const Vec2& p, int id = 0);
    void touchUp(const Vec2& p, int id = 0);
    void touchCancel(const Vec2& p, int id = 0);
    /// Down and up at `p`, a frame apart.
    void tap(const Vec2& p, int id = 0);
    /// Down at `from`, `frames` evenly spaced moves to `to` (one per frame), up at `to`.
    void drag(const Vec2& from, const Vec2& to, int frames, int id = 0);
    /// The phone keys.
    void pressBack();
    void pressMenu();

    /// While held, finished background loads (textures, animations) wait instead of arriving
    /// during a stepped frame, so a test can step through a loading screen without racing the
    /// loader thread. Released by default and at the harness's end.
    void holdAsyncLoads(bool hold);
    /// Waits for every background load requested so far, and any its completion requests, and
    /// delivers them now, held or not. False (with the rest still pending) if they take longer
    /// than `timeoutMs`.
    bool drainAsyncLoads(long timeoutMs = 30000);

    /// Sets or advances the fake wall clock.
    void setClock(std::time_t t);
    void advanceClock(long seconds);

    /// Draws every stepped frame into `renderer` (not owned; null stops drawing).
    void setRenderer(Renderer* renderer) { m_renderer = renderer; }
    /// The temporary writable folder (ends in '/').
    const std::string& writableDir() const { return m_dir; }

private:
    Renderer* m_renderer = nullptr;
    std::string m_dir;
};

} // namespace engine
