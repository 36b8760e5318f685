// The HTTP client against a real server on 127.0.0.1: round trips, failures, ownership and shut-down.
#include "engine/platform/HttpClient.h"
#include "engine/platform/HttpRequest.h"
#include "engine/platform/HttpResponse.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/FrameHooks.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/testing/Harness.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using engine::Harness;
using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResponse;
using engine::Ref;

/// What one request looked like when it reached the server.
struct Seen {
    std::string method;
    std::string path;
    std::string body;
    // A multimap keeps repeated header names apart, so two Cookie lines stay two entries; entries
    // with equal keys keep the order in which they were inserted.
    std::multimap<std::string, std::string> headers;
};

/// A cpp-httplib server on a free port of 127.0.0.1, run on its own thread for one test.
class LocalServer {
public:
    LocalServer()
    {
        m_server.Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
            // record() takes m_mutex itself, and std::mutex is not recursive, so handlers that
            // also wait on the mutex must call it before they lock.
            record(req);
            res.set_header("Set-Cookie", "sid=abc123; Path=/userc/");
            // The length 4 is needed because a constructor reading up to the first NUL would give
            // an empty string. A posted "x" comes back as "got:x" plus NUL, "e", "n", "d", nine
            // bytes in all, which shows whether the client keeps binary data.
            res.set_content("got:" + req.body + std::string("\0end", 4), "application/octet-stream");
        });
        m_server.Get("/status/500", [this](const httplib::Request& req, httplib::Response& res) {
            record(req);
            res.status = 500;
            res.set_content("boom", "text/plain");
        });
        m_server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(10000, 'b'), "text/plain");
        });
        m_server.Post("/slow", [this](const httplib::Request& req, httplib::Response& res) {
            record(req);
            // Sleeps until the test ends, so a client time-out is the only way out for the client.
            std::unique_lock<std::mutex> lock(m_mutex);
            // Waiting releases the mutex, so other handlers and seen() can go on meanwhile. The 20
            // seconds outlast the ten that stepUntil() waits, so a test whose time-out fails to
            // fire is noticed.
            m_wake.wait_for(lock, std::chrono::seconds(20), [this] { return m_stopping; });
            res.set_content("late", "text/plain");
        });
        // 8 MiB leaves ample room for the 1.5 MiB body of the large post test.
        m_server.set_payload_max_length(8u << 20);
        m_server.Post("/gate", [this](const httplib::Request& req, httplib::Response& res) {
            record(req);
            std::unique_lock<std::mutex> lock(m_mutex);
            // m_stopping ends the wait too; otherwise a test that never opens the gate would hold
            // up the destructor's join for up to 20 seconds.
            m_wake.wait_for(lock, std::chrono::seconds(20), [this] { return m_gateOpen || m_stopping; });
            res.set_content("through", "text/plain");
        });
        // The port is bound before the thread starts, so url() is valid as soon as the constructor
        // returns.
        port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
    }
    // The order matters: waiting handlers are woken first, then the listening loop is stopped, and
    // only then is the thread joined. The members the handlers use are destroyed after the join,
    // and destroying a thread that is still joinable would end the program.
    ~LocalServer()
    {
        {
            // The flag changes under the mutex so that a handler between testing its condition and
            // falling asleep cannot miss the wake-up.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        m_server.stop();
        m_thread.join();
    }

    /// Lets requests waiting at "/gate" through.
    void openGate()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // The gate is never closed again, so requests that reach it later pass straight
            // through.
            m_gateOpen = true;
        }
        m_wake.notify_all();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
    // Returns a copy taken under the lock, because server threads may append while the test is
    // reading.
    std::vector<Seen> seen()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_seen;
    }

    int port = -1;

private:
    void record(const httplib::Request& req)
    {
        Seen s{req.method, req.path, req.body, {}};
        for (const auto& [k, v] : req.headers) s.headers.emplace(k, v);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_seen.push_back(std::move(s));
    }

    httplib::Server m_server;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    bool m_gateOpen = false;
    std::vector<Seen> m_seen;
};

