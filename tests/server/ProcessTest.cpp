// The flyfeast-server program itself: started, stopped by a signal, started again on the same
// database, and refusing to start on bad arguments or a bad database.

#include "TestBackends.h"

#include "server/Codes.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

// Runs the real server binary as a child process and talks to it over HTTP or HTTPS, as a client
// would. A wrapper spawns the child, learns its port from the first line on standard output, and
// collects its exit code, while standard error goes to a log file that the tests search
// afterwards. The order is spawn, read the port, send requests, stop, then read the log. One test
// repeats this on the same database to show that data outlives the process.
extern char** environ;

using namespace flyfeast::server;
using namespace flyfeast::server::testing;

namespace {

// Owns one child process and the read end of its output pipe. It cannot be copied, since two
// owners would kill the same pid and close the same descriptor.
class ServerProcess {
public:
    ServerProcess(std::vector<std::string> args, const std::string& logPath)
    {
        // The program path becomes argv[0], and posix_spawn uses it as it stands, without a search
        // through PATH.
        args.insert(args.begin(), FLYFEAST_SERVER_BIN);
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        // Appending lets a second server add to the log of the first, so one read at the end
        // covers both runs.
        posix_spawn_file_actions_addopen(&actions, 2, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        std::vector<char*> argv;
        // The pointers refer to the strings in args, so args must not change from here until the
        // spawn is done.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The parent has to give up its copy of the write end. Otherwise a child that dies early
        // would not cause an end of file, and port() would wait for its timeout.
        close(out[1]);
        out_ = out[0];
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;
    ~ServerProcess()
    {
        // This covers a test that fails before stop(). The wait after the kill reaps the child, so
        // no zombie process remains.
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) close(out_);
    }

    // The port from the first line the server prints, or 0 when it printed none in time.
    int port()
    {
        std::string line;
        char c;
        while (line.find('\n') == std::string::npos) {
            pollfd p{out_, POLLIN, 0};
            // The five seconds apply to each byte. If the child exits without a full line, read
            // returns 0 and the caller gets port 0 at once.
            if (poll(&p, 1, 5000) <= 0 || read(out_, &c, 1) != 1) return 0;
            line += c;
        }
        std::smatch m;
        if (!std::regex_search(line, m, std::regex(R"(listening on 127\.0\.0\.1:([0-9]+))"))) return 0;
        return std::stoi(m[1].str());
    }

    // Sends the signal (none: just waits) and returns the exit code, or -1 for a death by signal.
    int stop(int sig)
    {
        // Without a signal this relies on the child ending by itself, which is what the refused
        // starts do.
        if (sig) kill(pid_, sig);
        int status = 0;
        waitpid(pid_, &status, 0);
        // After waitpid the system may give the pid to another process, so the destructor must not
        // signal it any more.
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    bool exited_ = false;
};

std::string readAll(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

httplib::Result post(int port, const std::string& operation, const std::string& body)
{
    httplib::Client c("127.0.0.1", port);
    c.set_read_timeout(5, 0);
    // The body goes out unencoded although the content type says form data, because the server
    // reads it literally.
    return c.Post(("/gameserver/userc/" + operation).c_str(), body, "application/x-www-form-urlencoded");
}

class ProcessTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        const std::string reason = unavailableReason(GetParam());
        if (!reason.empty()) GTEST_SKIP() << reason;
        // Each backend run gets a fresh target, so the name registered below is free at the start.
        target_ = freshTarget(GetParam());
        ASSERT_FALSE(target_.empty());
        log_ = freshFolder() + "/server.log";
    }
    std::string target_;
    std::string log_;
};

TEST_P(ProcessTest, StopsCleanlyOnASignalAndKeepsEverythingForTheNextStart)
{
    std::string code;
    {
        // Port 0 lets the system pick a free port, so runs side by side do not collide. The number
        // comes back through port().
        ServerProcess server({"--port", "0", "--db", target_}, log_);
        const int port = server.port();
        ASSERT_GT(port, 0) << readAll(log_);
        auto res = post(port, "userOperate", "jsonDataInput={\"userName\":小明,\"userPass\":0}");
        ASSERT_TRUE(res);
        std::smatch m;
        // The player record is a JSON text inside a JSON string, so its quotes arrive with a
        // backslash before them. The pattern has to match those backslashes too.
        ASSERT_TRUE(std::regex_search(res->body, m, std::regex(R"(userCode\\":\\"([0-9A-Za-z]+))"))) << res->body;
        code = m[1].str();
        res = post(port, "userUPScore",
                   "jsonDataInput={\"userName\":小明,\"userLevel\":4,\"userScore\":3100,\"userCode\":" + code +
                       ",\"gameCode\":0,\"begin\":0}");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->body.substr(0, 9), R"({"1":"1",)");
        // Stopping inside the scope makes sure the first server has ended before the second opens
        // the same database.
        EXPECT_EQ(server.stop(SIGTERM), 0);
    }
    // A second start on the same database, stopped the other way.
    ServerProcess server({"--port", "0", "--db", target_}, log_);
    const int port = server.port();
    ASSERT_GT(port, 0) << readAll(log_);
    // A score of 10 is below the stored 3100, so the answer can show 3100 only if the first run's
    // upload was kept.
    auto res = post(port, "userUPScore",
                    "jsonDataInput={\"userName\":小明,\"userLevel\":4,\"userScore\":10,\"userCode\":" + code +
                        ",\"gameCode\":0,\"begin\":0}");
    ASSERT_TRUE(res);
    // The lone player appears twice: first as the caller's own record, then as place 1 of the
    // board.
    EXPECT_EQ(res->body, R"({"1":"1","3":"[{\"userName\":\"小明\",\"userScore\":3100,\"userLevel\":4,\"topLevel\":1},)"
                         R"({\"userName\":\"小明\",\"userScore\":3100,\"userLevel\":4,\"topLevel\":1}]"})");
    res = post(port, "userOperate", "jsonDataInput={\"userName\":小明,\"userPass\":0}");
    ASSERT_TRUE(res);
    // The name is still taken after the restart, so a second registration is refused.
    EXPECT_EQ(res->body, R"({"1":"0","3":""})");
    EXPECT_EQ(server.stop(SIGINT), 0);

    const std::string log = readAll(log_);
    // The request line shows that logging works, which gives the checks below their meaning: code,
    // name and body must stay out of the log.
    EXPECT_NE(log.find("POST /gameserver/userc/userUPScore 200"), std::string::npos) << log;
    EXPECT_EQ(log.find(code), std::string::npos);
    EXPECT_EQ(log.find("小明"), std::string::npos);
    EXPECT_EQ(log.find("jsonDataInput"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Backends, ProcessTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto& param) { return backendName(param.param); });

TEST(ServerProgram, ServesHttpsWithACertificateAndKey)
{
    const std::string folder = freshFolder();
    const std::string cert = folder + "/cert.pem", key = folder + "/key.pem";
    // The certificate is signed with its own key, so the same file can serve as the client's trust
    // root below.
    const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -days 1 -keyout " + key +
                             " -out " + cert + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0) << "openssl could not make a test certificate";
    const std::string log = folder + "/server.log";
    ServerProcess server({"--port", "0", "--db", folder + "/s.sqlite", "--tls-cert", cert, "--tls-key", key}, log);
    const int port = server.port();
    ASSERT_GT(port, 0) << readAll(log);
    httplib::SSLClient tls("127.0.0.1", port);
    tls.set_ca_cert_path(cert.c_str());
    // With verification on, the request succeeds only if the server presents the certificate made
    // above.
    tls.enable_server_certificate_verification(true);
    auto res = tls.Post("/gameserver/userc/userOperate", "jsonDataInput={\"userName\":佚名,\"userPass\":0}",
                        "application/x-www-form-urlencoded");
    ASSERT_TRUE(res) << httplib::to_string(res.error());
    EXPECT_EQ(res->body, R"({"1":"2","3":""})");
    // Plain HTTP to the TLS port gets no answer from the game's routes.
    httplib::Client plain("127.0.0.1", port);
    plain.set_read_timeout(2, 0);
    res = plain.Get("/health");
    // Either outcome is fine: no response at all, or one with a status other than 200.
    EXPECT_TRUE(!res || res->status != 200);
    EXPECT_EQ(server.stop(SIGTERM), 0);
}

TEST(ServerProgram, RefusesToStartOnBadArgumentsOrABadDatabase)
{
    const std::string folder = freshFolder();
    const std::string log = folder + "/server.log";
    const std::string junk = folder + "/junk.sqlite";
    std::ofstream(junk) << std::string(4096, 'j');
    struct Case {
        std::vector<std::string> args;
        int exit;
        const char* message;
    };
    // Exit code 2 stands for arguments refused up front, such as port 70000 above the limit of
    // 65535. Exit code 1 stands for a valid command line whose database, certificate or address
    // fails at startup.
    const Case cases[] = {
        {{"--port", "eighty"}, 2, "bad value for --port"},
        {{"--port", "70000"}, 2, "bad value for --port"},
        {{"--top", "0"}, 2, "bad value for --top"},
        {{"--frobnicate", "1"}, 2, "unknown option"},
        {{"--db"}, 2, "needs a value"},
        {{"--tls-cert", junk}, 2, "go together"},
        {{"--port", "0", "--db", junk}, 1, "cannot open the database"},
        {{"--port", "0", "--db", folder + "/no/such/folder/s.sqlite"}, 1, "cannot open the database"},
        {{"--port", "0", "--db", folder + "/s.sqlite", "--tls-cert", junk, "--tls-key", junk}, 1, "TLS"},
        {{"--port", "0", "--db", folder + "/s.sqlite", "--bind", "256.1.1.1"}, 1, "cannot listen"},
    };
    for (const auto& c : cases) {
        // The server appends to its log, so the file is emptied first. Otherwise a message from an
        // earlier case could satisfy this one.
        std::ofstream(log, std::ios::trunc).close();
        ServerProcess server(c.args, log);
        EXPECT_EQ(server.stop(0), c.exit) << c.message;
        // The log is read after stop() has waited for the exit, so the message is complete.
        EXPECT_NE(readAll(log).find(c.message), std::string::npos) << readAll(log);
    }
    // The junk file was offered as database, certificate and key, and must come through unchanged.
    EXPECT_EQ(readAll(junk), std::string(4096, 'j'));
}

} // namespace
