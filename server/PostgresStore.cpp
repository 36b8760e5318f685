// PostgreSQL back-end: several server processes may share one database. Each caller borrows a
// connection from a pool; every statement is prepared once per connection and run with its
// values as parameters.

#include "server/Codes.h"
#include "server/ConnectionPool.h"
#include "server/Store.h"

#include <libpq-fe.h>

#include <cstdlib>

namespace flyfeast::server {

namespace {

// Keeps players, their best scores and an anonymous sign-in counter in PostgreSQL behind the Store
// interface. A public call borrows a connection through a Lease, runs statements from kStatements
// by name and turns the rows into plain values or a Result. open() connects, migrates and prepares
// before its connection enters the pool; connections made later by take() are only prepared, so
// the schema must be current by then. The score_bands table counts players per 256 points, and
// code that adds players or raises a best score has to change both tables in one transaction.
const char* const kMigrations[] = {
    "CREATE TABLE players ("
    " id BIGSERIAL PRIMARY KEY,"
    " name TEXT NOT NULL UNIQUE,"
    " code_hash TEXT NOT NULL UNIQUE,"
    " best BIGINT NOT NULL DEFAULT 0 CHECK (best >= 0),"
    " level BIGINT NOT NULL DEFAULT 0 CHECK (level >= 0),"
    " reached BIGINT NOT NULL DEFAULT 0);"
    "CREATE INDEX players_by_best ON players (best DESC, reached, id);"
    "CREATE TABLE counters (name TEXT PRIMARY KEY, value BIGINT NOT NULL);"
    "INSERT INTO counters VALUES ('anonymous_sign_ins', 0);",
    // Version 2: players per score band, for ranks that do not walk every better player.
    "CREATE TABLE score_bands (band BIGINT PRIMARY KEY, players BIGINT NOT NULL);"
    "INSERT INTO score_bands SELECT best / 256, count(*) FROM players GROUP BY best / 256;",
};
// The SQL spells the band width as a literal 256 while write() divides by kScoreBand. If they
// differed, players would be counted under other band numbers than the ones the rank query sums.
static_assert(kScoreBand == 256);
// Entry v takes a database from version v to v + 1, and migrate() indexes the array by version, so
// the entries must match the version number.
static_assert(sizeof kMigrations / sizeof kMigrations[0] == kSchemaVersion);

// Any number fixed for this schema: processes starting together migrate one at a time.
constexpr const char* kMigrationLock = "SELECT pg_advisory_xact_lock(7140518)";

struct Statement {
    const char* name;
    const char* sql;
    int params;
};

// run() names an entry and passes its values in $ order. In "board" the rank is one plus three
// counts: players in higher bands, better players in the same band, and equal scores reached
// earlier. For a best of 700 the band is 2, so bands above 2 are summed and only scores from 701
// to 767 are counted row by row.
const Statement kStatements[] = {
    {"insert", "INSERT INTO players (name, code_hash, reached) VALUES ($1, $2, $3) ON CONFLICT DO NOTHING RETURNING id",
     3},
    {"name_taken", "SELECT 1 FROM players WHERE name = $1", 1},
    {"find", "SELECT id, best, level FROM players WHERE code_hash = $1", 1},
    {"lock_best", "SELECT best FROM players WHERE id = $1 FOR UPDATE", 1},
    // Bands are always changed lower one first (a score only rises), so two writers never deadlock.
    {"leave_band", "UPDATE score_bands SET players = players - 1 WHERE band = $1", 1},
    {"enter_band",
     "INSERT INTO score_bands (band, players) VALUES ($1, 1) ON CONFLICT (band) DO UPDATE SET players = "
     "score_bands.players + 1",
     1},
    {"update",
     "UPDATE players SET reached = CASE WHEN $1::bigint > best THEN $4 ELSE reached END,"
     " best = GREATEST(best, $1::bigint), level = $2 WHERE id = $3",
     4},
    // One statement, so the rank and the board come from the same snapshot. Better players are
    // those with a higher score, or who reached the same score earlier.
    {"board",
     "SELECT 0 AS part, p.name, p.best, p.level,"
     " coalesce((SELECT sum(players) FROM score_bands WHERE band > p.best / 256), 0) +"
     " (SELECT count(*) FROM players WHERE best > p.best AND best < (p.best / 256 + 1) * 256) +"
     " (SELECT count(*) FROM players WHERE best = p.best AND (reached, id) < (p.reached, p.id)) + 1 AS rank"
     " FROM players p WHERE p.id = $1"
     " UNION ALL"
     " SELECT 1, name, best, level, row_number() OVER (ORDER BY best DESC, reached, id)"
     " FROM (SELECT name, best, level, reached, id FROM players ORDER BY best DESC, reached, id LIMIT $2) t"
     " ORDER BY part, rank",
     2},
    {"bump", "UPDATE counters SET value = value + 1 WHERE name = 'anonymous_sign_ins'", 0},
    {"read_counter", "SELECT value FROM counters WHERE name = 'anonymous_sign_ins'", 0},
    {"players", "SELECT count(*) FROM players", 0},
    {"version", "SELECT version FROM schema_version", 0},
};

// Owns one PGresult and clears it once, since a move empties its source. libpq reports a null
// result as a fatal error, so a call that produced none reads as failed.
class PgResult {
public:
    explicit PgResult(PGresult* r = nullptr) : r_(r) {}
    PgResult(const PgResult&) = delete;
    PgResult& operator=(const PgResult&) = delete;
    PgResult(PgResult&& o) noexcept : r_(o.r_) { o.r_ = nullptr; }
    ~PgResult() { PQclear(r_); }
    ExecStatusType status() const { return PQresultStatus(r_); }
    // A query that finds no rows is still ok, so callers that need a row check rows() as well. The
    // COPY states do not count as ok.
    bool ok() const { return status() == PGRES_COMMAND_OK || status() == PGRES_TUPLES_OK; }
    int rows() const { return PQntuples(r_); }
    std::string text(int row, int col) const
    {
        return std::string(PQgetvalue(r_, row, col), static_cast<size_t>(PQgetlength(r_, row, col)));
    }
    // Results are requested as text, so numbers arrive as decimal digits.
    int64_t number(int row, int col) const { return std::strtoll(PQgetvalue(r_, row, col), nullptr, 10); }
    std::string error() const { return PQresultErrorMessage(r_); }

private:
    PGresult* r_;
};

// Owns one libpq connection. Closing it ends the session, and with it the prepared statements and
// any open transaction.
struct Connection {
    PGconn* conn = nullptr;
    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { PQfinish(conn); }

