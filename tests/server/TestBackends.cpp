/*
 * Gives each storage test an empty place to write to and clears it away afterwards. SQLite tests
 * get a file path in a new folder, PostgreSQL tests a new database in one cluster shared by the
 * whole program. unavailableReason has to come first for PostgreSQL: it starts the cluster, and
 * freshTarget can make databases only once it has returned an empty reason. Two function-level
 * statics hold the folder list and the cluster, and their destructors clean up at exit, with a
 * waiting shell behind them for a program that is killed.
 */
#include "TestBackends.h"

#include <libpq-fe.h>

#include <fcntl.h>
#include <glob.h>
#include <pwd.h>
#include <spawn.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace flyfeast::server::testing {

namespace {

// Folders made for the tests, removed when the program ends.
struct Folders {
    std::mutex mutex;
    std::vector<std::string> all;
    ~Folders()
    {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        for (const auto& f : all) fs::remove_all(f, ignored);
    }
};

Folders& folders()
{
    static Folders f;
    return f;
}

std::string shellQuote(const std::string& s)
{
    // A quote inside the text closes the quoted part, adds an escaped quote and opens a new part:
    // it's becomes 'it'\''s'.
    std::string out = "'";
    for (const char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The server package's programs, newest major version first.
std::string postgresBin()
{
    glob_t g{};
    std::string found;
    if (glob("/usr/lib/postgresql/*/bin/initdb", 0, nullptr, &g) == 0 && g.gl_pathc > 0) {
        // glob sorts its matches by name and the last is taken; dropping initdb from its path
        // leaves the bin folder.
        found = fs::path(g.gl_pathv[g.gl_pathc - 1]).parent_path();
    }
    globfree(&g);
    return found;
}

class Cluster {
public:
    ~Cluster()
    {
        // A failed start leaves dir_ in place, so the output its message points to can still be
        // read.
        if (!started_) return;
        // -w waits until the server has stopped, so the folder is not removed under a running one.
        const std::string cmd =
            asOwner(bin_ + "/pg_ctl -D " + shellQuote(dir_ + "/data") + " -m immediate -w stop") + " >/dev/null 2>&1";
        (void)std::system(cmd.c_str());
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    // Starts the cluster once; the reason it cannot, or empty.
    std::string start()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // tried_ is set before the work, so a failure is remembered and later callers get the same
        // reason without another attempt.
        if (tried_) return failure_;
        tried_ = true;
        bin_ = postgresBin();
        if (bin_.empty())
            return failure_ = "PostgreSQL server package not installed (tools/install-deps.sh --test installs it)";
        char pattern[] = "/tmp/flyfeast-pg-XXXXXX";
        if (!mkdtemp(pattern)) return failure_ = "cannot make a folder for the cluster";
        dir_ = pattern;
        // The server refuses to run as root; the cluster then belongs to an unprivileged user.
        if (geteuid() == 0) {
            const passwd* pw = getpwnam("nobody");
            if (!pw || chown(dir_.c_str(), pw->pw_uid, pw->pw_gid) != 0)
                return failure_ = "cannot hand the cluster to nobody";
            owner_ = "nobody";
        }
        const std::string log = dir_ + "/log";
        // The redirection stands outside asOwner, so the calling user's shell opens the output
        // file and only initdb runs as the owner.
        const std::string init = asOwner(bin_ + "/initdb -D " + shellQuote(dir_ + "/data") +
                                         " -A trust -U flyfeast -E UTF8 --locale=C --no-sync") +
                                 " >" + shellQuote(dir_ + "/initdb.out") + " 2>&1";
        if (std::system(init.c_str()) != 0) return failure_ = "initdb failed, see " + dir_ + "/initdb.out";
        // -k puts the socket in dir_ and the empty listen_addresses turns TCP off, so parallel
        // runs cannot clash over a port. -F skips fsync. The options are quoted into the single
        // argument -o takes.
        const std::string run =
            asOwner(bin_ + "/pg_ctl -D " + shellQuote(dir_ + "/data") + " -l " + shellQuote(log) + " -w -o " +
                    shellQuote("-k " + dir_ + " -c listen_addresses= -F -c max_connections=200")) +
            " start >/dev/null 2>&1";
        if (std::system(run.c_str()) != 0) return failure_ = "the cluster did not start, see " + log;
        started_ = true;
        watch();
        return {};
    }

    std::string uri(const std::string& database) const
    {
        // A host that starts with a slash is a socket folder to libpq, here the one given to -k.
        return "postgresql:///" + database + "?host=" + dir_ + "&user=flyfeast";
    }

    std::string createDatabase()
    {
        static std::atomic<int> next{0};
        // The process id and a counter keep names apart, t4242_0 and then t4242_1 for process
        // 4242.
        const std::string name = "t" + std::to_string(getpid()) + "_" + std::to_string(next++);
        PGconn* c = PQconnectdb(uri("postgres").c_str());
        std::string sql = "CREATE DATABASE " + name + " TEMPLATE template0";
        PGresult* r = PQexec(c, sql.c_str());
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        if (!ok) std::fprintf(stderr, "CREATE DATABASE failed: %s\n", PQerrorMessage(c));
        PQclear(r);
        PQfinish(c);
        return ok ? uri(name) : std::string();
    }

private:
    // A killed test program runs no destructors; a small shell waits for this program's end of a
    // pipe to close and then stops the cluster, so no server is left running either way.
    void watch()
    {
        // The shell gets the reading end through dup2, which clears close-on-exec on the copy. It
        // must not inherit the writing end, or its read would never see the pipe close.
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return;
        const std::string script =
            "read _; " + asOwner(bin_ + "/pg_ctl -D " + shellQuote(dir_ + "/data") + " -m immediate -w stop") +
            " >/dev/null 2>&1; rm -rf " + shellQuote(dir_);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
        const char* argv[] = {"/bin/sh", "-c", script.c_str(), nullptr};
        pid_t pid;
        posix_spawn(&pid, "/bin/sh", &actions, nullptr, const_cast<char* const*>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[0]);
        watchPipe_ = fds[1];
    }

    std::string asOwner(const std::string& cmd) const
    {
        return owner_.empty() ? cmd : "runuser -u " + owner_ + " -- " + cmd;
    }

    std::mutex mutex_;
    bool tried_ = false;
    bool started_ = false;
    std::string failure_;
    std::string bin_;
    std::string dir_;
    std::string owner_;
    int watchPipe_ = -1;
};

Cluster& cluster()
{
    static Cluster c;
    return c;
}

} // namespace

const char* backendName(Backend b)
{
    return b == Backend::Sqlite ? "Sqlite" : "Postgres";
}

std::string freshFolder()
{
    char pattern[] = "/tmp/flyfeast-server-test-XXXXXX";
    if (!mkdtemp(pattern)) return {};
    std::lock_guard<std::mutex> lock(folders().mutex);
    folders().all.push_back(pattern);
    return pattern;
}

std::string unavailableReason(Backend b)
{
    return b == Backend::Sqlite ? std::string() : cluster().start();
}

std::string freshTarget(Backend b)
{
    if (b == Backend::Sqlite) return freshFolder() + "/scores.sqlite";
    return cluster().createDatabase();
}

} // namespace flyfeast::server::testing
