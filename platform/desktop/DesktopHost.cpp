// The desktop host.
#include "platform/desktop/DesktopHost.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Application.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "platform/desktop/PlaceholderScene.h"
#include "platform/desktop/TurnedView.h"

#include "engine/input/TextInput.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

// Kept as a static inside the function, so it is built on first use. A factory handed over while
// other globals are still being constructed therefore has somewhere to go. Empty until
// `setFirstSceneFactory` is called, which `makeFirstScene` tests for.
std::function<Scene*(const DesktopOptions&)>& firstSceneFactory()
{
    static std::function<Scene*(const DesktopOptions&)> factory;
    return factory;
}

// Holds the options as they were given to the last host constructed, so `launchOptions` can be
// static and answer without a host. Before any host exists it gives the defaults.
DesktopOptions& storedOptions()
{
    static DesktopOptions options;
    return options;
}

bool textFieldAttached() { return TextInput::getInstance().isAttached(); }

void forwardText(const char* utf8) { TextInput::getInstance().insertText(utf8); }

// Maps SDL's pad buttons to the ones the controls know. Shoulder buttons, stick clicks and the
// rest become `Other`, so a press and its release still arrive as the same button.
KeyControls::PadButton padButtonOf(Uint8 button)
{
    using B = KeyControls::PadButton;
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return B::A;
    case SDL_CONTROLLER_BUTTON_B: return B::B;
    case SDL_CONTROLLER_BUTTON_START: return B::Start;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return B::Up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return B::Down;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return B::Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return B::Right;
    default: return B::Other;
    }
}

void forwardErase() { TextInput::getInstance().deleteBackward(); }

} // namespace

