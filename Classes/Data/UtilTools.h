// Settings helpers: integers and strings kept in the settings store as base64 text.
#pragma once

#include <string>

/// Reads and writes the game's settings keys through the engine's settings store.
class UtilTools {
public:
    /// The integer under `key`: its base64 decoded and read as decimal; 0 when missing or not a number.
    static int getIntegerForKey(const std::string& key);
    /// Stores `value` as the base64 of its decimal text; false when it could not be saved.
    static bool setIntegerForKey(const std::string& key, int value);
    /// The string under `key`, base64 decoded; empty when missing.
    static std::string getStringForKey(const std::string& key);
    /// Stores `text` as the base64 of its bytes; false when it could not be saved.
    static bool setStringForKey(const std::string& key, const std::string& text);
};
