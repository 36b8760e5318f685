// Compile-only stand-in for the phone's class of the same name (the members the app uses).
package android.app;

public class Activity extends android.content.Context {
    protected void onCreate(android.os.Bundle state) {}
    protected void onDestroy() {}
    protected void onPause() {}
    protected void onResume() {}
    public void setContentView(android.view.View view) {}
    public void runOnUiThread(Runnable action) {}
}
