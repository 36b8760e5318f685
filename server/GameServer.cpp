/*
 * Answers the game's three operations and a health check over HTTP, backed by a Store. The
 * constructor sets limits, handlers and routes; bind must then succeed before run, which blocks
 * until stop. A post passes the rate limiter, then answer parses its body and hands the fields to
 * the method for that operation, which calls the store and wraps the outcome in an envelope. Input
 * that is refused keeps status 200 with a failure envelope, while a failing store gives 503.
 * Handlers run on several worker threads at once and share the store and the limiter.
 */
#include "server/GameServer.h"

#include "server/Codes.h"

#include <httplib.h>

#include <chrono>
#include <cstdio>

namespace flyfeast::server {

namespace {

constexpr const char* kBase = "/gameserver/userc/";
constexpr const char* kJson = "application/json; charset=utf-8";
const char* const kOperations[] = {"userOperate", "getNameBaseT", "userUPScore"};

// Two characters each; with four digits a suggestion is six characters long.
const char* const kNameStems[] = {"飞飞", "小蝇", "虫虫", "嗡嗡", "快翅", "馋嘴", "蝇侠", "小飞", "甜甜", "翅翅"};
const char* const kNameLetters[] = {"飞", "蝇", "虫", "翅", "甜", "糖", "嗡", "乐", "星", "风",
                                    "云", "果", "蜜", "豆", "米", "花", "叶", "光", "影", "跳"};

// Set before routing and read by the logger on the same worker thread, so requests served side by
// side do not disturb each other's timing.
thread_local std::chrono::steady_clock::time_point requestStart;

// Only the server's own routes are logged by name: a path is outside text, and may carry
// anything, codes included.
std::string loggedPath(const std::string& path)
{
    if (path == "/health") return path;
    for (const char* op : kOperations) {
        if (path == std::string(kBase) + op) return path;
    }
    return "(other path, " + std::to_string(path.size()) + " bytes)";
}

// The method is also the client's text, so only known names are repeated. The comparison is exact:
// "get" is logged as "(other)".
std::string loggedMethod(const std::string& method)
{
    for (const char* m : {"GET", "POST", "PUT", "DELETE", "HEAD", "OPTIONS", "PATCH"}) {
        if (method == m) return method;
    }
    return "(other)";
}

} // namespace

// The limiter reads its settings from options_, not from the parameter, which has been moved from
// by then. This relies on options_ being declared before limiter_ in the class.
GameServer::GameServer(Store& store, ServerOptions options)
    : store_(store), options_(std::move(options)), limiter_(options_.rate, options_.burst)
{
    // Either setting alone selects TLS, so a certificate given without its key is not quietly
    // served as plain HTTP.
    if (!options_.tlsCert.empty() || !options_.tlsKey.empty()) {
        http_ = std::make_unique<httplib::SSLServer>(options_.tlsCert.c_str(), options_.tlsKey.c_str());
    } else {
        http_ = std::make_unique<httplib::Server>();
    }
    const int threads = options_.threads > 0 ? options_.threads : static_cast<int>(CPPHTTPLIB_THREAD_POOL_COUNT);
    // The library takes ownership of the pool returned here.
    http_->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    http_->set_payload_max_length(kMaxBodyBytes);
    // Answers are small; without this a kept-alive connection waits out delayed ACKs (~40 ms).
    http_->set_tcp_nodelay(true);
    http_->set_keep_alive_max_count(1000);
    // Each open connection holds a worker, and a stop waits for idle ones to time out: keep it short.
    http_->set_keep_alive_timeout(2);
    http_->set_read_timeout(5, 0);
    http_->set_write_timeout(5, 0);

    // Unhandled lets the request go on to its route after the clock is started.
    http_->set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
        requestStart = std::chrono::steady_clock::now();
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Every refusal (unknown path, body too large, a bad request line) still has the envelope.
    http_->set_error_handler(httplib::Server::Handler(
        [](const httplib::Request&, httplib::Response& res) { res.set_content(failureEnvelope(), kJson); }));
    // An exception from a handler ends as a 500 with the usual envelope; its message is not sent
    // to the client.
    http_->set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        res.status = 500;
        res.set_content(failureEnvelope(), kJson);
    });
    if (options_.log) {
        http_->set_logger([this](const httplib::Request& req, const httplib::Response& res) {
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - requestStart).count();
            char line[256];
            std::snprintf(line, sizeof line, "%s %s %d %.3fms", loggedMethod(req.method).c_str(),
                          loggedPath(req.path).c_str(), res.status, ms);
            options_.log(line);
        });
    }

    for (const char* op : kOperations) {
        // Captured by value, because the handler runs long after this loop has ended.
        const std::string operation = op;
        http_->Post(std::string(kBase) + op, [this, operation](const httplib::Request& req, httplib::Response& res) {
            int status = 200;
            // Asked before the body is parsed, so a refused request costs no database work.
            if (!limiter_.allow(req.remote_addr)) {
                res.status = 429;
                res.set_content(failureEnvelope(), kJson);
                return;
            }
            res.set_content(answer(operation, req.body, status), kJson);
            res.status = status;
        });
    }
    http_->Get("/health", [this](const httplib::Request&, httplib::Response& res) {
        // Healthy means the store can be reached and reports exactly the schema version this
        // server was built for.
        const bool ok = store_.schemaVersion() == kSchemaVersion;
        res.status = ok ? 200 : 503;
        res.set_content(ok ? "{\"status\":\"ok\"}" : "{\"status\":\"storage unavailable\"}", kJson);
    });
}