    // PQexec accepts several commands separated by semicolons, which the migrations and the last
    // step of seedPlayers() depend on; a prepared statement holds just one.
    PgResult exec(const char* sql) { return PgResult(PQexec(conn, sql)); }
    // Runs a prepared statement with text parameters. The params array points into copies, which
    // must stay alive until PQexecPrepared returns.
    PgResult run(const char* statement, std::initializer_list<std::string_view> values)
    {
        const char* params[4];
        int lengths[4];
        int formats[4] = {0, 0, 0, 0};
        int n = 0;
        std::string copies[4];
        // Four is the largest parameter count in kStatements; a statement that takes more needs
        // larger arrays here.
        if (values.size() > 4) return PgResult(nullptr);
        for (const auto v : values) {
            // libpq reads text parameters up to their terminating zero.
            copies[n] = std::string(v);
            params[n] = copies[n].c_str();
            lengths[n] = static_cast<int>(copies[n].size());
            ++n;
        }
        return PgResult(PQexecPrepared(conn, statement, n, params, lengths, formats, 0));
    }
};

// Leaves error untouched on success. Given several commands, PQexec stops at the first that fails
// and returns its result, so one check covers them all.
bool execOk(Connection& c, const char* sql, std::string& error)
{
    const PgResult r = c.exec(sql);
    if (r.ok()) return true;
    error = r.error();
    return false;
}

class PostgresStore final : public Store {
public:
    explicit PostgresStore(std::string conninfo) : conninfo_(std::move(conninfo)) {}

    bool open(std::string& error)
    {
        auto c = connect(error);
        // The order matters: PostgreSQL resolves table names while preparing, so the tables must
        // exist first. On failure the connection closes with c and never reaches the pool.
        if (!c || !migrate(*c, error) || !prepare(*c, error)) return false;
        pool_.give(std::move(c));
        return true;
    }

