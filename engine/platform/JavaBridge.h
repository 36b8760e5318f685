// Calls from the game into the app's Java part through the JVM handed over at library load.
#pragma once

#include <jni.h>

#include <initializer_list>
#include <string>

namespace engine {

/// Static and instance method calls by class name ("com/example/App"), method name and JNI
/// signature. Every call returns false when there is no JVM (the desktop), when the class or method
/// is missing, or when Java threw; a thrown exception is logged and cleared.
class JavaBridge {
public:
    /// Keeps the JVM; the library's JNI_OnLoad calls it first. Null forgets it.
    static void setJavaVM(JavaVM* vm);
    /// The JVM, or null when there is none.
    static JavaVM* getJavaVM();
    /// The calling thread's JNIEnv, attaching the thread (and detaching it when it ends) if needed;
    /// null without a JVM.
    static JNIEnv* getEnv();

    /// Looks `className` up and keeps a global reference to it. Call it from JNI_OnLoad: threads
    /// the game starts later see only the system class loader, which does not know the app's classes.
    static bool cacheClass(const std::string& className);
    /// The cached class, else one looked up now (a global reference the bridge keeps); null when missing.
    static jclass findClass(const std::string& className);
    /// Drops every cached class (before the JVM goes away).
    static void clearClassCache();

    /// Calls the static void method `method` with `signature` and `args`.
    static bool callStaticVoidMethod(const std::string& className, const std::string& method,
                                     const std::string& signature, std::initializer_list<jvalue> args = {});
    /// Calls a static method returning an object; on success `*result` is a new global reference
    /// (null for a Java null) that the caller frees with releaseObject.
    static bool callStaticObjectMethod(const std::string& className, const std::string& method,
                                       const std::string& signature, jobject* result,
                                       std::initializer_list<jvalue> args = {});
    /// Calls the void instance method `method` of `object`.
    static bool callVoidMethod(jobject object, const std::string& method, const std::string& signature,
                               std::initializer_list<jvalue> args = {});
    /// Gets an object from the static `getter` (signature `getterSignature`, e.g. "()Ljava/lang/Object;")
    /// of `className` and calls its void instance method `method`; false also when the getter gives null.
    static bool callVoidMethodOnInstance(const std::string& className, const std::string& getter,
                                         const std::string& getterSignature, const std::string& method,
                                         const std::string& signature, std::initializer_list<jvalue> args = {});
    /// Frees a global reference returned by callStaticObjectMethod.
    static void releaseObject(jobject object);

    /// A Java string made from UTF-8 `text` as a global reference (free it with releaseObject);
    /// null without a JVM.
    static jobject newString(const std::string& text);
    /// The UTF-8 text of a Java string; empty for null or without a JVM.
    static std::string toString(jobject javaString);

    /// Argument values for the calls above.
    static jvalue intArg(jint v);
    static jvalue longArg(jlong v);
    static jvalue floatArg(jfloat v);
    static jvalue doubleArg(jdouble v);
    static jvalue boolArg(bool v);
    static jvalue objectArg(jobject v);
};

} // namespace engine
