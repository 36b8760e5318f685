// The Java bridge on the desktop without a JVM: every call reports failure and nothing crashes.
#include "engine/platform/JavaBridge.h"

#include <gtest/gtest.h>

namespace {

using engine::JavaBridge;

TEST(JavaBridgeWithoutJvm, EveryCallReportsFailure)
{
    // Set explicitly so the result does not depend on what an earlier test left in the process.
    JavaBridge::setJavaVM(nullptr);
    EXPECT_EQ(JavaBridge::getJavaVM(), nullptr);
    EXPECT_EQ(JavaBridge::getEnv(), nullptr);
    EXPECT_FALSE(JavaBridge::cacheClass("com/example/App"));
    EXPECT_EQ(JavaBridge::findClass("com/example/App"), nullptr);
    EXPECT_FALSE(JavaBridge::callStaticVoidMethod("com/example/App", "ping", "()V"));
    // The overload that takes arguments has to fail in the same way as the one without.
    EXPECT_FALSE(JavaBridge::callStaticVoidMethod("com/example/App", "ping", "(I)V", {JavaBridge::intArg(1)}));

    jobject result = reinterpret_cast<jobject>(0x1);  // must be cleared, not left dangling
    EXPECT_FALSE(JavaBridge::callStaticObjectMethod("com/example/App", "getInstance", "()Ljava/lang/Object;",
                                                    &result));
    EXPECT_EQ(result, nullptr);
    // A null result pointer is allowed, for callers that only want to know whether the call
    // worked.
    EXPECT_FALSE(JavaBridge::callStaticObjectMethod("com/example/App", "getInstance", "()Ljava/lang/Object;",
                                                    nullptr));
    // Names two methods: the first fetches the instance, the second is then called on it. Without
    // an environment the whole chain reports a single failure.
    EXPECT_FALSE(JavaBridge::callVoidMethodOnInstance("com/example/App", "getInstance", "()Ljava/lang/Object;",
                                                      "cppDialog", "(I)V", {JavaBridge::intArg(1)}));
    EXPECT_FALSE(JavaBridge::callVoidMethod(nullptr, "cppDialog", "(I)V", {JavaBridge::intArg(1)}));
    EXPECT_EQ(JavaBridge::newString("text"), nullptr);
    // A null string reads as an empty one, so callers need no check of their own.
    EXPECT_EQ(JavaBridge::toString(nullptr), "");
    // Clean-up must also be harmless when there is nothing to free.
    JavaBridge::releaseObject(nullptr);
    JavaBridge::clearClassCache();
}

} // namespace
