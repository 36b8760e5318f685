// The entry points' work: JVM hand-over, first start and GL context re-creation.
#include "platform/android/jni/AppEntry.h"

#include "Classes/Data/Language.h"
#include "Classes/Menus/MenusInstall.h"
#include "Classes/Run/AppDelegate.h"
#include "engine/input/NotificationCenter.h"
#include "engine/platform/JavaBridge.h"
#include "engine/platform/Share.h"
#include "engine/input/KeypadDispatcher.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "platform/android/jni/AndroidSharer.h"

#include <algorithm>
#include <chrono>
#include <memory>

namespace flyfeast {

namespace {
AppDelegate* g_app = nullptr;
int g_created = 0;
std::unique_ptr<engine::GlRenderer> g_renderer;
bool g_rendererFailed = false;
int g_surfaceW = 0, g_surfaceH = 0;
int g_frames = 0;
std::chrono::steady_clock::time_point g_lastFrame;
bool g_haveLastFrame = false;
} // namespace

jint onLibraryLoad(JavaVM* vm)
{
    engine::JavaBridge::setJavaVM(vm);
    // Global references must be taken here, on the loading thread, while the app's class loader is current.
    engine::JavaBridge::cacheClass(AndroidSharer::kActivityClass);
    engine::Share::setSharer(std::make_unique<AndroidSharer>());
    installMenus();
    return JNI_VERSION_1_4;
}

void onRendererInit(int widthPx, int heightPx, const std::string& languageTag)
{
    engine::Director* director = engine::Director::getInstance();
    g_surfaceW = widthPx;
    g_surfaceH = heightPx;
    if (!g_app) {
        director->setFrameSize(static_cast<float>(widthPx), static_cast<float>(heightPx));
        g_app = new AppDelegate(Language::fromLanguageTag(languageTag));  // lives as long as the process
        ++g_created;
        g_app->run();
        return;
    }
    // A new GL context: every uploaded texture is gone with the old one. The renderer forgets its
    // names first, so dropping the uploads below deletes nothing in the new context.
    if (g_renderer) g_renderer->contextRecreated();
    g_rendererFailed = false;
    engine::TextureCache::getInstance()->reloadAllTextures();
    engine::NotificationCenter::getInstance().postNotification("event_come_to_foreground");
}

void onSurfaceChanged(int widthPx, int heightPx)
{
    if (widthPx <= 0 || heightPx <= 0) return;
    g_surfaceW = widthPx;
    g_surfaceH = heightPx;
    if (g_renderer) g_renderer->setSurfaceSize(widthPx, heightPx);
    engine::Director::getInstance()->setFrameSize(static_cast<float>(widthPx), static_cast<float>(heightPx));
}

bool onDrawFrame()
{
    if (!g_app) return false;
    auto now = std::chrono::steady_clock::now();
    float dt = g_haveLastFrame ? std::chrono::duration<float>(now - g_lastFrame).count() : 1.0f / 60;
    g_lastFrame = now;
    g_haveLastFrame = true;
    // A long stall (the app was away) must not make the world jump.
    dt = std::clamp(dt, 0.0f, 0.25f);
    if (!g_renderer && !g_rendererFailed) {
        g_renderer = engine::GlRenderer::createForCurrentContext(g_surfaceW, g_surfaceH);
        // Tried again after the next context comes, not every frame.
        g_rendererFailed = !g_renderer;
    }
    engine::Director* director = engine::Director::getInstance();
    if (!g_renderer) {
        director->mainLoop(dt);  // the game goes on unseen rather than freezing
        return false;
    }
    g_renderer->beginFrame(engine::Color4B(0, 0, 0, 255));
    director->mainLoop(dt, g_renderer.get());
    g_renderer->flush();
    ++g_frames;
    return true;
}

void onTouches(int phase, const int* ids, const float* xs, const float* ys, int count)
{
    static const engine::TouchPhase phases[] = {engine::TouchPhase::Began, engine::TouchPhase::Moved,
                                                engine::TouchPhase::Ended, engine::TouchPhase::Cancelled};
    if (phase < 0 || phase > 3 || !ids || !xs || !ys || count <= 0 || !g_app) return;
    engine::Director* director = engine::Director::getInstance();
    for (int i = 0; i < count; ++i) {
        // Ids from 1, as the desktop's fingers: 0 is the mouse there.
        director->dispatchTouch(phases[phase], ids[i] + 1, director->convertToGL(engine::Vec2(xs[i], ys[i])));
    }
}

bool onKeyDown(int keyCode)
{
    constexpr int kBack = 4, kMenu = 82;  // the phone's key codes
    if (keyCode != kBack && keyCode != kMenu) return false;
    if (g_app) {
        engine::Director::getInstance()->dispatchKey(keyCode == kBack ? engine::KeypadKey::Back
                                                                      : engine::KeypadKey::Menu);
    }
    return true;
}

void onPause()
{
    if (g_app) g_app->applicationDidEnterBackground();
}

void onResume()
{
    g_haveLastFrame = false;  // the time away is the stamina clock's business, not one frame's
    if (g_app) g_app->applicationWillEnterForeground();
}

int framesDrawn() { return g_frames; }

int applicationsCreated() { return g_created; }

} // namespace flyfeast
