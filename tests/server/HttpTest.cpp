// The server over real HTTP on 127.0.0.1, on both back-ends: the game's messages and headers,
// and hostile traffic.

#include "TestBackends.h"

#include "server/Codes.h"
#include "server/GameServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <httplib.h>

#include <mutex>
#include <random>
#include <regex>
#include <thread>

using namespace flyfeast::server;
using namespace flyfeast::server::testing;

namespace {

// The refusal envelope, compared as whole bytes. The traffic test also tells a refusal from a
// counted sign-in by comparing a request's expected answer with this string.
const std::string kFailure = R"({"1":"0","3":""})";

// Puts the name in bare, without quotes or escaping, as the game does: "ab" gives
// jsonDataInput={"userName":ab,"userPass":0}. Quotes or braces in a name therefore reach the
// server raw, which the refusal tests depend on.
std::string registerBody(const std::string& name)
{
    return "jsonDataInput={\"userName\":" + name + ",\"userPass\":0}";
}

// Level and score are strings so that tests can send values no integer could hold, such as "1e9"
// or an empty one. The name does not select the player: several tests pass "x" and the record
// still goes to the owner of the code.
std::string uploadBody(const std::string& name, const std::string& level, const std::string& score,
                       const std::string& code)
{
    return "jsonDataInput={\"userName\":" + name + ",\"userLevel\":" + level + ",\"userScore\":" + score +
           ",\"userCode\":" + code + ",\"gameCode\":0,\"begin\":0}";
}

// Each test gets a fresh store from SetUp, then calls start() itself so that it can choose the
// options first. The server runs on thread_ while the test body talks to it through client(),
// post() and join(), and looks into store_ directly to check what was really saved. TearDown ends
// the server thread.
class HttpTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        const std::string reason = unavailableReason(GetParam());
        // A skip here leaves out the test body, but TearDown still runs, with server_ still null.
        if (!reason.empty()) GTEST_SKIP() << reason;
        const std::string target = freshTarget(GetParam());
        ASSERT_FALSE(target.empty());
        std::string error;
        store_ = openStore(target, error);
        ASSERT_TRUE(store_) << error;
    }

    // Must run before client(), which needs port_. The options come by value, and a log callback
    // set by the caller is replaced by the one that fills log_.
    void start(ServerOptions options = {})
    {
        // The callback runs on the server's threads, several of which may finish a request at
        // once, so log_ is changed only under the mutex.
        options.log = [this](const std::string& line) {
            std::lock_guard<std::mutex> lock(logMutex_);
            log_.push_back(line);
        };
        server_ = std::make_unique<GameServer>(*store_, options);
        // Port 0 lets the system pick a free port, so tests running side by side do not collide.
        // Binding happens before the thread starts, so port_ is known by the time start() returns.
        port_ = server_->bind("127.0.0.1", 0);
        ASSERT_GT(port_, 0);
        thread_ = std::thread([this] { server_->run(); });
    }

    void TearDown() override
    {
        // server_ is null when SetUp skipped or failed, and when a test has already stopped and
        // reset it; joining the thread a second time would throw. stop() has to come before
        // join(), which waits for run() to return.
        if (server_) {
            server_->stop();
            thread_.join();
        }
    }

    std::unique_ptr<httplib::Client> client()
    {
        auto c = std::make_unique<httplib::Client>("127.0.0.1", port_);
        c->set_connection_timeout(5, 0);
        c->set_read_timeout(5, 0);
        return c;
    }

    // Posts as the game does: its content type, a captured cookie line when it has one, then
    // the fixed second Cookie line.
    httplib::Result post(httplib::Client& c, const std::string& operation, const std::string& body,
                         const std::string& cookie = {})
    {
        httplib::Headers headers;
        // httplib::Headers accepts a repeated key, so the second emplace adds another Cookie line
        // and does not replace the first.
        if (!cookie.empty()) headers.emplace("Cookie", cookie);
        headers.emplace("Cookie", "application/x-www-form-urlencoded");
        return c.Post(("/gameserver/userc/" + operation).c_str(), headers, body, "application/x-www-form-urlencoded");
    }

    // Registers through the server and returns the code it issued.
    std::string join(httplib::Client& c, const std::string& name)
    {
        const auto res = post(c, "userOperate", registerBody(name));
        // The ASSERT macros return without a value and cannot be used in a function that returns a
        // string, so this checks with EXPECT and leaves by hand. Callers see an empty code on
        // failure.
        EXPECT_TRUE(res);
        if (!res) return {};
        std::smatch m;
        // The value of "3" is itself JSON packed into a string, hence the backslash before each
        // inner quote. Group 1 is the name, group 2 the 22-character code.
        const std::regex shape(
            R"(\{"1":"1","3":"\{\\"userName\\":\\"(.*)\\",\\"userCode\\":\\"([0-9A-Za-z]{22})\\"\}"\})");
        EXPECT_TRUE(std::regex_match(res->body, m, shape)) << res->body;
        // A match has three entries, the whole text and two groups; a failed match leaves m empty,
        // and reading its groups would give nothing useful.
        if (m.size() != 3) return {};
        EXPECT_EQ(m[1].str(), name);
        return m[2].str();
    }

    // Declared before server_ and so destroyed after it, because the server is built on a
    // reference to this store.
    std::unique_ptr<Store> store_;
    std::unique_ptr<GameServer> server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex logMutex_;
    std::vector<std::string> log_;
};