// Decides whether a window on this SDL video driver would be of use. A driver the user named is
// accepted whatever it is: requested "dummy" gives true, while "dummy" that SDL fell back to by
// itself gives false. An empty request counts as none, and no driver at all is refused.
bool windowDriverAllowed(const char* driver, const char* requested)
{
    if (requested && *requested) return true;
    if (!driver) return false;
    // With no display SDL falls back to these and the game would run unseen, for ever.
    return std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

// Has to be called before `run` or `runScreenshot`, since `makeFirstScene` reads the factory once
// while starting up.
void DesktopHost::setFirstSceneFactory(std::function<Scene*(const DesktopOptions&)> factory)
{
    firstSceneFactory() = std::move(factory);
}

const DesktopOptions& DesktopHost::launchOptions() { return storedOptions(); }

DesktopHost::DesktopHost(const DesktopOptions& options) : m_options(options)
{
    // A copy, separate from `m_options`. Later changes, such as the remembered window size or
    // giving up on GL, go into `m_options` and do not show in `launchOptions`.
    storedOptions() = options;
    // Both callbacks look the application up when they fire rather than capturing it here, so one
    // created after the host is still found, and with none they do nothing.
    onEnterBackground = [] {
        if (Application* app = Application::getInstance()) app->applicationDidEnterBackground();
    };
    onEnterForeground = [] {
        if (Application* app = Application::getInstance()) app->applicationWillEnterForeground();
    };
}

// Takes things down in the reverse order of their dependence: scenes, then renderers, then the
// pad, the window and the video subsystem. `m_window` also tells whether `run` got as far as
// opening a window; after a screenshot it is null and the SDL steps tied to it are skipped.
DesktopHost::~DesktopHost()
{
    // The hook calls SDL's text input, so it is taken out before the scenes go: a text field
    // closing with its scene must not reach SDL during the shutdown.
    if (m_window) TextInput::getInstance().setHostHook(nullptr);
    // The focused button goes with its scene, not after the caches are emptied.
    m_controls.focus().clear();
    Director::getInstance()->reset();
    m_renderer.reset();  // its textures go before the window
    m_gl.reset();
    if (m_controller) SDL_GameControllerClose(static_cast<SDL_GameController*>(m_controller));
    if (m_window) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (m_window) SDL_DestroyWindow(m_window);
    if (m_window) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void DesktopHost::prepareDirector()
{
    if (!m_options.dataDir.empty()) {
        std::string dir = m_options.dataDir;
        // `loadWindowState` and `saveWindowState` append the file name straight to this path, so
        // it must end in a slash: "/tmp/fly" becomes "/tmp/fly/".
        if (dir.back() != '/') dir += '/';
        FileUtils::getInstance().setWritablePath(dir);
    }
    Director* d = Director::getInstance();
    // A first value from the options. `run` replaces it with the real output size once a renderer
    // exists, which on a high-density display can be larger than the window.
    d->setFrameSize(static_cast<float>(m_options.width), static_cast<float>(m_options.height));
    d->setDesignResolutionSize(800, 480, ResolutionPolicy::FixedHeight);
    d->setAnimationInterval(1.0 / 60);
}

// Tries three sources in turn and returns null when the application refuses to start, which both
// callers turn into exit code 1. The scene may already be running on return, so callers check
// `getRunningScene` before `runWithScene`.
Scene* DesktopHost::makeFirstScene()
{
    // The one place the game plugs in: its application, else its scene factory, else ours.
    if (Application* app = Application::getInstance()) {
        if (!app->run()) {
            log("desktop: the application did not start");
            return nullptr;
        }
        // An application that started but set no scene falls through to the factory and then the
        // placeholder.
        if (Director::getInstance()->getRunningScene() || Director::getInstance()->getNextScene()) {
            return Director::getInstance()->getRunningScene();
        }
    }
    if (auto& factory = firstSceneFactory()) {
        if (Scene* s = factory(m_options)) return s;
        log("desktop: the game built no first scene; showing the placeholder");
    }
    return createPlaceholderScene();
}

// Runs the game without opening a window, then draws a single frame into an offscreen renderer and
// saves it. Returns 0 on success and 1 when the scene, the renderer or the file fails.
int DesktopHost::runScreenshot()
{
    prepareDirector();
    Director* d = Director::getInstance();
    Scene* scene = makeFirstScene();
    if (!scene) return 1;
    if (!d->getRunningScene()) d->runWithScene(scene);
    const float dt = static_cast<float>(d->getAnimationInterval());
    // Steps by the fixed interval, not the clock, so the picture shows the same amount of game
    // time on a slow machine as on a fast one. No renderer is passed; the drawing comes
    // afterwards.
    for (int i = 0; i < kScreenshotFrames; ++i) d->mainLoop(dt);
    // Done after the stepping, because whether a turned level is showing can change while the
    // frames run, and before `drawScene`, which needs the final transform.
    applyScreenTurn();
    auto renderer = SdlRenderer::createOffscreen(m_options.width, m_options.height);
    if (!renderer) return 1;
    renderer->beginFrame(Color4B(0, 0, 0, 255));
    d->drawScene(*renderer);
    renderer->flush();
    bool ok = renderer->saveImage(m_options.screenshot);
    renderer.reset();
    if (!ok) {
        log("desktop: cannot save the screenshot \"%s\"", m_options.screenshot.c_str());
        return 1;
    }
    return 0;
}

// Scales from window units to output pixels, which differ on high-density displays. With a window
// 800 wide and an output 1600 wide, x = 100 becomes 200. Without a renderer or a usable window
// size the point comes back unchanged, which also avoids dividing by zero.
Vec2 DesktopHost::windowToPixels(float x, float y) const
{
    int ww = 0, wh = 0;
    SDL_GetWindowSize(m_window, &ww, &wh);
    if (ww <= 0 || wh <= 0 || (!m_renderer && !m_gl)) return Vec2(x, y);
    return Vec2(x * static_cast<float>(outputWidth()) / static_cast<float>(ww),
                y * static_cast<float>(outputHeight()) / static_cast<float>(wh));
}

// Needs one of the two renderers to exist. `run` creates the SDL one whenever there is no GL one,
// so `m_gl` being null means `m_renderer` is in use.
int DesktopHost::outputWidth() const { return m_gl ? m_gl->getPixelWidth() : m_renderer->getPixelWidth(); }

int DesktopHost::outputHeight() const { return m_gl ? m_gl->getPixelHeight() : m_renderer->getPixelHeight(); }

// The renderer is updated first, because the Director's new frame size is read back from it.
void DesktopHost::followResize()
{
    if (m_gl) m_gl->updateOutputSize();
    else m_renderer->updateOutputSize();
    Director::getInstance()->setFrameSize(static_cast<float>(outputWidth()), static_cast<float>(outputHeight()));
}

Vec2 DesktopHost::mouseToPoints(int x, int y) const
{
    return Director::getInstance()->convertToGL(windowToPixels(static_cast<float>(x), static_cast<float>(y)));
}

// Settles the window's size and fullscreen state before it is created. Relies on `prepareDirector`
// having set the writable path. A file that cannot be read leaves `m_windowState` at its defaults
// without a word; one that reads but does not parse is logged.
void DesktopHost::loadWindowState()
{
    const std::string path = FileUtils::getInstance().getWritablePath() + kWindowStateFile;
    FileRead read = FileUtils::getInstance().readSaveFile(path, 4096);
    if (read.status == FileRead::Status::Ok && !parseWindowState(read.data, m_windowState)) {
        log("desktop: %s cannot be read as a window state; the window opens at its default size", path.c_str());
    }
    // A size asked for (on the command line or by whoever built the options) wins over the remembered one.
    const DesktopOptions defaults;
    // `sizeGiven` covers a request that happens to equal the defaults, which comparing numbers
    // could not tell from no request. Either way `m_options` and `m_windowState` agree afterwards.
    if (m_options.sizeGiven || m_options.width != defaults.width || m_options.height != defaults.height) {
        m_windowState.width = m_options.width;
        m_windowState.height = m_options.height;
    } else {
        m_options.width = m_windowState.width;
        m_options.height = m_windowState.height;
    }
}

void DesktopHost::saveWindowState()
{
    if (!m_window) return;
    FileUtils::getInstance().writeFileAtomic(FileUtils::getInstance().getWritablePath() + kWindowStateFile,
                                             formatWindowState(m_windowState));
}

void DesktopHost::toggleFullscreen()
{
    m_windowState.fullscreen = !m_windowState.fullscreen;
    // The state is flipped before the call and flipped back if SDL refuses, so it keeps matching
    // the window and a failed change is not saved.
    if (SDL_SetWindowFullscreen(m_window, m_windowState.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        log("desktop: cannot change to %s: %s", m_windowState.fullscreen ? "fullscreen" : "a window", SDL_GetError());
        m_windowState.fullscreen = !m_windowState.fullscreen;
        return;
    }
    saveWindowState();
}

// Sets the transform on each call, identity included, so the picture turns back as soon as the
// turned level is gone.
void DesktopHost::applyScreenTurn()
{
    Director* d = Director::getInstance();
    bool turn = m_options.turnedUpright && turnedLevelShowing && turnedLevelShowing();
    d->setScreenTransform(turn ? turnedScreen(d->getVisibleSize()) : AffineTransform::identity());
}

// Takes a point on the output through the screen transform to where it lies in the unturned game.
// In the main loop events are handled before `applyScreenTurn`, so a touch is matched against the
// transform of the last frame drawn, the one the player was aiming at.
void DesktopHost::dispatchPointer(TouchPhase phase, int id, const Vec2& p)
{
    Director* d = Director::getInstance();
    Vec2 frame;
    bool inside = outputToFrame(d->getScreenTransform(), d->getVisibleSize(), p, frame);
    // Nothing of the game lies on the bars; a drag that leaves the picture keeps to its edge.
    if (!inside && phase == TouchPhase::Began) return;
    d->dispatchTouch(phase, id, frame);
}

// Takes a device index, not an instance id. The first pad opened stays in use and further ones are
// ignored, which also makes it harmless when SDL announces a pad that the start-up scan already
// opened.
void DesktopHost::openController(int deviceIndex)
{
    if (m_controller || !SDL_IsGameController(deviceIndex)) return;
    m_controller = SDL_GameControllerOpen(deviceIndex);
    if (m_controller) log("desktop: game pad \"%s\"", SDL_GameControllerName(static_cast<SDL_GameController*>(m_controller)));
}

int DesktopHost::run()
{
    prepareDirector();
    loadWindowState();
    // Touch screens: take real finger events, not SDL's mouse imitation of them.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        log("desktop: no display: %s", SDL_GetError());
        return 1;
    }
    // The driver is known only after the video subsystem has started, so the check cannot come
    // earlier.
    if (!windowDriverAllowed(SDL_GetCurrentVideoDriver(), SDL_getenv("SDL_VIDEODRIVER"))) {
        log("desktop: a display is needed to open the game's window, and none was found (set DISPLAY or "
            "WAYLAND_DISPLAY); --headless and --screenshot FILE need no display");
        // Balanced by hand here, because the destructor quits the video subsystem only when a
        // window was made.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return 1;
    }
    m_window = SDL_CreateWindow("Fly Feast", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, m_options.width,
                                m_options.height,
                                SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                                    (m_options.glRenderer ? SDL_WINDOW_OPENGL : 0));
    if (!m_window && m_options.glRenderer) {
        // No GL for this display: SDL's renderer can still draw the window.
        log("desktop: no GL window (%s); drawing through SDL's renderer instead", SDL_GetError());
        // Cleared so that the renderer choice further down does not try for a GL context on a
        // window made without GL support.
        m_options.glRenderer = false;
        m_window = SDL_CreateWindow("Fly Feast", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, m_options.width,
                                    m_options.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    }
    if (!m_window) {
        log("desktop: cannot open a window: %s", SDL_GetError());
        return 1;
    }
    if (m_windowState.fullscreen && SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        // A refused fullscreen is forgotten, so the state saved at exit describes the window that
        // was really shown.
        m_windowState.fullscreen = false;
    }
    // A pad is a comfort: without the subsystem the keyboard and mouse still play.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
        for (int i = 0; i < SDL_NumJoysticks(); ++i) openController(i);
    }
    if (m_options.glRenderer) {
        m_gl = GlRenderer::createForWindow(m_window);
        if (m_gl) log("desktop: drawing through %s", m_gl->describe().c_str());
        else log("desktop: no GL context for the window; drawing through SDL's renderer instead");
    }
    if (!m_gl) {
        m_renderer = SdlRenderer::createForWindow(m_window);
        if (!m_renderer) return 1;
    }
    Director* d = Director::getInstance();
    // Comes before `makeFirstScene`, so the first scene is laid out for the real output size.
    d->setFrameSize(static_cast<float>(outputWidth()), static_cast<float>(outputHeight()));
    TextInput::getInstance().setHostHook([](bool on) {
        if (on) SDL_StartTextInput();
        else SDL_StopTextInput();
    });
    // Text events only while a text field wants them.
    SDL_StopTextInput();

    Scene* scene = makeFirstScene();
    if (!scene) return 1;
    if (!d->getRunningScene()) d->runWithScene(scene);

    const Uint64 freq = SDL_GetPerformanceFrequency();
    Uint64 last = SDL_GetPerformanceCounter();
    while (!m_quit && !d->isEnded()) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) handleEvent(e);
        if (m_quit) break;
        Uint64 now = SDL_GetPerformanceCounter();
        double dt = static_cast<double>(now - last) / static_cast<double>(freq);
        // Moved on even while the game is not animating, so time spent in the background is not
        // added to the first step after coming back.
        last = now;
        // A long stall (a debugger, a dragged window) must not make the world jump.
        dt = std::min(dt, 0.25);
        // Order matters within a frame: the turn is set first, then the controls act, then the
        // Director steps and draws, so held keys take effect in the frame being drawn.
        if (d->isAnimating()) {
            applyScreenTurn();
            m_controls.step(static_cast<float>(dt));
            if (m_gl) {
                m_gl->beginFrame(Color4B(0, 0, 0, 255));
                d->mainLoop(static_cast<float>(dt), m_gl.get());
                m_gl->present();
            } else {
                m_renderer->beginFrame(Color4B(0, 0, 0, 255));
                d->mainLoop(static_cast<float>(dt), m_renderer.get());
                m_renderer->present();
            }
        }
        double interval = d->getAnimationInterval();
        double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / static_cast<double>(freq);
        if (!d->isAnimating()) spent = 0;  // idle in the background: wake only for events
        // Sleeps for what is left of the frame, cut down to whole milliseconds: at 1/60 s with 4
        // ms spent, 12.67 becomes 12. A frame that overran is followed by no sleep. While idle the
        // whole interval is slept between polls.
        if (spent < interval) SDL_Delay(static_cast<Uint32>((interval - spent) * 1000.0));
    }
    m_controls.reset();
    saveWindowState();
    return 0;
}

