// Loads the game library like the phone app does, initialises the renderer twice and checks the
// result, then shares from the results screen through the glue into the activity.
package com.qv.flb;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.Arrays;

public final class JniEntryProbe {
    private static native int applicationsCreated();
    private static native int foregroundNotices();
    private static native boolean sceneRunning();
    private static native void prepare();
    /** The results screen's share: screenshot, then the activity. */
    private static native boolean shareFromResults();
    /** Shares the picture at `path` with a text, the way any other screen would. */
    private static native boolean sharePicture(String path);
    private static native String writablePath();
    private static native boolean makeGlCurrent();
    private static native String heard();
    private static native int framesDrawn();
    private static native long sceneFrames();
    /** The language in use and the one stored, as "current/stored". */
    private static native String language();

    public static void main(String[] args) {
        System.load(args[0]);
        prepare();
        // A first start (no language chosen yet) on a phone set to English.
        FlyFeastNative.nativeInit(1280, 720, "en-US");
        check(applicationsCreated() == 1, "first init creates the application");
        check(sceneRunning(), "the application runs its first scene");
        check(foregroundNotices() == 0, "first init is not a return to the foreground");
        check(language().equals("en/en"), "a first start takes the phone's language, got " + language());
        FlyFeastNative.nativeInit(1280, 720, "zh-CN");
        check(applicationsCreated() == 1, "a second init creates no second application");
        check(foregroundNotices() == 1, "a second init posts event_come_to_foreground");
        check(language().equals("en/en"), "a re-created surface keeps the language, got " + language());
        checkSharing();
        checkFramesTouchesAndKeys();
        System.out.println("JNI entry points: ok");
    }

    private static void checkSharing() {
        Path shot = Paths.get(writablePath(), "screenshot.jpg");
        Path other = shot.resolveSibling("other.jpg");
        try {
            // The writable folder outlives a run: only a screenshot this run saved counts.
            Files.deleteIfExists(shot);
            Files.deleteIfExists(other);
        } catch (IOException e) {
            check(false, "cannot clear the writable folder: " + e);
        }
        check(shareFromResults(), "sharing from the results succeeds");
        check(Flitterbug.dialogCalls == 1 && Flitterbug.lastKind == 1,
              "the activity's cppDialog(1) is called once, got " + Flitterbug.dialogCalls + " calls of "
                      + Flitterbug.lastKind);
        byte[] head = new byte[2];
        try {
            head = Arrays.copyOf(Files.readAllBytes(shot), 2);
            Files.copy(shot, other);
        } catch (IOException e) {
            check(false, "the screenshot is in the writable folder: " + e);
        }
        check((head[0] & 0xFF) == 0xFF && (head[1] & 0xFF) == 0xD8, "the screenshot is a JPEG");
        // The activity always sends screenshot.jpg: another picture must not pass as that one.
        check(!sharePicture(other.toString()), "another picture is refused");
        check(!sharePicture(shot.resolveSibling("missing.jpg").toString()), "a missing picture is refused");
        check(Flitterbug.dialogCalls == 1, "refused pictures never reach the activity");
        Flitterbug.instance = null;
        check(!shareFromResults(), "with the activity gone the share fails");
        check(Flitterbug.dialogCalls == 1, "no activity, no call");
    }

    private static void checkFramesTouchesAndKeys() {
        // With no GL context the game still steps, unseen.
        long before = sceneFrames();
        check(!FlyFeastNative.nativeRender(), "no GL context: nothing drawn");
        check(sceneFrames() == before + 1, "no GL context: the game still steps");
        check(makeGlCurrent(), "a GL context for the frames");
        FlyFeastNative.nativeInit(1280, 720, null);  // the context was re-created: drawing is tried again
        heard();
        check(FlyFeastNative.nativeRender() && FlyFeastNative.nativeRender(), "frames are drawn");
        check(framesDrawn() == 2, "two frames drawn, got " + framesDrawn());
        // 1280 x 720 pixels show 853 x 480 points: 1.5 pixels a point, y up.
        FlyFeastNative.nativeTouches(FlyFeastNative.TOUCH_DOWN, new int[] {0}, new float[] {150}, new float[] {720});
        FlyFeastNative.nativeTouches(FlyFeastNative.TOUCH_DOWN, new int[] {3}, new float[] {300}, new float[] {0});
        FlyFeastNative.nativeTouches(FlyFeastNative.TOUCH_MOVE, new int[] {0, 3}, new float[] {180, 330},
                new float[] {690, 30});
        FlyFeastNative.nativeTouches(FlyFeastNative.TOUCH_UP, new int[] {0}, new float[] {180}, new float[] {690});
        FlyFeastNative.nativeTouches(FlyFeastNative.TOUCH_CANCEL, new int[] {3}, new float[] {330}, new float[] {30});
        FlyFeastNative.nativeTouches(7, new int[] {1}, new float[] {1}, new float[] {1});  // no such phase
        FlyFeastNative.nativeTouches(FlyFeastNative.TOUCH_DOWN, new int[] {1, 2}, new float[] {1}, new float[] {1});
        String touches = heard();
        check(touches.equals("down 1 100,0;down 4 200,480;move 1 120,20;move 4 220,460;up 1 120,20;cancel 4 220,460;"),
                "fingers reach the scene apart, got " + touches);
        check(FlyFeastNative.nativeKeyDown(4) && FlyFeastNative.nativeKeyDown(82), "back and menu are taken");
        check(!FlyFeastNative.nativeKeyDown(24), "other keys are left to the phone");
        String keys = heard();
        check(keys.equals("back;menu;"), "back and menu reach the scene, got " + keys);
        FlyFeastNative.nativeOnPause();
        FlyFeastNative.nativeOnResume();
        FlyFeastNative.nativeResize(640, 360);
        check(FlyFeastNative.nativeRender(), "a frame after resuming at a new size");
    }

    private static void check(boolean ok, String what) {
        if (!ok) {
            System.out.println("FAILED: " + what);
            System.exit(1);
        }
    }
}
