// Test-only natives beside the real entry points, so the Java probe can see what they did.
#include "Classes/Data/Language.h"
#include "Classes/Data/SettingsKeys.h"
#include "Classes/Data/UtilTools.h"
#include "Classes/Menus/CModalDialog.h"
#include "Classes/Run/AppDelegate.h"
#include "engine/input/NotificationCenter.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/JavaBridge.h"
#include "engine/platform/Share.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/input/Touch.h"
#include "engine/render/GlRenderer.h"
#include "platform/android/jni/AppEntry.h"

#include <cmath>
#include <memory>
#include <string>

namespace {
// Counts foreground notices. Its address also serves as the observer pointer in prepare, and stays
// valid as long as the process runs.
int g_foreground = 0;
// Events since the last call of heard, in order of arrival, each closed by ';'.
std::string g_heard;
// Keeps a surfaceless GL context current on this thread, as the phone's GL view does.
std::unique_ptr<engine::GlRenderer> g_context;

// What the game's scene hears from the entry points.
class Listener : public engine::Layer {
public:
    // Switches on both kinds of input the listener records; without these two calls the handlers
    // below would have nothing to note.
    bool init() override
    {
        if (!Layer::init()) return false;
        setTouchEnabled(true);
        setKeypadEnabled(true);
        return true;
    }
    bool ccTouchBegan(engine::Touch* t) override { return note("down", t); }
    void ccTouchMoved(engine::Touch* t) override { note("move", t); }
    void ccTouchEnded(engine::Touch* t) override { note("up", t); }
    void ccTouchCancelled(engine::Touch* t) override { note("cancel", t); }
    void keyBackClicked() override { g_heard += "back;"; }
    void keyMenuClicked() override { g_heard += "menu;"; }

private:
    // Adds one event as name, touch id and rounded position: a "down" of touch 0 at (119.6, 45.2)
    // becomes "down 0 120,45;". The result is true every time, which ccTouchBegan passes on as its
    // own answer.
    bool note(const char* what, engine::Touch* t)
    {
        engine::Vec2 p = t->getLocation();
        g_heard += std::string(what) + " " + std::to_string(t->getID()) + " " + std::to_string(std::lround(p.x)) + "," +
                   std::to_string(std::lround(p.y)) + ";";
        return true;
    }
};
} // namespace

extern "C" {

// Meant to run before the game starts, since the cleared language and the scene factory are for a
// start still to come.
JNIEXPORT void JNICALL Java_com_qv_flb_JniEntryProbe_prepare(JNIEnv*, jclass)
{
    // The data folder outlives a run: forget the choice so the start is a first start. An empty
    // value is no choice.
    UtilTools::setStringForKey(SettingsKeys::kLanguage, "");
    // The factory puts a Listener in the first scene, so input from the real entry points ends up
    // in g_heard. It captures nothing and can therefore run long after this call has returned.
    AppDelegate::setFirstSceneFactory([] {
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(engine::createAutoreleased<Listener>());
        return scene;
    });
    engine::NotificationCenter::getInstance().addObserver(&g_foreground, "event_come_to_foreground",
                                                          [](engine::Ref*) { ++g_foreground; });
}

JNIEXPORT jint JNICALL Java_com_qv_flb_JniEntryProbe_applicationsCreated(JNIEnv*, jclass)
{
    return flyfeast::applicationsCreated();
}

JNIEXPORT jint JNICALL Java_com_qv_flb_JniEntryProbe_foregroundNotices(JNIEnv*, jclass) { return g_foreground; }

// False until the director has a running scene, so the probe can poll this to learn when the start
// has got that far.
JNIEXPORT jboolean JNICALL Java_com_qv_flb_JniEntryProbe_sceneRunning(JNIEnv*, jclass)
{
    return engine::Director::getInstance()->getRunningScene() != nullptr ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_com_qv_flb_JniEntryProbe_shareFromResults(JNIEnv*, jclass)
{
    return CModalDialog::share() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_com_qv_flb_JniEntryProbe_sharePicture(JNIEnv*, jclass, jstring path)
{
    // The shared text is fixed; just the picture's path comes from Java.
    return engine::Share::share(engine::JavaBridge::toString(path), "text") ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jstring JNICALL Java_com_qv_flb_JniEntryProbe_writablePath(JNIEnv* env, jclass)
{
    return env->NewStringUTF(engine::FileUtils::getInstance().getWritablePath().c_str());
}

// The context is kept in a global so that it outlives this call. False means that none could be
// created.
JNIEXPORT jboolean JNICALL Java_com_qv_flb_JniEntryProbe_makeGlCurrent(JNIEnv*, jclass)
{
    g_context = engine::GlRenderer::createOffscreen(16, 16);
    return g_context ? JNI_TRUE : JNI_FALSE;
}

// Reading also empties the record, so each answer covers just the events since the previous call.
// The copy is taken before the clear because the returned Java string is built from it.
JNIEXPORT jstring JNICALL Java_com_qv_flb_JniEntryProbe_heard(JNIEnv* env, jclass)
{
    std::string out = g_heard;
    g_heard.clear();
    return env->NewStringUTF(out.c_str());
}

JNIEXPORT jint JNICALL Java_com_qv_flb_JniEntryProbe_framesDrawn(JNIEnv*, jclass) { return flyfeast::framesDrawn(); }

JNIEXPORT jlong JNICALL Java_com_qv_flb_JniEntryProbe_sceneFrames(JNIEnv*, jclass)
{
    return static_cast<jlong>(engine::Director::getInstance()->getTotalFrames());
}

// Joins the language in use and the stored one with a slash, so one call shows whether they agree:
// "zh" in use and "en" stored give "zh/en".
JNIEXPORT jstring JNICALL Java_com_qv_flb_JniEntryProbe_language(JNIEnv* env, jclass)
{
    return env->NewStringUTF((Language::current() + "/" + Language::stored()).c_str());
}

} // extern "C"
