// SQLite back-end: one file in WAL mode, so readers on other connections never wait for the
// writer; one connection per concurrent caller, each with its statements prepared once.

#include "server/Codes.h"
#include "server/ConnectionPool.h"
#include "server/Store.h"

#include <sqlite3.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace flyfeast::server {

namespace {

// Migrations from version i to i + 1, applied in order on open.
const char* const kMigrations[] = {
    "CREATE TABLE players ("
    " id INTEGER PRIMARY KEY,"
    " name TEXT NOT NULL UNIQUE,"
    " code_hash TEXT NOT NULL UNIQUE,"
    " best INTEGER NOT NULL DEFAULT 0 CHECK (best >= 0),"
    " level INTEGER NOT NULL DEFAULT 0 CHECK (level >= 0),"
    " reached INTEGER NOT NULL DEFAULT 0);"
    "CREATE INDEX players_by_best ON players (best DESC, reached, id);"
    "CREATE TABLE counters (name TEXT PRIMARY KEY, value INTEGER NOT NULL);"
    "INSERT INTO counters VALUES ('anonymous_sign_ins', 0);",
    // Version 2: players per score band, for ranks that do not walk every better player.
    "CREATE TABLE score_bands (band INTEGER PRIMARY KEY, players INTEGER NOT NULL);"
    "INSERT INTO score_bands SELECT best / 256, count(*) FROM players GROUP BY best / 256;",
};
// The SQL in this file spells the band width as a literal 256: in the migration, in the seeding
// rebuild and in the rank query. Changing kScoreBand alone would make the C++ divisions disagree
// with those queries, so the build stops here first.
static_assert(kScoreBand == 256);
// Entry i leads to version i + 1, so the two entries match schema version 2. A new entry goes at
// the end, together with a raised kSchemaVersion; an edit to an old entry never reaches a database
// that has already passed it.
static_assert(sizeof kMigrations / sizeof kMigrations[0] == kSchemaVersion);

// Owns one prepared statement and finalises it on destruction. It can't be copied, since two
// owners would finalise the same pointer. Finalising null does nothing, so a statement that was
// never prepared is fine.
class Statement {
public:
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(stmt_); }

    // Call this once per object, because a second call would overwrite stmt_ without finalising
    // the first. The -1 makes SQLite read the text up to its NUL, and the persistent flag tells it
    // that the statement will be kept and reused.
    bool prepare(sqlite3* db, const char* sql)
    {
        return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) == SQLITE_OK;
    }
    sqlite3_stmt* get() { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// Resets the statement whatever way the caller leaves.
class Use {
public:
    // Used mostly as a temporary, as in Use(c->commit).step(): it lives to the end of the full
    // expression, so the statement is ready again by the next one. Where rows are read, a named
    // Use keeps the statement open until its block ends.
    explicit Use(Statement& s) : stmt_(s.get()) {}
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    ~Use()
    {
        // For a SELECT stopped at its first row, the reset also ends the read it holds open. It
        // leaves the bindings alone, so those are cleared separately and the next caller starts
        // without old values.
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    Use& text(int i, std::string_view v)
    {
        // The length is passed because a string_view need not end in a NUL. SQLITE_TRANSIENT makes
        // SQLite copy the bytes, so a temporary such as the name built in seedPlayers may die
        // before the statement is reset.
        sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Use& integer(int i, int64_t v)
    {
        sqlite3_bind_int64(stmt_, i, v);
        return *this;
    }
    int step() { return sqlite3_step(stmt_); }
    // Result columns count from 0, while the parameters bound above count from 1.
    int64_t column(int i) { return sqlite3_column_int64(stmt_, i); }
    std::string columnText(int i)
    {
        // The text is fetched before its byte count, since fetching may convert the value and so
        // change its length. An SQL NULL gives a null pointer and becomes an empty string.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
        return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, i))) : std::string();
    }

private:
    sqlite3_stmt* stmt_;
};

