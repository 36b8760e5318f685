// Loads the bridge probe library and checks that its native code reached this class's static and instance methods.
package flyfeast.bridge;

import java.util.ArrayList;
import java.util.List;

public final class BridgeProbe {
    private static final BridgeProbe INSTANCE = new BridgeProbe();

    static int recordedValue = 0;
    static String recordedText = null;
    static int dialogArgument = -1;
    static int dialogCalls = 0;
    static int threadValue = 0;
    static String threadName = null;

    /** The object the native side calls instance methods on, the way the app hands out its activity. */
    public static Object getInstance() {
        return INSTANCE;
    }

    /** A getter that has nothing to give. */
    public static Object getNothing() {
        return null;
    }

    /** The instance method the game calls to share. */
    public void cppDialog(int kind) {
        dialogArgument = kind;
        dialogCalls++;
    }

    public static void record(int value, String text) {
        recordedValue = value;
        recordedText = text;
    }

    public static String greeting(String name) {
        return "你好, " + name;
    }

    public static void fail() {
        throw new IllegalStateException("thrown on purpose");
    }

    public static void recordFromThread(int value) {
        threadValue = value;
        threadName = Thread.currentThread().getName();
    }

    /** Runs the native side's calls; gives "" when all of its own checks held, else what failed. */
    static native String runBridgeChecks();

    public static void main(String[] args) {
        System.load(args[0]);
        List<String> failures = new ArrayList<>();
        String nativeFailures = runBridgeChecks();
        if (!nativeFailures.isEmpty()) failures.add("native side: " + nativeFailures);
        if (recordedValue != 42 || !"从 C++ 来".equals(recordedText)) {
            failures.add("static call: got " + recordedValue + ", " + recordedText);
        }
        if (dialogArgument != 1 || dialogCalls != 1) {
            failures.add("instance call: argument " + dialogArgument + ", " + dialogCalls + " calls");
        }
        if (threadValue != 7) failures.add("call from a native thread: got " + threadValue);
        for (Thread t : Thread.getAllStackTraces().keySet()) {
            if (t.getName().equals(threadName)) failures.add("native thread " + threadName + " still attached");
        }
        if (!failures.isEmpty()) {
            for (String f : failures) System.err.println("FAILED: " + f);
            System.exit(1);
        }
        System.out.println("bridge probe: static, instance, failure and thread calls all behaved");
    }
}
