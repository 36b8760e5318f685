// Settings kept as a flat JSON object of strings.
#include "engine/platform/SettingsStore.h"

#include "engine/base/Log.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FileUtils.h"

#include <json/json.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <exception>
#include <memory>

namespace engine {

// Keeps settings as strings in a map that is read from a JSON file on the first get, set or flush
// and written back whole on each set. Getters and setters go through ensureLoaded, which also
// decides whether the file may be replaced: a non-empty m_refusal blocks saving until reload
// clears it. Integers are turned into text on the way in and parsed again on the way out.
SettingsStore& SettingsStore::getInstance()
{
    static SettingsStore store;
    return store;
}

std::string SettingsStore::filePath() const { return FileUtils::getInstance().getWritablePath() + "settings.json"; }

void SettingsStore::reload()
{
    m_loaded = false;
    m_values.clear();
    m_refusal.clear();
}

void SettingsStore::ensureLoaded() const
{
    if (m_loaded) return;
    // Set before reading, so a failed read is not repeated on each access; only reload makes the
    // store look at the file again.
    m_loaded = true;
    m_values.clear();
    m_refusal.clear();
    FileUtils& files = FileUtils::getInstance();
    std::string path = filePath();
    FileRead file = files.readSaveFile(path);
    // No file means an empty store with no refusal, so the first set creates one.
    if (file.status == FileRead::Status::Missing) return;
    if (file.status == FileRead::Status::Unreadable) {
        // Cannot read is not missing: the player's settings may be in there.
        m_refusal = "settings file " + path + " cannot be read (" + file.error + ")";
        log("%s; it is left as it is and no setting is saved over it", m_refusal.c_str());
        return;
    }
    Json::Value root;
    std::string errors;
    bool ok = false;
    if (file.status == FileRead::Status::TooLarge) {
        errors = "too large: " + file.error;
    } else {
        Json::CharReaderBuilder builder;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        try {
            ok = reader->parse(file.data.data(), file.data.data() + file.data.size(), &root, &errors) &&
                 root.isObject();
        } catch (const std::exception& e) {
            // jsoncpp throws past its nesting limit.
            errors = e.what();
        }
    }
    if (!ok) {
        // Keep the broken file for inspection rather than overwriting it on the next write.
        std::string aside = files.keepAside(path, ".corrupt-" + std::to_string(Clock::now()));
        // Once the broken file has been moved aside, m_refusal stays empty and the next set writes
        // a fresh file; if the move failed, saving is blocked instead.
        if (aside.empty()) {
            m_refusal = "settings file " + path + " is unreadable and cannot be moved aside";
            log("%s; it is left as it is and no setting is saved over it", m_refusal.c_str());
        } else {
            log("settings file %s is unreadable (%s); kept as %s", path.c_str(), errors.c_str(), aside.c_str());
        }
        return;
    }
    // Integers become their decimal text, so 5 and "5" load alike; values of other kinds, such as
    // true or null, are skipped.
    for (const auto& key : root.getMemberNames()) {
        const Json::Value& v = root[key];
        if (v.isString()) m_values[key] = v.asString();
        // asInt64 throws on integers past its range.
        else if (v.isInt64()) m_values[key] = std::to_string(v.asInt64());
        else if (v.isUInt64()) m_values[key] = std::to_string(v.asUInt64());
    }
}

int SettingsStore::getIntegerForKey(const std::string& key, int defaultValue) const
{
    ensureLoaded();
    auto it = m_values.find(key);
    if (it == m_values.end()) return defaultValue;
    // strtol reports overflow through errno and does not reset it, so it is cleared first. Text
    // that starts with no number, or a value outside int such as 3000000000, gives the default,
    // while "12px" gives 12.
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(it->second.c_str(), &end, 10);
    if (end == it->second.c_str() || errno == ERANGE || v > INT_MAX || v < INT_MIN) return defaultValue;
    return static_cast<int>(v);
}

bool SettingsStore::setIntegerForKey(const std::string& key, int value)
{
    return setStringForKey(key, std::to_string(value));
}

std::string SettingsStore::getStringForKey(const std::string& key, const std::string& defaultValue) const
{
    ensureLoaded();
    auto it = m_values.find(key);
    return it == m_values.end() ? defaultValue : it->second;
}

bool SettingsStore::setStringForKey(const std::string& key, const std::string& value)
{
    ensureLoaded();
    // The new value stays readable in memory even when flush returns false.
    m_values[key] = value;
    return flush();
}

bool SettingsStore::flush() const
{
    ensureLoaded();
    FileUtils& files = FileUtils::getInstance();
    if (!m_refusal.empty()) {
        log("settings not saved: %s", m_refusal.c_str());
        files.noteWriteFailure(m_refusal);
        return false;
    }
    Json::Value root(Json::objectValue);
    for (const auto& [k, v] : m_values) root[k] = v;
    Json::StreamWriterBuilder builder;
    builder["indentation"] = " ";
    return files.writeFileAtomic(filePath(), Json::writeString(builder, root) + "\n");
}

} // namespace engine