struct Handle {
    sqlite3* db = nullptr;
    Handle() = default;
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    // sqlite3_close refuses a handle that still has unfinalised statements, and takes null as a
    // no-op.
    ~Handle() { sqlite3_close(db); }
};

// The handle is declared first so the statements are finalised before it closes.
struct Connection {
    Handle handle;
    Statement insert, nameTaken, findByCode, update, rankOf, top, begin, beginWrite, commit, rollback, bump,
        readCounter, players, bestOf, leaveBand, enterBand;
};

// Runs one or more statements separated by semicolons and stops at the first that fails. On
// success error is left untouched.
bool exec(sqlite3* db, const char* sql, std::string& error)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    // SQLite may fail without allocating a message, so the connection's own text is the fallback.
    // Freeing a null message does nothing.
    error = message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    return false;
}

// Public calls lease a connection for their own duration, and those that write also hold
// writeMutex_ around the write. The order is lease first, then mutex, so the lock is released
// before the connection goes back to the pool. A separate thread with its own connection copies
// the write-ahead log into the database until the destructor stops it.
class SqliteStore final : public Store {
public:
    explicit SqliteStore(std::string path) : path_(std::move(path)) {}
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;
    ~SqliteStore() override
    {
        {
            // The flag is set under the mutex the checkpoint loop checks it with, so it can't slip
            // in between that check and the wait and go unnoticed until the timeout.
            std::lock_guard<std::mutex> lock(checkpointMutex_);
            closing_ = true;
        }
        checkpointWake_.notify_all();
        // The thread uses this object's mutex and condition variable, so it must end before the
        // members go. It isn't joinable when open() failed before starting it.
        if (checkpointer_.joinable()) checkpointer_.join();
    }

    // Opens the first connection and brings the schema up to date.
    bool open(std::string& error)
    {
        auto c = connect(error, /*create=*/true);
        if (!c) return false;
        // Migration comes before prepare(), because statements naming missing tables would not
        // compile.
        if (!migrate(c->handle.db, error)) return false;
        if (!prepare(*c, error)) return false;
        pool_.give(std::move(c));
        // The checkpoint thread keeps this connection to itself. It never enters the pool and
        // needs none of the prepared statements.
        auto own = connect(error, /*create=*/false);
        if (!own) return false;
        // The lambda owns the connection, so the raw handle given to checkpoints() stays open as
        // long as the loop runs.
        checkpointer_ =
            std::thread([this, db = std::shared_ptr<Connection>(std::move(own))] { checkpoints(db->handle.db); });
        return true;
    }

    Result registerPlayer(std::string_view name, std::string_view code) override
    {
        const std::string digest = codeDigest(code);
        // An empty digest is treated as a failure to compute one, and nothing is stored. The table
        // holds the digest and never the code itself.
        if (digest.empty()) return Result::Failed;
        Lease c(*this);
        if (!c) return Result::Failed;
        int rc;
        {
            std::lock_guard<std::mutex> writing(writeMutex_);
            if (Use(c->beginWrite).step() != SQLITE_DONE) return Result::Failed;
            rc = Use(c->insert).text(1, name).text(2, digest).integer(3, scoreStamp()).step();
            // A new player starts with a best of 0, which lies in band 0. The row and the band
            // count are committed together, or the rollback below undoes both.
            if (rc == SQLITE_DONE && Use(c->enterBand).integer(1, 0).step() == SQLITE_DONE &&
                Use(c->commit).step() == SQLITE_DONE) {
                return Result::Ok;
            }
            Use(c->rollback).step();
        }
        // Extended codes are switched on in connect(), and the low byte holds the primary one: a
        // unique violation, 2067, gives 19, SQLITE_CONSTRAINT. If the insert worked but a later
        // step failed, rc is still SQLITE_DONE and the result is Failed.
        if ((rc & 0xFF) != SQLITE_CONSTRAINT) return Result::Failed;
        // Either the name or (never in practice) the code is taken; only the name is the caller's.
        const auto taken = nameTakenOn(*c, name);
        if (!taken) return Result::Failed;
        return *taken ? Result::Taken : Result::Failed;
    }

