// Both storage back-ends through the one interface: the same cases run on SQLite and PostgreSQL.

#include "TestBackends.h"

#include "server/Codes.h"
#include "server/Store.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <random>
#include <thread>

using namespace flyfeast::server;
using namespace flyfeast::server::testing;

namespace {

// Runs SQL behind the store's back, as an operator or an older server would.
bool runSql(Backend b, const std::string& target, const std::string& sql)
{
    // The target is a file path for SQLite and a connection string for PostgreSQL.
    if (b == Backend::Sqlite) {
        sqlite3* db = nullptr;
        bool ok = sqlite3_open(target.c_str(), &db) == SQLITE_OK &&
                  sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        // sqlite3_open usually hands back a handle even when it fails, so the close runs in both
        // cases.
        sqlite3_close(db);
        return ok;
    }
    PGconn* c = PQconnectdb(target.c_str());
    PGresult* r = PQexec(c, sql.c_str());
    // This status means a command that returns no rows, so a SELECT would count as a failure here.
    // With several statements in one string, PQexec reports on the last one it ran.
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    PQfinish(c);
    return ok;
}

class StoreTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        const std::string reason = unavailableReason(GetParam());
        if (!reason.empty()) GTEST_SKIP() << reason;
        target_ = freshTarget(GetParam());
        ASSERT_FALSE(target_.empty());
        reopen();
    }

    void reopen()
    {
        // The old store is closed before the new one opens, so what is read afterwards comes from
        // the database and not from the old object.
        store_.reset();
        std::string error;
        store_ = openStore(target_, error);
        ASSERT_TRUE(store_) << error;
    }

    // Registers a player and returns the code, which is the key for later uploads.
    std::string join(const std::string& name)
    {
        const std::string code = newUserCode();
        EXPECT_EQ(store_->registerPlayer(name, code), Store::Result::Ok) << name;
        return code;
    }

    // Uploading 0 leaves a best score alone but still returns rank and board, and many tests read
    // the state that way. It does store the level that is passed.
    Store::Board upload(const std::string& code, int64_t score, int64_t level, size_t topN = 50)
    {
        Store::Board board;
        EXPECT_EQ(store_->uploadScore(code, score, level, topN, board), Store::Result::Ok);
        return board;
    }

    std::string target_;
    std::unique_ptr<Store> store_;
};

TEST_P(StoreTest, NamesAreUniqueAndANewStoreIsEmpty)
{
    EXPECT_EQ(store_->playerCount(), 0);
    EXPECT_EQ(store_->schemaVersion(), kSchemaVersion);
    join("小明");
    EXPECT_EQ(store_->registerPlayer("小明", newUserCode()), Store::Result::Taken);
    EXPECT_EQ(store_->isNameTaken("小明"), true);
    EXPECT_EQ(store_->isNameTaken("小红"), false);
    join("小红");
    // Names compare byte for byte: a different case is a different name.
    join("Bob");
    join("bob");
    // Four names were accepted. The second attempt at the first name adds nothing.
    EXPECT_EQ(store_->playerCount(), 4);
}

TEST_P(StoreTest, BestScoreIsTheMaximumAndLevelTheLatest)
{
    const std::string code = join("飞飞");
    struct Step {
        int64_t score, level, best;
    };
    // Score and level move separately: 800 at level 4 keeps the best at 1200 but changes the level
    // to 4, and the last step puts the level back to 0 while 5000 stays.
    const Step steps[] = {{1200, 3, 1200}, {800, 4, 1200}, {1200, 4, 1200}, {5000, 2, 5000}, {0, 0, 5000}};
    for (const auto& s : steps) {
        const auto board = upload(code, s.score, s.level);
        EXPECT_EQ(board.own.score, s.best) << "after " << s.score;
        EXPECT_EQ(board.own.level, s.level) << "after " << s.score;
        EXPECT_EQ(board.own.name, "飞飞");
        EXPECT_EQ(board.own.rank, 1);
    }
}

