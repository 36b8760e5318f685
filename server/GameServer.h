#pragma once
// The game server over HTTP: the game's three operations under /gameserver/userc/ and a health
// check, on top of a Store.

#include "server/RateLimiter.h"
#include "server/Store.h"

#include <functional>
#include <memory>
#include <string>

namespace httplib {
class Server;
}

namespace flyfeast::server {

struct ServerOptions {
    size_t topN = 50;
    // Requests a second per address, and how many it may send at once; 0 turns the limit off.
    // Generous, so players behind one shared address are not refused.
    double rate = 50;
    double burst = 200;
    // Worker threads; each keeps one connection at a time.
    int threads = 0;
    std::string tlsCert;
    std::string tlsKey;
    // Receives one line per request (method, path, status, duration); null for none.
    std::function<void(const std::string&)> log;
};

class GameServer {
public:
    GameServer(Store& store, ServerOptions options);
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    // Whether the server could be set up (a TLS certificate and key that load, for instance).
    bool valid() const;

    // Binds to the address; port 0 takes a free one. Returns the port, or -1.
    int bind(const std::string& address, int port);

    // Serves until stop(); false when it could not.
    bool run();
    void stop();

    // The answer body for one operation's posted body; what the HTTP handlers send.
    std::string answer(const std::string& operation, const std::string& body, int& httpStatus);

private:
    std::string signInOrRegister(const Fields& fields, int& httpStatus);
    std::string suggestName(int& httpStatus);
    std::string uploadScore(const Fields& fields, int& httpStatus);

    Store& store_;
    ServerOptions options_;
    RateLimiter limiter_;
    std::unique_ptr<httplib::Server> http_;
};

} // namespace flyfeast::server
