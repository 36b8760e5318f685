// Compile-only stand-in for the phone's class of the same name.
package android.os;

public class Bundle {}
