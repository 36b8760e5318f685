// Feeds arbitrary bytes to the settings store as its file, held in memory: the store must keep the
// player's bytes (in place or aside), and a change must keep every value it read.
#include "engine/base/Log.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/SettingsStore.h"

#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <string>

namespace {

engine::MemoryFileStore& memory()
{
    static engine::MemoryFileStore* store = [] {
        auto* s = new engine::MemoryFileStore();
        engine::FileUtils::getInstance().setFileStore(s);
        engine::FileUtils::getInstance().setWritablePath("/fuzz/");
        engine::setLogSink([](const std::string&) {});
        engine::Clock::setFake(1767225600);
        return s;
    }();
    return *store;
}

bool ascii(const std::string& s)
{
    for (unsigned char c : s) {
        if (c >= 0x80) return false;
    }
    return true;
}

// The values the store should have taken from `text`: its string and integer members. Only text
// the game writes (ASCII: base64 and digits) is held to a byte-exact round trip; the writer turns
// other bytes into \u escapes, which stray bytes do not survive.
std::map<std::string, std::string> expectedValues(const std::string& text)
{
    std::map<std::string, std::string> values;
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    try {
        if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors) || !root.isObject()) return values;
    } catch (const std::exception&) {
        return values;
    }
    for (const std::string& key : root.getMemberNames()) {
        const Json::Value& v = root[key];
        if (v.isString() && ascii(key) && ascii(v.asString())) values[key] = v.asString();
        else if (v.isInt64() && ascii(key)) values[key] = std::to_string(v.asInt64());
        else if (v.isUInt64() && ascii(key)) values[key] = std::to_string(v.asUInt64());
    }
    return values;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);
    engine::SettingsStore& store = engine::SettingsStore::getInstance();
    memory().clear();
    std::string error;
    memory().writeAtomic(store.filePath(), bytes, error);
    store.reload();
    store.getIntegerForKey("nl");

    bool kept = false;
    for (const auto& [path, held] : memory().files()) kept = kept || held == bytes;
    if (!kept) __builtin_trap();

    std::map<std::string, std::string> values = expectedValues(bytes);
    if (!store.setStringForKey("fuzz:new", "x")) __builtin_trap();
    store.reload();
    if (store.getStringForKey("fuzz:new") != "x") __builtin_trap();
    for (const auto& [key, value] : values) {
        if (key != "fuzz:new" && store.getStringForKey(key, "\x01missing") != value) __builtin_trap();
    }
    return 0;
}
