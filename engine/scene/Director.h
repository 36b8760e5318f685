// The director: the running scene, the frame loop, the design resolution and the dispatchers.
#pragma once

#include "engine/base/AffineTransform.h"
#include "engine/base/Geometry.h"
#include "engine/input/KeypadDispatcher.h"
#include "engine/input/TouchDispatcher.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <vector>

namespace engine {

class ActionManager;
class Node;
class Renderer;
class Scene;
class Scheduler;
class Touch;

/// How the design resolution maps to the window.
enum class ResolutionPolicy {
    /// The visible height is always the design height; the visible width follows the aspect.
    FixedHeight,
};

/// Owns the scene flow and the per-frame work. One per process.
class Director {
public:
    /// The process-wide director.
    static Director* getInstance();

    // --- scenes -------------------------------------------------------------------------
    /// Starts with `scene` (retained).
    void runWithScene(Scene* scene);
    /// Replaces the running scene at the start of the next frame: the old one exits (and is
    /// cleaned up) before the new one enters. A transition scene slides the new one in.
    void replaceScene(Scene* scene);
    /// The scene on stage, or null.
    Scene* getRunningScene() const { return m_runningScene; }
    /// The scene waiting to replace it, or null.
    Scene* getNextScene() const { return m_nextScene; }
    /// Whether a scene is sent clean-up when replaced (true).
    bool isSendCleanupToScene() const { return true; }

    // --- the loop -----------------------------------------------------------------------
    /// One frame: timers and actions (unless paused), a pending scene change, drawing into
    /// `renderer` when given, then the autorelease pool is drained.
    void mainLoop(float dt, Renderer* renderer = nullptr);
    /// Draws the running scene (and a transition's two scenes) into `renderer`. With a picture
    /// front on the running scene, what is drawn before the front comes from the renderer's kept
    /// picture, made again only after the front, the frame size or invalidatePicture() changed it.
    void drawScene(Renderer& renderer);
    /// Registers drawing done over the scene every time it is drawn (in the same screen
    /// transform), such as the keyboard focus outline. Returns an id for removal.
    int addOverlay(std::function<void(Renderer&, const AffineTransform& screen)> draw);
    void removeOverlay(int id);
    /// Where the scene's design points land in the output's design points: the identity, or a
    /// turn and scale that shows the frame the other way round (a host maps input back itself).
    void setScreenTransform(const AffineTransform& screen);
    const AffineTransform& getScreenTransform() const { return m_screen; }
    /// Names the node (retained) from which drawing goes on live: whatever is drawn before it is
    /// drawn once into a picture and copied every frame after, so whoever sets it promises that
    /// part does not change, or calls invalidatePicture() when it does. Null draws everything live
    /// and lets renderers free their pictures. A front not on the running scene is ignored.
    void setPictureFront(Node* front);
    Node* getPictureFront() const { return m_pictureFront; }
    /// Something drawn before the picture front changed: the next frame draws the picture again.
    void invalidatePicture();
    /// Stops timers and actions; touches and drawing go on.
    void pause();
    void resume();
    bool isPaused() const { return m_paused; }
    /// Stops and restarts the host's frame loop (the app in the background).
    void stopAnimation() { m_animating = false; }
    void startAnimation() { m_animating = true; }
    bool isAnimating() const { return m_animating; }
    /// Asks the host to quit after this frame; the running scene is torn down.
    void end();
    bool isEnded() const { return m_ended; }
    /// Seconds between frames the host aims for.
    void setAnimationInterval(double seconds) { m_animationInterval = seconds; }
    double getAnimationInterval() const { return m_animationInterval; }
    /// The statistics overlay (kept off).
    void setDisplayStats(bool on) { m_displayStats = on; }
    bool isDisplayStats() const { return m_displayStats; }
    /// Frames run since start.
    unsigned long getTotalFrames() const { return m_totalFrames; }
    /// The dt of the frame being run.
    float getDeltaTime() const { return m_deltaTime; }

