// Where files live: the writable folder, asset lookup, whole-file reads and atomic writes.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {

/// What reading one file of the writable folder came to.
struct FileRead {
    enum class Status {
        Ok,         ///< `data` holds the whole file
        Missing,    ///< nothing by that name
        Unreadable, ///< something is there but could not be read (`error` says why)
        TooLarge,   ///< larger than the reader's bound; nothing was read
    };
    Status status = Status::Missing;
    std::string data;
    std::string error;
};

/// The storage behind the writable folder's files: the disk, or memory for fuzzing and tests.
class FileStore {
public:
    virtual ~FileStore() = default;
    /// The whole file at `path`, refusing files over `maxBytes`.
    virtual FileRead read(const std::string& path, std::size_t maxBytes) = 0;
    /// Replaces `path` with `data` so a reader sees the old or the new file, never a part.
    virtual bool writeAtomic(const std::string& path, const std::string& data, std::string& error) = 0;
    /// Renames `from` to `to` unless something already has that name (then `exists` is set).
    virtual bool renameNoReplace(const std::string& from, const std::string& to, bool& exists,
                                 std::string& error) = 0;
    /// Removes a file; false when it did not exist or could not be removed.
    virtual bool remove(const std::string& path) = 0;
    /// The names of the entries of folder `dir`.
    virtual std::vector<std::string> list(const std::string& dir) = 0;
    /// Creates `dir` and its parents where missing.
    virtual void makeFolders(const std::string& dir) = 0;
};

/// A FileStore held in memory: nothing touches the disk, nothing is synced.
class MemoryFileStore : public FileStore {
public:
    FileRead read(const std::string& path, std::size_t maxBytes) override;
    bool writeAtomic(const std::string& path, const std::string& data, std::string& error) override;
    bool renameNoReplace(const std::string& from, const std::string& to, bool& exists, std::string& error) override;
    bool remove(const std::string& path) override;
    std::vector<std::string> list(const std::string& dir) override;
    void makeFolders(const std::string&) override {}

    /// Every file held, by path.
    const std::map<std::string, std::string>& files() const { return m_files; }
    /// Forgets every file.
    void clear() { m_files.clear(); }

private:
    std::map<std::string, std::string> m_files;
};

/// File access shared by the whole game.
class FileUtils {
public:
    /// Save files larger than this are not read: no real profile comes near it, and a huge one
    /// would stall the start and take hundreds of megabytes to parse.
    static constexpr std::size_t kMaxSaveFileBytes = 4u << 20;

    /// The process-wide instance.
    static FileUtils& getInstance();

    /// The folder the game may write to, absolute and always ending in '/'; created on first use.
    std::string getWritablePath();
    /// Sets the writable folder (a test's temporary folder); a relative name is taken from the
    /// current folder at once, so it never depends on the asset search folders or a later chdir.
    void setWritablePath(const std::string& dir);
    /// Makes `dir` (empty: the default under $XDG_DATA_HOME) the writable folder at start-up:
    /// creates it, resolves it to an absolute path, checks that a file can be written in it and that
    /// every file already in it can be read, and removes temporary files that killed writes left.
    /// False, with the reason in `error`, when the folder cannot be used.
    bool openWritableFolder(const std::string& dir, std::string& error);
    /// Removes the temporaries (`<name>.tmp<pid>`) of writers that no longer run from the writable
    /// folder; returns how many went.
    int removeStaleTemporaries();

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

    /// Reads a file of the writable folder at exactly `path` (never through the asset folders),
    /// telling a missing file from one that cannot be read or is over `maxBytes`.
    FileRead readSaveFile(const std::string& path, std::size_t maxBytes = kMaxSaveFileBytes) const;
    /// Replaces `path` with `data` so a reader sees either the old or the new file, never a
    /// part: writes a temporary file beside it, flushes it to disk, renames it over and flushes
    /// the folder. A failure is logged and counted, and leaves the old file as it was.
    bool writeFileAtomic(const std::string& path, const std::string& data) const;
    /// Moves `path` to `<path><suffix>` (or `<path><suffix>-N` when that name is taken), never
    /// replacing an earlier copy; the name it went to, or empty when it could not be moved.
    std::string keepAside(const std::string& path, const std::string& suffix) const;
    /// Renames a file; false when it fails.
    bool renameFile(const std::string& from, const std::string& to) const;
    /// Removes a file; false when it did not exist or could not be removed.
    bool removeFile(const std::string& path) const;

    /// Writes that failed or were refused since start (or since the last reset), and the first
    /// one's reason, so a host can report them when it ends.
    int failedWrites() const { return m_failedWrites; }
    const std::string& firstWriteFailure() const { return m_firstWriteFailure; }
    /// Counts a save that was refused (e.g. over a file that could not be read).
    void noteWriteFailure(const std::string& why) const;
    void resetWriteFailures();

    /// Puts the writable folder's files in `store` (not owned; null: the disk again).
    void setFileStore(FileStore* store);
    /// The store in use.
    FileStore& fileStore() const { return *m_store; }

private:
    FileUtils();
    std::string m_writablePath;
    std::vector<std::string> m_searchPaths;
    FileStore* m_store;
    mutable int m_failedWrites = 0;
    mutable std::string m_firstWriteFailure;
};

} // namespace engine