/// A port on 127.0.0.1 that was free a moment ago; bound but never listened on, so nobody answers there.
int unusedPort()
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed port field asks the kernel to choose a free port; getsockname() then reads back
    // which one it took.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    int port = -1;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
        port = ntohs(addr.sin_port);
    }
    ::close(fd);
    // Is -1 when binding or reading the address failed.
    return port;
}

/// What a callback saw, copied out of the response while it was alive.
struct Answer {
    // The starting values differ from what a failed transfer reports: status starts at -1 while
    // such a failure gives 0, so a 0 proves that the callback wrote it.
    bool called = false;
    bool succeeded = false;
    long status = -1;
    std::string body;
    std::string headers;
    std::string error;
    std::string tag;
    bool requestMatches = false;
    std::thread::id thread;
};

/// A requester whose member handles the answer, like a scene would; counts live instances.
class Requester : public Ref {
public:
    // The counters are static so that a test can still read them after the instance has been
    // deleted.
    static int alive;
    // Stays -1 until a callback runs, which lets a test tell "never called" from "called with no
    // instance left".
    static int aliveInCallback;
    static unsigned referencesInCallback;
    static bool succeeded;
    Requester() { ++alive; }
    ~Requester() override { --alive; }
    void onAnswer(HttpResponse* r)
    {
        aliveInCallback = alive;
        // Taken during the callback, this shows who still holds the object at that moment, before
        // the request lets go of its target.
        referencesInCallback = getReferenceCount();
        succeeded = r->isSucceeded();
    }
    // Statics outlive a single test, so each test calls this before creating its Requester.
    // Resetting while one is alive would let its destructor take the count to -1.
    static void resetCounts()
    {
        alive = 0;
        aliveInCallback = -1;
        referencesInCallback = 0;
        succeeded = false;
    }
};
int Requester::alive = 0;
int Requester::aliveInCallback = -1;
unsigned Requester::referencesInCallback = 0;
bool Requester::succeeded = false;

/// A harness, a server and a client of its own for each test.
class HttpClientTest : public ::testing::Test {
protected:
    // The test body has returned by now and its Answer objects are gone, while unanswered requests
    // still point at them. Shutting down drops those requests without calling back, so nothing
    // writes to the dead objects.
    void TearDown() override { client.shutdown(); }

    // Builds a request whose callback copies the response into `answer`, which must therefore
    // outlive the wait. No method is set, so the request goes out as the default POST; tests that
    // need GET set it themselves.
    HttpRequest* makeRequest(const std::string& url, Answer* answer, const std::string& tag = "T")
    {
        HttpRequest* r = HttpRequest::create();
        r->setUrl(url);
        r->setTag(tag);
        // There is no target to keep alive, hence the null. The request is captured as a plain
        // pointer, used only for the comparison below, so the callback does not hold its own
        // request.
        r->setResponseCallback(nullptr, [answer, r](HttpResponse* resp) {
            answer->called = true;
            answer->succeeded = resp->isSucceeded();
            answer->status = resp->getStatusCode();
            // Copying by range keeps NUL bytes that a C string copy would cut off.
            answer->body.assign(resp->getBody().begin(), resp->getBody().end());
            answer->headers.assign(resp->getHeaderBytes().begin(), resp->getHeaderBytes().end());
            answer->error = resp->getErrorText();
            answer->tag = resp->getTag();
            answer->requestMatches = resp->getRequest() == r;
            answer->thread = std::this_thread::get_id();
        });
        return r;
    }

    /// Steps frames (answers only arrive in frames) until `done` holds or ten seconds of wall time pass.
    template <class Pred>
    bool stepUntil(Pred done)
    {
        // The steady clock is not moved by changes to the system time, so the limit stays ten
        // seconds.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The condition is tested before the first step, so nothing runs if it already holds. On a
        // time-out the result is false, which lets the caller's ASSERT end the test instead of
        // hanging.
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            // The short sleep gives the worker and server threads time to get on, without spinning
            // through frames.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            h.step();
        }
        return true;
    }

    // Members are destroyed in reverse order: the client goes first, while the server and the
    // harness still exist.
    Harness h;
    LocalServer server;
    HttpClient client;
};