TEST_P(HttpTest, TheGamesMessagesGetItsAnswersByteForByte)
{
    start();
    auto c = client();

    // The sign-in at start: counted, never a success, and no cookie handed out.
    auto res = post(*c, "userOperate", registerBody("佚名"));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, R"({"1":"2","3":""})");
    EXPECT_FALSE(res->has_header("Set-Cookie"));
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(store_->anonymousSignIns(), 1);
    EXPECT_EQ(store_->playerCount(), 0);

    res = post(*c, "getNameBaseT", "jsonDataInput=");
    ASSERT_TRUE(res);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(res->body, m, std::regex(R"re(\{"1":"1","3":"(.*)"\})re"))) << res->body;
    const std::string suggested = m[1].str();
    EXPECT_TRUE(isValidName(suggested)) << suggested;
    // Suggesting a name does not reserve it; only the registration below takes it, after which the
    // same name is refused.
    EXPECT_EQ(store_->isNameTaken(suggested), false);

    const std::string code = join(*c, suggested);
    ASSERT_FALSE(code.empty());
    res = post(*c, "userOperate", registerBody(suggested));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, kFailure);

    // With a captured cookie line in front of the fixed one, as a later message would carry.
    res = post(*c, "userUPScore", uploadBody("佚名", "3", "1200", code), "sid=abc; ");
    ASSERT_TRUE(res);
    // The message carried 佚名, yet the answer names the player who owns the code. With one player
    // the record appears twice: first as the player's own, then as the whole board.
    EXPECT_EQ(res->body, R"({"1":"1","3":"[{\"userName\":\")" + suggested +
                             R"(\",\"userScore\":1200,\"userLevel\":3,\"topLevel\":1},{\"userName\":\")" + suggested +
                             R"(\",\"userScore\":1200,\"userLevel\":3,\"topLevel\":1}]"})");
    EXPECT_FALSE(res->has_header("Set-Cookie"));

    // A second player below the first: own record first with rank 2, then the board from rank 1.
    const std::string second = join(*c, "小明");
    res = post(*c, "userUPScore", uploadBody("小明", "1", "800", second));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, R"({"1":"1","3":"[{\"userName\":\"小明\",\"userScore\":800,\"userLevel\":1,\"topLevel\":2},)"
                         R"({\"userName\":\")" +
                             suggested +
                             R"(\",\"userScore\":1200,\"userLevel\":3,\"topLevel\":1},)"
                             R"({\"userName\":\"小明\",\"userScore\":800,\"userLevel\":1,\"topLevel\":2}]"})");

    res = c->Get("/health");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
}

