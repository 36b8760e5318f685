// File utilities over POSIX calls, with the writable folder's files behind a replaceable store.
#include "engine/platform/FileUtils.h"

#include "engine/base/Log.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {

// Read-only assets are looked up along search paths, while save files go through a store that is
// either the disk or an in-memory map. The disk store replaces files by writing a temporary,
// syncing it and renaming it, so a reader finds the old contents or the new. Temporaries carry
// their writer's pid, which lets a later start delete those whose writer is gone.
// openWritableFolder checks a data folder on disk before adopting it, and failed saves are counted
// together with the first reason.
bool isRegularFile(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Creates each level in turn: "/a/b" makes "/a/" and then "/a/b". Results are ignored because
// existing levels fail harmlessly; a real failure shows when the caller next uses the folder.
void makeDirs(const std::string& dir)
{
    std::string partial;
    for (std::size_t i = 0; i < dir.size(); ++i) {
        partial += dir[i];
        if ((dir[i] == '/' && i > 0) || i + 1 == dir.size()) {
            ::mkdir(partial.c_str(), 0755);
        }
    }
}

// "save" gives ".", "/save" gives "/" and "/a/save" gives "/a", so the result can be opened as a
// folder in each case.
std::string folderOf(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Relative names are taken from the current folder now, once.
std::string absolute(const std::string& dir)
{
    if (dir.empty() || dir[0] == '/') return dir;
    char cwd[PATH_MAX];
    // Without a current folder the relative name is kept as it was.
    if (!::getcwd(cwd, sizeof cwd)) return dir;
    std::string base(cwd);
    if (base.back() != '/') base += '/';
    // From "/g", both "saves" and "./saves" give "/g/saves", and "." gives "/g/". Any ".." parts
    // are left in place.
    return dir == "." ? base : base + (dir.rfind("./", 0) == 0 ? dir.substr(2) : dir);
}

std::string defaultWritablePath()
{
    // The XDG rules ignore a relative XDG_DATA_HOME.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Each choice ends in a slash, so file names can be appended directly.
    if (xdg && *xdg == '/') return std::string(xdg) + "/flyfeast/";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share/flyfeast/";
    return "/tmp/flyfeast/";
}

// Order matters, since lookup takes the first match: the environment's folder, then folders around
// the executable, then "assets" under the current folder.
std::vector<std::string> defaultSearchPaths()
{
    std::vector<std::string> dirs;
    if (const char* env = std::getenv("FLYFEAST_ASSETS"); env && *env) dirs.emplace_back(env);
    char exe[4096];
    // readlink does not terminate its result, so one byte is kept free for the zero added below.
    ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
        exe[n] = 0;
        std::string dir(exe);
        dir = dir.substr(0, dir.rfind('/'));
        // Build trees sit one to three levels below the checkout.
        for (const char* up : {"/../assets", "/../../assets", "/../../../assets", "/assets"}) {
            dirs.push_back(dir + up);
        }
    }
    dirs.emplace_back("assets");
    return dirs;
}

// "<name>.tmp<pid>", the temporary of an atomic write; its writer's pid, or 0 for any other name.
long temporaryOwner(const std::string& name)
{
    std::size_t at = name.rfind(".tmp");
    // Needs something before ".tmp" and one to ten characters after it. "save.tmp812" gives 812,
    // while ".tmp812" and "save.tmp" give 0.
    if (at == std::string::npos || at == 0 || at + 4 == name.size() || name.size() - at > 4 + 10) return 0;
    long pid = 0;
    for (std::size_t i = at + 4; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return 0;
        pid = pid * 10 + (name[i] - '0');
    }
    return pid;
}

bool processRuns(long pid)
{
    // kill treats zero and negative pids as process groups, and a larger value would not survive
    // the cast, so both are refused first.
    if (pid <= 0 || pid > INT_MAX) return false;
    // Signal 0 sends nothing and only tests for the process. EPERM means it exists but belongs to
    // another user.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

std::string quoted(const std::string& path) { return "\"" + path + "\""; }

/// The disk.
class DiskFileStore : public FileStore {
public:
    // A missing file returns the result with its default status; every other failure sets a status
    // and a reason.
    FileRead read(const std::string& path, std::size_t maxBytes) override
    {
        FileRead r;
        // Non-blocking, so a FIFO in the file's place cannot hang the start.
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            // Saved before lstat, which can overwrite errno.
            int e = errno;
            struct stat st{};
            // A dangling link is something the player put there, not a missing file.
            if (e == ENOENT && ::lstat(path.c_str(), &st) != 0) return r;
            r.status = FileRead::Status::Unreadable;
            r.error = std::strerror(e);
            return r;
        }
        struct stat st{};
        // Checked on the open descriptor, so the file examined is the one read even if the path
        // changes meanwhile. If fstat fails, st is still zeroed and the message is "not a regular
        // file".
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            r.status = FileRead::Status::Unreadable;
            r.error = S_ISDIR(st.st_mode) ? "it is a folder" : "not a regular file";
            ::close(fd);
            return r;
        }
        // The limit is inclusive: a file of exactly maxBytes is read. With a limit of 0, any file
        // that isn't empty stops here, after proving that it opens.
        if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
            r.status = FileRead::Status::TooLarge;
            r.error = std::to_string(st.st_size) + " bytes";
            ::close(fd);
            return r;
        }
        std::string data;
        char buffer[65536];
        for (;;) {
            ssize_t n = ::read(fd, buffer, sizeof buffer);
            // A signal interrupted the call before any data arrived, so it is simply repeated.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                r.status = FileRead::Status::Unreadable;
                r.error = std::strerror(errno);
                ::close(fd);
                return r;
            }
            if (n == 0) break;
            data.append(buffer, static_cast<std::size_t>(n));
            // It may have grown since it was measured.
            if (data.size() > maxBytes) {
                r.status = FileRead::Status::TooLarge;
                r.error = "over " + std::to_string(maxBytes) + " bytes";
                ::close(fd);
                return r;
            }
        }
        ::close(fd);
        r.status = FileRead::Status::Ok;
        r.data = std::move(data);
        return r;
    }

    // The order is what protects the old file: write the temporary, sync it, close it, rename it
    // over the target, then sync the folder. A false from the folder steps comes after the rename,
    // so the new contents are already in place by then.
    bool writeAtomic(const std::string& path, const std::string& data, std::string& error) override
    {
        std::string dir = folderOf(path);
        makeDirs(dir);
        // In the same folder as the target, because rename cannot cross file systems. The ending
        // must keep the form temporaryOwner reads, or leftovers would not be cleaned up.
        std::string tmp = path + ".tmp" + std::to_string(::getpid());
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) {
            error = "cannot write " + tmp + ": " + std::strerror(errno);
            return false;
        }
        const char* p = data.data();
        std::size_t left = data.size();
        // write may take only part of the data, so the loop goes on from where it stopped.
        while (left > 0) {
            ssize_t w = ::write(fd, p, left);
            if (w < 0 && errno == EINTR) continue;
            // A write that accepts nothing sets no errno, so it is reported as a full disk instead
            // of looping forever.
            if (w <= 0) {
                error = "cannot write " + tmp + ": " + std::strerror(w < 0 ? errno : ENOSPC);
                ::close(fd);
                ::unlink(tmp.c_str());
                return false;
            }
            p += w;
            left -= static_cast<std::size_t>(w);
        }
        bool ok = ::fsync(fd) == 0;
        int syncError = errno;
        // close stands first in the condition so that the descriptor is released even when the
        // sync failed.
        ok = (::close(fd) == 0) && ok;
        if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
            error = "cannot replace " + path + ": " + std::strerror(ok ? errno : syncError);
            ::unlink(tmp.c_str());
            return false;
        }
        // The new name lives in the folder: until the folder is on disk a power cut can undo it.
        int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd < 0) {
            error = "cannot sync the folder of " + path + ": " + std::strerror(errno);
            return false;
        }
        bool synced = ::fsync(dfd) == 0 || errno == EINVAL;  // EINVAL: the file system has nothing to sync
        // Kept because the close that follows may change errno.
        int dirError = errno;
        ::close(dfd);
        if (!synced) {
            error = "cannot sync the folder of " + path + ": " + std::strerror(dirError);
            return false;
        }
        return true;
    }

    // `exists` separates a taken name from other failures; keepAside relies on it to decide
    // whether to try another name.
    bool renameNoReplace(const std::string& from, const std::string& to, bool& exists, std::string& error) override
    {
        exists = false;
        // The kernel checks and renames in one step, so no other process can create the target in
        // between.
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
        if (errno == EINVAL || errno == ENOSYS) {
            // File systems without the flag: a hard link never replaces either.
            if (::link(from.c_str(), to.c_str()) == 0) {
                ::unlink(from.c_str());
                return true;
            }
        }
        // errno comes from link if the fallback ran and from renameat2 otherwise; both report a
        // taken name as EEXIST.
        exists = errno == EEXIST;
        error = std::strerror(errno);
        return false;
    }

    bool remove(const std::string& path) override { return ::unlink(path.c_str()) == 0; }

    // Gives bare names in the file system's own order, folders included. A folder that cannot be
    // opened looks the same as an empty one.
    std::vector<std::string> list(const std::string& dir) override
    {
        std::vector<std::string> names;
        if (DIR* d = ::opendir(dir.c_str())) {
            while (dirent* e = ::readdir(d)) {
                std::string name = e->d_name;
                if (name != "." && name != "..") names.push_back(name);
            }
            ::closedir(d);
        }
        return names;
    }

    void makeFolders(const std::string& dir) override { makeDirs(dir); }
};

