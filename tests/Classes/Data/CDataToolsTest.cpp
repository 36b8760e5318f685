// The save files on disk: exact bytes, kept keys, broken files kept aside, atomic replacement, asset tables.
#include "Classes/Data/CDataTools.h"

#include "Classes/Data/Base64.h"
#include "Classes/Data/CPropertyItem.h"
#include "Classes/Data/UtilTools.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/SettingsStore.h"
#include "engine/testing/Harness.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <cfloat>
#include <climits>
#include <fstream>
#include <memory>
#include <sstream>
#include <climits>
#include <functional>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The compact writer's text for a new player, and its stored form (made with base64(1)).
const char kNewPlayerJson[] =
    "[{\"autoControl\":236.0,\"chihuozhengshu\":0,\"coinmoney\":10000,\"dazhuanpan\":0,\"fEatSpeed\":5.0,\"id\":0,"
    "\"isFirstChoco\":false,\"jewel\":0,\"keepPower\":10.0,\"kuaidaowanli\":0,\"leavesPoint\":0,\"lefe\":200.0,"
    "\"level\":1,\"maxLefe\":200,\"quality\":51.0,\"recoverPower\":50.0,\"shouhu\":0,\"wudidaoju\":0,"
    "\"wudidaojutwo\":0,\"wudidaojutwoCount\":0,\"xingdongli\":5,\"xingdongliyao\":0}]\n";
// Must stay the base64 of kNewPlayerJson including its final newline, which is the closing "Cg==";
// change the two together, since tests compare the raw file with this text and its decoded form
// with the other.
const char kNewPlayerStored[] =
    "W3siYXV0b0NvbnRyb2wiOjIzNi4wLCJjaGlodW96aGVuZ3NodSI6MCwiY29pbm1vbmV5IjoxMDAwMCwiZGF6aHVhbnBhbiI6MCwiZkVhdFNwZWVk"
    "Ijo1LjAsImlkIjowLCJpc0ZpcnN0Q2hvY28iOmZhbHNlLCJqZXdlbCI6MCwia2VlcFBvd2VyIjoxMC4wLCJrdWFpZGFvd2FubGkiOjAsImxlYXZl"
    "c1BvaW50IjowLCJsZWZlIjoyMDAuMCwibGV2ZWwiOjEsIm1heExlZmUiOjIwMCwicXVhbGl0eSI6NTEuMCwicmVjb3ZlclBvd2VyIjo1MC4wLCJz"
    "aG91aHUiOjAsInd1ZGlkYW9qdSI6MCwid3VkaWRhb2p1dHdvIjowLCJ3dWRpZGFvanV0d29Db3VudCI6MCwieGluZ2RvbmdsaSI6NSwieGluZ2Rv"
    "bmdsaXlhbyI6MH1dCg==";

// Fixture for tests that work on save files in the harness's writable folder. It records log lines
// in m_log, points the asset search at a folder of its own, and puts the process-wide FileUtils
// and log settings back afterwards, so one test's setup does not reach the next.
class SaveFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // setLogSink hands back the sink it replaces. The lambda captures this, so TearDown must
        // take it out before the fixture is destroyed.
        m_previousSink = engine::setLogSink([this](const std::string& line) { m_log.push_back(line); });
        m_searchPaths = engine::FileUtils::getInstance().getSearchPaths();
        ::mkdir(assetDir().c_str(), 0755);
        // With this single search path, table names such as props.json resolve to what writeAsset
        // put there, and a table that was not written counts as missing.
        engine::FileUtils::getInstance().setSearchPaths({assetDir()});
    }
    void TearDown() override
    {
        // Repeated here for a test that installs a store of its own and is left early by an
        // exception: the store is a local variable there, and FileUtils must not go on using it.
        engine::FileUtils::getInstance().setFileStore(nullptr);
        // The failure counter lives in the singleton, so failures provoked on purpose would
        // otherwise be carried into the next test.
        engine::FileUtils::getInstance().resetWriteFailures();
        engine::FileUtils::getInstance().setSearchPaths(m_searchPaths);
        engine::setLogSink(m_previousSink);
    }

    // Plain concatenation: writableDir() has to end in a slash.
    std::string path(const std::string& name) const { return m_harness.writableDir() + name; }
    std::string assetDir() const { return m_harness.writableDir() + "assets"; }
    bool exists(const std::string& name) const
    {
        struct stat st{};
        // stat follows links, so a link that leads nowhere or to itself counts as absent, while a
        // folder or an empty file counts as present.
        return ::stat(path(name).c_str(), &st) == 0;
    }
    // Gives an empty string for a missing file as well as for an empty one; use exists() where the
    // difference matters.
    std::string read(const std::string& name) const
    {
        std::ifstream in(path(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Replaces the whole file. The temporary stream closes at the end of the statement, so the
    // bytes are in place for the next read. The parent folder must already exist.
    void write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    void writeAsset(const std::string& name, const std::string& text) const { write("assets/" + name, text); }
    // The document a save file holds, parsed independently of the code under test.
    Json::Value document(const std::string& name) const
    {
        Json::Value root;
        // The base64 layer still goes through ParseData, which Base64Test covers on its own; the
        // JSON is read here with a plain jsoncpp reader.
        std::string text = ParseData(read(name));
        Json::CharReaderBuilder builder;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        std::string errors;
        EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &root, &errors)) << errors;
        return root;
    }
    // Looks for a fragment in the lines recorded since the last m_log.clear(), so loops over cases
    // clear the log first to keep an earlier case from satisfying the check.
    bool logged(const std::string& fragment) const
    {
        for (const std::string& line : m_log) {
            if (line.find(fragment) != std::string::npos) return true;
        }
        return false;
    }

    engine::Harness m_harness;
    std::vector<std::string> m_log;

private:
    std::function<void(const std::string&)> m_previousSink;
    std::vector<std::string> m_searchPaths;
};

