// The native half of the bridge probe: a JVM loads it, and it calls back into Java through JavaBridge only.
#include "engine/platform/JavaBridge.h"

#include <string>
#include <thread>

using engine::JavaBridge;

namespace {
// Runs a series of checks on JavaBridge from inside a JVM and returns the failures as text to the
// Java caller. Loading the library hands the JVM to the bridge and caches the probe class, which
// the checks rely on. They go from calls that must succeed, through calls that must fail without
// harm, to calls from a thread started in C++.
const char* const kProbe = "flyfeast/bridge/BridgeProbe";
} // namespace

// The JVM calls this while it loads the library, before the checks can run. The class is cached
// here because a thread attached from native code may look classes up through the system loader
// only, which need not know the probe class.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*)
{
    JavaBridge::setJavaVM(vm);
    JavaBridge::cacheClass(kProbe);
    return JNI_VERSION_1_6;
}

// The exported name spells out the Java package, class and method, so renaming any of them on one
// side alone breaks the binding.
extern "C" JNIEXPORT jstring JNICALL Java_flyfeast_bridge_BridgeProbe_runBridgeChecks(JNIEnv* env, jclass)
{
    std::string failures;
    // Records a failed check and, separately, any Java exception the call left pending. The
    // exception must be cleared, since most JNI calls are not allowed while one is pending and
    // later checks would suffer.
    auto expect = [&](bool ok, const char* what) {
        if (!ok) failures += std::string(what) + "; ";
        if (env->ExceptionCheck()) {
            failures += std::string("exception left pending after: ") + what + "; ";
            env->ExceptionClear();
        }
    };

    expect(JavaBridge::getEnv() == env, "getEnv on the calling Java thread");

    jobject text = JavaBridge::newString("从 C++ 来");
    expect(text != nullptr, "newString");
    expect(JavaBridge::callStaticVoidMethod(kProbe, "record", "(ILjava/lang/String;)V",
                                            {JavaBridge::intArg(42), JavaBridge::objectArg(text)}),
           "static void call");
    JavaBridge::releaseObject(text);

    jobject name = JavaBridge::newString("飞");
    jobject greeting = nullptr;
    expect(JavaBridge::callStaticObjectMethod(kProbe, "greeting", "(Ljava/lang/String;)Ljava/lang/String;",
                                              &greeting, {JavaBridge::objectArg(name)}),
           "static object call");
    expect(JavaBridge::toString(greeting) == "你好, 飞", "string result");
    JavaBridge::releaseObject(greeting);
    JavaBridge::releaseObject(name);

    // This takes two steps: the static getInstance supplies the object, then cppDialog is called
    // on it with the int.
    expect(JavaBridge::callVoidMethodOnInstance(kProbe, "getInstance", "()Ljava/lang/Object;", "cppDialog", "(I)V",
                                                {JavaBridge::intArg(1)}),
           "instance call through getInstance");

    // Each of these must fail cleanly; none may reach record() or cppDialog().
    expect(!JavaBridge::callStaticVoidMethod("flyfeast/bridge/NoSuchClass", "record", "()V"), "missing class");
    expect(!JavaBridge::callStaticVoidMethod(kProbe, "noSuchMethod", "()V"), "missing method");
    // The method name exists but not with this signature, so a lookup by name alone would not be
    // enough.
    expect(!JavaBridge::callStaticVoidMethod(kProbe, "record", "(I)V", {JavaBridge::intArg(1)}), "wrong signature");
    // The signature asks for an int and a String while only the int is passed; the bridge has to
    // notice this before making the call.
    expect(!JavaBridge::callStaticVoidMethod(kProbe, "record", "(ILjava/lang/String;)V", {JavaBridge::intArg(1)}),
           "too few arguments");
    expect(!JavaBridge::callStaticVoidMethod(kProbe, "record", "(ILjava/lang/String", {JavaBridge::intArg(1)}),
           "malformed signature");
    expect(!JavaBridge::callStaticVoidMethod(kProbe, "fail", "()V"), "Java exception");
    // The pointer starts as a non-null marker that is never dereferenced. It shows that a failed
    // call sets the result to null instead of leaving the old value.
    jobject never = reinterpret_cast<jobject>(0x1);
    expect(!JavaBridge::callStaticObjectMethod(kProbe, "noSuchGetter", "()Ljava/lang/Object;", &never) &&
               never == nullptr,
           "missing static object method");
    expect(!JavaBridge::callVoidMethodOnInstance(kProbe, "getNothing", "()Ljava/lang/Object;", "cppDialog", "(I)V",
                                                 {JavaBridge::intArg(2)}),
           "null instance");
    expect(!JavaBridge::callVoidMethodOnInstance(kProbe, "getInstance", "()Ljava/lang/Object;", "cppDialog",
                                                 "(Ljava/lang/String;)V", {JavaBridge::objectArg(nullptr)}),
           "missing instance method");
    jobject instance = nullptr;
    JavaBridge::callStaticObjectMethod(kProbe, "getInstance", "()Ljava/lang/Object;", &instance);
    expect(instance != nullptr && JavaBridge::toString(instance).empty(), "toString of a non-string");
    JavaBridge::releaseObject(instance);

    // A thread the game starts itself: attached on first use, detached when it ends.
    bool threadCalled = false;
    bool threadHadOwnEnv = false;
    std::thread worker([&] {
        // A JNIEnv is valid only on its own thread, so the worker must get one that differs from
        // env.
        JNIEnv* own = JavaBridge::getEnv();
        threadHadOwnEnv = own != nullptr && own != env;
        threadCalled = JavaBridge::callStaticVoidMethod(kProbe, "recordFromThread", "(I)V", {JavaBridge::intArg(7)});
    });
    // The worker only sets flags, because expect uses the calling thread's env. Joining first
    // makes it safe to read them here.
    worker.join();
    expect(threadHadOwnEnv, "env of a native thread");
    expect(threadCalled, "call from a native thread");

    return env->NewStringUTF(failures.c_str());
}
