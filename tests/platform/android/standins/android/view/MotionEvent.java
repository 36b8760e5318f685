// Compile-only stand-in for the phone's class of the same name (the members the app uses).
package android.view;

public class MotionEvent {
    public static final int ACTION_DOWN = 0, ACTION_UP = 1, ACTION_MOVE = 2, ACTION_CANCEL = 3,
            ACTION_POINTER_DOWN = 5, ACTION_POINTER_UP = 6;
    public int getActionMasked() { return 0; }
    public int getActionIndex() { return 0; }
    public int getPointerCount() { return 0; }
    public int getPointerId(int index) { return 0; }
    public float getX(int index) { return 0; }
    public float getY(int index) { return 0; }
}