    // --- resolution ---------------------------------------------------------------------
    /// The window's size in pixels.
    void setFrameSize(float widthPx, float heightPx);
    Size getFrameSize() const { return m_frameSize; }
    /// The design resolution; with FixedHeight the visible width follows the window.
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    Size getDesignResolutionSize() const { return m_designSize; }
    /// Size of the visible area in design points.
    Size getVisibleSize() const { return m_visibleSize; }
    /// Bottom-left of the visible area in design points.
    Vec2 getVisibleOrigin() const { return {0, 0}; }
    /// The scene size in points (the visible size).
    Size getWinSize() const { return m_visibleSize; }
    /// Window pixels per design point.
    float getContentScale() const { return m_frameSize.height / m_visibleSize.height; }
    /// A window pixel (origin top-left, y down) to design points (origin bottom-left, y up).
    Vec2 convertToGL(const Vec2& pixel) const;

    // --- services -----------------------------------------------------------------------
    Scheduler* getScheduler() const { return m_scheduler; }
    ActionManager* getActionManager() const { return m_actionManager; }
    TouchDispatcher* getTouchDispatcher() { return &m_touchDispatcher; }
    KeypadDispatcher* getKeypadDispatcher() { return &m_keypadDispatcher; }
    /// Numbers the running scene in drawing order (touch dispatch orders equal priorities by it).
    void refreshDrawOrder();
    /// Feeds one finger event in design points; hosts and the test harness call it.
    void dispatchTouch(TouchPhase phase, int id, const Vec2& point);
    /// Feeds the back or menu key.
    void dispatchKey(KeypadKey key) { m_keypadDispatcher.dispatchKey(key); }

    /// Registers work run at the start of every frame, paused or not (delivering finished
    /// background loads on the game thread); the hooks are the engine-wide FrameHooks, so they
    /// run in one order with those of modules below the director. Returns an id for removal.
    int addFrameHook(std::function<void()> hook);
    void removeFrameHook(int id);

    /// Registers a cache to empty when cached data is purged. Returns an id for removal;
    /// whoever registers a hook that outlives its captures must remove it first.
    int addPurgeHook(std::function<void()> hook);
    /// Forgets a purge hook; safe from inside a purge (the hook then no longer runs in it).
    void removePurgeHook(int id);
    /// Empties every registered cache (textures, sheet frames, animations...), oldest hook first.
    void purgeCachedData();

    /// Tears everything down to a fresh state; tests call it between cases.
    void reset();

private:
    Director();
    void setNextScene();
    /// The picture front when it is on the running scene and no transition runs, else null.
    Node* pictureFrontOnStage() const;
    /// Draws the running scene split at the front.
    void drawWorld(Renderer& renderer);
    void drawPart(Renderer& renderer, int part);
    void tearDown();

    Scheduler* m_scheduler;
    ActionManager* m_actionManager;
    TouchDispatcher m_touchDispatcher;
    KeypadDispatcher m_keypadDispatcher;
    Scene* m_runningScene = nullptr;
    Scene* m_nextScene = nullptr;
    bool m_paused = false;
    bool m_animating = true;
    bool m_ended = false;
    bool m_displayStats = false;
    double m_animationInterval = 1.0 / 60;
    unsigned long m_totalFrames = 0;
    float m_deltaTime = 0;
    Size m_frameSize{800, 480};
    Size m_designSize{800, 480};
    Size m_visibleSize{800, 480};
    std::map<int, std::function<void()>> m_purgeHooks;
    std::map<int, std::function<void(Renderer&, const AffineTransform&)>> m_overlays;
    int m_nextOverlayId = 0;
    AffineTransform m_screen;
    int m_nextPurgeHookId = 0;
    std::map<int, Touch*> m_touches;
    Node* m_pictureFront = nullptr;
    std::uint64_t m_pictureStamp = 1;  // what the picture shows; a new number whenever that changes
};

} // namespace engine
