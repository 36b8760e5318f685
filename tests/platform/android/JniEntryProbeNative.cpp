// Test-only natives beside the real entry points, so the Java probe can see what they did.
#include "Classes/Run/AppDelegate.h"
#include "engine/input/NotificationCenter.h"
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

} // extern "C"
