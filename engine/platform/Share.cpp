// The installed sharer and the checks every host would otherwise repeat.
#include "engine/platform/Share.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {

namespace {
std::unique_ptr<Sharer>& installed()
{
    static std::unique_ptr<Sharer> sharer;
    return sharer;
}
} // namespace

void Share::setSharer(std::unique_ptr<Sharer> sharer)
{
    installed() = std::move(sharer);
}

Sharer* Share::getSharer()
{
    return installed().get();
}

bool Share::share(const std::string& imagePath, const std::string& text)
{
    if (imagePath.empty()) {
        log("share: no picture named");
        return false;
    }
    const std::string full = imagePath[0] == '/' ? imagePath : FileUtils::getInstance().getWritablePath() + imagePath;
    if (!installed()) {
        log("share: nothing to share \"%s\" with on this host", full.c_str());
        return false;
    }
    // A host would hand the player a missing or stale picture without knowing it.
    if (!FileUtils::getInstance().isFileExist(full)) {
        log("share: no picture at \"%s\"", full.c_str());
        return false;
    }
    return installed()->share(full, text);
}

} // namespace engine
