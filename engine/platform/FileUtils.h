// Where files live: the writable folder, asset lookup, whole-file reads and atomic writes.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace engine {

/// File access shared by the whole game.
class FileUtils {
public:
    /// The process-wide instance.
    static FileUtils& getInstance();

    /// The folder the game may write to, always ending in '/'; created on first use.
    std::string getWritablePath();
    /// Sets the writable folder (the desktop's --data-dir, a test's temporary folder).
    void setWritablePath(const std::string& dir);

    /// Folders searched, in order, for relative asset names.
    void setSearchPaths(const std::vector<std::string>& dirs);
    /// The folders searched for assets.
    const std::vector<std::string>& getSearchPaths() const { return m_searchPaths; }
    /// The path of an asset: absolute names as they are, relative ones found in the search
    /// folders; empty when no such file exists.
    std::string fullPathForFilename(const std::string& name) const;

    /// Whether a regular file exists at `path` (relative names are looked up as assets).
    bool isFileExist(const std::string& path) const;
    /// The whole file's bytes, or nothing when it cannot be read (relative names are assets).
    std::optional<std::string> getFileData(const std::string& path) const;
    /// Replaces `path` with `data` so a reader sees either the old or the new file, never a
    /// part: writes a temporary file beside it, flushes it to disk and renames it over.
    bool writeFileAtomic(const std::string& path, const std::string& data) const;
    /// Renames a file; false when it fails.
    bool renameFile(const std::string& from, const std::string& to) const;
    /// Removes a file; false when it did not exist or could not be removed.
    bool removeFile(const std::string& path) const;

private:
    FileUtils();
    std::string m_writablePath;
    std::vector<std::string> m_searchPaths;
};

} // namespace engine
