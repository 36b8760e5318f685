// Compile-only stand-in for the phone's class of the same name (the members the app uses).
package android.net;

public class Uri {
    public static Uri fromFile(java.io.File file) { return new Uri(); }
}
