// The native side of the app: loaded once, initialised whenever a GL surface is ready.
package com.qv.flb;

public final class FlyFeastNative {
    private FlyFeastNative() {}

    /**
     * Called from the renderer's surface-created hook with the surface size in pixels and the
     * phone's language as a tag ("zh-CN", "en-US"), which a first start takes.
     */
    public static native void nativeInit(int width, int height, String languageTag);

    /** The surface changed size (pixels). */
    public static native void nativeResize(int width, int height);

    /** Steps and draws one frame into the current GL context; false when nothing could be drawn. */
    public static native boolean nativeRender();

    /** Phases of {@link #nativeTouches}. */
    public static final int TOUCH_DOWN = 0, TOUCH_MOVE = 1, TOUCH_UP = 2, TOUCH_CANCEL = 3;

    /** Fingers of one motion event in surface pixels (origin top-left), all in one phase. */
    public static native void nativeTouches(int phase, int[] ids, float[] xs, float[] ys);

    /** The back (4) and menu (82) keys; true when the game took the key. */
    public static native boolean nativeKeyDown(int keyCode);

    /** The app went to the background. */
    public static native void nativeOnPause();

    /** The app came back to the foreground. */
    public static native void nativeOnResume();
}
