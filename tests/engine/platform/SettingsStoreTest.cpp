// The settings store: values surviving a restart, interrupted writes, and corrupt files set aside.
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/SettingsStore.h"
#include "engine/testing/Harness.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace {

using engine::FileUtils;
using engine::Harness;
using engine::SettingsStore;

// Writes behind the store's back, so the tests call reload() before expecting the store to notice.
// The stream closes on return, which puts the bytes in the file before the next step reads it.
void writeRaw(const std::string& path, const std::string& data)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << data;
}

std::string readRaw(const std::string& path)
{
    // A missing file becomes a marker text, so a comparison fails with a readable message instead
    // of dereferencing null.
    auto data = FileUtils::getInstance().getFileData(path);
    return data ? *data : std::string("<missing>");
}

// Lists names, not full paths, in whatever order readdir gives, so callers that care about order
// must sort. A folder that cannot be opened gives an empty list.
std::vector<std::string> filesIn(const std::string& dir, const std::string& prefix)
{
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string name = e->d_name;
            // Searching backwards from position 0 can match only at the start of the name. With
            // the prefix "settings.json.tmp", settings.json itself is not counted.
            if (name.rfind(prefix, 0) == 0) names.push_back(name);
        }
        ::closedir(d);
    }
    return names;
}

TEST(SettingsStore, ValuesSurviveARestart)
{
    Harness h;
    SettingsStore& store = SettingsStore::getInstance();
    store.setIntegerForKey("nl", 3);
    store.setIntegerForKey("xmc", -1200);
    store.setStringForKey("nm", "佚名");
    store.setStringForKey("cd", "");
    store.setStringForKey("nl", "4");  // a later write of the same key wins

    store.reload();  // what a new process sees: only the file
    EXPECT_EQ(store.getIntegerForKey("nl"), 4);
    EXPECT_EQ(store.getIntegerForKey("xmc"), -1200);
    EXPECT_EQ(store.getStringForKey("nm"), "佚名");
    // An empty string is a stored value, not an absent key, so the fallback "x" must not come
    // back.
    EXPECT_TRUE(store.hasKey("cd"));
    EXPECT_EQ(store.getStringForKey("cd", "x"), "");
    EXPECT_FALSE(store.hasKey("missing"));
    EXPECT_EQ(store.getIntegerForKey("missing", 7), 7);
    EXPECT_EQ(store.getStringForKey("missing", "dflt"), "dflt");
}

TEST(SettingsStore, IntegerReadsFallBackOnTextThatIsNoInt)
{
    Harness h;
    SettingsStore& store = SettingsStore::getInstance();
    struct Case {
        const char* stored;
        int expected;
    };
    // 99 is the fallback passed to the read. Text without a number, empty text and numbers outside
    // int all give it: 99999999999 is above 2147483647 and must be neither clamped nor wrapped.
    const Case cases[] = {
        {"12", 12}, {"-5", -5}, {"abc", 99}, {"", 99}, {"99999999999", 99}, {"-99999999999", 99},
    };
    for (const Case& c : cases) {
        store.setStringForKey("k", c.stored);
        EXPECT_EQ(store.getIntegerForKey("k", 99), c.expected) << "stored \"" << c.stored << "\"";
    }
}

TEST(SettingsStore, WriteInterruptedBeforeItsRenameLeavesTheOldFileWhole)
{
    Harness h;
    SettingsStore& store = SettingsStore::getInstance();
    store.setIntegerForKey("ms", 1);
    store.setStringForKey("nm", "first");
    const std::string path = store.filePath();
    const std::string before = readRaw(path);

    // A crash mid-write leaves temporaries beside the real file: one half written, one empty.
    writeRaw(path + ".tmp4242", "{\n \"ms\" : \"0\",\n \"nm\" : \"sec");
    writeRaw(path + ".tmp4243", "");

    EXPECT_EQ(readRaw(path), before);
    // Only the real name may be loaded. Had the half-written temporary been picked up, "ms" would
    // not read 1 nor "nm" "first".
    store.reload();
    EXPECT_EQ(store.getIntegerForKey("ms"), 1);
    EXPECT_EQ(store.getStringForKey("nm"), "first");

    // The next write still replaces the real file and leaves no temporary of its own.
    store.setStringForKey("nm", "second");
    store.reload();
    EXPECT_EQ(store.getStringForKey("nm"), "second");
    // The two left are the ones planted above. A third would be the store's own temporary, not
    // renamed or removed.
    EXPECT_EQ(filesIn(h.writableDir(), "settings.json.tmp").size(), 2u);
}

