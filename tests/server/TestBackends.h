#pragma once
// The two storage back-ends for the server's tests: an SQLite file in a fresh folder, or a fresh
// database in a throwaway PostgreSQL cluster that the first test to need it starts.

#include <ostream>
#include <string>

namespace flyfeast::server::testing {

enum class Backend { Sqlite, Postgres };

const char* backendName(Backend b);
inline void PrintTo(Backend b, std::ostream* os)
{
    *os << backendName(b);
}

// A folder of its own under the system's temporary folder, removed at exit.
std::string freshFolder();

// Empty when the back-end can be used, otherwise why not (the reason for the skip).
std::string unavailableReason(Backend b);

// A --db target with nothing in it yet.
std::string freshTarget(Backend b);

} // namespace flyfeast::server::testing