    // Adds the player and counts them in a band within one transaction. The insert skips
    // conflicts, so an ok result without a row means the name or the code hash already exists, and
    // a second query tells which.
    Store::Result registerPlayer(std::string_view name, std::string_view code) override
    {
        const std::string digest = codeDigest(code);
        if (digest.empty()) return Store::Result::Failed;
        Lease c(*this);
        if (!c) return Store::Result::Failed;
        std::string error;
        if (!execOk(*c, "BEGIN", error)) return Store::Result::Failed;
        const PgResult r = c.run("insert", {name, digest, std::to_string(scoreStamp())});
        const bool created = r.ok() && r.rows() == 1;
        // A new player's best is 0, hence band 0. COMMIT is reached only when both writes
        // succeeded.
        if (created && c.run("enter_band", {"0"}).ok() && execOk(*c, "COMMIT", error)) return Store::Result::Ok;
        execOk(*c, "ROLLBACK", error);
        if (!r.ok() || created) return Store::Result::Failed;
        const auto taken = nameTaken(c, name);
        if (!taken) return Store::Result::Failed;
        // If the name is free, the conflict was not a taken name, so the caller gets Failed.
        return *taken ? Store::Result::Taken : Store::Result::Failed;
    }

    std::optional<bool> isNameTaken(std::string_view name) override
    {
        Lease c(*this);
        if (!c) return std::nullopt;
        return nameTaken(c, name);
    }

    Store::Result uploadScore(std::string_view code, int64_t score, int64_t level, size_t topN, Board& board) override
    {
        const std::string digest = codeDigest(code);
        if (digest.empty()) return Store::Result::Failed;
        Lease c(*this);
        if (!c) return Store::Result::Failed;
        const PgResult found = c.run("find", {digest});
        if (!found.ok()) return Store::Result::Failed;
        if (found.rows() == 0) return Store::Result::Unknown;
        const std::string id = found.text(0, 0);
        // A lower score with another level still writes: the update keeps the higher best and
        // takes the new level. With 500 at level 7 stored, posting 300 at level 8 leaves 500 and
        // sets level 8.
        if (score > found.number(0, 1) || level != found.number(0, 2)) {
            std::string error;
            if (!write(c, id, score, level)) {
                execOk(*c, "ROLLBACK", error);
                return Store::Result::Failed;
            }
        }
        const PgResult rows = c.run("board", {id, std::to_string(topN)});
        // Part 0 marks the player's own row, which sorts first. Had the player been removed since
        // the lookup, the first row would belong to the board instead.
        if (!rows.ok() || rows.rows() < 1 || rows.number(0, 0) != 0) return Store::Result::Failed;
        board.own = {rows.text(0, 1), rows.number(0, 2), rows.number(0, 3), rows.number(0, 4)};
        board.top.clear();
        // Skips the own row. A player ranked within topN appears here a second time.
        for (int i = 1; i < rows.rows(); ++i) {
            board.top.push_back({rows.text(i, 1), rows.number(i, 2), rows.number(i, 3), rows.number(i, 4)});
        }
        return Store::Result::Ok;
    }

    // The UPDATE computes the new value itself, so processes counting at the same moment do not
    // overwrite each other.
    bool countAnonymousSignIn() override
    {
        Lease c(*this);
        return c && c.run("bump", {}).ok();
    }

    std::optional<int64_t> anonymousSignIns() override { return single("read_counter"); }
    std::optional<int64_t> playerCount() override { return single("players"); }
    std::optional<int> schemaVersion() override
    {
        const auto v = single("version");
        if (!v) return std::nullopt;
        return static_cast<int>(*v);
    }

