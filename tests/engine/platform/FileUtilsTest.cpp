// File utilities: asset lookup through search folders, whole-file reads and atomic replacement.
#include "engine/platform/FileUtils.h"
#include "engine/testing/Harness.h"

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <dirent.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include <fstream>
#include <string>
#include <vector>

namespace {

using engine::FileUtils;
using engine::Harness;

// Exercises the file utilities on real folders: asset lookup, atomic writes, opening the writable
// folder, setting copies aside and reading save files. The tests work under the harness's writable
// folder and make their own files, links and pipes there. FileUtils is one shared instance, so
// tests that change its search folders or writable path put them back. Some tests also change
// process-wide state, such as the current folder or the file-size limit, and some fork a child
// process.
void writeRaw(const std::string& path, const std::string& data)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << data;
}

// The marker text lets a test tell a missing file from an empty one, which gives "".
std::string readRaw(const std::string& path)
{
    auto data = FileUtils::getInstance().getFileData(path);
    return data ? *data : std::string("<missing>");
}

// Matches ".tmp" anywhere in a name. A folder that cannot be opened also gives an empty list.
std::vector<std::string> temporariesIn(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            if (std::string(e->d_name).find(".tmp") != std::string::npos) names.push_back(e->d_name);
        }
        ::closedir(d);
    }
    return names;
}

/// Two asset folders under a fresh writable folder, restoring the search folders afterwards.
class AssetLookup : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = FileUtils::getInstance().getSearchPaths();
        first = m_h.writableDir() + "first";
        second = m_h.writableDir() + "second";
        ::mkdir(first.c_str(), 0755);
        ::mkdir(second.c_str(), 0755);
        ::mkdir((second + "/ui").c_str(), 0755);
        ::mkdir((first + "/ui").c_str(), 0755);
        ::mkdir((first + "/ui/dir.json").c_str(), 0755);  // a folder is never an asset
        // The same name in both folders, with different content, shows which folder won.
        writeRaw(first + "/both.png", "from first");
        writeRaw(second + "/both.png", "from second");
        writeRaw(second + "/ui/only-second.json", "{}");
        // In the first folder this name is a directory, so the lookup has to pass over it and go
        // on to this file.
        writeRaw(second + "/ui/dir.json", "the file");
        FileUtils::getInstance().setSearchPaths({first, second});
    }
    void TearDown() override { FileUtils::getInstance().setSearchPaths(m_saved); }

    Harness m_h;
    std::vector<std::string> m_saved;
    std::string first;
    std::string second;
};

TEST_F(AssetLookup, RelativeNamesResolveThroughTheSearchFoldersInOrder)
{
    FileUtils& f = FileUtils::getInstance();
    EXPECT_EQ(f.fullPathForFilename("both.png"), first + "/both.png");
    EXPECT_EQ(f.fullPathForFilename("ui/only-second.json"), second + "/ui/only-second.json");
    EXPECT_EQ(f.fullPathForFilename("ui/dir.json"), second + "/ui/dir.json");
    EXPECT_EQ(f.getFileData("both.png").value_or(""), "from first");
    EXPECT_TRUE(f.isFileExist("ui/only-second.json"));
}

TEST_F(AssetLookup, MissingNamesGiveNothing)
{
    FileUtils& f = FileUtils::getInstance();
    // The names cover an empty one, an unknown one, a folder found through the search folders, an
    // absolute path to nothing and an absolute path to a folder.
    for (const std::string& name : {std::string(""), std::string("nope.png"), std::string("ui"),
                                    first + "/nope.png", first}) {
        EXPECT_EQ(f.fullPathForFilename(name), "") << name;
        EXPECT_FALSE(f.isFileExist(name)) << name;
        EXPECT_FALSE(f.getFileData(name).has_value()) << name;
    }
}

TEST_F(AssetLookup, AbsoluteNamesBypassTheSearchFolders)
{
    FileUtils& f = FileUtils::getInstance();
    // Without search folders a relative name has nowhere to be found, while the absolute one still
    // resolves.
    f.setSearchPaths({});
    EXPECT_EQ(f.fullPathForFilename(second + "/both.png"), second + "/both.png");
    EXPECT_EQ(f.fullPathForFilename("both.png"), "");
}

