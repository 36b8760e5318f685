// What the phone app's two entry points do, callable from the JNI glue and from tests.
#pragma once

#include <jni.h>

#include <string>

namespace flyfeast {

/// Library load: keeps the JVM for the Java bridge; returns the JNI version we need.
jint onLibraryLoad(JavaVM* vm);
/// Renderer initialisation with the surface size in pixels and the phone's language tag ("zh-CN",
/// "en-US"; empty when unknown): the first call creates and runs the application, which takes the
/// tag's language on a first start; a later one (the GL context was re-created) restores drawing
/// state and tells the game it is in the foreground again.
void onRendererInit(int widthPx, int heightPx, const std::string& languageTag = "");
/// The GL view's surface changed size (pixels).
void onSurfaceChanged(int widthPx, int heightPx);
/// One frame on the renderer's thread: steps the game by the time since the last frame and draws
/// it into the current GL context. False when nothing could be drawn (no context, no application).
bool onDrawFrame();
/// Fingers in surface pixels (origin top-left): phase 0 down, 1 moved, 2 up, 3 cancelled; each
/// finger keeps its id from down to up. Out-of-range phases are ignored.
void onTouches(int phase, const int* ids, const float* xs, const float* ys, int count);
/// A key went down: the phone's back (4) and menu (82) keys; true when it was one of them.
bool onKeyDown(int keyCode);
/// The app went to the background (pause) or came back (resume).
void onPause();
void onResume();
/// Frames drawn through the entry point (for tests).
int framesDrawn();

/// How many application objects the entry points have created (one at most).
int applicationsCreated();

} // namespace flyfeast