TEST_F(HttpClientTest, PostRoundTripDeliversBodyAndHeadersOnTheGameThread)
{
    Answer a;
    HttpRequest* r = makeRequest(server.url("/echo"), &a, "HTTP_MSG_GETSCORE");
    const std::string body = "jsonDataInput={\"userName\":佚名,\"userLevel\":3}";
    r->setBody(body);
    // Two lines with the same name must both arrive, in this order; neither may replace the other
    // or be merged with it.
    r->setHeaders({"Content-Type: application/x-www-form-urlencoded", "Cookie: sid=xyz",
                   "Cookie: application/x-www-form-urlencoded"});
    ASSERT_TRUE(client.send(r));
    // No frame has run since the send, so the answer cannot have been handed over and the request
    // still counts as pending.
    EXPECT_EQ(client.pendingCount(), 1u);

    ASSERT_TRUE(stepUntil([&] { return a.called; }));
    EXPECT_EQ(a.thread, std::this_thread::get_id());
    EXPECT_TRUE(a.succeeded) << a.error;
    EXPECT_EQ(a.status, 200);
    // Comparing against the full length, NUL included, shows that the body was neither cut short
    // nor converted.
    EXPECT_EQ(a.body, "got:" + body + std::string("\0end", 4));
    // The header bytes hold the status line as well as the header lines, each with its original
    // line ending.
    EXPECT_NE(a.headers.find("HTTP/1.1 200"), std::string::npos) << a.headers;
    EXPECT_NE(a.headers.find("Set-Cookie: sid=abc123; Path=/userc/\r\n"), std::string::npos) << a.headers;
    EXPECT_EQ(a.error, "");
    EXPECT_EQ(a.tag, "HTTP_MSG_GETSCORE");
    EXPECT_TRUE(a.requestMatches);
    EXPECT_EQ(client.pendingCount(), 0u);

    std::vector<Seen> seen = server.seen();
    // An ASSERT, because the lines below index the first element.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].body, body);
    EXPECT_EQ(seen[0].headers.find("Content-Type")->second, "application/x-www-form-urlencoded");
    std::vector<std::string> cookies;
    for (auto [it, end] = seen[0].headers.equal_range("Cookie"); it != end; ++it) cookies.push_back(it->second);
    EXPECT_EQ(cookies, (std::vector<std::string>{"sid=xyz", "application/x-www-form-urlencoded"}));
}

TEST_F(HttpClientTest, LargePostBodyArrivesWholeWithoutWaitingForContinue)
{
    Answer a;
    HttpRequest* r = makeRequest(server.url("/echo"), &a);
    std::string body(1536 * 1024, '\0');
    // The i / 251 term keeps the pattern from repeating every 256 bytes: index 0 gives 0, while
    // index 256 gives 1792 + 1, whose low byte is 1. A block that is lost, doubled or shifted
    // therefore shows up in the comparison.
    for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 7 + i / 251);
    // Passed with its size because the pattern contains NUL bytes.
    r->setBody(body.data(), body.size());
    r->setHeaders({"Content-Type: application/octet-stream"});  // the server caps form bodies at 8 KiB
    ASSERT_TRUE(client.send(r));
    ASSERT_TRUE(stepUntil([&] { return a.called; }));
    EXPECT_TRUE(a.succeeded) << a.error;
    std::vector<Seen> seen = server.seen();
    ASSERT_EQ(seen.size(), 1u);
    // Compared inside EXPECT_TRUE so that a failure prints the size rather than 1.5 MiB of binary
    // data.
    EXPECT_TRUE(seen[0].body == body) << "server got " << seen[0].body.size() << " bytes";
    // curl adds "Expect: 100-continue" to large posts by default and then waits for the server's
    // go-ahead; the header's absence shows that this is turned off.
    EXPECT_EQ(seen[0].headers.count("Expect"), 0u);
}