TEST(FileUtilsWrite, WritablePathEndsInSlashAndExists)
{
    Harness h;
    FileUtils& f = FileUtils::getInstance();
    // Neither nested nor deeper exists yet and the final slash is left off; the call has to create
    // both levels and add the slash.
    f.setWritablePath(h.writableDir() + "nested/deeper");
    std::string dir = f.getWritablePath();
    EXPECT_EQ(dir, h.writableDir() + "nested/deeper/");
    struct stat st{};
    EXPECT_EQ(::stat(dir.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    f.setWritablePath(h.writableDir());
}

TEST(FileUtilsWrite, AtomicWriteCreatesAndReplacesWholeFiles)
{
    Harness h;
    FileUtils& f = FileUtils::getInstance();
    // The folders sub and dir do not exist yet, so the first write has to create them.
    const std::string path = h.writableDir() + "sub/dir/data.json";
    // The length of 5 keeps the zero byte and what follows it; without it the string would end
    // after "a".
    const std::string binary("a\0b\xff\n", 5);
    ASSERT_TRUE(f.writeFileAtomic(path, binary));
    EXPECT_EQ(readRaw(path), binary);
    ASSERT_TRUE(f.writeFileAtomic(path, "short"));
    EXPECT_EQ(readRaw(path), "short");
    // Empty data must leave an empty file, not remove it; readRaw would give "<missing>" in that
    // case.
    ASSERT_TRUE(f.writeFileAtomic(path, ""));
    EXPECT_EQ(readRaw(path), "");
    EXPECT_TRUE(temporariesIn(h.writableDir() + "sub/dir").empty());
}

TEST(FileUtilsWrite, WriteThatCannotCompleteNeverReplacesTheOldFile)
{
    Harness h;
    FileUtils& f = FileUtils::getInstance();
    const std::string path = h.writableDir() + "data.json";
    ASSERT_TRUE(f.writeFileAtomic(path, "old and whole"));

    // A file-size limit makes the write stop part way, as a full disk would.
    struct sigaction ignore{}, previous{};
    // Writing past the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write returns an error instead.
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &previous);
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Only the soft limit is lowered, so it can be raised again afterwards. Of the 100000 bytes at
    // most 4096 fit in the file.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked later, because the limit applies to every file this process
    // writes and is lifted first.
    bool written = f.writeFileAtomic(path, std::string(100000, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::sigaction(SIGXFSZ, &previous, nullptr);

    EXPECT_FALSE(written);
    EXPECT_EQ(readRaw(path), "old and whole");
    EXPECT_TRUE(temporariesIn(h.writableDir()).empty());
}

TEST(FileUtilsWrite, UnwritableTargetsFailCleanly)
{
    Harness h;
    FileUtils& f = FileUtils::getInstance();
    writeRaw(h.writableDir() + "plain", "a file");
    ::mkdir((h.writableDir() + "folder").c_str(), 0755);
    // Under a regular file no temporary can be made; over a folder the rename fails.
    EXPECT_FALSE(f.writeFileAtomic(h.writableDir() + "plain/data.json", "x"));
    EXPECT_FALSE(f.writeFileAtomic(h.writableDir() + "folder", "x"));
    EXPECT_EQ(readRaw(h.writableDir() + "plain"), "a file");
    EXPECT_TRUE(temporariesIn(h.writableDir()).empty());
}

std::vector<std::string> namesIn(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string name = e->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        ::closedir(d);
    }
    // readdir gives names in no fixed order, so they are sorted to be compared with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

// Runs `check` in a child process that file permissions apply to (root gives up its rights for
// nobody's, after `dir` is handed to nobody); the child's exit code is `check`'s result.
int withoutPrivileges(const std::string& dir, const std::function<int()>& check)
{
    const uid_t nobody = 65534;
    // The codes 100 to 102 mean that the setup failed, so check should return other values to stay
    // distinguishable.
    if (::geteuid() == 0 && ::chown(dir.c_str(), nobody, nobody) != 0) return 100;
    pid_t pid = ::fork();
    // The child leaves through _exit, so it neither runs the exit handlers inherited from the test
    // process nor flushes its copied output buffers a second time.
    if (pid == 0) {
        // The user id goes last: once it is given up, the process may no longer change its groups.
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)) {
            ::_exit(101);
        }
        ::_exit(check());
    }
    int status = 0;
    // A failed fork is tested first, since waitpid with -1 would wait for any child. A child
    // killed by a signal has no exit code and counts as a failure too.
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return 102;
    return WEXITSTATUS(status);
}

// The pid of a process that has ended.
long deadPid()
{
    pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    // The child has been waited for, so it is not left as a zombie, whose pid would still count as
    // existing.
    return pid;
}

TEST(WritableFolder, RelativeNameIsResolvedOnceAndCreated)
{
    Harness h;
    FileUtils& f = FileUtils::getInstance();
    // The current folder belongs to the whole process, so it is remembered here and restored near
    // the end of the test.
    char cwd[PATH_MAX];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(::chdir(h.writableDir().c_str()), 0);
    std::string error;
    EXPECT_TRUE(f.openWritableFolder("profile/data", error)) << error;
    // A later change of the current folder must not move the saves.
    ASSERT_EQ(::chdir("/"), 0);
    EXPECT_EQ(f.getWritablePath(), h.writableDir() + "profile/data/");
    ASSERT_TRUE(f.writeFileAtomic(f.getWritablePath() + "data.json", "x"));
    EXPECT_EQ(readRaw(h.writableDir() + "profile/data/data.json"), "x");
    EXPECT_EQ(namesIn(h.writableDir() + "profile/data"), std::vector<std::string>{"data.json"})
        << "the write check leaves nothing behind";

    ASSERT_EQ(::chdir(h.writableDir().c_str()), 0);
    // The current folder changes again before the path is read, so a name resolved only on reading
    // would come out under the wrong folder.
    f.setWritablePath("./again");
    ASSERT_EQ(::chdir(cwd), 0);
    EXPECT_EQ(f.getWritablePath(), h.writableDir() + "again/") << "setWritablePath resolves at once too";
    f.setWritablePath(h.writableDir());
}

TEST(WritableFolder, FolderThatCannotBeUsedIsRefusedWithItsReason)
{
    Harness h;
    FileUtils& f = FileUtils::getInstance();
    writeRaw(h.writableDir() + "plain", "a file");
    ::mkdir((h.writableDir() + "loops").c_str(), 0755);
    // The link's target is its own name in the same folder, so following it never ends and opening
    // data.json there fails.
    ASSERT_EQ(::symlink("data.json", (h.writableDir() + "loops/data.json").c_str()), 0);
    // The cases cover a file in place of the folder, a file in place of a parent, a place where no
    // folder can be made, one that takes no new files and one whose data.json cannot be opened.
    const struct {
        std::string dir;
        const char* reason;
    } cases[] = {
        {h.writableDir() + "plain", "not a folder"},
        {h.writableDir() + "plain/below", "Not a directory"},
        {"/proc/flyfeast-no-such-folder", "cannot make"},
        {"/proc/self", "cannot write"},
        {h.writableDir() + "loops", "Too many levels of symbolic links"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(f.openWritableFolder(c.dir, error)) << c.dir;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.dir << ": " << error;
        // The previous path must stay in force, or later saves would go to a folder that was just
        // refused.
        EXPECT_EQ(f.getWritablePath(), h.writableDir()) << "a refused folder is not taken";
    }

    // A folder its user may not write in (read-only to everyone but root).
    const std::string locked = h.writableDir() + "locked";
    // Mode 0555 lets everyone list and enter the folder but not create files in it. Root is not
    // held back by this, hence the child process below.
    ASSERT_EQ(::mkdir(locked.c_str(), 0555), 0);
    int result = withoutPrivileges(h.writableDir(), [&locked] {
        std::string why;
        bool opened = FileUtils::getInstance().openWritableFolder(locked, why);
        // The child reports 0 only if the folder was refused for lack of permission; a refusal for
        // another reason gives 1.
        return !opened && why.find("Permission denied") != std::string::npos ? 0 : 1;
    });
    EXPECT_EQ(result, 0) << "a read-only folder was taken";
}

TEST(WritableFolder, TemporariesOfKilledWritesAreRemovedAtStart)
{
    Harness h;
    FileUtils& f = FileUtils::getInstance();
    const std::string dir = h.writableDir() + "data/";
    ::mkdir(dir.c_str(), 0755);
    // The number after ".tmp" is the pid of the writing process. One pid here has ended and the
    // other is this process, which has no write under way when it opens the folder, so files with
    // either are expected to go.
    const std::string dead = std::to_string(deadPid());
    const std::string own = std::to_string(::getpid());
    for (const std::string& name : {std::string("data.json"), "data.json.tmp" + dead, "settings.json.tmp" + dead,
                                    "task.json.tmp" + own, std::string("data.json.tmp1"), std::string("notes.tmpx"),
                                    std::string("data.json.tmp")}) {
        writeRaw(dir + name, "bytes");
    }
    std::string error;
    ASSERT_TRUE(f.openWritableFolder(dir, error)) << error;
    // Pid 1 still runs: its write may be under way. Names that are no temporary stay too.
    EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"data.json", "data.json.tmp", "data.json.tmp1", "notes.tmpx"}));
    f.setWritablePath(h.writableDir());
}

