// Sharing on the phone: the app's activity shows the system's share sheet for the game's screenshot.
#pragma once

#include "engine/platform/Share.h"

#include <jni.h>

namespace flyfeast {

/// Asks the app's activity, through the Java bridge, to share the screenshot. The Java side
/// always sends "screenshot.jpg" from the app's files folder (the game's writable folder), so any
/// other picture is refused rather than silently swapped for it; the text has no way through.
class AndroidSharer : public engine::Sharer {
public:
    /// The app's activity class; the glue caches it at library load.
    static constexpr const char* kActivityClass = "com/qv/flb/Flitterbug";
    /// The one picture the activity knows how to share, in the writable folder.
    static constexpr const char* kPictureName = "screenshot.jpg";
    /// The screen that asks for the share, as the activity's cppDialog(int) receives it: the results.
    static constexpr jint kFromResults = 1;

    /// Calls getInstance() of the activity class, then cppDialog(kFromResults) on what it returns;
    /// false when the picture is not the screenshot, without a JVM, or when the activity is gone.
    bool share(const std::string& imagePath, const std::string& text) override;
};

} // namespace flyfeast