    std::optional<bool> isNameTaken(std::string_view name) override
    {
        Lease c(*this);
        if (!c) return std::nullopt;
        return nameTakenOn(*c, name);
    }

    Result uploadScore(std::string_view code, int64_t score, int64_t level, size_t topN, Board& board) override
    {
        const std::string digest = codeDigest(code);
        if (digest.empty()) return Result::Failed;
        Lease c(*this);
        if (!c) return Result::Failed;
        int64_t id, best, oldLevel;
        {
            // The block ends the read before any write begins. A read left open would pin an older
            // snapshot, and BEGIN IMMEDIATE fails on one that another connection has since moved
            // past.
            Use find(c->findByCode);
            const int rc = find.text(1, digest).step();
            if (rc == SQLITE_DONE) return Result::Unknown;
            if (rc != SQLITE_ROW) return Result::Failed;
            id = find.column(0);
            best = find.column(1);
            oldLevel = find.column(2);
        }
        // Most uploads repeat what is stored; they take no write lock at all.
        if (score > best || level != oldLevel) {
            std::lock_guard<std::mutex> writing(writeMutex_);
            if (!write(*c, id, score, level)) {
                // write() may fail before or after its transaction has begun. Without a
                // transaction the rollback merely returns an error, which is ignored.
                Use(c->rollback).step();
                return Result::Failed;
            }
        }
        // One read transaction, so the rank and the board come from the same moment.
        if (Use(c->begin).step() != SQLITE_DONE) return Result::Failed;
        const bool ok = readBoard(*c, id, topN, board);
        // The commit runs even when readBoard() failed, since it ends the read transaction.
        // Otherwise the connection would go back to the pool with one still open.
        if (Use(c->commit).step() != SQLITE_DONE) {
            Use(c->rollback).step();
            return Result::Failed;
        }
        return ok ? Result::Ok : Result::Failed;
    }

    bool countAnonymousSignIn() override
    {
        Lease c(*this);
        if (!c) return false;
        std::lock_guard<std::mutex> writing(writeMutex_);
        // A single statement outside BEGIN is a transaction of its own, so no commit is needed.
        return Use(c->bump).step() == SQLITE_DONE;
    }

    std::optional<int64_t> anonymousSignIns() override
    {
        Lease c(*this);
        if (!c) return std::nullopt;
        Use read(c->readCounter);
        if (read.step() != SQLITE_ROW) return std::nullopt;
        return read.column(0);
    }

    std::optional<int64_t> playerCount() override
    {
        Lease c(*this);
        if (!c) return std::nullopt;
        Use read(c->players);
        if (read.step() != SQLITE_ROW) return std::nullopt;
        return read.column(0);
    }

    std::optional<int> schemaVersion() override
    {
        Lease c(*this);
        if (!c) return std::nullopt;
        std::string error;
        return readVersion(c->handle.db, error);
    }

