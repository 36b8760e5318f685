// Compile-only stand-in for the phone's class of the same name (the members the app uses).
package android.view;

public class KeyEvent {
    public static final int KEYCODE_BACK = 4;
    public static final int KEYCODE_MENU = 82;
}
