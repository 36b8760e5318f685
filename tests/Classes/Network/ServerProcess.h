// The game server as a real process on a free loopback port, and waiting for its answers, for the
// tests of its clients.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/platform/HttpClient.h"
#include "engine/testing/Harness.h"

#include <chrono>
#include <regex>
#include <thread>
#include <string>
#include <vector>

extern char** environ;

namespace testserver {

// flyfeast-server on a free loopback port with its own database file.
class ServerProcess {
public:
    ServerProcess(const std::string& db, const std::vector<std::string>& extra = {})
    {
        std::vector<std::string> args{FLYFEAST_SERVER_BIN, "--port", "0", "--db", db, "--quiet"};
        args.insert(args.end(), extra.begin(), extra.end());
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        std::string line;
        char c;
        while (m_pid > 0 && line.find('\n') == std::string::npos) {
            pollfd p{out[0], POLLIN, 0};
            if (poll(&p, 1, 5000) <= 0 || read(out[0], &c, 1) != 1) break;
            line += c;
        }
        close(out[0]);
        std::smatch m;
        if (std::regex_search(line, m, std::regex(R"(listening on 127\.0\.0\.1:([0-9]+))")))
            m_port = std::stoi(m[1].str());
    }
    ~ServerProcess() { kill(); }
    void kill()
    {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    int port() const { return m_port; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/gameserver/userc/"; }

private:
    pid_t m_pid = -1;
    int m_port = 0;
};

// The game's base URL for a loopback port.
inline std::string loopbackUrl(int port)
{
    return "http://127.0.0.1:" + std::to_string(port) + "/gameserver/userc/";
}

// A socket bound to a free loopback port, listening when asked; `port` is 0 when it failed.
inline int bindLoopback(int& port, bool listening)
{
    port = 0;
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), len) != 0 || (listening && listen(fd, 16) != 0)) return fd;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return fd;
}

// A loopback port nobody listens on: bound, then closed.
inline std::string refusedUrl()
{
    int port = 0;
    int fd = bindLoopback(port, false);
    if (fd >= 0) close(fd);
    return loopbackUrl(port);
}


// Steps `harness` in real time until the game's HTTP client has every answer, or `seconds` pass.
inline void stepUntilAnswered(engine::Harness& harness, double seconds)
{
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (engine::HttpClient::getInstance()->pendingCount() > 0 && Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        harness.step();
    }
}

} // namespace testserver
