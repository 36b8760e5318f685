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
        checkSharing();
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

    private static void check(boolean ok, String what) {
        if (!ok) {
            System.out.println("FAILED: " + what);
            System.exit(1);
        }
    }
}