TEST(SettingsStore, CorruptFileIsKeptAsideAndDefaultsUsed)
{
    const char* corrupt[] = {
        "not json at all",
        "{\"nl\" : \"3\"",      // cut off mid-write
        "[\"nl\", 3]",          // valid JSON, but not an object
        "",                     // empty
        "\x89PNG\r\n\x1a\n",    // some other file entirely
    };
    for (const char* content : corrupt) {
        SCOPED_TRACE(std::string("content: ") + content);
        // Built anew for each content, since the count of one set-aside file below relies on a
        // folder without those of the pass before.
        Harness h;
        SettingsStore& store = SettingsStore::getInstance();
        const std::string path = store.filePath();
        writeRaw(path, content);
        store.reload();

        EXPECT_EQ(store.getIntegerForKey("nl", 1), 1);
        EXPECT_FALSE(store.hasKey("nl"));
        std::vector<std::string> aside = filesIn(h.writableDir(), "settings.json.corrupt-");
        // An ASSERT, because the next line indexes the list and must not run on an empty one.
        ASSERT_EQ(aside.size(), 1u);
        // The damaged file must survive byte for byte, even when it is empty, so nothing a player
        // had is lost. The names join without a slash because writableDir() already ends in one.
        EXPECT_EQ(readRaw(h.writableDir() + aside[0]), content);

        // Writing again starts a fresh, readable file.
        store.setIntegerForKey("nl", 2);
        store.reload();
        EXPECT_EQ(store.getIntegerForKey("nl"), 2);
    }
}

TEST(SettingsStore, TwoCorruptFilesInOneSecondAreBothKept)
{
    Harness h;  // the clock is frozen, so both land in the same second
    SettingsStore& store = SettingsStore::getInstance();
    writeRaw(store.filePath(), "broken one");
    store.reload();
    // The read makes sure the broken file has been loaded and set aside before the next raw write
    // replaces it, whether or not reload() does that by itself.
    store.getIntegerForKey("x");
    writeRaw(store.filePath(), "broken two");
    store.reload();
    store.getIntegerForKey("x");

    std::vector<std::string> aside = filesIn(h.writableDir(), "settings.json.corrupt-");
    // With the clock standing still, a name built from the time alone would be the same twice, and
    // the second file would replace the first.
    ASSERT_EQ(aside.size(), 2u);
    std::vector<std::string> contents{readRaw(h.writableDir() + aside[0]), readRaw(h.writableDir() + aside[1])};
    // Directory order is not defined, so the contents are sorted before they are compared.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"broken one", "broken two"}));
}

TEST(SettingsStore, ValuesOfOtherJsonTypesAreSkippedNotFatal)
{
    Harness h;
    SettingsStore& store = SettingsStore::getInstance();
    writeRaw(store.filePath(), R"({"a": "1", "b": 2, "c": {"x": 1}, "d": [1], "e": 1.5, "f": null,
                                   "g": 18446744073709551615, "h": -9223372036854775808})");
    store.reload();
    EXPECT_EQ(store.getIntegerForKey("a"), 1);
    // A bare JSON integer is accepted as well as a quoted one.
    EXPECT_EQ(store.getIntegerForKey("b"), 2);
    // Integers past the signed 64-bit range used to throw out of the reader.
    EXPECT_EQ(store.getStringForKey("g"), "18446744073709551615");
    EXPECT_EQ(store.getStringForKey("h"), "-9223372036854775808");
    // Objects, arrays, fractions and null count as absent keys, so callers get their fallback.
    for (const char* key : {"c", "d", "e", "f"}) EXPECT_FALSE(store.hasKey(key)) << key;
    // One unusable value does not condemn the file: it stays in place and its other keys remain
    // readable.
    EXPECT_TRUE(filesIn(h.writableDir(), "settings.json.corrupt-").empty());
}