// Each name is registered before the next one is asked for, so a suggestion that repeats a taken
// name would make join() fail. The final count of 100 confirms that every registration added a
// row.
TEST_P(HttpTest, EverySuggestedNameIsValidAndCanBeRegistered)
{
    start();
    auto c = client();
    for (int i = 0; i < 100; ++i) {
        const auto res = post(*c, "getNameBaseT", "jsonDataInput=");
        ASSERT_TRUE(res);
        std::smatch m;
        ASSERT_TRUE(std::regex_match(res->body, m, std::regex(R"re(\{"1":"1","3":"(.+)"\})re"))) << res->body;
        ASSERT_TRUE(isValidName(m[1].str())) << m[1].str();
        ASSERT_FALSE(join(*c, m[1].str()).empty());
    }
    EXPECT_EQ(store_->playerCount(), 100);
}

TEST_P(HttpTest, TheBoardLengthFollowsTheOption)
{
    ServerOptions options;
    options.topN = 2;
    start(options);
    auto c = client();
    // Three players with equal scores for a board of two: the last to upload ranks third and falls
    // off the board, but still gets its own record.
    const std::string a = join(*c, "甲"), b = join(*c, "乙"), d = join(*c, "丁");
    for (const auto& code : {a, b, d}) ASSERT_TRUE(post(*c, "userUPScore", uploadBody("x", "1", "5", code)));
    const auto res = post(*c, "userUPScore", uploadBody("x", "1", "5", d));
    ASSERT_TRUE(res);
    EXPECT_NE(res->body.find("topLevel\\\":3}"), std::string::npos) << res->body;
    // Counts records by their "topLevel" key, moving one character past each hit so that the
    // search goes on. One own record plus two board rows makes 3.
    size_t records = 0;
    for (size_t at = 0; (at = res->body.find("topLevel", at)) != std::string::npos; ++at) ++records;
    EXPECT_EQ(records, 3u) << res->body;
}

TEST_P(HttpTest, OversizedBodiesAndFloodsAreRefusedWithTheEnvelope)
{
    ServerOptions options;
    options.rate = 1;
    options.burst = 5;
    start(options);
    auto c = client();
    // The name alone fills kMaxBodyBytes, so the text around it pushes the body over the limit.
    const std::string big = "jsonDataInput={\"userName\":" + std::string(kMaxBodyBytes, 'a') + ",\"userPass\":0}";
    auto res = post(*c, "userOperate", big);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 413);
    EXPECT_EQ(res->body, kFailure);

    int refused = 0;
    for (int i = 0; i < 10; ++i) {
        res = post(*c, "getNameBaseT", "jsonDataInput=");
        ASSERT_TRUE(res);
        if (res->status == 429) {
            ++refused;
            EXPECT_EQ(res->body, kFailure);
        } else {
            EXPECT_EQ(res->status, 200);
        }
    }
    // The burst went through (the oversized one never reached the limiter); the rest waited.
    EXPECT_GE(refused, 4);
    EXPECT_LE(refused, 5);
    EXPECT_EQ(store_->playerCount(), 0);
}

