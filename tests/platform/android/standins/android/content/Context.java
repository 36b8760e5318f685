// Compile-only stand-in for the phone's class of the same name (the members the app uses).
package android.content;

public class Context {
    public android.content.res.Resources getResources() { return new android.content.res.Resources(); }
    public java.io.File getFilesDir() { return new java.io.File("."); }
    public void startActivity(Intent intent) {}
}