    std::optional<std::vector<std::string>> seedPlayers(std::string_view prefix,
                                                        const std::vector<int64_t>& scores) override
    {
        Lease c(*this);
        if (!c) return std::nullopt;
        std::string error;
        // Declared after the lease, so it is finalised before the connection goes back to the
        // pool.
        Statement insert;
        if (!insert.prepare(c->handle.db, "INSERT INTO players (name, code_hash, best) VALUES (?1, ?2, ?3)"))
            return std::nullopt;
        std::lock_guard<std::mutex> writing(writeMutex_);
        if (!exec(c->handle.db, "BEGIN IMMEDIATE", error)) return std::nullopt;
        std::vector<std::string> codes;
        codes.reserve(scores.size());
        for (size_t i = 0; i < scores.size(); ++i) {
            std::string code = newUserCode();
            Use use(insert);
            // Any failure, including a name already in use, rolls back the whole batch, so the
            // codes returned belong to rows that were all committed.
            if (code.empty() ||
                use.text(1, std::string(prefix) + base36(i)).text(2, codeDigest(code)).integer(3, scores[i]).step() !=
                    SQLITE_DONE) {
                exec(c->handle.db, "ROLLBACK", error);
                return std::nullopt;
            }
            codes.push_back(std::move(code));
        }
        // The bands are counted afresh from the players table rather than adjusted per row. exec()
        // stops at the first error, so COMMIT isn't reached when the rebuild fails.
        if (!exec(c->handle.db,
                  "DELETE FROM score_bands;"
                  "INSERT INTO score_bands SELECT best / 256, count(*) FROM players GROUP BY best / 256;"
                  "COMMIT",
                  error)) {
            exec(c->handle.db, "ROLLBACK", error);
            return std::nullopt;
        }
        return codes;
    }

private:
    // A connection taken from the pool for one call and given back after it.
    class Lease {
    public:
        // take() may return null when no connection can be opened or prepared. Test the lease as a
        // bool before using -> or *, which don't check.
        explicit Lease(SqliteStore& store) : store_(store), c_(store.take()) {}
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ~Lease()
        {
            if (c_) store_.give(std::move(c_));
        }
        explicit operator bool() const { return c_ != nullptr; }
        Connection* operator->() { return c_.get(); }
        Connection& operator*() { return *c_; }

    private:
        SqliteStore& store_;
        std::unique_ptr<Connection> c_;
    };

    std::unique_ptr<Connection> take()
    {
        // The callback opens a connection for the pool. The schema was already migrated by open(),
        // so preparing is enough. The error text is dropped, and callers see only an empty lease.
        return pool_.take([this]() -> std::unique_ptr<Connection> {
            std::string error;
            auto c = connect(error, /*create=*/false);
            if (!c || !prepare(*c, error)) return nullptr;
            return c;
        });
    }

    void give(std::unique_ptr<Connection> c) { pool_.give(std::move(c)); }

    std::unique_ptr<Connection> connect(std::string& error, bool create)
    {
        auto c = std::make_unique<Connection>();
        // SQLITE_OPEN_NOMUTEX turns off locking inside the connection, so only one thread at a
        // time may use it; leases and the checkpoint thread's own connection keep to that. Without
        // the create flag, a missing file is an error instead of a new empty database.
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
        if (sqlite3_open_v2(path_.c_str(), &c->handle.db, flags, nullptr) != SQLITE_OK) {
            // SQLite usually gives back a handle even when opening fails. It supplies the message
            // here, and Handle closes it on return.
            error = c->handle.db ? sqlite3_errmsg(c->handle.db) : "out of memory";
            return nullptr;
        }
        sqlite3_busy_timeout(c->handle.db, 5000);
        sqlite3_extended_result_codes(c->handle.db, 1);
        // NORMAL in WAL mode survives a crash of the server; only a power cut may lose the last commits.
        // Checkpoints run on a thread of their own (below), not inside whichever write crosses the
        // threshold, where they held every other writer up for milliseconds.
        if (!exec(c->handle.db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=0;",
                  error)) {
            return nullptr;
        }
        return c;
    }

    // Returns nothing on an error, which callers must keep apart from version 0.
    static std::optional<int> readVersion(sqlite3* db, std::string& error)
    {
        Statement s;
        if (!s.prepare(db, "SELECT version FROM schema_version")) {
            error = sqlite3_errmsg(db);
            return std::nullopt;
        }
        Use use(s);
        const int rc = use.step();
        if (rc == SQLITE_ROW) return static_cast<int>(use.column(0));
        // A table just created has no row yet, which counts as version 0 and makes every migration
        // run.
        if (rc == SQLITE_DONE) return 0;
        error = sqlite3_errmsg(db);
        return std::nullopt;
    }