DiskFileStore& diskStore()
{
    // Built on first use, so it is ready when the FileUtils constructor asks for it.
    static DiskFileStore store;
    return store;
}

} // namespace

FileRead MemoryFileStore::read(const std::string& path, std::size_t maxBytes)
{
    FileRead r;
    auto it = m_files.find(path);
    if (it == m_files.end()) return r;
    // Same inclusive limit and same default result for a missing file as the disk store.
    if (it->second.size() > maxBytes) {
        r.status = FileRead::Status::TooLarge;
        r.error = std::to_string(it->second.size()) + " bytes";
        return r;
    }
    r.status = FileRead::Status::Ok;
    r.data = it->second;
    return r;
}

bool MemoryFileStore::writeAtomic(const std::string& path, const std::string& data, std::string&)
{
    m_files[path] = data;
    return true;
}

bool MemoryFileStore::renameNoReplace(const std::string& from, const std::string& to, bool& exists,
                                      std::string& error)
{
    exists = m_files.count(to) != 0;
    auto it = m_files.find(from);
    // A taken target is reported ahead of a missing source, and renaming a file to itself counts
    // as taken.
    if (exists || it == m_files.end()) {
        error = exists ? "File exists" : "No such file or directory";
        return false;
    }
    m_files[to] = std::move(it->second);
    m_files.erase(from);
    return true;
}

