// Settings kept as a flat JSON object of strings.
#include "engine/platform/SettingsStore.h"

#include "engine/base/Log.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FileUtils.h"

#include <json/json.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

namespace engine {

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
}

void SettingsStore::ensureLoaded() const
{
    if (m_loaded) return;
    m_loaded = true;
    m_values.clear();
    std::string path = filePath();
    auto data = FileUtils::getInstance().getFileData(path);
    if (!data) return;
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    bool ok = reader->parse(data->data(), data->data() + data->size(), &root, &errors) && root.isObject();
    if (!ok) {
        // Keep the broken file for inspection rather than overwriting it on the next write.
        std::string aside = path + ".corrupt-" + std::to_string(Clock::now());
        // Never overwrite an earlier broken copy kept the same second.
        for (int n = 1; FileUtils::getInstance().isFileExist(aside); ++n) {
            aside = path + ".corrupt-" + std::to_string(Clock::now()) + "-" + std::to_string(n);
        }
        FileUtils::getInstance().renameFile(path, aside);
        log("settings file %s is unreadable (%s); kept as %s", path.c_str(), errors.c_str(), aside.c_str());
        return;
    }
    for (const auto& key : root.getMemberNames()) {
        const Json::Value& v = root[key];
        if (v.isString()) m_values[key] = v.asString();
        else if (v.isIntegral()) m_values[key] = std::to_string(v.asInt64());
    }
}

int SettingsStore::getIntegerForKey(const std::string& key, int defaultValue) const
{
    ensureLoaded();
    auto it = m_values.find(key);
    if (it == m_values.end()) return defaultValue;
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(it->second.c_str(), &end, 10);
    if (end == it->second.c_str() || errno == ERANGE || v > INT_MAX || v < INT_MIN) return defaultValue;
    return static_cast<int>(v);
}

void SettingsStore::setIntegerForKey(const std::string& key, int value)
{
    setStringForKey(key, std::to_string(value));
}

std::string SettingsStore::getStringForKey(const std::string& key, const std::string& defaultValue) const
{
    ensureLoaded();
    auto it = m_values.find(key);
    return it == m_values.end() ? defaultValue : it->second;
}

void SettingsStore::setStringForKey(const std::string& key, const std::string& value)
{
    ensureLoaded();
    m_values[key] = value;
    flush();
}

bool SettingsStore::flush() const
{
    ensureLoaded();
    Json::Value root(Json::objectValue);
    for (const auto& [k, v] : m_values) root[k] = v;
    Json::StreamWriterBuilder builder;
    builder["indentation"] = " ";
    return FileUtils::getInstance().writeFileAtomic(filePath(), Json::writeString(builder, root) + "\n");
}

} // namespace engine
