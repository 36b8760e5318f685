// Feeds arbitrary bytes to the save-file readers: base64 decoding and the profile, task and time files.
#include "Classes/Data/Base64.h"
#include "Classes/Data/CDataTools.h"
#include "Classes/Data/CPropertyItem.h"
#include "engine/platform/FileUtils.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <dirent.h>
#include <unistd.h>
#include <string>

namespace {
std::string scratchFolder()
{
    static std::string dir = [] {
        char tmpl[] = "/tmp/flyfeast-fuzz-XXXXXX";
        const char* made = ::mkdtemp(tmpl);
        return std::string(made ? made : "/tmp") + "/";
    }();
    return dir;
}

// Broken files are kept aside by the readers; clear them so a long run does not fill the disk.
void emptyScratchFolder()
{
    DIR* d = ::opendir(scratchFolder().c_str());
    if (!d) return;
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name != "." && name != "..") ::unlink((scratchFolder() + name).c_str());
    }
    ::closedir(d);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);

    // Whatever base64 decodes must encode back to a prefix-equivalent text and decode the same again.
    std::string decoded = ParseData(bytes);
    if (ParseData(SaveData(decoded)) != decoded) __builtin_trap();

    auto& files = engine::FileUtils::getInstance();
    files.setWritablePath(scratchFolder());
    for (const char* name : {"data.json", "task.json", "time.json"}) {
        files.writeFileAtomic(scratchFolder() + name, bytes);
    }
    CPropertyItem* item = new CPropertyItem();
    CDataTools::getRoleData(item);
    CDataTools::GetTaskData(item);
    item->release();
    CDataTools::GetTime();
    emptyScratchFolder();
    return 0;
}