TEST(WritableFolder, KeptAsideCopiesNeverReplaceEachOther)
{
    Harness h;
    FileUtils& f = FileUtils::getInstance();
    const std::string path = h.writableDir() + "data.json";
    for (const char* content : {"one", "two", "three"}) {
        // keepAside moves the file away, so each round has to write it anew. The suffix is the
        // same every time, and the second and third copies get "-1" and "-2" added.
        writeRaw(path, content);
        EXPECT_FALSE(f.keepAside(path, ".corrupt-5").empty());
    }
    EXPECT_EQ(readRaw(path + ".corrupt-5"), "one");
    EXPECT_EQ(readRaw(path + ".corrupt-5-1"), "two");
    EXPECT_EQ(readRaw(path + ".corrupt-5-2"), "three");
    EXPECT_EQ(f.keepAside(path, ".corrupt-5"), "") << "nothing left to move";
}

TEST(WritableFolder, SaveFileReadsTellMissingFromUnreadableAndTooLarge)
{
    Harness h;
    FileUtils& f = FileUtils::getInstance();
    const std::string dir = h.writableDir();
    writeRaw(dir + "ok", "12345");
    ::mkdir((dir + "folder").c_str(), 0755);
    // The link itself exists although its target does not, so the result is Unreadable; Missing
    // would suggest that nothing is there.
    ASSERT_EQ(::symlink("nowhere", (dir + "dangling").c_str()), 0);
    // Opening a fifo for reading normally blocks until a writer appears, and here none ever does.
    ASSERT_EQ(::mkfifo((dir + "fifo").c_str(), 0644), 0);
    const struct {
        const char* name;
        engine::FileRead::Status status;
    } cases[] = {
        {"ok", engine::FileRead::Status::Ok},
        {"missing", engine::FileRead::Status::Missing},
        {"folder", engine::FileRead::Status::Unreadable},
        {"dangling", engine::FileRead::Status::Unreadable},
        {"fifo", engine::FileRead::Status::Unreadable},  // must not hang
    };
    for (const auto& c : cases) {
        EXPECT_EQ(f.readSaveFile(dir + c.name).status, c.status) << c.name;
    }
    EXPECT_EQ(f.readSaveFile(dir + "ok").data, "12345");
    // The file holds 5 bytes: a limit of 4 is exceeded, while a limit of exactly 5 still passes.
    EXPECT_EQ(f.readSaveFile(dir + "ok", 4).status, engine::FileRead::Status::TooLarge);
    EXPECT_EQ(f.readSaveFile(dir + "ok", 5).status, engine::FileRead::Status::Ok);

    // A save file is never looked up in the asset folders, even under a relative name.
    auto saved = f.getSearchPaths();
    // With this folder as a search folder, an asset lookup would find "ok", so the Missing result
    // shows that readSaveFile does not use one.
    f.setSearchPaths({dir});
    EXPECT_EQ(f.readSaveFile("ok").status, engine::FileRead::Status::Missing);
    f.setSearchPaths(saved);
}

} // namespace
