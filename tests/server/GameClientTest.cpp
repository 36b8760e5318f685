// The server as the game meets it: its messages sent by the engine's own HTTP client (libcurl),
// with the game's headers, 5 s time-outs and the base URL the desktop host passes with --server.

#include "TestBackends.h"

#include "engine/platform/HttpClient.h"
#include "engine/platform/HttpRequest.h"
#include "engine/platform/HttpResponse.h"
#include "engine/testing/Harness.h"
#include "server/GameServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <thread>

using namespace flyfeast::server;
using namespace flyfeast::server::testing;

namespace {

struct Answer {
    bool called = false;
    bool succeeded = false;
    long status = 0;
    std::string body;
    std::string headers;
};

class GameClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        store_ = openStore(freshFolder() + "/scores.sqlite", error);
        ASSERT_TRUE(store_) << error;
        server_ = std::make_unique<GameServer>(*store_, ServerOptions{});
        const int port = server_->bind("127.0.0.1", 0);
        ASSERT_GT(port, 0);
        thread_ = std::thread([this] { server_->run(); });
        base_ = "http://127.0.0.1:" + std::to_string(port) + "/gameserver/userc/";
    }

    void TearDown() override
    {
        client_.shutdown();
        if (server_) {
            server_->stop();
            thread_.join();
        }
    }

    // One message as the game builds it: URL = base + operation, POST, the three header lines.
    Answer send(const std::string& operation, const std::string& body)
    {
        Answer answer;
        engine::HttpRequest* r = engine::HttpRequest::create();
        r->setUrl(base_ + operation);
        r->setMethod(engine::HttpRequest::Method::Post);
        r->setBody(body);
        r->setHeaders({"Content-Type: application/x-www-form-urlencoded", "Cookie: application/x-www-form-urlencoded"});
        r->setConnectTimeoutMs(5000);
        r->setTimeoutMs(10000);
        r->setTag(operation);
        r->setResponseCallback(nullptr, [&answer](engine::HttpResponse* resp) {
            answer.called = true;
            answer.succeeded = resp->isSucceeded();
            answer.status = resp->getStatusCode();
            answer.body.assign(resp->getBody().begin(), resp->getBody().end());
            answer.headers.assign(resp->getHeaderBytes().begin(), resp->getHeaderBytes().end());
        });
        EXPECT_TRUE(client_.send(r));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!answer.called && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            harness_.step();
        }
        EXPECT_TRUE(answer.called) << operation;
        return answer;
    }

    engine::Harness harness_;
    engine::HttpClient client_;
    std::unique_ptr<Store> store_;
    std::unique_ptr<GameServer> server_;
    std::thread thread_;
    std::string base_;
};

TEST_F(GameClientTest, AFirstStartARegistrationAndALaterStart)
{
    // First start: the sign-in only. It succeeds as HTTP (so the game counts as online) and carries no cookie.
    Answer a = send("userOperate", "jsonDataInput={\"userName\":佚名,\"userPass\":0}");
    EXPECT_TRUE(a.succeeded);
    EXPECT_EQ(a.body, R"({"1":"2","3":""})");
    EXPECT_EQ(a.headers.find("Set-Cookie"), std::string::npos) << a.headers;

    a = send("getNameBaseT", "jsonDataInput=");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(a.body, m, std::regex(R"re(\{"1":"1","3":"(.+)"\})re"))) << a.body;
    const std::string name = m[1].str();

    a = send("userOperate", "jsonDataInput={\"userName\":" + name + ",\"userPass\":0}");
    ASSERT_TRUE(std::regex_search(a.body, m, std::regex(R"(userCode\\":\\"([0-9A-Za-z]{22})\\")"))) << a.body;
    const std::string code = m[1].str();

    // A later start: the upload first (the stored name is sent bare and ignored), then the sign-in.
    a = send("userUPScore", "jsonDataInput={\"userName\":" + name +
                                ",\"userLevel\":3,\"userScore\":1200,\"userCode\":" + code +
                                ",\"gameCode\":0,\"begin\":0}");
    EXPECT_TRUE(a.succeeded);
    EXPECT_EQ(a.body, R"({"1":"1","3":"[{\"userName\":\")" + name +
                          R"(\",\"userScore\":1200,\"userLevel\":3,\"topLevel\":1},{\"userName\":\")" + name +
                          R"(\",\"userScore\":1200,\"userLevel\":3,\"topLevel\":1}]"})");
    a = send("userOperate", "jsonDataInput={\"userName\":佚名,\"userPass\":0}");
    EXPECT_EQ(a.body, R"({"1":"2","3":""})");
    EXPECT_EQ(store_->anonymousSignIns(), 2);
    EXPECT_EQ(store_->playerCount(), 1);
}

} // namespace
