// The JNI calls behind JavaBridge; only the function tables the JVM hands us are used, no libjvm.
#include "engine/platform/JavaBridge.h"

#include "engine/base/Log.h"

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

namespace engine {

namespace {

// Calls Java methods by name and signature and turns failures into a log line and a false or empty
// result. A static call gets the thread's JNIEnv, resolves the class through a shared cache of
// global references, checks the argument count, invokes the method and clears what Java threw. The
// JVM pointer is atomic and the class map has its own mutex, so several threads can call in.
// setJavaVM has to come first, since getEnv yields null without a JVM. Objects leave the bridge as
// global references, because local ones end with the LocalFrame of the call.
std::atomic<JavaVM*> g_vm{nullptr};
std::mutex g_classMutex;
std::map<std::string, jclass> g_classes;  // global references

// Detaches a thread the bridge attached, when that thread ends; a JVM waits for attached threads.
struct ThreadDetacher {
    // Stays null on threads the bridge did not attach, so those are never detached here.
    JavaVM* vm = nullptr;
    ~ThreadDetacher()
    {
        // The comparison skips the detach when setJavaVM has since cleared or replaced the JVM
        // this thread was attached to.
        if (vm && vm == g_vm.load()) vm->DetachCurrentThread();
    }
};
thread_local ThreadDetacher t_detacher;

// Logs and clears a pending Java exception; true when there was one.
bool clearException(JNIEnv* env, const std::string& what)
{
    if (!env->ExceptionCheck()) return false;
    jthrowable thrown = env->ExceptionOccurred();
    // Has to precede the calls below: JNI permits only a few functions while an exception is
    // pending, and toString is not among them.
    env->ExceptionClear();
    std::string text = "(no description)";
    if (jclass cls = env->GetObjectClass(thrown)) {
        jmethodID toStringId = env->GetMethodID(cls, "toString", "()Ljava/lang/String;");
        if (toStringId) {
            auto s = static_cast<jstring>(env->CallObjectMethod(thrown, toStringId));
            // toString may throw in its turn; the placeholder text is then kept.
            if (!env->ExceptionCheck() && s) {
                if (const char* chars = env->GetStringUTFChars(s, nullptr)) {
                    text = chars;
                    env->ReleaseStringUTFChars(s, chars);
                }
            }
            if (s) env->DeleteLocalRef(s);
        }
        // Clears whatever the description attempt itself raised, so the caller gets an env with
        // nothing pending.
        env->ExceptionClear();
        env->DeleteLocalRef(cls);
    }
    env->DeleteLocalRef(thrown);
    log("Java exception in %s: %s", what.c_str(), text.c_str());
    return true;
}

// Local references made during one call; threads we attached never return to Java, so their
// local references would otherwise pile up until the thread ends.
class LocalFrame {
public:
    explicit LocalFrame(JNIEnv* env) : m_env(env), m_pushed(env && env->PushLocalFrame(16) == 0) {}
    ~LocalFrame()
    {
        // Null means no reference is carried to the outer frame, so a result must be made global
        // before this runs.
        if (m_pushed) m_env->PopLocalFrame(nullptr);
    }
    bool ok() const { return m_pushed; }

private:
    JNIEnv* m_env;
    bool m_pushed;
};

// The number of parameters a JNI method signature declares, or -1 when it is malformed.
int parameterCount(const std::string& signature)
{
    if (signature.empty() || signature[0] != '(') return -1;
    int count = 0;
    std::size_t i = 1;
    // Each round consumes one parameter. "(I[Ljava/lang/String;J)V" counts I, then skips the
    // bracket and counts the class as one, then J, and stops at ')' with 3.
    while (i < signature.size() && signature[i] != ')') {
        while (i < signature.size() && signature[i] == '[') ++i;
        if (i >= signature.size()) return -1;
        char c = signature[i];
        if (c == 'L') {
            // Jumps to the end of the class name, so its letters are not taken for primitive
            // types.
            i = signature.find(';', i);
            if (i == std::string::npos) return -1;
        } else if (std::string("ZBCSIJFD").find(c) == std::string::npos) {
            return -1;
        }
        ++i;
        ++count;
    }
    // Demands the ')' and at least one character after it: "()V" gives 0, while "(I)" and "(I"
    // give -1.
    return i < signature.size() && i + 1 < signature.size() ? count : -1;
}

// The arguments as JNI reads them; false when they do not fit the signature, which JNI would
// otherwise read past the end of.
bool prepareArguments(const std::string& method, const std::string& signature, std::initializer_list<jvalue> args,
                      std::vector<jvalue>& values)
{
    int expected = parameterCount(signature);
    if (expected < 0) {
        log("malformed Java signature %s for %s", signature.c_str(), method.c_str());
        return false;
    }
    if (static_cast<std::size_t>(expected) != args.size()) {
        log("Java method %s%s takes %d arguments, %zu given", method.c_str(), signature.c_str(), expected,
            args.size());
        return false;
    }
    values.assign(args);
    values.push_back(jvalue{});  // never hand JNI a null array
    return true;
}

jmethodID staticMethod(JNIEnv* env, jclass cls, const std::string& className, const std::string& method,
                       const std::string& signature)
{
    jmethodID id = env->GetStaticMethodID(cls, method.c_str(), signature.c_str());
    if (!id) {
        // A failed lookup leaves a Java error pending, which would make the next JNI call illegal.
        env->ExceptionClear();
        log("Java method %s.%s%s not found", className.c_str(), method.c_str(), signature.c_str());
    }
    return id;
}

} // namespace

void JavaBridge::setJavaVM(JavaVM* vm)
{
    JavaVM* old = g_vm.exchange(vm);
    // Setting the same JVM again keeps the cache.
    if (old != vm) {
        // References of another JVM mean nothing to this one.
        std::lock_guard<std::mutex> lock(g_classMutex);
        // Only forgets the entries. clearClassCache is what deletes the references, and it needs
        // the old JVM still set.
        g_classes.clear();
    }
}

JavaVM* JavaBridge::getJavaVM() { return g_vm.load(); }

JNIEnv* JavaBridge::getEnv()
{
    JavaVM* vm = g_vm.load();
    if (!vm) return nullptr;
    void* env = nullptr;
    jint state = vm->GetEnv(&env, JNI_VERSION_1_6);
    if (state == JNI_OK) return static_cast<JNIEnv*>(env);
    // Attaching helps only a detached thread; another state, such as an unsupported JNI version,
    // ends here.
    if (state != JNI_EDETACHED) {
        log("JavaVM::GetEnv failed (%d)", static_cast<int>(state));
        return nullptr;
    }
    if (vm->AttachCurrentThread(&env, nullptr) != JNI_OK) {
        log("cannot attach this thread to the JVM");
        return nullptr;
    }
    // Arms the detach at thread end; only this path sets it.
    t_detacher.vm = vm;
    return static_cast<JNIEnv*>(env);
}

jclass JavaBridge::findClass(const std::string& className)
{
    JNIEnv* env = getEnv();
    if (!env) return nullptr;
    {
        std::lock_guard<std::mutex> lock(g_classMutex);
        auto it = g_classes.find(className);
        if (it != g_classes.end()) return it->second;
    }
    // Not under the lock: loading a class runs its static initialiser, which may call back into us.
    jclass local = env->FindClass(className.c_str());
    if (!local) {
        env->ExceptionClear();
        log("Java class %s not found", className.c_str());
        return nullptr;
    }
    // A local reference is valid only on this thread and for a limited time; the cache serves all
    // threads, so it needs a global one.
    auto global = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    if (!global) return nullptr;
    std::lock_guard<std::mutex> lock(g_classMutex);
    auto [it, added] = g_classes.emplace(className, global);
    if (!added) env->DeleteGlobalRef(global);  // another thread cached it meanwhile
    // The cache owns this reference: callers must not delete it, and it is invalid once
    // clearClassCache has run.
    return it->second;
}

bool JavaBridge::cacheClass(const std::string& className) { return findClass(className) != nullptr; }

void JavaBridge::clearClassCache()
{
    JNIEnv* env = getEnv();
    std::lock_guard<std::mutex> lock(g_classMutex);
    if (env) {
        // Deleting needs an env; without one the entries are only forgotten.
        for (auto& [name, cls] : g_classes) env->DeleteGlobalRef(cls);
    }
    g_classes.clear();
}

bool JavaBridge::callStaticVoidMethod(const std::string& className, const std::string& method,
                                      const std::string& signature, std::initializer_list<jvalue> args)
{
    JNIEnv* env = getEnv();
    if (!env) return false;
    jclass cls = findClass(className);
    if (!cls) return false;
    std::vector<jvalue> values;
    if (!prepareArguments(method, signature, args, values)) return false;
    // Opened before the method lookup and closed on return, after clearException has made its own
    // local references.
    LocalFrame frame(env);
    jmethodID id = staticMethod(env, cls, className, method, signature);
    if (!id) return false;
    // The A variant reads one jvalue per declared parameter from the array, which is why the count
    // was checked first.
    env->CallStaticVoidMethodA(cls, id, values.data());
    return !clearException(env, className + "." + method);
}

bool JavaBridge::callStaticObjectMethod(const std::string& className, const std::string& method,
                                        const std::string& signature, jobject* result,
                                        std::initializer_list<jvalue> args)
{
    // Set before the first early return, so a failed call leaves the caller nothing to free.
    if (result) *result = nullptr;
    JNIEnv* env = getEnv();
    if (!env) return false;
    jclass cls = findClass(className);
    if (!cls) return false;
    std::vector<jvalue> values;
    if (!prepareArguments(method, signature, args, values)) return false;
    LocalFrame frame(env);
    jmethodID id = staticMethod(env, cls, className, method, signature);
    if (!id) return false;
    jobject local = env->CallStaticObjectMethodA(cls, id, values.data());
    // Checked before the result is touched, since the returned reference means nothing when Java
    // threw.
    if (clearException(env, className + "." + method)) return false;
    // Taken while the frame still holds the local reference. A Java null leaves *result null and
    // still counts as success; without a result pointer the object is simply let go.
    if (result && local) *result = env->NewGlobalRef(local);
    return true;
}

bool JavaBridge::callVoidMethod(jobject object, const std::string& method, const std::string& signature,
                                std::initializer_list<jvalue> args)
{
    JNIEnv* env = getEnv();
    if (!env || !object) return false;
    std::vector<jvalue> values;
    if (!prepareArguments(method, signature, args, values)) return false;
    LocalFrame frame(env);
    // The class comes from the object itself, so neither the cache nor the thread's class loader
    // matters here.
    jclass cls = env->GetObjectClass(object);
    jmethodID id = cls ? env->GetMethodID(cls, method.c_str(), signature.c_str()) : nullptr;
    if (!id) {
        env->ExceptionClear();
        log("Java instance method %s%s not found", method.c_str(), signature.c_str());
        return false;
    }
    env->CallVoidMethodA(object, id, values.data());
    return !clearException(env, method);
}

bool JavaBridge::callVoidMethodOnInstance(const std::string& className, const std::string& getter,
                                          const std::string& getterSignature, const std::string& method,
                                          const std::string& signature, std::initializer_list<jvalue> args)
{
    jobject instance = nullptr;
    // The getter is called with no arguments, so its signature must declare none;
    // "(I)Ljava/lang/Object;" would fail as 1 expected, 0 given.
    if (!callStaticObjectMethod(className, getter, getterSignature, &instance)) return false;
    // The call above reports success for a Java null, so it needs its own check.
    if (!instance) {
        log("Java %s.%s gave null", className.c_str(), getter.c_str());
        return false;
    }
    bool ok = callVoidMethod(instance, method, signature, args);
    // Runs whether or not the method succeeded, as the instance is a global reference owned here.
    releaseObject(instance);
    return ok;
}

void JavaBridge::releaseObject(jobject object)
{
    if (!object) return;
    if (JNIEnv* env = getEnv()) env->DeleteGlobalRef(object);
}

jobject JavaBridge::newString(const std::string& text)
{
    JNIEnv* env = getEnv();
    if (!env) return nullptr;
    LocalFrame frame(env);
    jstring local = env->NewStringUTF(text.c_str());
    if (!local) {
        // A null string comes with a pending Java exception, which must not reach the caller's
        // next JNI call.
        clearException(env, "NewStringUTF");
        return nullptr;
    }
    // The global reference is made before the frame's destructor frees the local one.
    return env->NewGlobalRef(local);
}

std::string JavaBridge::toString(jobject javaString)
{
    JNIEnv* env = getEnv();
    if (!env || !javaString) return {};
    {
        LocalFrame frame(env);
        // A system class is visible to every class loader, so this lookup works on any thread
        // without the cache.
        jclass stringClass = env->FindClass("java/lang/String");
        // The cast to jstring below is unchecked, and reading characters from another kind of
        // object is undefined.
        if (!stringClass || !env->IsInstanceOf(javaString, stringClass)) {
            env->ExceptionClear();
            log("JavaBridge::toString: not a Java string");
            return {};
        }
    }
    auto s = static_cast<jstring>(javaString);
    const char* chars = env->GetStringUTFChars(s, nullptr);
    if (!chars) {
        clearException(env, "GetStringUTFChars");
        return {};
    }
    // Copied first, because the characters are invalid once released.
    std::string text(chars);
    env->ReleaseStringUTFChars(s, chars);
    return text;
}

jvalue JavaBridge::intArg(jint v)
{
    // jvalue is a union without a type tag: the member written must match the signature letter,
    // here i for I.
    jvalue j{};
    j.i = v;
    return j;
}

jvalue JavaBridge::longArg(jlong v)
{
    jvalue j{};
    // For a J parameter, 64 bits wide.
    j.j = v;
    return j;
}

jvalue JavaBridge::floatArg(jfloat v)
{
    jvalue j{};
    // For an F parameter; the array form takes a real jfloat, without the promotion to double of
    // variadic calls.
    j.f = v;
    return j;
}

jvalue JavaBridge::doubleArg(jdouble v)
{
    jvalue j{};
    j.d = v;
    return j;
}

jvalue JavaBridge::boolArg(bool v)
{
    jvalue j{};
    j.z = v ? JNI_TRUE : JNI_FALSE;
    return j;
}

jvalue JavaBridge::objectArg(jobject v)
{
    jvalue j{};
    // Stores the reference without retaining it, so it must stay valid until the call returns.
    j.l = v;
    return j;
}

} // namespace engine
