/*
 * Chooses the back-end from the target string, PostgreSQL for either URI prefix and SQLite for
 * anything else, and supplies the wall-clock stamp that orders players with equal scores.
 */
#include "server/Store.h"

#include <chrono>

namespace flyfeast::server {

bool isPostgresTarget(std::string_view target)
{
    // Searching backwards from position 0 can match only at the start.
    return target.rfind("postgresql://", 0) == 0 || target.rfind("postgres://", 0) == 0;
}

int64_t scoreStamp()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::unique_ptr<Store> openStore(const std::string& target, std::string& error)
{
    if (target.empty()) {
        error = "no database given";
        return nullptr;
    }
    return isPostgresTarget(target) ? openPostgresStore(target, error) : openSqliteStore(target, error);
}

} // namespace flyfeast::server