bool MemoryFileStore::remove(const std::string& path) { return m_files.erase(path) != 0; }

std::vector<std::string> MemoryFileStore::list(const std::string& dir)
{
    // The slash keeps a listing of "/s" from also matching "/saves/a".
    std::string prefix = dir.empty() || dir.back() == '/' ? dir : dir + "/";
    std::vector<std::string> names;
    for (const auto& [path, data] : m_files) {
        // Only direct children are given: for "/s", the path "/s/a" yields "a" and "/s/b/c" yields
        // nothing.
        if (path.rfind(prefix, 0) == 0 && path.find('/', prefix.size()) == std::string::npos) {
            names.push_back(path.substr(prefix.size()));
        }
    }
    return names;
}

FileUtils& FileUtils::getInstance()
{
    static FileUtils instance;
    return instance;
}

// The environment and the executable's place are read once here; later changes need
// setSearchPaths.
FileUtils::FileUtils() : m_searchPaths(defaultSearchPaths()), m_store(&diskStore()) {}

// Null goes back to the disk. The store is kept by pointer, so it must stay alive until it is
// replaced.
void FileUtils::setFileStore(FileStore* store) { m_store = store ? store : &diskStore(); }

std::string FileUtils::getWritablePath()
{
    // The default is chosen only on first need, so a folder set earlier wins.
    if (m_writablePath.empty()) setWritablePath(defaultWritablePath());
    m_store->makeFolders(m_writablePath);
    return m_writablePath;
}

