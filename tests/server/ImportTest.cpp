// Moving an SQLite database into PostgreSQL: every player keeps their code, score, level and
// place, the source file is never touched, and bad sources or full targets are refused untouched.

#include "TestBackends.h"

#include "server/Codes.h"
#include "server/Import.h"
#include "server/Store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

using namespace flyfeast::server;
using namespace flyfeast::server::testing;

namespace {

// Builds a SQLite source of 301 players, imports it into a fresh PostgreSQL target and then drives
// both databases through the same store interface, so a lost score, tie order or level shows up as
// a difference between two answers. The fixture owns the two locations, and the tests fill the
// source before they import. File contents are compared as raw bytes, which has to happen before
// the source is opened as a store again, because later uploads write to it.
std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// sqlite3_open creates a file that does not exist yet, so this also makes new databases. The
// ASSERT leaves only this helper, not the test that called it.
void sqliteExec(const std::string& path, const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

class ImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip returns from SetUp and keeps the test body from running, so both locations may
        // stay empty on a machine without PostgreSQL.
        const std::string reason = unavailableReason(Backend::Postgres);
        if (!reason.empty()) GTEST_SKIP() << reason;
        source_ = freshFolder() + "/scores.sqlite";
        target_ = freshTarget(Backend::Postgres);
    }

    // A few hundred players with many equal scores, some reached at different moments.
    std::vector<std::string> makeSource()
    {
        std::string error;
        auto store = openSqliteStore(source_, error);
        EXPECT_TRUE(store) << error;
        if (!store) return {};
        std::vector<int64_t> scores;
        // The scores take 23 values from 0 to 4400, so about 13 players share each one. Player 10
        // gets 70 % 23 = 1, which is 200 points.
        for (int i = 0; i < 300; ++i) scores.push_back((i * 7 % 23) * 200);
        auto codes = store->seedPlayers("p", scores);
        EXPECT_TRUE(codes);
        if (!codes) return {};
        Store::Board board;
        // Later arrivals at a score already held rank behind who was first.
        for (size_t i : {250u, 10u, 120u}) {
            EXPECT_EQ(store->uploadScore((*codes)[i], 4400, 7, 5, board), Store::Result::Ok);
        }
        // She joins last and is the fourth to reach 4400 by upload. With 13 seeded players already
        // there, she ranks 17th, an order the import has to carry over.
        const std::string late = newUserCode();
        EXPECT_EQ(store->registerPlayer("latecomer", late), Store::Result::Ok);
        EXPECT_EQ(store->uploadScore(late, 4400, 3, 5, board), Store::Result::Ok);
        codes->push_back(late);
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(store->countAnonymousSignIn());
        return *codes;
    }

    // The function returns a value, so it cannot use ASSERT. A failed open is recorded here and
    // the caller gets a null pointer.
    std::unique_ptr<Store> open(const std::string& target)
    {
        std::string error;
        auto store = openStore(target, error);
        EXPECT_TRUE(store) << error;
        return store;
    }

    std::string source_, target_;
};

