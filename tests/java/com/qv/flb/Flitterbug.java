// Stands in for the app's activity on the desktop JVM: the two methods the game's share calls, counted.
package com.qv.flb;

public final class Flitterbug {
    static Flitterbug instance = new Flitterbug();
    static int dialogCalls = 0;
    static int lastKind = -1;

    /** The running activity, or null once it is gone. */
    public static Object getInstance() {
        return instance;
    }

    /** Where the real activity opens the share sheet for the screenshot. */
    public void cppDialog(int kind) {
        lastKind = kind;
        dialogCalls++;
    }
}