void FileUtils::setWritablePath(const std::string& dir)
{
    m_writablePath = absolute(dir);
    // Callers append file names directly to this path, so it must end in a slash. An empty path
    // stays empty and makes getWritablePath pick the default.
    if (!m_writablePath.empty() && m_writablePath.back() != '/') m_writablePath += '/';
}

// Works on the real disk whatever store is set, and changes the current folder only when every
// check has passed. An empty `dir` means the default one.
bool FileUtils::openWritableFolder(const std::string& dir, std::string& error)
{
    std::string wanted = absolute(dir.empty() ? defaultWritablePath() : dir);
    makeDirs(wanted);
    char resolved[PATH_MAX];
    // Resolves links and ".." to one fixed path. It fails when the folder does not exist, which is
    // how a failed makeDirs is noticed.
    if (!::realpath(wanted.c_str(), resolved)) {
        error = "cannot make the data folder " + quoted(wanted) + ": " + std::strerror(errno);
        return false;
    }
    std::string folder(resolved);
    struct stat st{};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = "the data folder " + quoted(folder) + " is not a folder";
        return false;
    }
    if (folder.back() != '/') folder += '/';

    // A real write, synced, so a read-only or full disk is found now and not at the first save.
    std::string probe = folder + ".write-check.tmp" + std::to_string(::getpid());
    int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot write in the data folder " + quoted(folder) + ": " + std::strerror(errno);
        return false;
    }
    bool written = ::write(fd, "x", 1) == 1 && ::fsync(fd) == 0;
    int writeError = errno;
    written = ::close(fd) == 0 && written;
    ::unlink(probe.c_str());
    if (!written) {
        error = "cannot write in the data folder " + quoted(folder) + ": " + std::strerror(writeError);
        return false;
    }

    // A save file that exists but cannot be read would otherwise look missing and be replaced.
    for (const std::string& name : diskStore().list(folder)) {
        std::string path = folder + name;
        struct stat entry{};
        // Entries that vanished since the listing are passed over, and so are temporaries, which
        // are never read as saves.
        if (::lstat(path.c_str(), &entry) != 0 || temporaryOwner(name) != 0) continue;
        if (!S_ISREG(entry.st_mode) && !S_ISLNK(entry.st_mode)) continue;
        struct stat target{};
        // Links to folders and the like are ignored. A dangling link fails the stat, goes on to
        // the read and is reported as unreadable.
        if (S_ISLNK(entry.st_mode) && ::stat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode)) continue;
        // A limit of 0 tests only that the file opens: one with contents comes back as too large,
        // which is accepted here.
        FileRead r = diskStore().read(path, 0);
        if (r.status == FileRead::Status::Unreadable) {
            error = "cannot read " + quoted(path) + " in the data folder: " + r.error;
            return false;
        }
    }

    m_writablePath = folder;
    removeStaleTemporaries();
    return true;
}