// Runs `check` in a child process that file permissions apply to (root gives up its rights for
// nobody's, after `dir` is handed to nobody); the child's exit code is `check`'s result.
int withoutPrivileges(const std::string& dir, const std::function<int()>& check)
{
    const uid_t nobody = 65534;
    // Codes 100 to 102 report a failed setup, apart from the 0 or 1 that the check returns, so a
    // broken environment is not taken for a wrong result.
    if (::geteuid() == 0 && ::chown(dir.c_str(), nobody, nobody) != 0) return 100;
    // The child gets a copy of the process, with the FileUtils settings the fixture made; what it
    // changes in memory does not reach the parent.
    pid_t pid = ::fork();
    if (pid == 0) {
        // Groups and gid must be dropped before the uid: after setuid the process no longer has
        // the right to change them. The child then leaves through _exit, so the fixture's
        // destructors and gtest's own ending do not run a second time.
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)) {
            ::_exit(101);
        }
        ::_exit(check());
    }
    int status = 0;
    // A child killed by a signal has no exit code and is reported as 102 too.
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return 102;
    return WEXITSTATUS(status);
}

// Compares a hero with the values of kNewPlayerJson. Tests use it both for a first start and for
// the defaults that stand in for a broken file.
void expectNewPlayer(const StructDef::SHERO& hero)
{
    EXPECT_EQ(hero.id, 0);
    EXPECT_EQ(hero.level, 1);
    EXPECT_EQ(hero.maxLefe, 200);
    EXPECT_EQ(hero.coinmoney.getValue(), 10000);
    EXPECT_EQ(hero.jewel.getValue(), 0);
    EXPECT_FLOAT_EQ(hero.quality, 51.0f);
    EXPECT_FLOAT_EQ(hero.lefe, 200.0f);
    EXPECT_FLOAT_EQ(hero.recoverPower, 50.0f);
    EXPECT_FLOAT_EQ(hero.keepPower, 10.0f);
    EXPECT_FLOAT_EQ(hero.autoControl, 236.0f);
    EXPECT_EQ(hero.xingdongli, 5);
    EXPECT_EQ(hero.leavesPoint, 0);
    // Eight counters in one sum: a failure tells that some counter is not zero, not which one.
    EXPECT_EQ(hero.shouhu + hero.chihuozhengshu + hero.xingdongliyao + hero.kuaidaowanli + hero.wudidaoju +
                  hero.wudidaojutwo + hero.wudidaojutwoCount + hero.dazhuanpan,
              0);
    EXPECT_FALSE(hero.isFirstChoco);
    EXPECT_FLOAT_EQ(hero.fEatSpeed, 5.0f);
}

TEST_F(SaveFilesTest, NewPlayerProfileIsWrittenAtOnceByteForByte)
{
    EXPECT_FALSE(exists("data.json"));
    CPropertyItem item;
    // Reading is enough to create the file: when data.json is missing, getRoleData fills in the
    // defaults and stores them without a call to saveRoleDatas.
    CDataTools::getRoleData(&item);
    expectNewPlayer(*item.m_uProperty.pHero);
    EXPECT_EQ(read("data.json"), kNewPlayerStored);
    EXPECT_EQ(ParseData(read("data.json")), kNewPlayerJson);
    EXPECT_TRUE(m_log.empty()) << "a missing file is not reported";
}

// Gives the fields values that differ from a new player's, so a field that is not written or not
// read shows up as its default.
TEST_F(SaveFilesTest, EveryProfileFieldRoundTrips)
{
    CPropertyItem item;
    StructDef::SHERO& hero = *item.m_uProperty.pHero;
    hero.id = 3;
    hero.level = 17;
    hero.maxLefe = 396;
    hero.coinmoney = 123456;
    hero.jewel = 89;
    hero.quality = 75.5f;
    hero.lefe = 12.25f;
    hero.recoverPower = 148.0f;
    hero.keepPower = 5.1f; // not exact in binary: must come back as the same float
    hero.autoControl = 40.0f;
    hero.xingdongli = 2;
    hero.leavesPoint = 4;
    hero.shouhu = 1;
    hero.chihuozhengshu = 2;
    hero.xingdongliyao = 3;
    hero.kuaidaowanli = 4;
    hero.wudidaoju = 5;
    hero.wudidaojutwo = 6;
    hero.wudidaojutwoCount = 7;
    hero.dazhuanpan = 8;
    hero.isFirstChoco = true;
    hero.fEatSpeed = 9.9f;
    ASSERT_TRUE(CDataTools::saveRoleDatas(&item));

    // A second item, so that the values compared come from the file and not from the object that
    // was saved.
    CPropertyItem back;
    CDataTools::getRoleData(&back);
    const StructDef::SHERO& b = *back.m_uProperty.pHero;
    EXPECT_EQ(b.id, 3);
    EXPECT_EQ(b.level, 17);
    EXPECT_EQ(b.maxLefe, 396);
    EXPECT_EQ(b.coinmoney.getValue(), 123456);
    EXPECT_EQ(b.jewel.getValue(), 89);
    // Exact comparison instead of EXPECT_FLOAT_EQ: the way from float to JSON text and back must
    // lose no bit.
    EXPECT_EQ(b.quality, 75.5f);
    EXPECT_EQ(b.lefe, 12.25f);
    EXPECT_EQ(b.recoverPower, 148.0f);
    EXPECT_EQ(b.keepPower, 5.1f);
    EXPECT_EQ(b.autoControl, 40.0f);
    EXPECT_EQ(b.xingdongli, 2);
    EXPECT_EQ(b.leavesPoint, 4);
    EXPECT_EQ(b.shouhu, 1);
    EXPECT_EQ(b.chihuozhengshu, 2);
    EXPECT_EQ(b.xingdongliyao, 3);
    EXPECT_EQ(b.kuaidaowanli, 4);
    EXPECT_EQ(b.wudidaoju, 5);
    EXPECT_EQ(b.wudidaojutwo, 6);
    EXPECT_EQ(b.wudidaojutwoCount, 7);
    EXPECT_EQ(b.dazhuanpan, 8);
    EXPECT_TRUE(b.isFirstChoco);
    EXPECT_EQ(b.fEatSpeed, 9.9f);
    // The file holds plain numbers; only memory is masked.
    EXPECT_EQ(document("data.json")[0]["coinmoney"].asInt(), 123456);
    // The float is widened to double before it is written, so the file holds about 9.8999996 and a
    // comparison with the double 9.9 would fail.
    EXPECT_EQ(document("data.json")[0]["fEatSpeed"].asDouble(), static_cast<double>(9.9f));
}

