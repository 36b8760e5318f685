#pragma once
// Where players and their best scores live. One interface, two back-ends: an SQLite file for a
// single server, PostgreSQL when several server processes share one database. Every call is
// safe from any thread; each back-end keeps a pool of connections.

#include "server/Protocol.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace flyfeast::server {

// The schema this build writes; older databases are migrated on open, newer ones refused.
inline constexpr int kSchemaVersion = 2;

// Players are also counted per band of this many points of best score, so a rank adds up the
// bands above and counts single players only inside the player's own band.
inline constexpr int64_t kScoreBand = 256;

class Store {
public:
    virtual ~Store() = default;

    enum class Result { Ok, Taken, Unknown, Failed };

    // Creates a player with a free name; Taken when the name is in use. The code must be new.
    virtual Result registerPlayer(std::string_view name, std::string_view code) = 0;

    // Whether a name is in use; nothing on a storage failure.
    virtual std::optional<bool> isNameTaken(std::string_view name) = 0;

    struct Board {
        ScoreRecord own;
        std::vector<ScoreRecord> top;
    };
    // Keeps the better of the stored and the sent score, takes the sent level, and fills the
    // player's own record with its rank and the best topN players from rank 1. Players with equal
    // scores rank by who reached the score first, then by who joined first. Unknown when no player has the code.
    virtual Result uploadScore(std::string_view code, int64_t score, int64_t level, size_t topN, Board& board) = 0;

    virtual bool countAnonymousSignIn() = 0;
    virtual std::optional<int64_t> anonymousSignIns() = 0;
    virtual std::optional<int64_t> playerCount() = 0;
    virtual std::optional<int> schemaVersion() = 0;

    // Adds count players named from a prefix with the given scores straight into the database,
    // in one transaction; for benchmarks and tests. Returns their codes, in order.
    virtual std::optional<std::vector<std::string>> seedPlayers(std::string_view namePrefix,
                                                                const std::vector<int64_t>& scores) = 0;
};

// Opens or creates the store: "postgresql://..." or "postgres://..." is a PostgreSQL connection
// URI, anything else the path of an SQLite file. On failure returns null and says why in error.
std::unique_ptr<Store> openStore(const std::string& target, std::string& error);

std::unique_ptr<Store> openSqliteStore(const std::string& path, std::string& error);
std::unique_ptr<Store> openPostgresStore(const std::string& conninfo, std::string& error);

bool isPostgresTarget(std::string_view target);

// When a player reached a new best, in microseconds since the epoch: equal scores rank by it.
int64_t scoreStamp();

} // namespace flyfeast::server
