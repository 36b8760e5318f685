// The two native entry points the app's Java part calls.
#include "platform/android/jni/AppEntry.h"

extern "C" {

JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) { return flyfeast::onLibraryLoad(vm); }

JNIEXPORT void JNICALL Java_com_qv_flb_FlyFeastNative_nativeInit(JNIEnv*, jclass, jint width, jint height)
{
    flyfeast::onRendererInit(width, height);
}

} // extern "C"