TEST_F(SaveFilesTest, SavingKeepsOtherElementsAndKeys)
{
    // Only two profile keys are present, so this covers both the reading of absent keys and the
    // merge on saving.
    write("data.json",
          SaveData("[{\"level\":3,\"coinmoney\":50,\"extra\":\"keep me\"},{\"id\":7,\"note\":\"second\"}]\n"));
    CPropertyItem item;
    CDataTools::getRoleData(&item);
    StructDef::SHERO& hero = *item.m_uProperty.pHero;
    EXPECT_EQ(hero.level, 3);
    EXPECT_EQ(hero.coinmoney.getValue(), 50);
    EXPECT_EQ(hero.maxLefe, 0) << "an absent key reads as 0";
    EXPECT_FLOAT_EQ(hero.fEatSpeed, 0.0f);
    hero.level = 4;
    ASSERT_TRUE(CDataTools::saveRoleDatas(&item));

    Json::Value doc = document("data.json");
    ASSERT_EQ(doc.size(), 2u);
    EXPECT_EQ(doc[0]["level"].asInt(), 4);
    EXPECT_EQ(doc[0]["extra"].asString(), "keep me");
    // Level and coinmoney were there already; saving adds the other 20 and leaves "extra" alone, 2
    // + 20 + 1 = 23.
    EXPECT_EQ(doc[0].size(), 23u) << "the 22 keys of the profile and the foreign one";
    // The profile lives in the first element; the second gains no profile keys.
    EXPECT_EQ(doc[1].size(), 2u);
    EXPECT_EQ(doc[1]["id"].asInt(), 7);
    EXPECT_EQ(doc[1]["note"].asString(), "second");
}

TEST_F(SaveFilesTest, NumbersOutOfRangeAreClampedNotSetAside)
{
    // Covers the conversions of numeric values: 1e30 and -1e30 stop at the int limits, 1e300 at
    // FLT_MAX, 3.9 drops its fraction to 3, and the number 1 counts as true for a bool field.
    write("data.json", SaveData("[{\"maxLefe\":1e30,\"xingdongli\":-1e30,\"quality\":1e300,\"leavesPoint\":3.9,"
                                "\"isFirstChoco\":1,\"coinmoney\":77}]"));
    CPropertyItem item;
    CDataTools::getRoleData(&item);
    const StructDef::SHERO& hero = *item.m_uProperty.pHero;
    EXPECT_EQ(hero.maxLefe, INT_MAX);
    EXPECT_EQ(hero.xingdongli, INT_MIN);
    EXPECT_EQ(hero.quality, FLT_MAX);
    EXPECT_EQ(hero.leavesPoint, 3);
    EXPECT_TRUE(hero.isFirstChoco);
    EXPECT_EQ(hero.coinmoney.getValue(), 77);
    EXPECT_FALSE(exists("data.json.corrupt-1767225600")) << "a well-typed file is not set aside";
}

