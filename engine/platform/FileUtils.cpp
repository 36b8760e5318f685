// File utilities over POSIX calls.
#include "engine/platform/FileUtils.h"

#include "engine/base/Log.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {

bool isRegularFile(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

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

std::string defaultWritablePath()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/flyfeast/";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share/flyfeast/";
    return "/tmp/flyfeast/";
}

std::vector<std::string> defaultSearchPaths()
{
    std::vector<std::string> dirs;
    if (const char* env = std::getenv("FLYFEAST_ASSETS"); env && *env) dirs.emplace_back(env);
    char exe[4096];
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

} // namespace

FileUtils& FileUtils::getInstance()
{
    static FileUtils instance;
    return instance;
}

FileUtils::FileUtils() : m_searchPaths(defaultSearchPaths()) {}

std::string FileUtils::getWritablePath()
{
    if (m_writablePath.empty()) m_writablePath = defaultWritablePath();
    makeDirs(m_writablePath);
    return m_writablePath;
}

void FileUtils::setWritablePath(const std::string& dir)
{
    m_writablePath = dir;
    if (!m_writablePath.empty() && m_writablePath.back() != '/') m_writablePath += '/';
}

void FileUtils::setSearchPaths(const std::vector<std::string>& dirs) { m_searchPaths = dirs; }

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
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return std::nullopt;
    return data;
}

bool FileUtils::writeFileAtomic(const std::string& path, const std::string& data) const
{
    std::string dir = path.substr(0, path.rfind('/') == std::string::npos ? 0 : path.rfind('/'));
    if (!dir.empty()) makeDirs(dir);
    std::string tmp = path + ".tmp" + std::to_string(::getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        log("cannot write %s: %s", tmp.c_str(), std::strerror(errno));
        return false;
    }
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        ssize_t w = ::write(fd, p, left);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            log("cannot write %s: %s", tmp.c_str(), std::strerror(errno));
            ::close(fd);
            ::unlink(tmp.c_str());
            return false;
        }
        p += w;
        left -= static_cast<std::size_t>(w);
    }
    bool ok = ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
        log("cannot replace %s: %s", path.c_str(), std::strerror(errno));
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

bool FileUtils::renameFile(const std::string& from, const std::string& to) const
{
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool FileUtils::removeFile(const std::string& path) const { return ::unlink(path.c_str()) == 0; }

} // namespace engine
