// Compile-only stand-in for the phone's class of the same name (the members the app uses).
package android.content.res;

public class Resources {
    public android.util.DisplayMetrics getDisplayMetrics() { return new android.util.DisplayMetrics(); }
}
