// What the phone app's two entry points do, callable from the JNI glue and from tests.
#pragma once

#include <jni.h>

namespace flyfeast {

/// Library load: keeps the JVM for the Java bridge; returns the JNI version we need.
jint onLibraryLoad(JavaVM* vm);
/// Renderer initialisation with the surface size in pixels: the first call creates and runs the
/// application; a later one (the GL context was re-created) restores drawing state and tells the
/// game it is in the foreground again.
void onRendererInit(int widthPx, int heightPx);
/// How many application objects the entry points have created (one at most).
int applicationsCreated();

} // namespace flyfeast
