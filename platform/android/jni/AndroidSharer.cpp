// The phone's share: one call into the app's activity.
#include "platform/android/jni/AndroidSharer.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/JavaBridge.h"

namespace flyfeast {

// Goes ahead only when the requested path exactly equals the one built here, then passes the
// activity a fixed screen code; the text argument is ignored.
bool AndroidSharer::share(const std::string& imagePath, const std::string&)
{
    // Joined without a separator, so the writable path has to bring its own trailing slash.
    const std::string expected = engine::FileUtils::getInstance().getWritablePath() + kPictureName;
    if (imagePath != expected) {
        engine::log("share: the app shares only \"%s\", not \"%s\"", expected.c_str(), imagePath.c_str());
        return false;
    }
    return engine::JavaBridge::callVoidMethodOnInstance(kActivityClass, "getInstance", "()Ljava/lang/Object;",
                                                        "cppDialog", "(I)V",
                                                        {engine::JavaBridge::intArg(kFromResults)});
}

} // namespace flyfeast
