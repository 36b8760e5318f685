// flyfeast-server: the game server, on an SQLite file or a shared PostgreSQL database.

#include "server/GameServer.h"
#include "server/Import.h"
#include "server/Store.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

using namespace flyfeast::server;

namespace {

void usage(FILE* out)
{
    std::fprintf(
        out, "usage: flyfeast-server [--port N] [--bind ADDRESS] [--db FILE|postgresql://...] [--top N]\n"
             "                       [--rate PER_SECOND] [--burst N] [--threads N] [--tls-cert FILE --tls-key FILE]\n"
             "                       [--quiet]\n"
             "       flyfeast-server --import-from FILE --db postgresql://... [--replace]\n"
             "  --port     TCP port (default 8080; 0 takes a free one and prints it)\n"
             "  --bind     address to listen on (default 127.0.0.1)\n"
             "  --db       SQLite file, created on first start (default scores.sqlite), or a PostgreSQL URI\n"
             "  --top      leaderboard length (default 50)\n"
             "  --rate     requests a second per address, 0 for no limit (default 50); --burst (default 200)\n"
             "  --threads  worker threads (default: one per core, at least 8)\n"
             "  --quiet    no line per request\n"
             "  --import-from  copy every player of this SQLite file into the --db PostgreSQL database and exit;\n"
             "                 a target that already holds players is refused unless --replace is given\n");
}

// The whole text must be a number within the range, ends included: "8080x" fails at the x, and an
// empty string because nothing was read. Writing the range test as a negation also rejects NaN,
// which compares false with everything. On failure out keeps its old value.
bool parseNumber(const char* text, double min, double max, double& out)
{
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (end == text || *end != '\0' || !(v >= min && v <= max)) return false;
    out = v;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::string db = "scores.sqlite";
    std::string bindAddress = "127.0.0.1";
    double port = 8080;
    bool quiet = false;
    std::string importFrom;
    bool replace = false;
    ServerOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 0;
        }
        if (arg == "--quiet") {
            quiet = true;
            continue;
        }
        if (arg == "--replace") {
            replace = true;
            continue;
        }
        // Options without a value are handled above, so they may come last. Anything else takes
        // the next argument, and even an unknown option in last place is reported as lacking its
        // value.
        if (i + 1 >= argc) {
            std::fprintf(stderr, "flyfeast-server: %s needs a value\n", arg.c_str());
            usage(stderr);
            return 2;
        }
        const char* value = argv[++i];
        double number = 0;
        bool ok = true;
        if (arg == "--port") {
            ok = parseNumber(value, 0, 65535, port);
        } else if (arg == "--bind") {
            bindAddress = value;
        } else if (arg == "--db") {
            db = value;
        } else if (arg == "--import-from") {
            importFrom = value;
        } else if (arg == "--top") {
            ok = parseNumber(value, 1, 1000, number);
            // After a failed parse number is still 0, but the check below exits before the options
            // are used.
            options.topN = static_cast<size_t>(number);
        } else if (arg == "--rate") {
            ok = parseNumber(value, 0, 1e9, options.rate);
        } else if (arg == "--burst") {
            ok = parseNumber(value, 1, 1e9, options.burst);
        } else if (arg == "--threads") {
            ok = parseNumber(value, 1, 4096, number);
            options.threads = static_cast<int>(number);
        } else if (arg == "--tls-cert") {
            options.tlsCert = value;
        } else if (arg == "--tls-key") {
            options.tlsKey = value;
        } else {
            std::fprintf(stderr, "flyfeast-server: unknown option %s\n", arg.c_str());
            usage(stderr);
            return 2;
        }
        if (!ok) {
            std::fprintf(stderr, "flyfeast-server: bad value for %s: %s\n", arg.c_str(), value);
            return 2;
        }
    }
    // True when exactly one of the two was given; neither means no TLS options at all.
    if (options.tlsCert.empty() != options.tlsKey.empty()) {
        std::fprintf(stderr, "flyfeast-server: --tls-cert and --tls-key go together\n");
        return 2;
    }

    // The signals are taken by one waiting thread, so the workers never see them.
    sigset_t signals;
    // Threads inherit the mask of the thread that creates them, so this must come before
    // openStore, which starts a thread for SQLite, and before the server runs. SIGUSR1 is in the
    // set because main uses it to wake the waiting thread.
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // Writing to a connection the client has closed then returns an error instead of ending the
    // process.
    signal(SIGPIPE, SIG_IGN);

    // An import runs and exits without starting a server. Here db names the PostgreSQL target.
    if (!importFrom.empty()) {
        std::string why;
        ImportSummary summary;
        if (!importSqliteToPostgres(importFrom, db, replace, summary, why)) {
            std::fprintf(stderr, "flyfeast-server: import failed: %s\n", why.c_str());
            return 1;
        }
        std::printf("imported %lld players and %lld anonymous sign-ins from %s (schema version %d)\n",
                    static_cast<long long>(summary.players), static_cast<long long>(summary.anonymousSignIns),
                    importFrom.c_str(), summary.sourceVersion);
        return 0;
    }

    std::string error;
    auto store = openStore(db, error);
    if (!store) {
        std::fprintf(stderr, "flyfeast-server: cannot open the database: %s\n", error.c_str());
        return 1;
    }
    // Declared before the server, because the log callback refers to it and must not outlive it.
    // The lock keeps lines from different threads from overlapping.
    std::mutex logMutex;
    if (!quiet) {
        options.log = [&logMutex](const std::string& line) {
            std::lock_guard<std::mutex> lock(logMutex);
            std::fprintf(stderr, "%s\n", line.c_str());
        };
    }
    GameServer server(*store, options);
    if (!server.valid()) {
        std::fprintf(stderr, "flyfeast-server: cannot load the TLS certificate or key\n");
        return 1;
    }
    // Returns the port in use, which with --port 0 is the one that was picked, or a negative
    // number on failure.
    const int bound = server.bind(bindAddress, static_cast<int>(port));
    if (bound < 0) {
        std::fprintf(stderr, "flyfeast-server: cannot listen on %s port %d: %s\n", bindAddress.c_str(),
                     static_cast<int>(port), std::strerror(errno));
        return 1;
    }
    std::printf("flyfeast-server listening on %s:%d (%s)\n", bindAddress.c_str(), bound,
                isPostgresTarget(db) ? "postgresql" : "sqlite");
    // Output to a pipe or file is buffered in blocks, so without the flush a program waiting for
    // this line to learn the port might not see it.
    std::fflush(stdout);

    // Set when SIGINT or SIGTERM asked for the stop, which tells a requested end from an
    // unexpected one.
    std::atomic<bool> stopping{false};
    // Set once run() has returned, which ends the waiter's stop loop.
    std::atomic<bool> finished{false};
    std::thread waiter([&] {
        int sig = 0;
        sigwait(&signals, &sig);
        // SIGUSR1 means run() returned by itself, so there is nothing left to stop.
        if (sig == SIGUSR1) return;
        stopping = true;
        // A stop that lands before the server has begun to listen does nothing; ask again until it ends.
        while (!finished) {
            server.stop();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    const bool served = server.run();
    finished = true;
    // With no stop requested, the waiter is still in sigwait and the join below would hang without
    // this wake-up. If a stop signal arrives at this moment instead, the waiter finds finished
    // already set and leaves its loop.
    if (!stopping) pthread_kill(waiter.native_handle(), SIGUSR1);
    waiter.join();
    store.reset();
    // A false result from run() counts as an error only if nobody asked for the stop. Failures
    // while running exit with 1, bad arguments with 2.
    if (!served && !stopping) {
        std::fprintf(stderr, "flyfeast-server: stopped serving unexpectedly\n");
        return 1;
    }
    std::fprintf(stderr, "flyfeast-server: stopped\n");
    return 0;
}
