// Compile-only stand-in for the phone's interface of the same name.
package javax.microedition.khronos.opengles;

public interface GL10 {}
