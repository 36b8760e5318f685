// Loads the game library like the phone app does, initialises the renderer twice and checks the result.
package com.qv.flb;

public final class JniEntryProbe {
    private static native int applicationsCreated();
    private static native int foregroundNotices();
    private static native boolean sceneRunning();
    private static native void prepare();

    public static void main(String[] args) {
        System.load(args[0]);
        prepare();
        FlyFeastNative.nativeInit(1280, 720);
        check(applicationsCreated() == 1, "first init creates the application");
        check(sceneRunning(), "the application runs its first scene");
        check(foregroundNotices() == 0, "first init is not a return to the foreground");
        FlyFeastNative.nativeInit(1280, 720);
        check(applicationsCreated() == 1, "a second init creates no second application");
        check(foregroundNotices() == 1, "a second init posts event_come_to_foreground");
        System.out.println("JNI entry points: ok");
    }

    private static void check(boolean ok, String what) {
        if (!ok) {
            System.out.println("FAILED: " + what);
            System.exit(1);
        }
    }
}