    // Bulk-loads one player per score and returns the codes in the order of scores. COPY leaves
    // reached at its default of 0, so seeded players with equal scores rank by id.
    std::optional<std::vector<std::string>> seedPlayers(std::string_view prefix,
                                                        const std::vector<int64_t>& scores) override
    {
        Lease c(*this);
        if (!c) return std::nullopt;
        std::string error;
        if (!execOk(*c, "BEGIN", error)) return std::nullopt;
        // Also serves in the middle of the COPY: PQexec first ends an open COPY IN with an error,
        // then sends the ROLLBACK.
        auto fail = [&]() -> std::optional<std::vector<std::string>> {
            execOk(*c, "ROLLBACK", error);
            return std::nullopt;
        };
        if (c->exec("COPY players (name, code_hash, best) FROM STDIN").status() != PGRES_COPY_IN) return fail();
        std::vector<std::string> codes;
        codes.reserve(scores.size());
        std::string chunk;
        for (size_t i = 0; i < scores.size(); ++i) {
            std::string code = newUserCode();
            if (code.empty()) return fail();
            // Seeded names and codes hold no tab, newline or backslash, so COPY's text format takes them as they are.
            chunk +=
                std::string(prefix) + base36(i) + '\t' + codeDigest(code) + '\t' + std::to_string(scores[i]) + '\n';
            codes.push_back(std::move(code));
            // Sends pieces of just over 65536 bytes, so a large seed never builds one huge string;
            // the last row flushes the remainder.
            if (chunk.size() > 1 << 16 || i + 1 == scores.size()) {
                if (PQputCopyData(c->conn, chunk.data(), static_cast<int>(chunk.size())) != 1) return fail();
                chunk.clear();
            }
        }
        if (PQputCopyEnd(c->conn, nullptr) != 1) return fail();
        // PQputCopyEnd only sends the end mark. Whether the server took the rows, for instance
        // without a duplicate name, shows in this result, and the rest must be read until null
        // before the next command.
        if (!PgResult(PQgetResult(c->conn)).ok()) return fail();
        while (PGresult* extra = PQgetResult(c->conn)) PQclear(extra);
        // COPY bypasses "enter_band", so the bands are recounted from the table. COMMIT stands in
        // the same string and is not reached if the recount fails.
        if (!execOk(*c,
                    "DELETE FROM score_bands;"
                    "INSERT INTO score_bands SELECT best / 256, count(*) FROM players GROUP BY best / 256;"
                    "COMMIT",
                    error)) {
            execOk(*c, "ROLLBACK", error);
            return std::nullopt;
        }
        // Fresh statistics and visibility, so ranks come from index-only scans straight away.
        execOk(*c, "VACUUM ANALYZE players", error);
        // The players are committed by now, so a failed VACUUM does not fail the call.
        return codes;
    }

private:
    // Borrows a connection for one scope. It is empty when take() got none, so test it before any
    // other use.
    class Lease {
    public:
        explicit Lease(PostgresStore& store) : store_(store), c_(store.take()) {}
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        // Only an idle session goes back. One left inside a transaction is closed, which makes the
        // server roll it back, so the next caller never inherits unfinished work.
        ~Lease()
        {
            // A connection that broke is dropped; the next caller opens a fresh one.
            if (c_ && PQstatus(c_->conn) == CONNECTION_OK && PQtransactionStatus(c_->conn) == PQTRANS_IDLE) {
                store_.give(std::move(c_));
            }
        }
        explicit operator bool() const { return c_ != nullptr; }
        Connection* operator->() { return c_.get(); }
        Connection& operator*() { return *c_; }
        PgResult run(const char* statement, std::initializer_list<std::string_view> values)
        {
            return c_->run(statement, values);
        }

    private:
        PostgresStore& store_;
        std::unique_ptr<Connection> c_;
    };

    // The lambda makes a connection for the pool without migrating, as open() has done that. Its
    // error text is dropped; callers only see an empty Lease.
    std::unique_ptr<Connection> take()
    {
        return pool_.take([this]() -> std::unique_ptr<Connection> {
            std::string error;
            auto c = connect(error);
            if (!c || !prepare(*c, error)) return nullptr;
            return c;
        });
    }

    void give(std::unique_ptr<Connection> c) { pool_.give(std::move(c)); }

    std::unique_ptr<Connection> connect(std::string& error)
    {
        auto c = std::make_unique<Connection>();
        c->conn = PQconnectdb(conninfo_.c_str());
        // A failed login still yields a connection object, which holds the message and needs
        // PQfinish. The text is copied into error before c is destroyed.
        if (!c->conn || PQstatus(c->conn) != CONNECTION_OK) {
            error = c->conn ? PQerrorMessage(c->conn) : "out of memory";
            while (!error.empty() && error.back() == '\n') error.pop_back();
            return nullptr;
        }
        // By default libpq prints notices to stderr, and CREATE TABLE IF NOT EXISTS raises one
        // whenever the table is already there.
        PQsetNoticeProcessor(
            c->conn, [](void*, const char*) {}, nullptr);
        return c;
    }

