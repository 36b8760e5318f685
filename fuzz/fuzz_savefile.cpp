// Feeds arbitrary bytes to the save-file readers (base64, then the profile, task and time files),
// with the files held in memory so each input costs no disk write, sync or log line.
#include "Classes/Data/Base64.h"
#include "Classes/Data/CDataTools.h"
#include "Classes/Data/CPropertyItem.h"
#include "engine/base/Log.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FileUtils.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

const char kFolder[] = "/fuzz/";

engine::MemoryFileStore& memory()
{
    static engine::MemoryFileStore* store = [] {
        auto* s = new engine::MemoryFileStore();
        engine::FileUtils::getInstance().setFileStore(s);
        engine::FileUtils::getInstance().setWritablePath(kFolder);
        engine::setLogSink([](const std::string&) {});
        engine::Clock::setFake(1767225600);
        return s;
    }();
    return *store;
}

bool blank(const std::string& s)
{
    for (unsigned char c : s) {
        if (!std::isspace(c)) return false;
    }
    return true;
}

// The player's bytes must survive whatever the reader made of them: left in place or kept aside.
void expectKept(const std::string& name, const std::string& bytes)
{
    if (blank(bytes)) return;
    for (const auto& [path, data] : memory().files()) {
        if ((path == kFolder + name || path.rfind(kFolder + name + ".corrupt-", 0) == 0) && data == bytes) return;
    }
    __builtin_trap();
}

std::size_t keptCopies()
{
    std::size_t n = 0;
    for (const auto& entry : memory().files()) n += entry.first.find(".corrupt-") != std::string::npos;
    return n;
}

void put(const std::string& name, const std::string& bytes)
{
    memory().clear();
    std::string error;
    memory().writeAtomic(kFolder + name, bytes, error);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);

    // Whatever base64 decodes must encode back to a prefix-equivalent text and decode the same again.
    std::string decoded = ParseData(bytes);
    if (ParseData(SaveData(decoded)) != decoded) __builtin_trap();

    // The profile: read, then what is on disk afterwards must read back without being set aside,
    // and a save of what was read must read back the same.
    put("data.json", bytes);
    CPropertyItem item;
    CDataTools::getRoleData(&item);
    expectKept("data.json", bytes);
    std::size_t copies = keptCopies();
    CPropertyItem again;
    CDataTools::getRoleData(&again);
    if (keptCopies() != copies) __builtin_trap();
    if (!CDataTools::saveRoleDatas(&item)) __builtin_trap();
    CDataTools::getRoleData(&again);
    const StructDef::SHERO& a = *item.m_uProperty.pHero;
    const StructDef::SHERO& b = *again.m_uProperty.pHero;
    if (a.coinmoney.getValue() != b.coinmoney.getValue() || a.jewel.getValue() != b.jewel.getValue() ||
        a.level != b.level || a.isFirstChoco != b.isFirstChoco) {
        __builtin_trap();
    }

    put("task.json", bytes);
    CDataTools::GetTaskData(&item);
    expectKept("task.json", bytes);
    if (!CDataTools::SaveTask(&item)) __builtin_trap();

    put("time.json", bytes);
    CDataTools::GetTime();
    expectKept("time.json", bytes);
    return 0;
}
