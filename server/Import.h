#pragma once
// Copies every player of an SQLite database into a PostgreSQL one, for an operator moving a
// single server onto a shared database. The source is opened read-only; the target is written in
// one transaction, so a failed import leaves it as it was.

#include <cstdint>
#include <string>

namespace flyfeast::server {

struct ImportSummary {
    int64_t players = 0;
    int64_t anonymousSignIns = 0;
    int sourceVersion = 0;
};

// replace: empty a target that already holds players first (inside the same transaction).
// Returns false and says why in error; nothing is written then.
bool importSqliteToPostgres(const std::string& sqlitePath, const std::string& postgresUri, bool replace,
                            ImportSummary& summary, std::string& error);

} // namespace flyfeast::server