    static bool migrate(sqlite3* db, std::string& error)
    {
        // The write lock is taken before the version is read, so two processes opening the same
        // file can't both apply the same migration.
        if (!exec(db, "BEGIN IMMEDIATE", error)) return false;
        auto fail = [&] {
            // The rollback gets a string of its own, so error keeps the message of the step that
            // failed.
            std::string ignored;
            exec(db, "ROLLBACK", ignored);
            return false;
        };
        if (!exec(db, "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)", error)) return fail();
        const auto version = readVersion(db, error);
        if (!version) return fail();
        if (*version > kSchemaVersion) {
            error = "the database has schema version " + std::to_string(*version) + ", newer than this server's " +
                    std::to_string(kSchemaVersion);
            return fail();
        }
        // A new file runs entries 0 and 1, a version 1 file only entry 1, and a current one none.
        for (int v = *version; v < kSchemaVersion; ++v) {
            if (!exec(db, kMigrations[v], error)) return fail();
        }
        if (*version != kSchemaVersion) {
            const std::string set = "DELETE FROM schema_version; INSERT INTO schema_version VALUES (" +
                                    std::to_string(kSchemaVersion) + ")";
            if (!exec(db, set.c_str(), error)) return fail();
        }
        // A failed commit falls through to fail(), which rolls back and returns false.
        return exec(db, "COMMIT", error) || fail();
    }

    static bool prepare(Connection& c, std::string& error)
    {
        sqlite3* db = c.handle.db;
        // The chain stops at the first failure, so the error text belongs to that statement. In
        // the update, both expressions see the old row, so reached is compared with the previous
        // best. The rank adds three counts and 1: for a best of 700, in band 2, with 3 players in
        // higher bands, 2 between 701 and 767 and 1 who reached 700 earlier, it is 7.
        const bool ok =
            c.insert.prepare(db, "INSERT INTO players (name, code_hash, reached) VALUES (?1, ?2, ?3)") &&
            c.nameTaken.prepare(db, "SELECT 1 FROM players WHERE name = ?1") &&
            c.findByCode.prepare(db, "SELECT id, best, level FROM players WHERE code_hash = ?1") &&
            c.update.prepare(db, "UPDATE players SET reached = CASE WHEN ?1 > best THEN ?4 ELSE reached END,"
                                 " best = max(best, ?1), level = ?2 WHERE id = ?3") &&
            // Better players are those with a higher score, or who reached the same score earlier.
            c.rankOf.prepare(
                db, "SELECT p.name, p.best, p.level,"
                    " coalesce((SELECT sum(players) FROM score_bands WHERE band > p.best / 256), 0) +"
                    " (SELECT count(*) FROM players WHERE best > p.best AND best < (p.best / 256 + 1) * 256) +"
                    " (SELECT count(*) FROM players WHERE best = p.best AND (reached, id) < (p.reached, p.id)) + 1"
                    " FROM players p WHERE p.id = ?1") &&
            c.top.prepare(db, "SELECT name, best, level FROM players ORDER BY best DESC, reached, id LIMIT ?1") &&
            c.begin.prepare(db, "BEGIN") && c.beginWrite.prepare(db, "BEGIN IMMEDIATE") &&
            c.bestOf.prepare(db, "SELECT best FROM players WHERE id = ?1") &&
            c.leaveBand.prepare(db, "UPDATE score_bands SET players = players - 1 WHERE band = ?1") &&
            c.enterBand.prepare(db, "INSERT INTO score_bands (band, players) VALUES (?1, 1)"
                                    " ON CONFLICT (band) DO UPDATE SET players = players + 1") &&
            c.commit.prepare(db, "COMMIT") && c.rollback.prepare(db, "ROLLBACK") &&
            c.bump.prepare(db, "UPDATE counters SET value = value + 1 WHERE name = 'anonymous_sign_ins'") &&
            c.readCounter.prepare(db, "SELECT value FROM counters WHERE name = 'anonymous_sign_ins'") &&
            c.players.prepare(db, "SELECT count(*) FROM players");
        if (!ok) error = sqlite3_errmsg(db);
        return ok;
    }

