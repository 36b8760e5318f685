// Score uploads against real flyfeast-server processes over loopback: uploads a second and
// p50/p99 latency with many players already registered, on SQLite and on PostgreSQL with one or
// several server processes sharing the database. Run by hand:
//   build/bench/server_load [--players 100000,1000000] [--backends sqlite,postgres] [--processes 1,4]
//                           [--clients 32] [--seconds 5] [--requests 300000]
// Players are seeded straight into the database; every upload then goes through HTTP on 127.0.0.1.

#include "server/Store.h"
#include "tests/server/TestBackends.h"

#include <httplib.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Runs one load test per combination of backend, player count and process count, and prints a
// table row for each. The main function seeds a new database, closes it, starts the servers on it,
// and passes their ports and the seeded player codes to the client threads. Those threads share
// one request budget and one deadline, but keep their latencies apart until they are joined. The
// servers must be up before the load starts, and they are stopped before the next process count is
// tried.
extern char** environ;

using namespace flyfeast::server;
using namespace flyfeast::server::testing;
using Clock = std::chrono::steady_clock;

namespace {

// A pid of -1 means nothing was spawned, and port 0 means no address was read. The two are
// independent: a process can be running while its port is still 0, and it must then still be
// stopped.
struct Process {
    pid_t pid = -1;
    int port = 0;
};

// Spawns a server with its standard output tied to a pipe and learns the port from the first line
// it prints. Port 0 on the command line lets the system pick a free port, so several servers can
// run side by side. Failure is reported through port 0 in the result, not by an exception.
Process startServer(const std::string& db)
{
    Process p;
    int out[2];
    if (pipe(out) != 0) return p;
    std::vector<std::string> args = {FLYFEAST_SERVER_BIN, "--port", "0", "--db",      db,
                                     "--quiet",           "--rate", "0", "--threads", "64"};
    std::vector<char*> argv;
    // These pointers lead into the strings of args, so args must stay alive and unchanged until
    // the spawn call returns. The null entry after them ends the list, as posix_spawn requires.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    if (posix_spawn(&p.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) p.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to drop its copy of the write end; otherwise a server that exits early would
    // not show up as end of file, and the loop below would wait for its timeout.
    close(out[1]);
    std::string line;
    char c;
    while (p.pid > 0 && line.find('\n') == std::string::npos) {
        // Reads one byte at a time to stop right at the newline. The 10 second limit applies to
        // each byte, not to the whole line; a timeout, an error or end of file leaves the loop
        // with what has arrived.
        pollfd fd{out[0], POLLIN, 0};
        if (poll(&fd, 1, 10000) <= 0 || read(out[0], &c, 1) != 1) break;
        line += c;
    }
    close(out[0]);
    std::smatch m;
    if (std::regex_search(line, m, std::regex(R"(127\.0\.0\.1:([0-9]+))"))) p.port = std::stoi(m[1].str());
    return p;
}

void stopServer(const Process& p)
{
    // The guard matters because kill with pid 0 or -1 would signal a whole group of processes
    // instead of one server.
    if (p.pid <= 0) return;
    kill(p.pid, SIGTERM);
    // Waiting reaps the child and makes sure it has exited before the caller goes on to start
    // other servers.
    waitpid(p.pid, nullptr, 0);
}

// "1,4" gives "1" and "4". An empty string gives an empty list, while two commas in a row give an
// empty item between them.
std::vector<std::string> split(const std::string& s)
{
    std::vector<std::string> out;
    std::stringstream in(s);
    for (std::string item; std::getline(in, item, ',');) out.push_back(item);
    return out;
}

// Counts and percentiles cover successful uploads; failed ones are counted apart and add no
// latency. The seconds are measured wall time, which can exceed the requested length.
struct Figures {
    size_t uploads = 0, failures = 0;
    double seconds = 0, p50 = 0, p99 = 0;
};

// Both lists must be non-empty, since their sizes are used as divisors when a port and a player
// code are picked.
Figures load(const std::vector<int>& ports, const std::vector<std::string>& codes, int clients, double seconds,
             size_t maxRequests)
{
    std::atomic<size_t> issued{0};
    std::atomic<size_t> failures{0};
    // One list per client, so threads can append without a lock; they are merged after the join.
    std::vector<std::vector<double>> latencies(static_cast<size_t>(clients));
    const auto deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int t = 0; t < clients; ++t) {
        // The thread number is captured by value because the loop goes on changing t. The rest is
        // captured by reference, which holds because the threads are joined before this function
        // returns.
        threads.emplace_back([&, t] {
            // Clients spread over the processes as a load balancer would.
            httplib::Client c("127.0.0.1", ports[static_cast<size_t>(t) % ports.size()]);
            c.set_keep_alive(true);
            c.set_tcp_nodelay(true);
            c.set_read_timeout(10, 0);
            // Each client has its own fixed seed, 1 for client 0 and 7920 for client 1, so the
            // clients draw different sequences that repeat from run to run.
            std::mt19937_64 rng(static_cast<uint64_t>(t) * 7919 + 1);
            const httplib::Headers headers = {{"Cookie", "application/x-www-form-urlencoded"}};
            // The counter is shared, so the request limit holds for all clients together. The
            // deadline is tested before a request is sent; one already under way is allowed to
            // finish.
            while (Clock::now() < deadline && issued++ < maxRequests) {
                const std::string& code = codes[rng() % codes.size()];
                const std::string body = "jsonDataInput={\"userName\":x,\"userLevel\":" + std::to_string(rng() % 10) +
                                         ",\"userScore\":" + std::to_string(rng() % 1000000) + ",\"userCode\":" + code +
                                         ",\"gameCode\":0,\"begin\":0}";
                const auto t0 = Clock::now();
                const auto res =
                    c.Post("/gameserver/userc/userUPScore", headers, body, "application/x-www-form-urlencoded");
                const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
                // Success takes a reply, status 200 and a body starting with the nine expected
                // characters, so an error reported inside a 200 reply counts as a failure.
                if (!res || res->status != 200 || res->body.compare(0, 9, "{\"1\":\"1\",") != 0) {
                    // The shared counter limits the messages to the first three failures of the
                    // whole run, while the count itself goes on.
                    if (failures++ < 3) {
                        std::fprintf(stderr, "failed upload: %s\n",
                                     res ? (std::to_string(res->status) + " " + res->body).c_str()
                                         : httplib::to_string(res.error()).c_str());
                    }
                } else {
                    latencies[static_cast<size_t>(t)].push_back(ms);
                }
            }
        });
    }
    for (auto& th : threads) th.join();
    Figures f;
    f.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<double> all;
    for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
    std::sort(all.begin(), all.end());
    f.uploads = all.size();
    f.failures = failures;
    if (!all.empty()) {
        f.p50 = all[all.size() / 2];
        // With 200 samples this is index 198 of the sorted list, and with one sample it is index
        // 0.
        f.p99 = all[std::min(all.size() - 1, all.size() * 99 / 100)];
    }
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    std::string players = "100000,1000000", backends = "sqlite,postgres", processes = "1,4";
    int clients = 32;
    double seconds = 5;
    size_t maxRequests = 300000;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i], value = argv[i + 1];
        if (arg == "--players")
            players = value;
        else if (arg == "--backends")
            backends = value;
        else if (arg == "--processes")
            processes = value;
        else if (arg == "--clients")
            clients = std::max(1, std::stoi(value));
        else if (arg == "--seconds")
            seconds = std::min(60.0, std::max(0.5, std::stod(value)));
        else if (arg == "--requests")
            maxRequests = std::stoul(value);
        else {
            std::fprintf(stderr, "unknown option %s\n", arg.c_str());
            return 2;
        }
    }
    std::printf("%-9s %9s %5s %8s %10s %8s %8s %8s\n", "backend", "players", "procs", "clients", "uploads/s", "p50 ms",
                "p99 ms", "failed");
    for (const auto& backendText : split(backends)) {
        const Backend backend = backendText == "postgres" ? Backend::Postgres : Backend::Sqlite;
        const std::string reason = unavailableReason(backend);
        if (!reason.empty()) {
            std::printf("%-9s skipped: %s\n", backendText.c_str(), reason.c_str());
            continue;
        }
        for (const auto& countText : split(players)) {
            const size_t count = std::stoul(countText);
            // Each player count gets its own target, but the process counts below share it, so a
            // later run also finds the scores uploaded by earlier ones.
            const std::string target = freshTarget(backend);
            std::vector<std::string> codes;
            {
                std::string error;
                // The store lives in this inner block, so it goes out of scope before any server
                // opens the same target.
                auto store = openStore(target, error);
                if (!store) {
                    std::fprintf(stderr, "%s\n", error.c_str());
                    return 1;
                }
                // The fixed seed gives the same starting scores each time the program runs with
                // the same player count.
                std::mt19937_64 rng(42);
                std::vector<int64_t> scores(count);
                for (auto& s : scores) s = static_cast<int64_t>(rng() % 1000000);
                const auto seeded = store->seedPlayers("b", scores);
                if (!seeded) {
                    std::fprintf(stderr, "seeding failed\n");
                    return 1;
                }
                codes = *seeded;
            }
            for (const auto& procText : split(processes)) {
                const int procs = backend == Backend::Sqlite ? 1 : std::max(1, std::stoi(procText));
                // SQLite is measured with a single process, so further entries of the process list
                // would just repeat the row: "1,4" gives one row here and two for PostgreSQL.
                if (backend == Backend::Sqlite && procText != split(processes).front()) continue;
                std::vector<Process> servers;
                std::vector<int> ports;
                for (int p = 0; p < procs; ++p) {
                    servers.push_back(startServer(target));
                    if (servers.back().port == 0) {
                        std::fprintf(stderr, "a server did not start\n");
                        // The list includes the server that has just failed, which may be running
                        // without having reported a port.
                        for (const auto& s : servers) stopServer(s);
                        return 1;
                    }
                    ports.push_back(servers.back().port);
                }
                const Figures f = load(ports, codes, clients, seconds, maxRequests);
                for (const auto& s : servers) stopServer(s);
                std::printf("%-9s %9zu %5d %8d %10.0f %8.2f %8.2f %8zu\n", backendText.c_str(), count, procs, clients,
                            static_cast<double>(f.uploads) / f.seconds, f.p50, f.p99, f.failures);
                // Shows each finished row at once, even when the output goes to a file or a pipe.
                std::fflush(stdout);
            }
        }
    }
    return 0;
}