// Defined here because the header only forward-declares httplib::Server, and destroying http_
// needs the complete type.
GameServer::~GameServer() = default;

bool GameServer::valid() const
{
    return http_->is_valid();
}

int GameServer::bind(const std::string& address, int port)
{
    // The library picks a free port and returns its number, or -1 on failure.
    if (port == 0) return http_->bind_to_any_port(address);
    return http_->bind_to_port(address, port) ? port : -1;
}

bool GameServer::run()
{
    return http_->listen_after_bind();
}

void GameServer::stop()
{
    http_->stop();
}

std::string GameServer::answer(const std::string& operation, const std::string& body, int& httpStatus)
{
    httpStatus = 200;
    const auto fields = parseBody(body);
    if (!fields) return failureEnvelope();
    if (operation == "userOperate") return signInOrRegister(*fields, httpStatus);
    if (operation == "getNameBaseT") return suggestName(httpStatus);
    if (operation == "userUPScore") return uploadScore(*fields, httpStatus);
    return failureEnvelope();
}

std::string GameServer::signInOrRegister(const Fields& fields, int& httpStatus)
{
    const auto name = fields.find("userName");
    if (name == fields.end()) return failureEnvelope();
    // The sign-in at every start: counted, never a player, and never a success the game could
    // mistake for a registration.
    if (name->second == kAnonymousName) {
        if (!store_.countAnonymousSignIn()) {
            httpStatus = 503;
            return failureEnvelope();
        }
        return envelope("2", "");
    }
    if (!isValidName(name->second)) return failureEnvelope();
    // The plain code leaves the server in this answer. The database keeps only a digest, so a lost
    // code cannot be looked up again.
    const std::string code = newUserCode();
    if (code.empty()) {
        httpStatus = 503;
        return failureEnvelope();
    }
    // A taken name is an ordinary refusal with status 200, which sets it apart from a store that
    // could not do the work.
    switch (store_.registerPlayer(name->second, code)) {
    case Store::Result::Ok:
        return envelope("1", userRecordText(name->second, code));
    case Store::Result::Taken:
        return failureEnvelope();
    default:
        httpStatus = 503;
        return failureEnvelope();
    }
}

// Nothing is reserved: someone else may register the name between this answer and the player's own
// registration, which then gets the refusal for a taken name.
std::string GameServer::suggestName(int& httpStatus)
{
    constexpr size_t stems = sizeof kNameStems / sizeof kNameStems[0];
    constexpr size_t letters = sizeof kNameLetters / sizeof kNameLetters[0];
    // Eight short tries, then sixteen longer ones. Running out of tries, or of random bytes, gives
    // a failure envelope with status 200.
    for (int attempt = 0; attempt < 24; ++attempt) {
        unsigned char r[5];
        if (!randomBytes(r, sizeof r)) break;
        // The first byte picks the characters and the other four make the number: 0, 0, 1, 44 give
        // 300, padded to "0300".
        const uint32_t n = uint32_t(r[1]) << 24 | uint32_t(r[2]) << 16 | uint32_t(r[3]) << 8 | r[4];
        char digits[8];
        std::string name;
        // Two characters and four digits first; once those keep colliding, one character and five
        // digits, a space ten times larger.
        if (attempt < 8) {
            std::snprintf(digits, sizeof digits, "%04u", static_cast<unsigned>(n % 10000u));
            name = std::string(kNameStems[r[0] % stems]) + digits;
        } else {
            std::snprintf(digits, sizeof digits, "%05u", static_cast<unsigned>(n % 100000u));
            name = std::string(kNameLetters[r[0] % letters]) + digits;
        }
        // An empty optional means the store could not tell, which must not be read as a free name.
        const auto taken = store_.isNameTaken(name);
        if (!taken) {
            httpStatus = 503;
            return failureEnvelope();
        }
        if (!*taken) return envelope("1", name);
    }
    return failureEnvelope();
}

std::string GameServer::uploadScore(const Fields& fields, int& httpStatus)
{
    const auto code = fields.find("userCode");
    const auto score = fields.find("userScore");
    const auto level = fields.find("userLevel");
    if (code == fields.end() || score == fields.end() || level == fields.end()) return failureEnvelope();
    const auto scoreValue = parseCount(score->second);
    const auto levelValue = parseCount(level->second);
    // The shape is tested before the store is called, so a malformed code causes no lookup.
    // Unknown below is for a well-formed code that no player holds.
    if (!isCodeShape(code->second) || !scoreValue || !levelValue) return failureEnvelope();
    Store::Board board;
    switch (store_.uploadScore(code->second, *scoreValue, *levelValue, options_.topN, board)) {
    case Store::Result::Ok:
        return envelope("1", scoreArrayText(board.own, board.top));
    case Store::Result::Unknown:
        return failureEnvelope();
    default:
        httpStatus = 503;
        return failureEnvelope();
    }
}

} // namespace flyfeast::server