    // The player's row and its score bands change in one transaction, from the best stored now.
    static bool write(Connection& c, int64_t id, int64_t score, int64_t level)
    {
        // The caller holds writeMutex_ and must roll back when this returns false, as the early
        // returns leave the transaction open.
        if (Use(c.beginWrite).step() != SQLITE_DONE) return false;
        int64_t best;
        {
            Use read(c.bestOf);
            if (read.integer(1, id).step() != SQLITE_ROW) return false;
            best = read.column(0);
        }
        if (Use(c.update).integer(1, score).integer(2, level).integer(3, id).integer(4, scoreStamp()).step() !=
            SQLITE_DONE) {
            return false;
        }
        // Integer division gives the band. Going from 250 to 300 moves the player from band 0 to
        // band 1, while 300 to 400 stays in band 1 and leaves the counts alone. A lower score
        // never moves anyone, since the update keeps the old best.
        if (score > best && score / kScoreBand != best / kScoreBand) {
            if (Use(c.leaveBand).integer(1, best / kScoreBand).step() != SQLITE_DONE ||
                Use(c.enterBand).integer(1, score / kScoreBand).step() != SQLITE_DONE) {
                return false;
            }
        }
        return Use(c.commit).step() == SQLITE_DONE;
    }

    static std::optional<bool> nameTakenOn(Connection& c, std::string_view name)
    {
        // Runs on the connection the caller already holds, so registerPlayer needs no second
        // lease. An error gives nothing rather than a false "free".
        Use use(c.nameTaken);
        const int rc = use.text(1, name).step();
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        return std::nullopt;
    }

    static bool readBoard(Connection& c, int64_t id, size_t topN, Board& board)
    {
        {
            Use rank(c.rankOf);
            if (rank.integer(1, id).step() != SQLITE_ROW) return false;
            board.own = {rank.columnText(0), rank.column(1), rank.column(2), rank.column(3)};
        }
        // Clearing first keeps entries from an earlier use of the board out of the list.
        board.top.clear();
        Use top(c.top);
        top.integer(1, static_cast<int64_t>(topN));
        int rc;
        while ((rc = top.step()) == SQLITE_ROW) {
            // The rank is the list size before the append, plus 1, so the first row gets 1. It
            // agrees with the own rank because both order by best, then reached, then id.
            board.top.push_back(
                {top.columnText(0), top.column(1), top.column(2), static_cast<int64_t>(board.top.size()) + 1});
        }
        // The loop also ends on an error, and only SQLITE_DONE means the list is complete.
        return rc == SQLITE_DONE;
    }

    // Copies the log back into the database a few times a second; a passive checkpoint never
    // waits for readers or writers.
    void checkpoints(sqlite3* db)
    {
        std::unique_lock<std::mutex> lock(checkpointMutex_);
        while (!closing_) {
            // A timeout, a notification and a spurious wake all lead to one checkpoint, after
            // which the flag is checked again.
            checkpointWake_.wait_for(lock, std::chrono::milliseconds(200));
            // The mutex is free during the copying, so the destructor can set the flag meanwhile.
            // The result is ignored, because whatever a pass leaves in the log is tried again in
            // the next.
            lock.unlock();
            sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            lock.lock();
        }
    }

    std::string path_;
    std::mutex checkpointMutex_;
    std::condition_variable checkpointWake_;
    // Guarded by checkpointMutex_.
    bool closing_ = false;
    std::thread checkpointer_;
    ConnectionPool<Connection> pool_;
    // SQLite takes one writer at a time; waiting here rather than in its busy handler, which
    // sleeps in steps of up to 100 ms, keeps the latency of a write to the time it takes.
    std::mutex writeMutex_;
};

} // namespace

std::unique_ptr<Store> openSqliteStore(const std::string& path, std::string& error)
{
    auto store = std::make_unique<SqliteStore>(path);
    if (!store->open(error)) {
        // Puts the path in front of the message from whichever step of open() failed.
        error = path + ": " + error;
        return nullptr;
    }
    return store;
}

} // namespace flyfeast::server
