// The desktop host: an SDL2 window driving the director from real time and SDL events.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/input/TouchDispatcher.h"
#include "platform/desktop/DesktopOptions.h"
#include "platform/desktop/KeyControls.h"
#include "platform/desktop/KeySteering.h"
#include "platform/desktop/WindowState.h"

#include <functional>
#include <memory>

union SDL_Event;
struct SDL_Window;

namespace engine {

class Scene;
class GlRenderer;
class SdlRenderer;

/// Whether a window may be opened through SDL's video driver `driver`: not through the drivers
/// that show nothing (offscreen, dummy) unless `requested` (SDL_VIDEODRIVER) asked for one.
bool windowDriverAllowed(const char* driver, const char* requested);

/// Runs the game in a window, or renders a screenshot with no display at all.
class DesktopHost {
public:
    explicit DesktopHost(const DesktopOptions& options);
    ~DesktopHost();
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    /// Builds the first scene. The game sets it; until then the host shows a placeholder scene.
    static void setFirstSceneFactory(std::function<Scene*(const DesktopOptions&)> factory);
    /// The options the process was started with (the game reads level and server from here).
    static const DesktopOptions& launchOptions();

    /// The window lost focus (the phone's "app went to the background"); defaults to the
    /// application object's hook when one exists.
    std::function<void()> onEnterBackground;
    /// The window regained focus.
    std::function<void()> onEnterForeground;
    /// Whether a turned level (one played with the phone turned) is on screen; the game sets it.
    std::function<bool()> turnedLevelShowing;

    /// The keyboard's and game pad's finger; the game tells it where the fly is (`locateFly`).
    KeySteering& steering() { return m_steering; }
    /// Where keys and pad buttons go: the steering in play, the buttons' focus elsewhere.
    KeyControls& controls() { return m_controls; }

    /// A windowed run until the window closes or the director ends; the process exit code.
    int run();
    /// Renders the first few frames offscreen and saves the last; 0 on success.
    int runScreenshot();

    /// Frames stepped before a screenshot is taken.
    static constexpr int kScreenshotFrames = 3;

private:
    void prepareDirector();
    Scene* makeFirstScene();
    void handleEvent(const SDL_Event& event);
    void handleKey(const SDL_Event& event);
    /// A window coordinate to output pixels (they differ on high-density screens).
    Vec2 windowToPixels(float x, float y) const;
    /// A mouse position in the window to design points.
    Vec2 mouseToPoints(int x, int y) const;
    int outputWidth() const;
    int outputHeight() const;
    void followResize();
    void toggleFullscreen();
    void loadWindowState();
    void saveWindowState();
    void openController(int deviceIndex);
    /// Turns the frame back for a turned level, or not, before each frame is drawn.
    void applyScreenTurn();
    /// A pointer at output point `p` to a touch of the frame; a touch beginning on a bar is dropped.
    void dispatchPointer(TouchPhase phase, int id, const Vec2& p);

    DesktopOptions m_options;
    SDL_Window* m_window = nullptr;
    // One of the two draws the window.
    std::unique_ptr<SdlRenderer> m_renderer;
    std::unique_ptr<GlRenderer> m_gl;
    bool m_quit = false;
    bool m_focused = true;
    bool m_mouseDown = false;
    KeySteering m_steering;
    KeyControls m_controls{m_steering};
    WindowState m_windowState;
    void* m_controller = nullptr;  // SDL_GameController
    Vec2 m_padStick;               // the left stick as its events told it
};

} // namespace engine
