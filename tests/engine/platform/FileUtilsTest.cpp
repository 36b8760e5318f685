// File utilities: asset lookup through search folders, whole-file reads and atomic replacement.
#include "engine/platform/FileUtils.h"
#include "engine/testing/Harness.h"

#include <gtest/gtest.h>

#include <csignal>
#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using engine::FileUtils;
using engine::Harness;

void writeRaw(const std::string& path, const std::string& data)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << data;
}

std::string readRaw(const std::string& path)
{
    auto data = FileUtils::getInstance().getFileData(path);
    return data ? *data : std::string("<missing>");
}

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
        writeRaw(first + "/both.png", "from first");
        writeRaw(second + "/both.png", "from second");
        writeRaw(second + "/ui/only-second.json", "{}");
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
    f.setSearchPaths({});
    EXPECT_EQ(f.fullPathForFilename(second + "/both.png"), second + "/both.png");
    EXPECT_EQ(f.fullPathForFilename("both.png"), "");
}

TEST(FileUtilsWrite, WritablePathEndsInSlashAndExists)
{
    Harness h;
    FileUtils& f = FileUtils::getInstance();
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
    const std::string path = h.writableDir() + "sub/dir/data.json";
    const std::string binary("a\0b\xff\n", 5);
    ASSERT_TRUE(f.writeFileAtomic(path, binary));
    EXPECT_EQ(readRaw(path), binary);
    ASSERT_TRUE(f.writeFileAtomic(path, "short"));
    EXPECT_EQ(readRaw(path), "short");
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
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &previous);
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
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

} // namespace