TEST_P(StoreTest, UnknownCodesChangeNothing)
{
    const std::string code = join("阿蝇");
    upload(code, 300, 1);
    Store::Board board;
    EXPECT_EQ(store_->uploadScore(newUserCode(), 9000, 9, 50, board), Store::Result::Unknown);
    // The quotes would change the meaning of SQL built by joining strings. As plain data this is
    // just a code nobody has.
    EXPECT_EQ(store_->uploadScore("x' OR '1'='1", 9000, 9, 50, board), Store::Result::Unknown);
    EXPECT_EQ(store_->uploadScore("", 9000, 9, 50, board), Store::Result::Unknown);
    const auto after = upload(code, 0, 1);
    EXPECT_EQ(after.own.score, 300);
    // One board entry with the old score shows that the refused uploads neither added a player nor
    // changed the existing one.
    ASSERT_EQ(after.top.size(), 1u);
    EXPECT_EQ(after.top[0].score, 300);
    EXPECT_EQ(store_->playerCount(), 1);
}

TEST_P(StoreTest, RanksCountBetterPlayersAndEqualScoresGoToWhoReachedThemFirst)
{
    // Seeded players all reached their scores together, so they tie by who joined first.
    const auto codes = store_->seedPlayers("s", {500, 900, 500, 100, 900, 0});
    ASSERT_TRUE(codes);
    // The two players with 900 take ranks 1 and 2 in joining order, the two with 500 take 3 and 4,
    // then come 100 and 0.
    const int64_t expected[] = {3, 1, 4, 5, 2, 6};
    for (size_t i = 0; i < codes->size(); ++i) {
        EXPECT_EQ(upload((*codes)[i], 0, 0).own.rank, expected[i]) << "player " << i;
    }
    const auto board = upload((*codes)[0], 0, 0);
    const char* order[] = {"s1", "s4", "s0", "s2", "s3", "s5"};
    ASSERT_EQ(board.top.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(board.top[i].name, order[i]);
        EXPECT_EQ(board.top[i].rank, static_cast<int64_t>(i) + 1);
    }
    // Reaching 900 later ranks behind both who were there already; passing them ranks first.
    EXPECT_EQ(upload((*codes)[3], 900, 0).own.rank, 3);
    EXPECT_EQ(upload((*codes)[5], 901, 0).own.rank, 1);
    // Ahead of this player with 500 are now one with 901 and three with 900, which makes rank 5.
    EXPECT_EQ(upload((*codes)[0], 0, 0).own.rank, 5);
}

TEST_P(StoreTest, TheBoardHoldsAtMostTopNFromRankOne)
{
    std::vector<int64_t> scores;
    // Scores run from 0 to 590 with no ties, so player 0 is last of 60.
    for (int i = 0; i < 60; ++i) scores.push_back(i * 10);
    const auto codes = store_->seedPlayers("p", scores);
    ASSERT_TRUE(codes);
    struct Case {
        size_t topN, size;
    };
    for (const Case c : {Case{50, 50}, Case{1, 1}, Case{60, 60}, Case{100, 60}}) {
        const auto board = upload((*codes)[0], 0, 0, c.topN);
        // The caller's rank is counted over all players, so it stays 60 even when the board holds
        // one entry.
        EXPECT_EQ(board.own.rank, 60);
        ASSERT_EQ(board.top.size(), c.size) << "top " << c.topN;
        for (size_t i = 0; i < board.top.size(); ++i) {
            EXPECT_EQ(board.top[i].rank, static_cast<int64_t>(i) + 1);
            // Rank 1 has 590 and each place below has 10 less, so a board that began further down
            // would fail at once.
            EXPECT_EQ(board.top[i].score, 590 - static_cast<int64_t>(i) * 10);
        }
    }
}

TEST_P(StoreTest, AnonymousSignInsAreCountedAndAddNoPlayer)
{
    EXPECT_EQ(store_->anonymousSignIns(), 0);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(store_->countAnonymousSignIn());
    EXPECT_EQ(store_->anonymousSignIns(), 3);
    // Anonymous visits are a separate counter and do not show up among the players.
    EXPECT_EQ(store_->playerCount(), 0);
}

