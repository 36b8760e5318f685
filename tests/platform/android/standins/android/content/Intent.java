// Compile-only stand-in for the phone's class of the same name (the members the app uses).
package android.content;

public class Intent {
    public static final String ACTION_SEND = "android.intent.action.SEND";
    public static final String EXTRA_STREAM = "android.intent.extra.STREAM";
    public Intent(String action) {}
    public Intent setType(String type) { return this; }
    public Intent putExtra(String name, android.net.Uri value) { return this; }
    public static Intent createChooser(Intent target, CharSequence title) { return target; }
}