// One field of the wrong type condemns the whole file: in the first case the valid level 4 is not
// kept either, and the reader returns a complete new player. The conversion is one-sided, since a
// number passes for a bool but true does not pass for a number.
TEST_F(SaveFilesTest, WrongTypedFieldsAreKeptAsideLikeAnyCorruptFile)
{
    const struct {
        const char* file;
        std::string bytes;
    } cases[] = {
        {"data.json", SaveData("[{\"coinmoney\":\"31337\",\"jewel\":77,\"level\":4}]\n")},
        {"data.json", SaveData("[{\"level\":null}]\n")},
        {"data.json", SaveData("[{\"jewel\":[1]}]\n")},
        {"data.json", SaveData("[{\"shouhu\":true}]\n")},
        {"data.json", SaveData("[{\"isFirstChoco\":\"yes\"}]\n")},
        {"task.json", SaveData("[{\"firstFlag\":\"3\"}]\n")},
        {"time.json", SaveData("[{\"time\":\"soon\"}]\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ParseData(c.bytes));
        // The suffix is the harness clock's frozen time. The copy of the previous case is deleted
        // below, because a taken name would send the next copy to a numbered one.
        const std::string aside = std::string(c.file) + ".corrupt-1767225600";
        ::unlink(path(aside).c_str());
        m_log.clear();
        write(c.file, c.bytes);

        CPropertyItem item;
        // Each file has its own reader, and each replaces the broken content in its own way:
        // default profile, zeroed tasks, or the current time.
        if (std::string(c.file) == "data.json") {
            CDataTools::getRoleData(&item);
            expectNewPlayer(*item.m_uProperty.pHero);
            EXPECT_EQ(read("data.json"), kNewPlayerStored);
        } else if (std::string(c.file) == "task.json") {
            CDataTools::GetTaskData(&item);
            EXPECT_EQ(item.m_uProperty.pTask->firstFlag, 0);
        } else {
            EXPECT_EQ(CDataTools::GetTime(), 1767225600L) << "a broken stamp reads as now";
        }
        EXPECT_EQ(read(aside), c.bytes) << "the player's file is kept byte for byte";
        EXPECT_TRUE(logged("has the wrong type"));
    }
}

TEST_F(SaveFilesTest, DeeplyNestedFilesAreKeptAsideInsteadOfAborting)
{
    // Past jsoncpp's nesting limit the parser throws rather than failing.
    const std::string deep = std::string(1001, '[') + std::string(1001, ']') + "\n";
    // Each round breaks one file but runs the three readers; the two others find their file
    // missing or as an earlier round left it.
    for (const char* file : {"data.json", "task.json", "time.json"}) {
        SCOPED_TRACE(file);
        write(file, SaveData(deep));
        CPropertyItem item;
        CDataTools::getRoleData(&item);
        CDataTools::GetTaskData(&item);
        CDataTools::GetTime();
        EXPECT_EQ(read(std::string(file) + ".corrupt-1767225600"), SaveData(deep));
        EXPECT_TRUE(logged("stackLimit")) << "the parser's reason is logged";
    }
    EXPECT_EQ(read("data.json"), kNewPlayerStored);
}

TEST_F(SaveFilesTest, OversizedProfileIsKeptAsideUnread)
{
    // Well formed, but far past anything the game writes (a profile is under 1 KiB): reading it
    // would stall the start.
    std::string big = "[{\"coinmoney\":55555,\"pad\":\"" + std::string(5u << 20, 'x') + "\"}]\n";
    // Base64 turns three bytes into four, so the 5 MiB of padding become roughly 6.7 MiB on disk.
    const std::string stored = SaveData(big);
    write("data.json", stored);
    CPropertyItem item;
    CDataTools::getRoleData(&item);
    expectNewPlayer(*item.m_uProperty.pHero);
    // Compares sizes, so that a mismatch prints two numbers instead of megabytes of text.
    EXPECT_EQ(read("data.json.corrupt-1767225600").size(), stored.size());
    EXPECT_TRUE(logged("too large"));
    EXPECT_EQ(read("data.json"), kNewPlayerStored);
}

TEST_F(SaveFilesTest, UnreadableProfileIsKeptAsideAndLogged)
{
    // The cases fail at different stages: "!" and the zero byte are outside the base64 alphabet
    // and decode to nothing, the cut text fails in the parser, and the last shapes parse but have
    // no object as first element.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"not base64", "!!!! this is no base64"},
        {"not JSON", SaveData("[{\"level\":3")},
        {"an object, not an array", SaveData("{\"level\":3}\n")},
        {"an empty array", SaveData("[]\n")},
        {"an array of numbers", SaveData("[5]\n")},
        {"binary", std::string("\x00\x01\x02\xff", 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ::unlink(path("data.json.corrupt-1767225600").c_str());
        m_log.clear();
        write("data.json", c.bytes);

        CPropertyItem item;
        CDataTools::getRoleData(&item);
        expectNewPlayer(*item.m_uProperty.pHero);
        EXPECT_EQ(read("data.json.corrupt-1767225600"), c.bytes);
        EXPECT_EQ(read("data.json"), kNewPlayerStored);
        // ASSERT, because the next lines index m_log[0] and an empty log would be read out of
        // bounds.
        ASSERT_EQ(m_log.size(), 1u);
        EXPECT_NE(m_log[0].find("data.json.corrupt-1767225600"), std::string::npos) << m_log[0];
        EXPECT_EQ(m_log[0].find('\n'), std::string::npos) << "one event, one log line";
    }
}

TEST_F(SaveFilesTest, EveryTruncationOfAProfileReadsSafely)
{
    // What a torn write by an older build could leave: any prefix of a new player's file. The
    // files live in memory here: hundreds of synced disk writes would only slow the suite.
    engine::MemoryFileStore memory;
    // The store is a local object, so it must be taken out again before the test ends.
    engine::FileUtils::getInstance().setFileStore(&memory);
    const std::string file = path("data.json");
    const std::string full = kNewPlayerStored;
    // Starts at 1 because an empty file counts as missing rather than broken. The longest prefixes
    // cut only into the final "Cg==", lose at most the newline and still parse; shorter ones lose
    // the closing bracket and fall back to the defaults.
    for (std::size_t n = 1; n < full.size(); ++n) {
        // Removes the profile and the kept copy of the previous prefix, so each round starts with
        // the one file written below.
        memory.clear();
        std::string error;
        memory.writeAtomic(file, full.substr(0, n), error);
        CPropertyItem item;
        CDataTools::getRoleData(&item);
        // Either the prefix still parses or the defaults replace it: the same new player both ways.
        expectNewPlayer(*item.m_uProperty.pHero);
        // Shows that the store holds a JSON array of objects again after the read; at() throws if
        // the profile is gone altogether.
        EXPECT_EQ(ParseData(memory.files().at(file)).substr(0, 2), "[{") << "prefix of " << n;
        // One failing prefix is enough; going on would repeat much the same message hundreds of
        // times.
        if (HasFailure()) break;
    }
    // Back to the real disk. exists() asks the file system directly, so the checks below show that
    // the memory store took the writes.
    engine::FileUtils::getInstance().setFileStore(nullptr);
    EXPECT_FALSE(exists("data.json")) << "nothing reached the disk";
    EXPECT_FALSE(exists("data.json.corrupt-1767225600"));
}

TEST_F(SaveFilesTest, SecondBrokenFileInTheSameSecondDoesNotReplaceTheFirst)
{
    write("data.json", "first broken");
    CPropertyItem item;
    CDataTools::getRoleData(&item);
    // The item still holds the defaults from the first read, which is why the save below ends in
    // kNewPlayerStored.
    write("data.json", "second broken");
    // A save over a broken file must not destroy it either.
    ASSERT_TRUE(CDataTools::saveRoleDatas(&item));
    EXPECT_EQ(read("data.json.corrupt-1767225600"), "first broken");
    // The plain name is taken within the frozen second, so the second copy gets "-1".
    EXPECT_EQ(read("data.json.corrupt-1767225600-1"), "second broken");
    EXPECT_EQ(read("data.json"), kNewPlayerStored);
    // One line for each file kept aside; the save that follows the second one adds none.
    EXPECT_EQ(m_log.size(), 2u);
}

TEST_F(SaveFilesTest, KeptCopiesAreNeverOverwrittenHoweverManyShareASecond)
{
    // A thousand copies already kept this (frozen) second, each still holding its own bytes.
    write("data.json.corrupt-1767225600", "copy 0");
    // With the plain name this makes 1000 taken names, the last being "-999", so the search for a
    // free one has to go on to "-1000".
    for (int n = 1; n < 1000; ++n) write("data.json.corrupt-1767225600-" + std::to_string(n), "copy " + std::to_string(n));
    write("data.json", "broken once more");
    CPropertyItem item;
    CDataTools::getRoleData(&item);
    EXPECT_EQ(read("data.json.corrupt-1767225600-999"), "copy 999");
    EXPECT_EQ(read("data.json.corrupt-1767225600-1000"), "broken once more");
    EXPECT_EQ(read("data.json"), kNewPlayerStored);
}

// Separates a file that is broken from one that cannot be read. A broken file is moved aside and
// replaced; one that cannot be read may be a good profile, so it stays where it is and later saves
// are refused.
TEST_F(SaveFilesTest, ProfileThatCannotBeReadIsNeverWrittenOver)
{
    const std::string profile = SaveData("[{\"coinmoney\":55555,\"jewel\":77,\"level\":6}]\n");
    // Root reads every file, so the refused read is a folder or a looping link in the profile's place.
    const struct {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"a folder", [&] { ::mkdir(path("data.json").c_str(), 0755); }},
        {"a link to itself", [&] { ASSERT_EQ(::symlink("data.json", path("data.json").c_str()), 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        m_log.clear();
        // Reset for each case, so that the count checked below comes from this case's refused
        // writes.
        engine::FileUtils::getInstance().resetWriteFailures();
        struct stat before{};
        // lstat describes the link itself; stat would follow the link to itself and fail.
        ASSERT_EQ(::lstat(path("data.json").c_str(), &before), 0);

        CPropertyItem item;
        CDataTools::getRoleData(&item);
        expectNewPlayer(*item.m_uProperty.pHero);
        EXPECT_FALSE(CDataTools::saveRoleDatas(&item)) << "a refused save is not reported as done";
        // Changing a single value goes through the same refusal as a full save.
        EXPECT_FALSE(CDataTools::AlterHeroPropertyCoin(CEncryptValue<int>(5)));
        EXPECT_TRUE(logged("cannot be read"));
        EXPECT_GT(engine::FileUtils::getInstance().failedWrites(), 0);

        struct stat after{};
        ASSERT_EQ(::lstat(path("data.json").c_str(), &after), 0);
        // An unchanged inode rules out that the entry was replaced by a new file of the same name.
        // The two removals below cover both cases: rmdir takes the folder and unlink takes the
        // link.
        EXPECT_EQ(after.st_ino, before.st_ino) << "what stood there is still there";
        EXPECT_FALSE(exists("data.json.corrupt-1767225600"));
        ::rmdir(path("data.json").c_str());
        ::unlink(path("data.json").c_str());
    }

    // A profile the player cannot read (mode 000): the game must not put a new player in its place.
    write("data.json", profile);
    ASSERT_EQ(::chmod(path("data.json").c_str(), 0), 0);
    if (::geteuid() == 0) {
        // nobody must own the file, so that mode 000 is what denies the reading and not a foreign
        // owner.
        ASSERT_EQ(::chown(path("data.json").c_str(), 65534, 65534), 0);
    }
    // The folder itself is handed to nobody and stays writable, so its permissions would allow the
    // file to be replaced; the refusal has to come from the save code.
    int result = withoutPrivileges(m_harness.writableDir(), [] {
        CPropertyItem item;
        CDataTools::getRoleData(&item);
        bool saved = CDataTools::saveRoleDatas(&item);
        // Coins of 10000 instead of the stored 55555 prove that the profile was not read; together
        // with a refused save that gives exit code 0.
        return item.m_uProperty.pHero->coinmoney.getValue() == 10000 && !saved ? 0 : 1;
    });
    EXPECT_EQ(result, 0) << "the save over an unreadable profile was not refused";
    EXPECT_EQ(read("data.json"), profile);
}

TEST_F(SaveFilesTest, RelativeWritableFolderReadsThePlayersOwnFiles)
{
    // The player's profile and unlock progress in ./rel, named relative to the current folder.
    ::mkdir(path("rel").c_str(), 0755);
    const std::string profile = SaveData("[{\"coinmoney\":55555,\"jewel\":77,\"level\":6}]\n");
    write("rel/data.json", profile);
    // Settings values are stored as base64 as well, so the 33 is encoded inside otherwise plain
    // JSON.
    write("rel/settings.json", "{\"sdfdfdfds\":\"" + SaveData("33") + "\"}\n");
    // The current folder belongs to the whole process and is restored below. The checks in between
    // are EXPECTs, which do not leave the test, so a failed one cannot skip the restoring.
    char cwd[PATH_MAX];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(::chdir(m_harness.writableDir().c_str()), 0);
    engine::FileUtils::getInstance().setWritablePath("rel");
    // Makes the settings come from the new folder instead of what was loaded before; the same is
    // needed after switching back.
    engine::SettingsStore::getInstance().reload();

    CPropertyItem item;
    CDataTools::getRoleData(&item);
    EXPECT_EQ(item.m_uProperty.pHero->coinmoney.getValue(), 55555);
    EXPECT_EQ(item.m_uProperty.pHero->jewel.getValue(), 77);
    EXPECT_EQ(UtilTools::getIntegerForKey("sdfdfdfds"), 33);
    EXPECT_TRUE(CDataTools::saveRoleDatas(&item));
    // The relative name is resolved to an absolute path with a closing slash, so later changes of
    // the current folder do not move the save files.
    EXPECT_EQ(engine::FileUtils::getInstance().getWritablePath(), path("rel/"));

    ASSERT_EQ(::chdir(cwd), 0);
    engine::FileUtils::getInstance().setWritablePath(m_harness.writableDir());
    engine::SettingsStore::getInstance().reload();
    EXPECT_EQ(document("rel/data.json")[0]["coinmoney"].asInt(), 55555);
    EXPECT_EQ(document("rel/data.json")[0]["jewel"].asInt(), 77);
}

TEST_F(SaveFilesTest, EmptyFileCountsAsMissing)
{
    // CreateFileXml makes the file without content, which getRoleData must treat as a first start
    // and not as a broken profile.
    CDataTools::CreateFileXml("data.json");
    EXPECT_EQ(read("data.json"), "");
    CPropertyItem item;
    CDataTools::getRoleData(&item);
    expectNewPlayer(*item.m_uProperty.pHero);
    EXPECT_EQ(read("data.json"), kNewPlayerStored);
    EXPECT_FALSE(exists("data.json.corrupt-1767225600"));
}

TEST_F(SaveFilesTest, CreateFileXmlNeverTruncates)
{
    write("task.json", "held data");
    // Success means that the file exists afterwards, not that it was newly made.
    EXPECT_TRUE(CDataTools::CreateFileXml("task.json"));
    EXPECT_EQ(read("task.json"), "held data");
    // Missing parent folders are not created; the call reports failure.
    EXPECT_FALSE(CDataTools::CreateFileXml("no/such/folder/file.json"));
}

TEST_F(SaveFilesTest, StaleTemporaryFileDoesNotDisturbReadingOrSaving)
{
    CPropertyItem item;
    CDataTools::getRoleData(&item);
    // What a crash halfway through a write leaves behind.
    write("data.json.tmp99999", "W3sibGV2ZWwiOj");
    CPropertyItem again;
    CDataTools::getRoleData(&again);
    expectNewPlayer(*again.m_uProperty.pHero);
    // A changed level shows that the save really replaced the profile next to the leftover file.
    again.m_uProperty.pHero->level = 2;
    ASSERT_TRUE(CDataTools::saveRoleDatas(&again));
    EXPECT_EQ(document("data.json")[0]["level"].asInt(), 2);
    EXPECT_TRUE(m_log.empty());
}

TEST_F(SaveFilesTest, FailedWriteLeavesTheOldFileWhole)
{
    CPropertyItem item;
    CDataTools::getRoleData(&item);
    // The writer's temporary file cannot be created where a folder stands (this holds for root too).
    std::string blocker = path("data.json.tmp" + std::to_string(::getpid()));
    // The name is the target plus ".tmp" and the process id, the one the writer will try; if that
    // scheme changes, this folder no longer blocks it and the test must follow.
    ASSERT_EQ(::mkdir(blocker.c_str(), 0755), 0);
    item.m_uProperty.pHero->level = 9;
    EXPECT_FALSE(CDataTools::saveRoleDatas(&item));
    // The new text goes to the temporary file first, so a failure there has not touched the
    // profile.
    EXPECT_EQ(read("data.json"), kNewPlayerStored);
    EXPECT_FALSE(CDataTools::AlterHeroPropertyCoin(CEncryptValue<int>(5)));
    EXPECT_EQ(read("data.json"), kNewPlayerStored);
    ::rmdir(blocker.c_str());
    // With the folder gone the same item saves at once: a failed write does not block later ones,
    // unlike a profile that could not be read.
    EXPECT_TRUE(CDataTools::saveRoleDatas(&item));
    EXPECT_EQ(document("data.json")[0]["level"].asInt(), 9);
}

TEST_F(SaveFilesTest, AlterCoinReplacesTheSavedCoinsAndAlterLefeRefills)
{
    CPropertyItem item;
    CDataTools::getRoleData(&item);
    item.m_uProperty.pHero->maxLefe = 260;
    item.m_uProperty.pHero->lefe = 3.5f;
    // The two Alter calls take no item and work on the stored profile, so the unusual values have
    // to be on disk first.
    ASSERT_TRUE(CDataTools::saveRoleDatas(&item));

    CEncryptValue<int> coins(4321);
    ASSERT_TRUE(CDataTools::AlterHeroPropertyCoin(coins));
    ASSERT_TRUE(CDataTools::AlterHeroPropertyLefe());
    Json::Value doc = document("data.json");
    // The given amount replaces the 10000 coins of the new player and is not added to them.
    EXPECT_EQ(doc[0]["coinmoney"].asInt(), 4321);
    // Refilled from 3.5 to the maxLefe in the file, 260.
    EXPECT_EQ(doc[0]["lefe"].asDouble(), 260.0);
    EXPECT_EQ(doc[0]["maxLefe"].asInt(), 260);
}

TEST_F(SaveFilesTest, TasksStartZeroedAndRoundTrip)
{
    CPropertyItem item;
    CDataTools::GetTaskData(&item);
    // A reference to the item's live task, not a copy; it shows zeros only until the assignments
    // further down.
    const StructDef::STASK& zero = *item.m_uProperty.pTask;
    EXPECT_EQ(zero.firstJewel + zero.firstFlag + zero.twoJewel + zero.twoFlag + zero.threeJewel + zero.threeFlag +
                  zero.month + zero.day,
              0);
    // As with the profile, the first read creates the file. The year is missing from the sum above
    // and is checked here as part of the text.
    EXPECT_EQ(ParseData(read("task.json")), "[{\"day\":0,\"firstFlag\":0,\"firstJewel\":0,\"month\":0,\"threeFlag\":0,"
                                            "\"threeJewel\":0,\"twoFlag\":0,\"twoJewel\":0,\"year\":0}]\n");

    StructDef::STASK& task = *item.m_uProperty.pTask;
    task.firstJewel = 2;
    // A flag carries two things: the task's kind and the collected bit. kindOf must give 3 without
    // the bit, and isCollected must see the bit whatever the kind.
    task.firstFlag = 3 | StructDef::STASK::kCollectedBit;
    task.twoJewel = 40;
    task.twoFlag = 9;
    task.threeJewel = 1;
    task.threeFlag = 0;
    task.month = 12;
    task.day = 31;
    task.year = 2026;
    ASSERT_TRUE(CDataTools::SaveTask(&item));
    CPropertyItem back;
    CDataTools::GetTaskData(&back);
    const StructDef::STASK& b = *back.m_uProperty.pTask;
    EXPECT_EQ(b.firstJewel, 2);
    EXPECT_EQ(StructDef::STASK::kindOf(b.firstFlag), 3);
    EXPECT_TRUE(StructDef::STASK::isCollected(b.firstFlag));
    EXPECT_FALSE(StructDef::STASK::isCollected(b.twoFlag));
    EXPECT_EQ(b.twoJewel, 40);
    EXPECT_EQ(b.twoFlag, 9);
    EXPECT_EQ(b.threeJewel, 1);
    EXPECT_EQ(b.month, 12);
    EXPECT_EQ(b.day, 31);
    EXPECT_EQ(b.year, 2026);
}

TEST_F(SaveFilesTest, TimeStampsMissingThenPresent)
{
    EXPECT_EQ(CDataTools::GetTime(), 1767225600L) << "the current (fake) time when nothing is saved";
    // Unlike the profile and the tasks, a missing time stamp is not written back by reading it.
    EXPECT_FALSE(exists("time.json")) << "reading does not create the file";
    ASSERT_TRUE(CDataTools::SaveTime(1767000000L));
    EXPECT_EQ(read("time.json"), SaveData("[{\"time\":1767000000}]\n"));
    m_harness.advanceClock(3600);
    // The clock has moved on by an hour, so this value can only come from the file.
    EXPECT_EQ(CDataTools::GetTime(), 1767000000L);

    // No such stamp is saved yet, so the answer is the advanced clock: 1767225600 + 3600.
    EXPECT_EQ(CDataTools::GetInBackTime(), 1767229200L);
    ASSERT_TRUE(CDataTools::SaveInBackTime(1767229000L));
    EXPECT_EQ(CDataTools::GetInBackTime(), 1767229000L);
    EXPECT_EQ(CDataTools::GetTime(), 1767000000L) << "the two stamps live in different files";

    // Past 2038 the stamp must not wrap into a date before 1970.
    ASSERT_TRUE(CDataTools::SaveTime(4102444800L));
    // The value lies above 2147483647, the largest signed 32-bit number, so it survives only if it
    // is kept in a wider type both in the file and on reading.
    EXPECT_EQ(CDataTools::GetTime(), 4102444800L);
}

TEST_F(SaveFilesTest, BrokenTimeStampIsKeptAsideAndReadsAsNow)
{
    // "%" is outside the base64 alphabet, so nothing is decoded, yet the file is not empty and
    // therefore counts as broken rather than missing.
    write("time.json", "%%%");
    EXPECT_EQ(CDataTools::GetTime(), 1767225600L);
    EXPECT_EQ(read("time.json.corrupt-1767225600"), "%%%");
    EXPECT_TRUE(logged("time.json"));
}

TEST_F(SaveFilesTest, PropTableEntries)
{
    CPropertyItem item;
    EXPECT_FALSE(CDataTools::GetPropData(&item, PROP_SHOUHU)) << "no table yet";
    EXPECT_EQ(item.m_uProperty.pProp->valueCoin, 0);

    // Ids match the positions in the array, so these checks do not tell which of the two the
    // lookup uses; keep them equal when adding rows.
    writeAsset("props.json", "[{\"id\":0,\"counts\":1,\"valueCoin\":2,\"isCoin\":true},"
                             "{\"id\":1,\"counts\":1,\"valueCoin\":300,\"isCoin\":false},"
                             "{\"id\":2,\"counts\":1,\"valueCoin\":5,\"isCoin\":true}]");
    EXPECT_TRUE(CDataTools::GetPropData(&item, PROP_XINGDONGLIYAO));
    EXPECT_EQ(item.m_uProperty.pProp->id, 1);
    EXPECT_EQ(item.m_uProperty.pProp->valueCoin, 300);
    EXPECT_FALSE(item.m_uProperty.pProp->isCoin);
    EXPECT_TRUE(CDataTools::GetPropData(&item, PROP_DAZHUANPAN));
    EXPECT_TRUE(item.m_uProperty.pProp->isCoin);
    EXPECT_EQ(item.m_uProperty.pProp->valueCoin, 2);

    EXPECT_FALSE(CDataTools::GetPropData(&item, PROP_CHIHUOZHENGSHU)) << "past the end of the table";
    // The previous call had left 2 here: a failed lookup clears the entry, so a caller cannot go
    // on with the price of another prop.
    EXPECT_EQ(item.m_uProperty.pProp->valueCoin, 0);
    EXPECT_FALSE(CDataTools::GetPropData(&item, static_cast<PROP>(-1)));

    // The table is replaced between two calls and the damage shows at once, so GetPropData does
    // not answer from rows it read earlier.
    writeAsset("props.json", "[{\"id\":0,");
    EXPECT_FALSE(CDataTools::GetPropData(&item, PROP_DAZHUANPAN));
    EXPECT_TRUE(logged("props.json"));
}

TEST_F(SaveFilesTest, DiyMapKeysAndTheValueMap)
{
    // The key prefix is the element's position plus 2: the first element gives "2_1", the second
    // "3_speed". The third holds no text values and the fourth is no object, so neither adds a
    // key.
    writeAsset("map1.json", "[{\"1\":\"scence/fly.png\",\"2\":\"scence/fly.plist\",\"3\":\"scence/fly.ExportJson\"},"
                            "{\"1\":\"scence/frog.png\",\"speed\":\"2.5\",\"count\":\"12\"},"
                            "{\"1\":7,\"2\":[\"x\"]},"
                            "\"not an object\"]");
    std::map<std::string, std::string> map{{"3_1", "kept.png"}};
    // Counts the array's elements, including the two that add nothing; the number of new keys is
    // 5.
    EXPECT_EQ(CDataTools::GetDiyMap(map, "map1.json"), 4);
    const std::map<std::string, std::string> expected{
        {"2_1", "scence/fly.png"}, {"2_2", "scence/fly.plist"}, {"2_3", "scence/fly.ExportJson"},
        {"3_1", "kept.png"},       {"3_speed", "2.5"},          {"3_count", "12"},
    };
    EXPECT_EQ(map, expected) << "a key already there keeps its value; non-text values are skipped";
    EXPECT_TRUE(logged("map1.json"));

    // GetDiyMap also stores the finished map for the GetGameValue functions, which take just a key
    // and convert the text on request.
    EXPECT_EQ(CDataTools::GetGameValuestr("2_2"), "scence/fly.plist");
    EXPECT_EQ(CDataTools::GetGameValuestr("3_1"), "kept.png");
    EXPECT_FLOAT_EQ(CDataTools::GetGameValuef("3_speed"), 2.5f);
    EXPECT_EQ(CDataTools::GetGameValuei("3_count"), 12);
    // An unknown key gives 0 or an empty string, so a caller cannot tell it from a stored zero.
    EXPECT_EQ(CDataTools::GetGameValuei("9_9"), 0);
    EXPECT_EQ(CDataTools::GetGameValuestr("9_9"), "");

    // The value map is a copy: changing the caller's map later does not reach it.
    map["2_2"] = "changed";
    EXPECT_EQ(CDataTools::GetGameValuestr("2_2"), "scence/fly.plist");

    // A missing list adds nothing, returns 0 and leaves the value map equal to the caller's map.
    std::map<std::string, std::string> other{{"2_1", "only.png"}};
    EXPECT_EQ(CDataTools::GetDiyMap(other, "mapjpg99.json"), 0);
    EXPECT_EQ(other.size(), 1u);
    EXPECT_EQ(CDataTools::GetGameValuestr("2_1"), "only.png");
    // Each load replaces the value map instead of adding to it: keys of map1.json are gone after
    // the next call, even one that found no file.
    EXPECT_EQ(CDataTools::GetGameValuei("3_count"), 0);

    // Valid JSON whose root is an object, not an array, is treated like a missing list: 0 and no
    // keys.
    writeAsset("broken.json", "{\"1\":\"a.png\"}");
    std::map<std::string, std::string> none;
    EXPECT_EQ(CDataTools::GetDiyMap(none, "broken.json"), 0);
    EXPECT_TRUE(none.empty());
}

} // namespace