TEST_P(StoreTest, ReopeningKeepsPlayersScoresAndCounts)
{
    const std::string a = join("甲");
    const std::string b = join("乙");
    upload(a, 700, 5);
    upload(b, 900, 2);
    store_->countAnonymousSignIn();
    reopen();
    EXPECT_EQ(store_->playerCount(), 2);
    EXPECT_EQ(store_->anonymousSignIns(), 1);
    // Uniqueness has to hold against names stored before the restart, not just those added since.
    EXPECT_EQ(store_->registerPlayer("甲", newUserCode()), Store::Result::Taken);
    const auto board = upload(a, 0, 5);
    EXPECT_EQ(board.own.score, 700);
    EXPECT_EQ(board.own.rank, 2);
    EXPECT_EQ(board.top[0].name, "乙");
}

TEST_P(StoreTest, ADatabaseFromANewerServerIsRefusedAndLeftAlone)
{
    join("丙");
    // The store is closed first, so the version changes while nobody has the database open.
    store_.reset();
    ASSERT_TRUE(runSql(GetParam(), target_, "UPDATE schema_version SET version = 99"));
    std::string error;
    EXPECT_FALSE(openStore(target_, error));
    // The message has to name the version that was found.
    EXPECT_NE(error.find("99"), std::string::npos) << error;
    // Putting the right version back makes the database usable again. That the player is still
    // there shows the refused open did not clear it.
    ASSERT_TRUE(runSql(GetParam(), target_, "UPDATE schema_version SET version = " + std::to_string(kSchemaVersion)));
    reopen();
    EXPECT_EQ(store_->isNameTaken("丙"), true);
}

TEST_P(StoreTest, AnOlderDatabaseIsMigratedWithItsPlayersRankedAsBefore)
{
    // Scores on both sides of band edges, so a band counted twice or missed shows in the ranks.
    const std::vector<int64_t> scores = {0, 255, 256, 511, 512, 100000, 256, 767};
    const auto codes = store_->seedPlayers("m", scores);
    ASSERT_TRUE(codes);
    store_.reset();
    // What the first released schema looked like: no score bands yet.
    ASSERT_TRUE(runSql(GetParam(), target_, "DROP TABLE score_bands; UPDATE schema_version SET version = 1"));
    // Opening is what runs the migration. It has to rebuild the band counts from the existing
    // players.
    reopen();
    EXPECT_EQ(store_->schemaVersion(), kSchemaVersion);
    // From the top: 100000, 767, 512, 511, the two with 256 in joining order, 255 and 0.
    const int64_t expected[] = {8, 7, 5, 4, 3, 1, 6, 2};
    for (size_t i = 0; i < codes->size(); ++i) {
        EXPECT_EQ(upload((*codes)[i], 0, 0).own.rank, expected[i]) << "score " << scores[i];
    }
    // Moving up across bands keeps every other rank right.
    EXPECT_EQ(upload((*codes)[0], 600, 0).own.rank, 3);
    // Going from 255 to 256 crosses a band edge by one point. Seven players are ahead, including
    // both who already had 256, so the rank is 8.
    EXPECT_EQ(upload((*codes)[1], 256, 0).own.rank, 8);
    EXPECT_EQ(upload((*codes)[5], 0, 0).own.rank, 1);
    // The 512 now has 100000, 767 and 600 ahead of it, so it drops from rank 3 to 4.
    EXPECT_EQ(upload((*codes)[4], 0, 0).own.rank, 4);
    const std::string late = join("新人");
    EXPECT_EQ(upload(late, 0, 0).own.rank, 9);
    // Five players have more than 300: 100000, 767, 600, 512 and 511. The newcomer is sixth.
    EXPECT_EQ(upload(late, 300, 0).own.rank, 6);
    // A player leaving a band above someone takes its count along.
    EXPECT_EQ(upload((*codes)[2], 1000, 0).own.rank, 2);
    // The tenth player scores 0 and must be tenth. A band that still counted a player who had left
    // it would give a larger number.
    EXPECT_EQ(upload(join("低"), 0, 0).own.rank, 10);
}