TEST_F(ImportTest, EveryPlayerKeepsCodeScoreAndPlace)
{
    const auto codes = makeSource();
    ASSERT_EQ(codes.size(), 301u);
    // makeSource has closed its store by now, so these are the bytes the import will find.
    const std::string before = fileBytes(source_);
    ASSERT_FALSE(before.empty());

    ImportSummary summary;
    std::string error;
    ASSERT_TRUE(importSqliteToPostgres(source_, target_, false, summary, error)) << error;
    EXPECT_EQ(summary.players, 301);
    EXPECT_EQ(summary.anonymousSignIns, 3);
    // This comparison must come before the source is reopened below, since the uploads there
    // change the file.
    EXPECT_EQ(fileBytes(source_), before) << "the source changed";

    auto from = open(source_);
    auto to = open(target_);
    ASSERT_TRUE(from && to);
    EXPECT_EQ(to->playerCount(), 301);
    EXPECT_EQ(to->anonymousSignIns(), 3);
    // The same upload on both sides gives the same record and the same whole board.
    for (size_t i = 0; i < codes.size(); ++i) {
        Store::Board a, b;
        // A score of 0 cannot beat a best score, so the upload serves to read name, score and
        // rank. A limit of 400 is above 301 players and returns the whole board.
        ASSERT_EQ(from->uploadScore(codes[i], 0, 1, 400, a), Store::Result::Ok);
        ASSERT_EQ(to->uploadScore(codes[i], 0, 1, 400, b), Store::Result::Ok) << "player " << i;
        EXPECT_EQ(b.own.name, a.own.name);
        EXPECT_EQ(b.own.score, a.own.score);
        EXPECT_EQ(b.own.rank, a.own.rank) << a.own.name;
        // The boards are compared on the first pass, while the other players still have their
        // imported levels. Later passes set those levels to 1 on both sides and would hide a lost
        // one.
        if (i == 0) {
            ASSERT_EQ(b.top.size(), a.top.size());
            for (size_t k = 0; k < a.top.size(); ++k) {
                EXPECT_EQ(b.top[k].name, a.top[k].name) << "place " << k + 1;
                EXPECT_EQ(b.top[k].score, a.top[k].score);
                EXPECT_EQ(b.top[k].level, a.top[k].level);
            }
        }
    }
    // A new best after the move ranks as it would have on the source.
    Store::Board a, b;
    // Player 42 was seeded with 18 * 200 = 3600, so 4400 is a real improvement. It joins a tie of
    // 17 and must land behind them on both sides.
    ASSERT_EQ(from->uploadScore(codes[42], 4400, 2, 5, a), Store::Result::Ok);
    ASSERT_EQ(to->uploadScore(codes[42], 4400, 2, 5, b), Store::Result::Ok);
    EXPECT_EQ(b.own.rank, a.own.rank);

    // Names stay unique, and new players join after everyone copied.
    EXPECT_EQ(to->isNameTaken("p17"), true);
    EXPECT_EQ(to->registerPlayer("latecomer", newUserCode()), Store::Result::Taken);
    const std::string fresh = newUserCode();
    ASSERT_EQ(to->registerPlayer("newcomer", fresh), Store::Result::Ok);
    ASSERT_EQ(to->uploadScore(fresh, 0, 0, 5, b), Store::Result::Ok);
    // A score of 0 also ties with seeded players who have 0, and the newcomer must come after
    // them: 301 + 1 = 302.
    EXPECT_EQ(b.own.rank, 302);
}

TEST_F(ImportTest, ATargetWithPlayersIsRefusedUnlessReplacing)
{
    ASSERT_EQ(makeSource().size(), 301u);
    {
        // The inner scope closes this store before the import opens the same target.
        auto to = open(target_);
        ASSERT_TRUE(to);
        ASSERT_EQ(to->registerPlayer("someone", newUserCode()), Store::Result::Ok);
    }
    ImportSummary summary;
    std::string error;
    EXPECT_FALSE(importSqliteToPostgres(source_, target_, false, summary, error));
    EXPECT_NE(error.find("already holds 1 players"), std::string::npos) << error;
    // The refusal must come before anything is deleted or copied, so the one player is still
    // there.
    EXPECT_EQ(open(target_)->playerCount(), 1);

    // The third argument set to true allows the existing players to be replaced, not merged: the
    // count becomes 301, not 302.
    ASSERT_TRUE(importSqliteToPostgres(source_, target_, true, summary, error)) << error;
    auto to = open(target_);
    EXPECT_EQ(to->playerCount(), 301);
    EXPECT_EQ(to->isNameTaken("someone"), false);
}

TEST_F(ImportTest, BadSourcesAreRefusedWithNothingWritten)
{
    const std::string folder = freshFolder();
    struct Case {
        const char* what;
        std::string path;
        std::function<void(const std::string&)> make;
    };
    // The last case points source_ at its own path because makeSource writes there, then raises
    // the version on an otherwise complete database.
    const std::vector<Case> cases = {
        {"missing", folder + "/none.sqlite", [](const std::string&) {}},
        {"not a database", folder + "/junk.sqlite",
         [](const std::string& p) { std::ofstream(p) << "this is not a database, just some words"; }},
        {"no tables", folder + "/empty.sqlite", [](const std::string& p) { sqliteExec(p, "CREATE TABLE t (x)"); }},
        {"newer schema", folder + "/newer.sqlite",
         [this](const std::string& p) {
             source_ = p;
             makeSource();
             sqliteExec(p, "UPDATE schema_version SET version = 99");
         }},
    };
    // The cases share one target and do not ask for replacement, so a single count at the end
    // shows whether one of them left players behind.
    for (const Case& c : cases) {
        c.make(c.path);
        const std::string before = fileBytes(c.path);
        ImportSummary summary;
        std::string error;
        EXPECT_FALSE(importSqliteToPostgres(c.path, target_, false, summary, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_EQ(fileBytes(c.path), before) << c.what;
    }
    EXPECT_EQ(open(target_)->playerCount(), 0);
}

} // namespace
