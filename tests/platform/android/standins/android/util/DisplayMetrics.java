// Compile-only stand-in for the phone's class of the same name (the members the app uses).
package android.util;

public class DisplayMetrics {
    public int widthPixels;
    public int heightPixels;
}