TEST_P(StoreTest, ConcurrentUploadsKeepTheHighestScore)
{
    // Eight threads share three players, so uploads for the same player collide often.
    const std::vector<std::string> codes = {join("一"), join("二"), join("三")};
    std::vector<int64_t> highest(codes.size(), 0);
    std::vector<std::thread> threads;
    // Each thread writes to its own row, so the bookkeeping needs no lock.
    std::vector<std::vector<int64_t>> sent(8, std::vector<int64_t>(codes.size(), 0));
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            // A fixed seed per thread repeats the same scores on each run, though the interleaving
            // still varies.
            std::mt19937 rng(static_cast<unsigned>(t));
            for (int i = 0; i < 60; ++i) {
                const size_t p = rng() % codes.size();
                const int64_t score = rng() % 100000;
                Store::Board board;
                // An upload that did not return Ok is left out of the expected maximum.
                if (store_->uploadScore(codes[p], score, 1, 10, board) == Store::Result::Ok) {
                    sent[t][p] = std::max(sent[t][p], score);
                }
            }
        });
    }
    // The rows may be read only after the threads have finished.
    for (auto& th : threads) th.join();
    for (size_t p = 0; p < codes.size(); ++p) {
        for (const auto& s : sent) highest[p] = std::max(highest[p], s[p]);
        // An upload of 0 reads back the stored best, which must equal the highest accepted score
        // from any thread.
        EXPECT_EQ(upload(codes[p], 0, 1).own.score, highest[p]);
    }
}

TEST(StoreOpen, AFileThatIsNotADatabaseIsRefusedAndKept)
{
    const std::string path = freshFolder() + "/scores.sqlite";
    const std::string junk(4096, 'x');
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(junk.data(), 1, junk.size(), f);
    std::fclose(f);
    std::string error;
    EXPECT_FALSE(openStore(path, error));
    EXPECT_FALSE(error.empty());
    f = std::fopen(path.c_str(), "rb");
    ASSERT_TRUE(f);
    // The buffer is twice the size of the junk, so bytes added to the file would show up in the
    // comparison.
    std::string back(8192, '\0');
    back.resize(std::fread(back.data(), 1, back.size(), f));
    std::fclose(f);
    EXPECT_EQ(back, junk);
    // A missing parent folder is an error, not something the store creates.
    EXPECT_FALSE(openStore(freshFolder() + "/missing/folder/scores.sqlite", error));
    EXPECT_FALSE(openStore("postgresql://nobody@/none?host=/nonexistent-folder", error));
}

TEST(StoreOpen, TheDatabaseFileHoldsNoCode)
{
    const std::string path = freshFolder() + "/scores.sqlite";
    const std::string code = newUserCode();
    {
        std::string error;
        auto store = openStore(path, error);
        ASSERT_TRUE(store) << error;
        ASSERT_EQ(store->registerPlayer("小明", code), Store::Result::Ok);
        Store::Board board;
        ASSERT_EQ(store->uploadScore(code, 10, 1, 5, board), Store::Result::Ok);
    }
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_TRUE(f);
    // At most 1 MiB is read, then the string is cut to the bytes that were there.
    std::string bytes(1 << 20, '\0');
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
    // Finding the name proves that the player's row is in these bytes. Without that, the missing
    // code below would prove nothing.
    EXPECT_NE(bytes.find("小明"), std::string::npos);
    EXPECT_EQ(bytes.find(code), std::string::npos);
    // What the file holds in place of the code is its digest, in the same form that codeDigest
    // returns.
    EXPECT_NE(bytes.find(codeDigest(code)), std::string::npos);
}

// Runs each StoreTest case once per backend, with the backend's name in the test name.
INSTANTIATE_TEST_SUITE_P(Backends, StoreTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto& param) { return backendName(param.param); });

} // namespace
