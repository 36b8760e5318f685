// Compile-only stand-in for the phone's class of the same name (the members the app uses).
package android.view;

public class View {
    public View(android.content.Context context) {}
    public boolean onTouchEvent(MotionEvent event) { return false; }
    public boolean onKeyDown(int keyCode, KeyEvent event) { return false; }
    public void setFocusableInTouchMode(boolean focusable) {}
}