TEST_P(HttpTest, OneLinePerRequestWithoutBodiesOrCodes)
{
    start();
    auto c = client();
    const std::string code = join(*c, "日志");
    ASSERT_TRUE(post(*c, "userUPScore", uploadBody("日志", "1", "10", code)));
    // Sends the code as part of the path. The prefix has 18 characters and the code 22, which
    // gives the 40 bytes expected in the log line in place of the path itself.
    ASSERT_TRUE(c->Post(("/gameserver/userc/" + code).c_str(), "x", "text/plain"));
    // A line is written after its answer has gone out; stopping waits for the workers.
    server_->stop();
    thread_.join();
    // With server_ null, TearDown does not stop and join again.
    server_.reset();
    std::lock_guard<std::mutex> lock(logMutex_);
    ASSERT_EQ(log_.size(), 3u);
    // Each worker writes its line after its answer has gone, so the lines may come in any order.
    for (const char* expected : {R"(POST /gameserver/userc/userOperate 200 [0-9.]+ms)",
                                 R"(POST /gameserver/userc/userUPScore 200 [0-9.]+ms)",
                                 R"(POST \(other path, 40 bytes\) 404 [0-9.]+ms)"}) {
        // The pattern must match the whole line. Three lines in total and one match for each of
        // three different patterns leave no room for an extra or repeated line.
        const std::regex line(expected);
        EXPECT_EQ(std::count_if(log_.begin(), log_.end(), [&](const std::string& l) { return std::regex_match(l, line); }),
                  1)
            << expected;
    }
    for (const auto& line : log_) {
        EXPECT_EQ(line.find(code), std::string::npos) << line;
        EXPECT_EQ(line.find("日志"), std::string::npos) << line;
    }
}

