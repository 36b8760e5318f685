// The key-value settings store: integers and strings by key, in one file of the writable folder.
#pragma once

#include <map>
#include <string>

namespace engine {

/// Settings that survive restarts; every change is written to disk at once, atomically.
class SettingsStore {
public:
    /// The process-wide store, loaded from "settings.json" in the writable folder on first use.
    static SettingsStore& getInstance();

    /// The integer under `key`, or `defaultValue` when absent or not a number.
    int getIntegerForKey(const std::string& key, int defaultValue = 0) const;
    /// Stores an integer under `key`; false when it could not be written to disk.
    bool setIntegerForKey(const std::string& key, int value);
    /// The string under `key`, or `defaultValue` when absent.
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "") const;
    /// Stores a string under `key`; false when it could not be written to disk.
    bool setStringForKey(const std::string& key, const std::string& value);
    /// Whether `key` has a value.
    bool hasKey(const std::string& key) const { return m_values.count(key) != 0; }
    /// Writes the store to disk (each setter already does); false when the write failed or was
    /// refused because the file on disk could not be read or moved aside.
    bool flush() const;

    /// Forgets what was loaded and reads the file again (after the writable folder changed).
    void reload();
    /// The file behind the store.
    std::string filePath() const;

private:
    SettingsStore() = default;
    void ensureLoaded() const;

    mutable bool m_loaded = false;
    mutable std::map<std::string, std::string> m_values;
    // Set while the file on disk must not be written over, with the reason.
    mutable std::string m_refusal;
};

} // namespace engine