TEST_F(HttpClientTest, FailuresAreReportedThroughTheCallback)
{
    // A port that was free a moment ago: nobody listens there.
    int closedPort = unusedPort();
    struct Case {
        const char* name;
        std::string url;
        HttpRequest::Method method;
        std::vector<std::string> headers;
        // 0 stands for an exchange that ended without any HTTP status.
        long statusCode;
        // Searched for as a substring: "onnect" fits both "Connect" and "connect", and an empty
        // string fits any text, leaving only the check that there is some error text.
        const char* errorPart;
    };
    const Case cases[] = {
        {"HTTP error status", server.url("/status/500"), HttpRequest::Method::Get, {}, 500, "500"},
        {"refused connection", "http://127.0.0.1:" + std::to_string(closedPort) + "/x", HttpRequest::Method::Post,
         {}, 0, "onnect"},
        {"no URL", "", HttpRequest::Method::Post, {}, 0, "no URL"},
        {"not a URL", "::::", HttpRequest::Method::Post, {}, 0, ""},
        {"other scheme", "ftp://127.0.0.1:" + std::to_string(server.port) + "/", HttpRequest::Method::Get, {}, 0,
         ""},
        {"header with line break", server.url("/echo"), HttpRequest::Method::Post, {"X-A: 1\r\nX-B: 2"}, 0,
         "line break"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Answer a;
        HttpRequest* r = makeRequest(c.url, &a);
        r->setMethod(c.method);
        r->setHeaders(c.headers);
        // Even a request without a URL is accepted here; its failure arrives later through the
        // callback, not through the return value.
        ASSERT_TRUE(client.send(r));
        ASSERT_TRUE(stepUntil([&] { return a.called; }));
        EXPECT_FALSE(a.succeeded);
        EXPECT_EQ(a.status, c.statusCode);
        EXPECT_FALSE(a.error.empty());
        EXPECT_NE(a.error.find(c.errorPart), std::string::npos) << a.error;
        EXPECT_EQ(a.thread, std::this_thread::get_id());
    }
    // Only the error status reached the server: a request with a broken header line is never sent.
    EXPECT_EQ(server.seen().size(), 1u);
}

TEST_F(HttpClientTest, ErrorStatusKeepsTheServersBody)
{
    Answer a;
    HttpRequest* r = makeRequest(server.url("/status/500"), &a);
    r->setMethod(HttpRequest::Method::Get);
    client.send(r);
    ASSERT_TRUE(stepUntil([&] { return a.called; }));
    // A status of 500 counts as a failure although the transfer itself completed, and the body
    // remains readable so a caller can show the server's explanation.
    EXPECT_FALSE(a.succeeded);
    EXPECT_EQ(a.body, "boom");
}

TEST_F(HttpClientTest, ServerSlowerThanTheTimeOutIsAFailure)
{
    Answer a;
    HttpRequest* r = makeRequest(server.url("/slow"), &a);
    r->setConnectTimeoutMs(5000);
    // Connecting to the local server takes far less than 300 ms, so it is the overall limit that
    // ends this request while the handler is still waiting.
    r->setTimeoutMs(300);
    client.send(r);
    ASSERT_TRUE(stepUntil([&] { return a.called; }));
    EXPECT_FALSE(a.succeeded);
    EXPECT_EQ(a.status, 0);
    EXPECT_NE(a.error.find("timed out"), std::string::npos) << a.error;
}

TEST_F(HttpClientTest, ConnectTimeOutIsSeparateFromTheOverallOne)
{
    // A listener whose accept queue is full: the kernel drops further handshakes, so connecting hangs.
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // A backlog of 0 keeps the accept queue as short as the kernel allows, and accept() is never
    // called to empty it.
    ASSERT_EQ(::listen(listener, 0), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    std::vector<int> fillers;
    for (int i = 0; i < 3; ++i) {
        // Non-blocking, because a connect that finds the queue full would otherwise stall the loop
        // itself.
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        fillers.push_back(fd);
    }
    // Gives the kernel time to finish the handshakes that fit, so the queue is full before the
    // client tries.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

    Answer a;
    HttpRequest* r = makeRequest("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/", &a);
    // With 300 ms against 8000 ms, the connect limit runs out long before the overall one.
    r->setConnectTimeoutMs(300);
    r->setTimeoutMs(8000);
    client.send(r);
    bool answered = stepUntil([&] { return a.called; });
    // The sockets are closed before the ASSERT, since a failing one returns from the test at once
    // and would leak them.
    for (int fd : fillers) ::close(fd);
    ::close(listener);
    ASSERT_TRUE(answered);
    EXPECT_FALSE(a.succeeded);
    // curl words it differently by timing ("Failed to connect ...: Timeout was reached",
    // "Connection timeout after ..."); either way it is the connect phase, not the whole exchange.
    std::string error = a.error;
    // The cast to unsigned char is required: std::tolower is undefined for negative values, which
    // a plain char can hold.
    for (char& c : error) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_NE(error.find("connect"), std::string::npos) << a.error;
    EXPECT_NE(error.find("timeout"), std::string::npos) << a.error;
}

TEST_F(HttpClientTest, DefaultTimeOutAppliesToRequestsThatSetNone)
{
    // The request sets no limit of its own, so this default has to end it. Without it the handler
    // would hold the answer past the ten seconds of stepUntil().
    client.setDefaultTimeoutMs(300);
    Answer a;
    client.send(makeRequest(server.url("/slow"), &a));
    ASSERT_TRUE(stepUntil([&] { return a.called; }));
    EXPECT_FALSE(a.succeeded);
    EXPECT_NE(a.error.find("timed out"), std::string::npos) << a.error;
}

TEST_F(HttpClientTest, AnswerPastTheSizeLimitFails)
{
    // "/big" sends 10000 bytes, ten times this limit.
    client.setMaxResponseBytes(1000);
    Answer a;
    HttpRequest* r = makeRequest(server.url("/big"), &a);
    r->setMethod(HttpRequest::Method::Get);
    client.send(r);
    ASSERT_TRUE(stepUntil([&] { return a.called; }));
    EXPECT_FALSE(a.succeeded);
    EXPECT_NE(a.error.find("larger than 1000 bytes"), std::string::npos) << a.error;
    // Whatever part of the body is handed over may not go past the limit either.
    EXPECT_LE(a.body.size(), 1000u);
}

TEST_F(HttpClientTest, RequestsInFlightTogetherEachGetTheirOwnAnswer)
{
    // One slow request must not hold back the others.
    Answer slow;
    HttpRequest* s = makeRequest(server.url("/slow"), &slow, "slow");
    // Longer than the ten seconds stepUntil() may take, so this request can neither be answered
    // nor time out while the others are being waited for.
    s->setTimeoutMs(15000);
    client.send(s);

    // Sized once and never grown: the callbacks hold pointers to its elements, which a
    // reallocation would leave dangling.
    std::vector<Answer> answers(5);
    for (std::size_t i = 0; i < answers.size(); ++i) {
        HttpRequest* r = makeRequest(server.url("/echo"), &answers[i], "tag" + std::to_string(i));
        r->setBody("n=" + std::to_string(i));
        client.send(r);
    }
    // A callback may send the next message itself.
    Answer chained;
    HttpRequest* first = HttpRequest::create();
    first->setUrl(server.url("/echo"));
    first->setBody("first");
    // Captures locals by reference, which is fine only because the test waits for the chained
    // answer before it returns.
    first->setResponseCallback(nullptr, [&](HttpResponse*) {
        HttpRequest* next = makeRequest(server.url("/echo"), &chained, "chained");
        next->setBody("second");
        client.send(next);
    });
    client.send(first);

    // Waiting for the chained answer covers the first request too, as only its callback sends the
    // second.
    ASSERT_TRUE(stepUntil([&] {
        for (const Answer& a : answers) if (!a.called) return false;
        return chained.called;
    }));
    EXPECT_FALSE(slow.called);
    for (int i = 0; i < 5; ++i) {
        const Answer& a = answers[static_cast<std::size_t>(i)];
        EXPECT_TRUE(a.succeeded);
        EXPECT_EQ(a.tag, "tag" + std::to_string(i));
        EXPECT_EQ(a.body, "got:n=" + std::to_string(i) + std::string("\0end", 4));
    }
    EXPECT_EQ(chained.body, "got:second" + std::string("\0end", 4));
    EXPECT_EQ(client.pendingCount(), 1u);  // only the slow one
}

TEST_F(HttpClientTest, RequesterIsKeptAliveUntilItsAnswerIsHandled)
{
    Requester::resetCounts();
    // The creating reference makes 1, and the request's hold on its target makes 2; the release
    // below brings it back to 1.
    auto* requester = new Requester();
    HttpRequest* r = HttpRequest::create();
    r->setUrl(server.url("/echo"));
    r->setResponseCallback(requester, [requester](HttpResponse* resp) { requester->onAnswer(resp); });
    client.send(r);
    requester->release();  // the scene leaves the stage: only the request holds it now
    // Emptying the pool drops any reference it holds to the request, so from here on the client
    // has to keep the request alive, and the request its target.
    engine::AutoreleasePool::current().drain();
    EXPECT_EQ(Requester::alive, 1);

    // The count reaches 0 only when the request releases its target, so this waits for both the
    // callback and the release.
    ASSERT_TRUE(stepUntil([&] { return Requester::alive == 0; }));
    EXPECT_EQ(Requester::aliveInCallback, 1);
    // The one reference left during the callback is the request's, so the release has to come
    // after the callback returns.
    EXPECT_EQ(Requester::referencesInCallback, 1u);
    EXPECT_TRUE(Requester::succeeded);
}

/// A scene that sends a message and handles the answer in a member, as the online screens do.
class AskingScene : public engine::Scene {
public:
    static int alive;
    static bool answeredOffStage;
    AskingScene() { ++alive; }
    ~AskingScene() override { --alive; }
    void ask(HttpClient& client, const std::string& url)
    {
        HttpRequest* r = HttpRequest::create();
        r->setUrl(url);
        r->setTag("HTTP_MSG_LIXIANZHUCE");
        // The scene is passed twice for different reasons: as the target it is retained, while the
        // captured `this` is a plain pointer that relies on that hold.
        r->setResponseCallback(this, [this](HttpResponse* resp) { httpCallback(resp); });
        client.send(r);
    }
    void httpCallback(HttpResponse* resp)
    {
        // Three conditions share one flag: the scene is off the stage, the request succeeded, and
        // the tag came back unchanged.
        answeredOffStage = !isRunning() && resp->isSucceeded() && resp->getTag() == "HTTP_MSG_LIXIANZHUCE";
    }
};
int AskingScene::alive = 0;
bool AskingScene::answeredOffStage = false;

TEST_F(HttpClientTest, SceneReplacedWhileItsRequestIsInFlightIsCalledBackThenFreed)
{
    AskingScene::alive = 0;
    AskingScene::answeredOffStage = false;
    auto* asking = new AskingScene();
    asking->init();
    // Hands the creating reference to the pool, so the test itself owns none and must not release
    // the scene.
    asking->autorelease();
    h.runScene(asking);
    // "/gate" holds back the answer, so the scene is sure to be replaced before its callback can
    // run.
    asking->ask(client, server.url("/gate"));
    h.runScene(engine::Scene::create());
    h.step(2);
    // The pointer may still be used here only because the pending request retains the scene.
    EXPECT_FALSE(asking->isRunning());
    EXPECT_EQ(AskingScene::alive, 1);  // off the stage, held only by its request

    server.openGate();
    ASSERT_TRUE(stepUntil([&] { return AskingScene::alive == 0; }));
    EXPECT_TRUE(AskingScene::answeredOffStage);
}

TEST_F(HttpClientTest, RequestLetsGoOfItsTargetOnceAnswered)
{
    Requester::resetCounts();
    auto* requester = new Requester();
    HttpRequest* r = HttpRequest::create();
    r->setUrl(server.url("/echo"));
    r->setResponseCallback(requester, [requester](HttpResponse* resp) { requester->onAnswer(resp); });
    client.send(r);
    // One reference is the test's own, the other the request's.
    EXPECT_EQ(requester->getReferenceCount(), 2u);
    // Waits for the callback rather than for alive to reach 0, since the test's own reference
    // keeps the object in existence here.
    ASSERT_TRUE(stepUntil([&] { return Requester::aliveInCallback == 1; }));
    EXPECT_EQ(Requester::referencesInCallback, 2u);
    // stepUntil() returns after a whole frame, so the request has already dropped its hold by now.
    EXPECT_EQ(requester->getReferenceCount(), 1u);
    requester->release();
    EXPECT_EQ(Requester::alive, 0);
}

TEST_F(HttpClientTest, ShutDownDropsPendingRequestsWithoutCallingBack)
{
    Requester::resetCounts();
    auto* requester = new Requester();
    HttpRequest* r = HttpRequest::create();
    r->setUrl(server.url("/slow"));
    r->setResponseCallback(requester, [requester](HttpResponse* resp) { requester->onAnswer(resp); });
    client.send(r);
    requester->release();
    engine::AutoreleasePool::current().drain();
    // Wait until the transfer is really in flight on the worker.
    ASSERT_TRUE(stepUntil([&] { return server.seen().size() == 1; }));

    // The "/slow" handler is still waiting, so the shut-down has to abandon a transfer that is
    // under way.
    client.shutdown();
    EXPECT_TRUE(client.isShutDown());
    EXPECT_EQ(client.pendingCount(), 0u);
    EXPECT_EQ(Requester::alive, 0);  // released...
    EXPECT_EQ(Requester::aliveInCallback, -1);  // ...and never called back
    h.step(3);

    // Later sends are refused and let go of their target at once.
    auto* late = new Requester();
    bool called = false;
    HttpRequest* again = HttpRequest::create();
    again->setUrl(server.url("/echo"));
    // The request takes its hold here, raising the count to 2; the refused send must bring it back
    // to 1.
    again->setResponseCallback(late, [&called](HttpResponse*) { called = true; });
    EXPECT_FALSE(client.send(again));
    EXPECT_EQ(late->getReferenceCount(), 1u);
    late->release();
    h.step(3);
    EXPECT_FALSE(called);
}

TEST_F(HttpClientTest, AnswersComeFromTheFrameHooksAndAClientTakesItsHookAlong)
{
    // The client needs no director: whoever runs the frame hooks on the game thread gets the answers.
    Answer a;
    client.send(makeRequest(server.url("/echo"), &a));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!a.called && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // Runs the hooks directly instead of through h.step(), so the director's frame count stays
        // at 0 as checked below.
        engine::FrameHooks::runAll();
    }
    ASSERT_TRUE(a.called);
    EXPECT_TRUE(a.succeeded) << a.error;
    EXPECT_EQ(a.thread, std::this_thread::get_id());
    EXPECT_EQ(engine::Director::getInstance()->getTotalFrames(), 0u);

    // Includes the hook of the fixture's own client, so only the change is compared, not an
    // absolute number.
    std::size_t before = engine::FrameHooks::count();
    {
        HttpClient other;
        EXPECT_EQ(engine::FrameHooks::count(), before + 1);
    }
    EXPECT_EQ(engine::FrameHooks::count(), before);
    h.step(2);  // a hook left behind would call into the freed client here
}

TEST_F(HttpClientTest, SharedClientWorksLikeAnyOther)
{
    Answer a;
    HttpClient* shared = HttpClient::getInstance();
    ASSERT_EQ(shared, HttpClient::getInstance());
    HttpRequest* r = makeRequest(server.url("/echo"), &a);
    // The shared client outlives this test's server; a kept-alive connection would hold the server's
    // shut-down until its idle time-out.
    r->setHeaders({"Connection: close"});
    shared->send(r);
    ASSERT_TRUE(stepUntil([&] { return a.called; }));
    EXPECT_TRUE(a.succeeded) << a.error;
}

// Drives a request by hand, without client or server, to check what deliver() does on its own.
TEST(HttpRequest, CallbackRunsOnceAndTargetIsReleasedAfterIt)
{
    Requester::resetCounts();
    auto* target = new Requester();
    HttpRequest* r = HttpRequest::create();
    // This extra reference keeps the request valid past the drain below, until the test releases
    // it.
    r->retain();
    int calls = 0;
    r->setResponseCallback(target, [&](HttpResponse*) {
        ++calls;
        EXPECT_EQ(Requester::alive, 1);
    });
    // The request now holds the only reference, so the target must survive until the callback has
    // run.
    target->release();
    EXPECT_EQ(r->getTarget(), target);
    HttpResponse* resp = HttpResponse::create(r);
    r->deliver(resp);
    // The second delivery must do nothing: the first has already cleared the callback and released
    // the target.
    r->deliver(resp);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Requester::alive, 0);
    EXPECT_EQ(r->getTarget(), nullptr);
    EXPECT_FALSE(r->hasCallback());
    engine::AutoreleasePool::current().drain();
    r->release();
}

} // namespace
