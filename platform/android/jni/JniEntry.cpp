// The two native entry points the app's Java part calls.
#include "platform/android/jni/AppEntry.h"

#include <string>

extern "C" {

// Turns calls from Java into plain C++ ones: strings and arrays are copied into local storage, and
// the matching flyfeast function does the work and holds the state. Library load comes first,
// since it stores the JVM and caches the activity class that sharing uses later.
JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) { return flyfeast::onLibraryLoad(vm); }

JNIEXPORT void JNICALL Java_com_qv_flb_FlyFeastNative_nativeInit(JNIEnv* env, jclass, jint width, jint height,
                                                                  jstring languageTag)
{
    std::string tag;
    if (languageTag) {
        if (const char* chars = env->GetStringUTFChars(languageTag, nullptr)) {
            // Copied before the release, because chars is invalid after it; a null string or a
            // failed fetch leaves the tag empty.
            tag = chars;
            env->ReleaseStringUTFChars(languageTag, chars);
        }
    }
    flyfeast::onRendererInit(width, height, tag);
}

JNIEXPORT void JNICALL Java_com_qv_flb_FlyFeastNative_nativeResize(JNIEnv*, jclass, jint width, jint height)
{
    flyfeast::onSurfaceChanged(width, height);
}

JNIEXPORT jboolean JNICALL Java_com_qv_flb_FlyFeastNative_nativeRender(JNIEnv*, jclass)
{
    return flyfeast::onDrawFrame() ? JNI_TRUE : JNI_FALSE;
}

// One call per motion event: every finger it carries, in one phase.
JNIEXPORT void JNICALL Java_com_qv_flb_FlyFeastNative_nativeTouches(JNIEnv* env, jclass, jint phase, jintArray ids,
                                                                     jfloatArray xs, jfloatArray ys)
{
    if (!ids || !xs || !ys) return;
    jsize n = env->GetArrayLength(ids);
    // One index reads all three arrays, so their lengths must agree. The limit keeps n within the
    // stack buffers below: an event with 64 fingers passes, one with 65 is dropped whole rather
    // than cut short.
    if (env->GetArrayLength(xs) != n || env->GetArrayLength(ys) != n || n <= 0 || n > 64) return;
    jint idv[64];
    jfloat xv[64], yv[64];
    env->GetIntArrayRegion(ids, 0, n, idv);
    env->GetFloatArrayRegion(xs, 0, n, xv);
    env->GetFloatArrayRegion(ys, 0, n, yv);
    int plain[64];
    for (jsize i = 0; i < n; ++i) plain[i] = idv[i];
    flyfeast::onTouches(phase, plain, xv, yv, n);
}

JNIEXPORT jboolean JNICALL Java_com_qv_flb_FlyFeastNative_nativeKeyDown(JNIEnv*, jclass, jint keyCode)
{
    return flyfeast::onKeyDown(keyCode) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_com_qv_flb_FlyFeastNative_nativeOnPause(JNIEnv*, jclass) { flyfeast::onPause(); }

JNIEXPORT void JNICALL Java_com_qv_flb_FlyFeastNative_nativeOnResume(JNIEnv*, jclass) { flyfeast::onResume(); }

} // extern "C"