// Handles a key press, with the order of the tests deciding who gets it. Text editing comes before
// the repeat test so held keys keep editing, and before fullscreen, so Alt+Enter in a text field
// types a newline while F11 still switches.
void DesktopHost::handleKey(const SDL_Event& e)
{
    SDL_Keycode key = e.key.keysym.sym;
    if (key == SDLK_BACKSPACE && textFieldAttached()) {
        forwardErase();  // repeats too, like holding the key on a phone keyboard
        return;
    }
    if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && textFieldAttached()) {
        forwardText("\n");
        return;
    }
    if (e.key.repeat) return;
    if (key == SDLK_F11 || ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT))) {
        toggleFullscreen();
        return;
    }
    // While a text field takes the typing its keys are text: only leaving keys go on.
    if (textFieldAttached() && key != SDLK_ESCAPE && key != SDLK_TAB && key != SDLK_F1) return;
    m_controls.key(key, true, (e.key.keysym.mod & KMOD_SHIFT) != 0);
}

void DesktopHost::handleEvent(const SDL_Event& e)
{
    Director* d = Director::getInstance();
    switch (e.type) {
    case SDL_QUIT:
        m_quit = true;
        break;
    case SDL_WINDOWEVENT:
        // SDL sends this for resizes by the user and by the program alike, so going in and out of
        // fullscreen also updates the renderer and frame size. The remembered size is only noted
        // here; it is written at exit or on a fullscreen change.
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            followResize();
            // The size to come back to is the window's, not the screen's.
            if (!(SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN) && e.window.data1 > 0 && e.window.data2 > 0) {
                m_windowState.width = e.window.data1;
                m_windowState.height = e.window.data2;
            }
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && m_focused) {
            m_focused = false;
            // Keys held now may be released while another window has the focus, and that release
            // would not arrive here, so they are let go at once. `m_focused` keeps the callbacks
            // to one call per change.
            m_controls.reset();
            if (onEnterBackground) onEnterBackground();
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && !m_focused) {
            m_focused = true;
            if (onEnterForeground) onEnterForeground();
        } else if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
            m_quit = true;
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
        // Mouse events SDL makes up from touches are dropped, since the finger events below
        // already carry them and one touch would otherwise count twice.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        m_mouseDown = true;
        m_controls.pointerUsed();
        dispatchPointer(TouchPhase::Began, 0, mouseToPoints(e.button.x, e.button.y));
        break;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID || !m_mouseDown) break;
        dispatchPointer(TouchPhase::Moved, 0, mouseToPoints(e.motion.x, e.motion.y));
        break;
    case SDL_MOUSEBUTTONUP:
        // A release counts only if its press was taken above, so the game gets no end for a drag
        // it never saw start.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !m_mouseDown) break;
        m_mouseDown = false;
        dispatchPointer(TouchPhase::Ended, 0, mouseToPoints(e.button.x, e.button.y));
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        // Finger coordinates are normalised to the window; ids above 0 keep them apart from the mouse.
        Size frame = d->getFrameSize();
        // The frame size is already in output pixels, so unlike the mouse no window scaling is
        // needed: 0.5 across a frame 1600 wide is 800.
        Vec2 px(e.tfinger.x * frame.width, e.tfinger.y * frame.height);
        // SDL's finger ids are 64 bits wide, so the mask trims them to fit an int before one is
        // added; finger 0 becomes id 1, leaving 0 to the mouse.
        int id = static_cast<int>(e.tfinger.fingerId & 0x7FFFFFFF) + 1;
        if (e.type == SDL_FINGERDOWN) m_controls.pointerUsed();
        TouchPhase phase = e.type == SDL_FINGERDOWN   ? TouchPhase::Began
                           : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                    : TouchPhase::Moved;
        dispatchPointer(phase, id, d->convertToGL(px));
        break;
    }
    case SDL_KEYDOWN:
        handleKey(e);
        break;
    case SDL_KEYUP:
        // Releases go through even while a text field is attached, so a key that was held when the
        // field opened does not stay down.
        m_controls.key(e.key.keysym.sym, false);
        break;
    case SDL_CONTROLLERDEVICEADDED:
        openController(e.cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        // A removal event carries the instance id, whereas an added event carries a device index,
        // so the open pad is asked for its id. Removing some other pad changes nothing.
        if (m_controller && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(
                                static_cast<SDL_GameController*>(m_controller))) == e.cdevice.which) {
            SDL_GameControllerClose(static_cast<SDL_GameController*>(m_controller));
            m_controller = nullptr;
            // An unplugged pad sends no more releases, so whatever it was holding is let go here.
            m_controls.reset();
        }
        break;
    case SDL_CONTROLLERAXISMOTION:
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX || e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
            // Each event carries one axis: keep both.
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) m_padStick.x = e.caxis.value / 32767.0f;
            else m_padStick.y = e.caxis.value / 32767.0f;
            m_controls.stick(m_padStick.x, m_padStick.y);
        }
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        // B is the back key, Start the pause the back key opens in play, A and the d-pad work the focus.
        m_controls.padButton(padButtonOf(e.cbutton.button), e.type == SDL_CONTROLLERBUTTONDOWN);
        break;
    case SDL_TEXTINPUT:
        // An event may still be queued from before the field closed, so the field is checked
        // again.
        if (textFieldAttached()) forwardText(e.text.text);
        break;
    default:
        break;
    }
}

} // namespace engine
