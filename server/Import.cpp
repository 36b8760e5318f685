/*
 * Copies the players and the anonymous sign-in count of an SQLite game database into PostgreSQL.
 * The source is read into memory first, so an unreadable one is reported before the target is
 * touched. The target's schema is then prepared through the store, and a separate connection
 * replaces the contents in one transaction. Each statement goes out through run and is checked by
 * ok, which fills the caller's error. Any return before the commit closes the connection, and
 * PostgreSQL rolls the copy back, though the schema step stays.
 */
#include "server/Import.h"

#include "server/Store.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

namespace flyfeast::server {
namespace {

// One source row held between reading and writing. The hash is carried over unchanged, since the
// code behind it cannot be recovered.
struct Player {
    int64_t id;
    std::string name, codeHash;
    int64_t best, level, reached;
};

// These deleters free the handles on every early return. A statement must be declared after its
// database so that it is finalized first: sqlite3_close refuses while statements are open.
struct SqliteClose {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct StmtFinalize {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
struct PgFinish {
    void operator()(PGconn* c) const { PQfinish(c); }
};
struct PgClear {
    void operator()(PGresult* r) const { PQclear(r); }
};
using PgResult = std::unique_ptr<PGresult, PgClear>;

// A NULL column becomes an empty string. The text is copied because SQLite's pointer does not
// outlive the next step.
std::string text(sqlite3_stmt* s, int col)
{
    const unsigned char* t = sqlite3_column_text(s, col);
    return t ? reinterpret_cast<const char*>(t) : "";
}

// Reads the whole source in one read transaction so the copy is a consistent snapshot.
bool readSource(const std::string& path, std::vector<Player>& players, ImportSummary& summary, std::string& error)
{
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    // Owned before the result is checked, because a failed open usually still returns a handle,
    // which holds the message and must be closed.
    std::unique_ptr<sqlite3, SqliteClose> db(raw);
    if (rc != SQLITE_OK) {
        error = "cannot open " + path + ": " + (raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
        return false;
    }
    auto prepare = [&](const char* sql) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db.get(), sql, -1, &s, nullptr) != SQLITE_OK) {
            error = path + " is not a game server database: " + sqlite3_errmsg(db.get());
            sqlite3_finalize(s);
            s = nullptr;
        }
        return std::unique_ptr<sqlite3_stmt, StmtFinalize>(s);
    };
    // BEGIN alone takes no snapshot; the first SELECT fixes it for those that follow. Nothing is
    // written, so closing the database without a commit is enough.
    if (sqlite3_exec(db.get(), "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
        error = "cannot read " + path + ": " + sqlite3_errmsg(db.get());
        return false;
    }
    {
        auto v = prepare("SELECT version FROM schema_version");
        if (!v) return false;
        if (sqlite3_step(v.get()) != SQLITE_ROW) {
            error = path + " has no schema version";
            return false;
        }
        summary.sourceVersion = sqlite3_column_int(v.get(), 0);
        // Checked before the other tables are read, since a newer schema may lay them out
        // differently.
        if (summary.sourceVersion < 1 || summary.sourceVersion > kSchemaVersion) {
            error = path + " has schema version " + std::to_string(summary.sourceVersion) +
                    ", which this server does not know (it knows 1 to " + std::to_string(kSchemaVersion) + ")";
            return false;
        }
    }
    {
        auto c = prepare("SELECT value FROM counters WHERE name = 'anonymous_sign_ins'");
        if (!c) return false;
        // A missing row is not an error: the count stays at the zero set by the caller.
        if (sqlite3_step(c.get()) == SQLITE_ROW) summary.anonymousSignIns = sqlite3_column_int64(c.get(), 0);
    }
    auto p = prepare("SELECT id, name, code_hash, best, level, reached FROM players ORDER BY id");
    if (!p) return false;
    int step;
    while ((step = sqlite3_step(p.get())) == SQLITE_ROW) {
        players.push_back({sqlite3_column_int64(p.get(), 0), text(p.get(), 1), text(p.get(), 2),
                           sqlite3_column_int64(p.get(), 3), sqlite3_column_int64(p.get(), 4),
                           sqlite3_column_int64(p.get(), 5)});
    }
    // The loop ends on an error as well as after the last row. Without this check a failed read
    // would pass for a shorter list of players.
    if (step != SQLITE_DONE) {
        error = "cannot read the players of " + path + ": " + sqlite3_errmsg(db.get());
        return false;
    }
    summary.players = static_cast<int64_t>(players.size());
    return true;
}

// `want` is PGRES_COMMAND_OK for statements without rows and PGRES_TUPLES_OK for a SELECT. The
// message is the connection's latest, so check each result before running the next statement.
bool ok(PGconn* c, const PgResult& r, ExecStatusType want, std::string& error)
{
    if (r && PQresultStatus(r.get()) == want) return true;
    error = std::string("PostgreSQL: ") + PQerrorMessage(c);
    return false;
}

// Values travel apart from the SQL, so a name with a quote needs no escaping. The pointers refer
// into `params`, which outlives the call, and the server works out the types.
PgResult run(PGconn* c, const char* sql, const std::vector<std::string>& params = {})
{
    std::vector<const char*> values;
    for (const auto& p : params) values.push_back(p.c_str());
    return PgResult(PQexecParams(c, sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                                 nullptr, 0));
}

} // namespace

bool importSqliteToPostgres(const std::string& sqlitePath, const std::string& postgresUri, bool replace,
                            ImportSummary& summary, std::string& error)
{
    // Clears counts from an earlier use. After a failure it may hold figures read from the source
    // although nothing was copied.
    summary = {};
    if (!isPostgresTarget(postgresUri)) {
        error = "the target must be a PostgreSQL URI (postgresql://...)";
        return false;
    }
    std::vector<Player> players;
    if (!readSource(sqlitePath, players, summary, error)) return false;

    // Opening the store once creates or migrates the target's schema the way a server would.
    if (!openPostgresStore(postgresUri, error)) return false;

    std::unique_ptr<PGconn, PgFinish> conn(PQconnectdb(postgresUri.c_str()));
    PGconn* c = conn.get();
    if (PQstatus(c) != CONNECTION_OK) {
        error = std::string("cannot connect to PostgreSQL: ") + PQerrorMessage(c);
        return false;
    }
    if (!ok(c, run(c, "BEGIN"), PGRES_COMMAND_OK, error)) return false;
    // Keep servers and other imports out until this one is done.
    if (!ok(c, run(c, "LOCK TABLE players, counters, score_bands IN EXCLUSIVE MODE"), PGRES_COMMAND_OK, error))
        return false;
    {
        // Counted under the lock, so no player can register between this check and the delete.
        PgResult n = run(c, "SELECT count(*) FROM players");
        if (!ok(c, n, PGRES_TUPLES_OK, error)) return false;
        const long long held = std::stoll(PQgetvalue(n.get(), 0, 0));
        if (held > 0 && !replace) {
            error = "the target already holds " + std::to_string(held) +
                    " players; nothing was copied (--replace empties it first)";
            return false;
        }
    }
    // Part of the transaction, so if a later step fails the old players are still there.
    if (!ok(c, run(c, "DELETE FROM players"), PGRES_COMMAND_OK, error) ||
        !ok(c, run(c, "DELETE FROM score_bands"), PGRES_COMMAND_OK, error))
        return false;
    // Ids are copied so join order, which breaks ties, stays as it was.
    for (const Player& p : players) {
        if (!ok(c,
                run(c, "INSERT INTO players (id, name, code_hash, best, level, reached) VALUES ($1, $2, $3, $4, $5, $6)",
                    {std::to_string(p.id), p.name, p.codeHash, std::to_string(p.best), std::to_string(p.level),
                     std::to_string(p.reached)}),
                PGRES_COMMAND_OK, error))
            return false;
    }
    // Bands are recomputed from the copied scores rather than trusted from the source.
    const std::string band = std::to_string(kScoreBand);
    // Inserting explicit ids does not advance the id sequence, so setval does. With a highest id
    // of 42 the next player gets 43; with no players, the false flag makes the next id 1.
    if (!ok(c, run(c, "INSERT INTO score_bands SELECT best / $1::bigint, count(*) FROM players GROUP BY 1", {band}),
            PGRES_COMMAND_OK, error) ||
        !ok(c, run(c, "SELECT setval(pg_get_serial_sequence('players', 'id'), GREATEST((SELECT max(id) FROM players), 1), "
                      "(SELECT count(*) > 0 FROM players))"),
            PGRES_TUPLES_OK, error) ||
        !ok(c, run(c, "DELETE FROM counters WHERE name = 'anonymous_sign_ins'"), PGRES_COMMAND_OK, error) ||
        !ok(c, run(c, "INSERT INTO counters VALUES ('anonymous_sign_ins', $1)", {std::to_string(summary.anonymousSignIns)}),
            PGRES_COMMAND_OK, error) ||
        !ok(c, run(c, "COMMIT"), PGRES_COMMAND_OK, error))
        return false;
    return true;
}

} // namespace flyfeast::server
