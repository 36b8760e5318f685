// Test-only natives beside the real entry points, so the Java probe can see what they did.
#include "Classes/Menus/CModalDialog.h"
#include "Classes/Run/AppDelegate.h"
#include "engine/input/NotificationCenter.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/JavaBridge.h"
#include "engine/platform/Share.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "platform/android/jni/AppEntry.h"

namespace {
int g_foreground = 0;
}

extern "C" {

JNIEXPORT void JNICALL Java_com_qv_flb_JniEntryProbe_prepare(JNIEnv*, jclass)
{
    AppDelegate::setFirstSceneFactory([] { return engine::Scene::create(); });
    engine::NotificationCenter::getInstance().addObserver(&g_foreground, "event_come_to_foreground",
                                                          [](engine::Ref*) { ++g_foreground; });
}

JNIEXPORT jint JNICALL Java_com_qv_flb_JniEntryProbe_applicationsCreated(JNIEnv*, jclass)
{
    return flyfeast::applicationsCreated();
}

JNIEXPORT jint JNICALL Java_com_qv_flb_JniEntryProbe_foregroundNotices(JNIEnv*, jclass) { return g_foreground; }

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
    return engine::Share::share(engine::JavaBridge::toString(path), "text") ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jstring JNICALL Java_com_qv_flb_JniEntryProbe_writablePath(JNIEnv* env, jclass)
{
    return env->NewStringUTF(engine::FileUtils::getInstance().getWritablePath().c_str());
}

} // extern "C"
