// Settings helpers over engine::SettingsStore.
#include "Classes/Data/UtilTools.h"

#include "Classes/Data/Base64.h"
#include "engine/platform/SettingsStore.h"

#include <climits>
#include <cstdlib>

int UtilTools::getIntegerForKey(const std::string& key)
{
    std::string text = getStringForKey(key);
    // Leading digits count, as with atoi, but an out-of-range number is clamped instead of undefined.
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str()) return 0;
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

bool UtilTools::setIntegerForKey(const std::string& key, int value)
{
    return setStringForKey(key, std::to_string(value));
}

std::string UtilTools::getStringForKey(const std::string& key)
{
    return ParseData(engine::SettingsStore::getInstance().getStringForKey(key));
}

bool UtilTools::setStringForKey(const std::string& key, const std::string& text)
{
    // The store writes itself to disk on every change.
    return engine::SettingsStore::getInstance().setStringForKey(key, SaveData(text));
}
