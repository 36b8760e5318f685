// The native side of the app: loaded once, initialised whenever a GL surface is ready.
package com.qv.flb;

public final class FlyFeastNative {
    private FlyFeastNative() {}

    /** Called from the renderer's surface-created hook with the surface size in pixels. */
    public static native void nativeInit(int width, int height);
}