// Deletes "save.tmp812" once process 812 is gone. If an unrelated program has that pid by now, the
// file stays until a later call finds the pid free.
int FileUtils::removeStaleTemporaries()
{
    std::string dir = getWritablePath();
    int removed = 0;
    for (const std::string& name : m_store->list(dir)) {
        long pid = temporaryOwner(name);
        if (pid == 0) continue;
        // Another copy of the game may be writing right now; our own pid's file is a dead namesake's.
        if (pid != ::getpid() && processRuns(pid)) continue;
        if (m_store->remove(dir + name)) ++removed;
    }
    if (removed > 0) log("removed %d unfinished temporary file%s from %s", removed, removed == 1 ? "" : "s", dir.c_str());
    return removed;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& dirs) { m_searchPaths = dirs; }

// Relative names are tried in search path order, so an earlier folder hides the same name in a
// later one. Absolute names skip the search. Only regular files count, and an empty string means
// not found.
std::string FileUtils::fullPathForFilename(const std::string& name) const
{
    if (name.empty()) return {};
    if (name[0] == '/') return isRegularFile(name) ? name : std::string();
    for (const std::string& dir : m_searchPaths) {
        std::string candidate = dir.empty() ? name : dir + "/" + name;
        if (isRegularFile(candidate)) return candidate;
    }
    return {};
}

bool FileUtils::isFileExist(const std::string& path) const { return !fullPathForFilename(path).empty(); }

// An empty file gives an empty string; nullopt is kept for files that are missing or cannot be
// read.
std::optional<std::string> FileUtils::getFileData(const std::string& path) const
{
    std::string full = fullPathForFilename(path);
    if (full.empty()) return std::nullopt;
    std::FILE* f = std::fopen(full.c_str(), "rb");
    if (!f) return std::nullopt;
    std::string data;
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) data.append(buffer, n);
    // fread returns 0 both at the end and on an error, so the error flag decides whether the data
    // is complete.
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return std::nullopt;
    return data;
}

FileRead FileUtils::readSaveFile(const std::string& path, std::size_t maxBytes) const
{
    // Save files go straight to the store and never through the search paths.
    return m_store->read(absolute(path), maxBytes);
}

bool FileUtils::writeFileAtomic(const std::string& path, const std::string& data) const
{
    std::string error;
    if (m_store->writeAtomic(absolute(path), data, error)) return true;
    log("%s", error.c_str());
    // Counted as well as logged, so a failure can still be noticed after the call that caused it.
    noteWriteFailure(error);
    return false;
}

// Returns the name the file ended up with, or an empty string when it could not be moved. Earlier
// copies are kept, since the rename refuses to replace them.
std::string FileUtils::keepAside(const std::string& path, const std::string& suffix) const
{
    std::string from = absolute(path);
    std::string base = from + suffix;
    std::string to = base;
    for (long n = 1;; ++n) {
        bool exists = false;
        std::string error;
        if (m_store->renameNoReplace(from, to, exists, error)) return to;
        if (!exists) {
            log("cannot move %s aside: %s", from.c_str(), error.c_str());
            return {};
        }
        // With the suffix ".bad", "save" becomes "save.bad", then "save.bad-1", then "save.bad-2"
        // until a name is free.
        to = base + "-" + std::to_string(n);
    }
}

void FileUtils::noteWriteFailure(const std::string& why) const
{
    // Only the first reason is stored, because later failures often follow from it; the count
    // still rises.
    if (m_failedWrites++ == 0) m_firstWriteFailure = why;
}

void FileUtils::resetWriteFailures()
{
    m_failedWrites = 0;
    m_firstWriteFailure.clear();
}

bool FileUtils::renameFile(const std::string& from, const std::string& to) const
{
    // Replaces an existing target and acts on the disk directly, not through the store.
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool FileUtils::removeFile(const std::string& path) const { return ::unlink(path.c_str()) == 0; }

} // namespace engine