    // All steps share one transaction, and PostgreSQL can roll back table changes, so a failure
    // leaves the database at its former version.
    static bool migrate(Connection& c, std::string& error)
    {
        if (!execOk(c, "BEGIN", error)) return false;
        // The ROLLBACK reports into its own string, so error keeps the message of the step that
        // failed.
        auto fail = [&] {
            std::string ignored;
            execOk(c, "ROLLBACK", ignored);
            return false;
        };
        // The lock lasts until the transaction ends. It is taken before the version is read, so a
        // waiting process then sees what the first one wrote.
        if (!execOk(c, kMigrationLock, error) ||
            !execOk(c, "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)", error)) {
            return fail();
        }
        const PgResult r = c.exec("SELECT version FROM schema_version");
        if (!r.ok()) {
            error = r.error();
            return fail();
        }
        // No row means a new database. Version 0 runs entries 0 and 1, while a stored 1 runs only
        // entry 1.
        const int version = r.rows() ? static_cast<int>(r.number(0, 0)) : 0;
        if (version > kSchemaVersion) {
            error = "the database has schema version " + std::to_string(version) + ", newer than this server's " +
                    std::to_string(kSchemaVersion);
            return fail();
        }
        for (int v = version; v < kSchemaVersion; ++v) {
            if (!execOk(c, kMigrations[v], error)) return fail();
        }
        if (version != kSchemaVersion) {
            // Deleting first leaves exactly one row whether or not one existed, and
            // schemaVersion() fails on any other count.
            const std::string set = "DELETE FROM schema_version; INSERT INTO schema_version VALUES (" +
                                    std::to_string(kSchemaVersion) + ")";
            if (!execOk(c, set.c_str(), error)) return fail();
        }
        return execOk(c, "COMMIT", error) || fail();
    }

    // Prepared statements belong to a single session, so each new connection needs this before
    // run(). No type list is passed, so the server infers the parameter types.
    static bool prepare(Connection& c, std::string& error)
    {
        for (const auto& s : kStatements) {
            const PgResult r(PQprepare(c.conn, s.name, s.sql, s.params, nullptr));
            if (!r.ok()) {
                error = r.error();
                return false;
            }
        }
        return true;
    }

    // The player's row and its score bands change in one transaction, from the best stored now.
    static bool write(Lease& c, const std::string& id, int64_t score, int64_t level)
    {
        std::string error;
        if (!execOk(*c, "BEGIN", error)) return false;
        // Locks the row until the transaction ends. Another upload may have raised the best since
        // uploadScore() read it, and the band to leave must come from the current value.
        const PgResult locked = c.run("lock_best", {id});
        // Failures here return with the transaction open; uploadScore() rolls it back.
        if (!locked.ok() || locked.rows() != 1) return false;
        const int64_t best = locked.number(0, 0);
        if (!c.run("update", {std::to_string(score), std::to_string(level), id, std::to_string(scoreStamp())}).ok()) {
            return false;
        }
        // Only a rise across a band edge moves the player. Going from 250 to 300 leaves band 0 for
        // band 1; going from 300 to 500 stays in band 1 and changes no count.
        if (score > best && score / kScoreBand != best / kScoreBand) {
            if (!c.run("leave_band", {std::to_string(best / kScoreBand)}).ok() ||
                !c.run("enter_band", {std::to_string(score / kScoreBand)}).ok()) {
                return false;
            }
        }
        return execOk(*c, "COMMIT", error);
    }

    // Uses the caller's Lease, so registerPlayer() does not borrow a second connection while
    // holding one. Nothing means the query failed, not that the name is free.
    static std::optional<bool> nameTaken(Lease& c, std::string_view name)
    {
        const PgResult r = c.run("name_taken", {name});
        if (!r.ok()) return std::nullopt;
        return r.rows() > 0;
    }

    // Serves parameterless queries that yield one number; any other row count is a failure.
    std::optional<int64_t> single(const char* statement)
    {
        Lease c(*this);
        if (!c) return std::nullopt;
        const PgResult r = c.run(statement, {});
        if (!r.ok() || r.rows() != 1) return std::nullopt;
        return r.number(0, 0);
    }

    // Kept because take() may connect long after open().
    std::string conninfo_;
    ConnectionPool<Connection> pool_;
};

} // namespace

std::unique_ptr<Store> openPostgresStore(const std::string& conninfo, std::string& error)
{
    auto store = std::make_unique<PostgresStore>(conninfo);
    if (!store->open(error)) return nullptr;
    return store;
}

} // namespace flyfeast::server