TEST(SettingsStore, FilesTheParserThrowsOnOrTooLargeAreKeptAside)
{
    // The second content is well-formed JSON of 5,242,889 bytes: 5 << 20 digits plus 9 characters
    // around them. Only its size can get it refused, and `reason` checks that the log names the
    // right cause.
    const struct {
        const char* what;
        std::string content;
        const char* reason;
    } cases[] = {
        // Past its nesting limit jsoncpp throws instead of failing.
        {"nested 1,001 deep", std::string(1001, '[') + std::string(1001, ']'), "stackLimit"},
        {"a valid object over the size bound",
         "{\"nl\":\"" + std::string(5u << 20, '1') + "\"}", "too large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        std::vector<std::string> log;
        auto previous = engine::setLogSink([&log](const std::string& line) { log.push_back(line); });
        SettingsStore& store = SettingsStore::getInstance();
        writeRaw(store.filePath(), c.content);
        store.reload();
        EXPECT_EQ(store.getIntegerForKey("nl", 1), 1);
        // Put back before the first ASSERT. A failed ASSERT leaves the test at once, and the sink
        // would then hold a reference to a destroyed `log`.
        engine::setLogSink(previous);
        std::vector<std::string> aside = filesIn(h.writableDir(), "settings.json.corrupt-");
        ASSERT_EQ(aside.size(), 1u);
        // Comparing sizes keeps a failure message short where the content runs to megabytes.
        EXPECT_EQ(readRaw(h.writableDir() + aside[0]).size(), c.content.size());
        // Exactly one line: setting a file aside is reported once, not again on later reads.
        ASSERT_EQ(log.size(), 1u);
        EXPECT_NE(log[0].find(c.reason), std::string::npos) << log[0];
        EXPECT_TRUE(store.setIntegerForKey("nl", 2));
        store.reload();
        EXPECT_EQ(store.getIntegerForKey("nl"), 2);
    }
}

TEST(SettingsStore, FileThatCannotBeReadIsNeverWrittenOver)
{
    // Root reads every file, so the refused read is a folder or a looping link in the file's place.
    for (const char* what : {"a folder", "a link to itself"}) {
        SCOPED_TRACE(what);
        Harness h;
        SettingsStore& store = SettingsStore::getInstance();
        const std::string path = store.filePath();
        // Either way the path exists but cannot be read as a file. The link's relative target is
        // its own name in its own folder, so following it never ends.
        if (std::string(what) == "a folder") ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
        else ASSERT_EQ(::symlink("settings.json", path.c_str()), 0);
        struct stat before{};
        // lstat looks at the entry itself. stat would follow the looping link and fail.
        ASSERT_EQ(::lstat(path.c_str(), &before), 0);
        std::vector<std::string> log;
        auto previous = engine::setLogSink([&log](const std::string& line) { log.push_back(line); });
        // The failure count lives in a shared singleton. Resetting it here ties the later check to
        // this pass, and the reset at the end keeps these expected failures out of other tests.
        FileUtils::getInstance().resetWriteFailures();
        store.reload();

        EXPECT_EQ(store.getIntegerForKey("ms", 7), 7);
        EXPECT_FALSE(store.setIntegerForKey("ms", 1)) << "a refused write is not reported as done";
        EXPECT_FALSE(store.flush());
        engine::setLogSink(previous);
        EXPECT_GT(FileUtils::getInstance().failedWrites(), 0);
        ASSERT_FALSE(log.empty());
        EXPECT_NE(log[0].find("cannot be read"), std::string::npos) << log[0];
        struct stat after{};
        ASSERT_EQ(::lstat(path.c_str(), &after), 0);
        // The same inode means the entry was not replaced. The link case matters most here, since
        // a rename would readily put a new file over a link, but not over a folder.
        EXPECT_EQ(after.st_ino, before.st_ino);
        // An unreadable file is not treated as a corrupt one: its content is unknown, so it is not
        // moved aside either.
        EXPECT_TRUE(filesIn(h.writableDir(), "settings.json.corrupt-").empty());
        FileUtils::getInstance().resetWriteFailures();
    }
}

} // namespace