// Thousands of malformed, oversized and injected requests: every one is answered with a refusal,
// and what the players had is still there afterwards, with no rows added.
TEST_P(HttpTest, HostileTrafficIsRefusedAndChangesNothing)
{
    ServerOptions options;
    // No shape below expects a 429, so the limiter must let all of this traffic through.
    options.rate = 0;
    start(options);
    struct Player {
        std::string name, code;
        int64_t score, level;
    };
    // The last two names look like SQL but contain none of the forbidden characters and have at
    // most six characters, so they must register and be stored as plain text.
    std::vector<Player> players = {{"小明", "", 1200, 3}, {"' OR 1", "", 900, 2}, {"a;--", "", 50, 1}};
    {
        auto c = client();
        for (auto& p : players) {
            p.code = join(*c, p.name);
            ASSERT_FALSE(p.code.empty());
            const auto res =
                post(*c, "userUPScore", uploadBody("x", std::to_string(p.level), std::to_string(p.score), p.code));
            ASSERT_TRUE(res);
            ASSERT_EQ(res->body.substr(0, 9), R"({"1":"1",)");
        }
    }
    // Belongs to 小明, whose best score is 1200. Many shapes below send 99999 with this code, so one
    // wrongly accepted upload would show in the final check.
    const std::string realCode = players[0].code;

    // What to send and what must come back. The defaults describe the usual refusal: the failure
    // envelope under HTTP status 200, since most refusals are told by the body and not by the
    // status.
    struct Request {
        std::string method = "POST", path, body;
        int status = 200;
        std::string answer = kFailure;
    };
    using Shape = std::function<Request(std::mt19937&)>;
    // Returns n characters drawn from lo to hi, both included: 'a' to 'z' gives 97 + r() % 26.
    auto bytes = [](std::mt19937& r, size_t n, int lo, int hi) {
        std::string s;
        for (size_t i = 0; i < n; ++i)
            s += static_cast<char>(lo + static_cast<int>(r() % static_cast<unsigned>(hi - lo + 1)));
        return s;
    };
    const std::string op = "/gameserver/userc/";
    const char* const forbidden = "\"\\,:{}[]&=%+";
    // Each shape builds one request together with its expected answer. The threads share this list
    // but only read it; the randomness comes from the generator each caller passes in. The modulo
    // in a shape must equal the length of its list, so change both together.
    const std::vector<Shape> shapes = {
        // Random bytes to any operation.
        [&](std::mt19937& r) {
            const char* ops[] = {"userOperate", "userUPScore", "getNameBaseT"};
            return Request{"POST", op + ops[r() % 3], bytes(r, r() % 600, 0, 255)};
        },
        // A registration with a forbidden character somewhere in the name.
        [&](std::mt19937& r) {
            // One to four letters plus one forbidden character stay within the permitted length,
            // so the character alone must cause the refusal.
            std::string name = bytes(r, 1 + r() % 4, 'a', 'z');
            name.insert(r() % (name.size() + 1), 1, forbidden[r() % 12]);
            return Request{"POST", op + "userOperate", registerBody(name)};
        },
        // Names too long, in letters or in Chinese characters.
        [&](std::mt19937& r) {
            std::string name;
            // From 7 to 46 characters: six are accepted, as "' OR 1" above shows, so this starts
            // just past the limit.
            const size_t n = 7 + r() % 40;
            for (size_t i = 0; i < n; ++i)
                name += (r() % 2) ? std::string("飞") : std::string(1, 'a' + static_cast<char>(r() % 26));
            return Request{"POST", op + "userOperate", registerBody(name)};
        },
        // Not UTF-8: continuation bytes with no lead, or a control character inside.
        [&](std::mt19937& r) {
            return Request{"POST", op + "userOperate", registerBody(bytes(r, 1 + r() % 5, 0x80, 0xBF))};
        },
        [&](std::mt19937& r) {
            std::string name = "ab";
            // The control character, which may be zero, lands before, between or after the two
            // letters.
            name.insert(r() % 3, 1, static_cast<char>(r() % 32));
            return Request{"POST", op + "userOperate", registerBody(name)};
        },
        // Someone else's name, the sign-in name with spaces, and injections.
        [&](std::mt19937& r) {
            // 小明 is refused because it is already registered. The sign-in name with a space must
            // not count as a sign-in, or the total compared at the end would be too high.
            const std::string names[] = {"小明",
                                         " 佚名",
                                         "佚名 ",
                                         "'; DROP TABLE players; --",
                                         "a\",\"userCode\":\"b",
                                         "x' OR '1'='1",
                                         "</script>",
                                         "${jndi}",
                                         "%E5%B0%8F",
                                         "小明\"}",
                                         ""};
            return Request{"POST", op + "userOperate", registerBody(names[r() % 11])};
        },
        // Uploads for a real player with a score or level the game never sends.
        [&](std::mt19937& r) {
            const std::string values[] = {"-5",
                                          "1e9",
                                          "99999999999",
                                          "1200 ",
                                          "0x10",
                                          "",
                                          "9999999999999999999999",
                                          "1200;DELETE FROM players",
                                          "2147483648",
                                          "null",
                                          "\"1\""};
            // Only one of the two fields is bad. When it is the level, the score is 99999, which
            // would beat the stored 1200 if the upload were accepted.
            const bool scoreSide = r() % 2;
            const std::string v = values[r() % 11];
            return Request{"POST", op + "userUPScore",
                           scoreSide ? uploadBody("x", "1", v, realCode) : uploadBody("x", v, "99999", realCode)};
        },
        // Codes that are unknown, malformed or injected.
        [&](std::mt19937& r) {
            // The first is well formed but belongs to nobody. The others have 21 or 23 characters,
            // none at all, or the right length with a character that codes never contain.
            const std::string codes[] = {
                newUserCode(),        "x' OR '1'='1",          realCode.substr(0, 21), realCode + "A", "",
                std::string(22, '%'), realCode.substr(1) + "'"};
            return Request{"POST", op + "userUPScore", uploadBody("x", "1", "99999", codes[r() % 7])};
        },
        // Broken structure around otherwise good values.
        [&](std::mt19937& r) {
            std::string body = uploadBody("x", "1", "99999", realCode);
            // "jsonDataInput=" is 14 characters long, so index 14 is the opening brace: one
            // variant swaps it for a bracket, another appends a second object from there on.
            const std::string cuts[] = {body.substr(0, body.size() - 1),
                                        body.substr(1),
                                        "x=1&" + body,
                                        body + "&jsonDataInput=" + body,
                                        "jsonDataInput=%7B%22userName%22%3Aa%7D",
                                        body.substr(0, 14) + "[" + body.substr(15),
                                        body + body.substr(14),
                                        "jsonDataInput={\"userCode\":" + realCode + "}"};
            return Request{"POST", op + "userUPScore", cuts[r() % 8]};
        },
        // Too big to read.
        [&](std::mt19937& r) {
            return Request{"POST", op + "userOperate", registerBody(std::string(kMaxBodyBytes + 1 + r() % 3000, 'a')),
                           413};
        },
        // Wrong method or path.
        [&](std::mt19937& r) {
            const char* paths[] = {"userOperate", "userUPScore", "../etc/passwd", "getNameBaseT/x", ""};
            // Even a correct operation name gets 404 here, because the method is GET or PUT.
            return Request{(r() % 2) ? "GET" : "PUT", op + paths[r() % 5], "", 404};
        },
        [&](std::mt19937& r) {
            // Letters only, so the path can never contain the slash needed to reach an operation
            // under userc/.
            return Request{"POST", "/gameserver/" + bytes(r, 1 + r() % 30, 'a', 'z'), registerBody("小明"), 404};
        },
        // The sign-in itself, counted every time.
        [&](std::mt19937&) {
            // The only shape whose answer differs from kFailure, which is how the loop below
            // recognises and counts it.
            return Request{"POST", op + "userOperate", registerBody("佚名"), 200, R"({"1":"2","3":""})"};
        },
    };

    constexpr int kThreads = 4;
    constexpr int kPerThread = 2600;
    std::atomic<int> answered{0}, anonymous{0};
    // One list per thread, so adding to it needs no lock; the lists are read only after the join.
    std::vector<std::string> problems[kThreads];
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Fixed seeds, a different one per thread, make the order of shapes and the random
            // choices the same on each run.
            std::mt19937 rng(20260 + t);
            auto c = client();
            for (int i = 0; i < kPerThread; ++i) {
                const size_t shape = rng() % shapes.size();
                const Request q = shapes[shape](rng);
                // The second Cookie line is random printable text of up to 39 characters and must
                // have no effect on the answer.
                httplib::Headers headers = {{"Cookie", "application/x-www-form-urlencoded"},
                                            {"Cookie", bytes(rng, rng() % 40, 32, 126)}};
                httplib::Result res =
                    q.method == "POST"  ? c->Post(q.path.c_str(), headers, q.body, "application/x-www-form-urlencoded")
                    : q.method == "GET" ? c->Get(q.path.c_str(), headers)
                                        : c->Put(q.path.c_str(), headers, q.body, "text/plain");
                if (!res) {
                    problems[t].push_back("shape " + std::to_string(shape) + ": no answer");
                    continue;
                }
                ++answered;
                if (q.answer != kFailure) ++anonymous;
                if (res->status != q.status || res->body != q.answer) {
                    problems[t].push_back("shape " + std::to_string(shape) + ": " + std::to_string(res->status) + " " +
                                          res->body);
                }
            }
        });
    }
    for (auto& th : threads) th.join();
    for (const auto& list : problems) {
        // At most five problems per thread are printed, so one broken shape does not flood the
        // report.
        for (size_t i = 0; i < list.size() && i < 5; ++i) ADD_FAILURE() << list[i];
    }
    EXPECT_EQ(answered, kThreads * kPerThread);

    EXPECT_EQ(store_->playerCount(), static_cast<int64_t>(players.size()));
    EXPECT_EQ(store_->anonymousSignIns(), anonymous.load());
    auto c = client();
    const auto health = c->Get("/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    for (const auto& p : players) {
        Store::Board board;
        // Uploading a score of 0 serves as a read: it cannot beat the stored best, and the answer
        // brings back the player's own record. 小明 must still show 1200 at level 3.
        ASSERT_EQ(store_->uploadScore(p.code, 0, p.level, 50, board), Store::Result::Ok);
        EXPECT_EQ(board.own.name, p.name);
        EXPECT_EQ(board.own.score, p.score) << p.name;
        EXPECT_EQ(board.own.level, p.level) << p.name;
    }
}

// Runs every test above once per back-end and adds the back-end's name to the test name. One that
// is not available is skipped in SetUp.
INSTANTIATE_TEST_SUITE_P(Backends, HttpTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto& param) { return backendName(param.param); });

} // namespace
