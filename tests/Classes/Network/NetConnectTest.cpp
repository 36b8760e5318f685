// The client's side of the wire: bodies, header lines, the cookie, and answers of every shape.
#include "Classes/Network/NetConnect.h"
#include "Classes/Network/scoreT.h"
#include "Classes/Network/userT.h"
#include "engine/testing/Harness.h"

#include <gtest/gtest.h>

namespace {

// Exercises the client's text handling without a server: bodies are built, names and codes
// filtered, a cookie is lifted from raw header text and put into request lines, and JSON answers
// are unpacked into envelopes and records. The refusals share one pattern: an empty body, false or
// a null pointer, and the tests pin which inputs lead there. The cookie and the base URL are
// static in NetConnect, so they outlive a test. CookieTest therefore clears the cookie on both
// sides of each case, and the server test ends by setting an empty URL.
TEST(NetConnectBodies, TheMessagesAreFormattedByteForByte)
{
    // The name and the code go in without quotes, so the body has nothing to mark where a value
    // ends. That is why the next test insists on values that cannot contain a delimiter.
    EXPECT_EQ(NetConnect::scoreBody("佚名", 3, 1200, "Ab12"),
              "jsonDataInput={\"userName\":佚名,\"userLevel\":3,\"userScore\":1200,\"userCode\":Ab12,\"gameCode\":0,"
              "\"begin\":0}");
    EXPECT_EQ(NetConnect::userOperateBody("佚名"), "jsonDataInput={\"userName\":佚名,\"userPass\":0}");
    EXPECT_EQ(NetConnect::nameBody(), "jsonDataInput=");
}

// A refused value shows up as an empty body, so a caller can tell from the string alone that there
// is nothing to send.
TEST(NetConnectBodies, OnlyValuesThatStandBareAreSent)
{
    // The limit is six characters, not bytes: the six-character Chinese name takes 18 bytes and
    // passes, while the seven bytes of "abcdefg" do not. JSON delimiters, form characters such as
    // & and %, and control characters are refused. The last rows are malformed UTF-8: a byte that
    // can't start a character, a cut-off sequence, an overlong slash and a surrogate.
    const struct {
        const char* name;
        bool ok;
    } names[] = {
        {"小飞", true},
        {"abcdef", true},
        {"六个字的名字", true},
        {"a b", true},
        {"", false},
        {"七个字的名字啊", false},
        {"abcdefg", false},
        {"a\"b", false},
        {"a\\b", false},
        {"a,b", false},
        {"a:b", false},
        {"{a", false},
        {"a}", false},
        {"[a", false},
        {"a]", false},
        {"a&b", false},
        {"a=b", false},
        {"a%b", false},
        {"a+b", false},
        {"a\nb", false},
        {"a\rb", false},
        {"a\tb", false},
        {"a\x7f", false},
        {"a\xc2\x85", false},     // NEL
        {"a\xe2\x80\xa8", false}, // line separator
        {"\xff", false},
        {"\xc3", false},
        {"\xc0\xaf", false},
        {"\xed\xa0\x80", false}, // bad UTF-8
    };
    for (const auto& n : names) {
        SCOPED_TRACE(n.name);
        EXPECT_EQ(NetConnect::isSafeName(n.name), n.ok);
        // Both body builders must agree with isSafeName; a builder that skipped the check would
        // let a refused name reach the wire.
        EXPECT_EQ(NetConnect::userOperateBody(n.name).empty(), !n.ok);
        EXPECT_EQ(NetConnect::scoreBody(n.name, 1, 1, "abc").empty(), !n.ok);
    }
    // Codes are ASCII letters and digits, 1 to 64 of them. The row with the comma shows why: set
    // bare into the body, it would add a second userScore field.
    const struct {
        std::string code;
        bool ok;
    } codes[] = {
        {"abcXYZ0123456789abcdef", true},
        {"", false},
        {"ab,\"userScore\":99999", false},
        {"ab cd", false},
        {"ab-cd", false},
        {"代码", false},
        {std::string(64, 'a'), true},
        {std::string(65, 'a'), false},
    };
    for (const auto& c : codes) {
        SCOPED_TRACE(c.code);
        // The name is a valid one throughout, so an empty body can only come from the code.
        EXPECT_EQ(NetConnect::scoreBody("小飞", 1, 1, c.code).empty(), !c.ok);
    }
}

// The stored cookie is static and the first one wins, so one left over from another test would
// hide whatever the next test tries to store.
struct CookieTest : ::testing::Test {
    void SetUp() override { NetConnect::myCookies.clear(); }
    void TearDown() override { NetConnect::myCookies.clear(); }
};

TEST_F(CookieTest, TheCookieIsTheValueUpToItsFirstSeparatorAndNothingElse)
{
    // The value ends at a semicolon, a line break or the end of the text. The header name matches
    // in any case, and the space after the colon is optional. An empty value or one with control
    // characters stores nothing.
    const struct {
        const char* headers;
        const char* line;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nSet-Cookie: JSESSIONID=abc123; Path=/userc/\r\nX: y\r\n\r\n", "Cookie: JSESSIONID=abc123"},
        // No path attribute: the rest of the headers must not follow the value into our requests.
        {"HTTP/1.1 200 OK\r\nSet-Cookie: s=1\r\nContent-Length: 5\r\nX-Evil: 1\r\n\r\n", "Cookie: s=1"},
        {"HTTP/1.1 200 OK\nset-cookie:s=2\n\n", "Cookie: s=2"},
        {"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n", ""},
        {"HTTP/1.1 200 OK\r\nSet-Cookie: ; Path=/\r\n\r\n", ""},
        {"HTTP/1.1 200 OK\r\nSet-Cookie: a=\x01\x02\r\n\r\n", ""},
        {"HTTP/1.1 200 OK\r\nX-Note: Set-Cookie: a=b\r\n\r\n", ""}, // not a header of its own
        {"HTTP/1.1 200 OK\r\nSet-Cookie: s=3", "Cookie: s=3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.headers);
        // Needed in each round: a cookie already held is not replaced, so the second case would
        // still see abc123 from the first.
        NetConnect::myCookies.clear();
        NetConnect::getCookies(c.headers);
        EXPECT_EQ(NetConnect::myCookies, c.line);
        // A CR or LF inside a line would end it early and turn the remainder into a header of its
        // own.
        for (const std::string& line : NetConnect::requestHeaders())
            EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
    }
}

TEST_F(CookieTest, TheFirstCookieStaysAndGoesBetweenTheTwoFixedLines)
{
    using Lines = std::vector<std::string>;
    // With no cookie held, just the two fixed lines are sent. A held cookie is inserted between
    // them, not appended, so the order of the list matters in both comparisons.
    EXPECT_EQ(NetConnect::requestHeaders(),
              (Lines{"Content-Type: application/x-www-form-urlencoded", "Cookie: application/x-www-form-urlencoded"}));
    NetConnect::getCookies("HTTP/1.1 200 OK\r\nSet-Cookie: first=1; Path=/userc/\r\n\r\n");
    // This second answer changes nothing: first=1 is already held.
    NetConnect::getCookies("HTTP/1.1 200 OK\r\nSet-Cookie: second=2; Path=/userc/\r\n\r\n");
    EXPECT_EQ(NetConnect::requestHeaders(), (Lines{"Content-Type: application/x-www-form-urlencoded", "Cookie: first=1",
                                                   "Cookie: application/x-www-form-urlencoded"}));
}

TEST(NetConnectAnswers, EnvelopesOfTheWrongShapeAreFailures)
{
    // Field "1" is the status and "3" the payload, and both must be strings. Status "0" may come
    // without a payload, which then reads as empty; status "1" may not. Valid JSON that isn't an
    // object, such as 42, fails just like a web page or an empty answer.
    const struct {
        const char* body;
        bool ok;
        const char* status;
        const char* payload;
    } cases[] = {
        {R"({"1":"1","3":"[]"})", true, "1", "[]"},
        {R"({"1":"2","3":""})", true, "2", ""},
        {R"({"1":"0"})", true, "0", ""},
        {R"({"1":"1"})", false, "", ""},
        {R"({"1":1,"3":"x"})", false, "", ""},
        {R"({"1":"1","3":[1]})", false, "", ""},
        {R"({"1":"1","3":{}})", false, "", ""},
        {R"(["1","3"])", false, "", ""},
        {"42", false, "", ""},
        {"<html>sign in to the wifi</html>", false, "", ""},
        {"", false, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        std::string status, payload;
        ASSERT_EQ(NetConnect::readEnvelope(c.body, status, payload), c.ok);
        // The two outputs are compared only after success; what they hold after a failure is left
        // open.
        if (c.ok) {
            EXPECT_EQ(status, c.status);
            EXPECT_EQ(payload, c.payload);
        }
    }
    // Nested far past any answer: refused, not a stack overflow or an exception.
    std::string deep(100000, '[');
    std::string status, payload;
    EXPECT_FALSE(NetConnect::readEnvelope(deep, status, payload));
}

// An array is read whole or not at all: one element with a wrong type makes the entire result
// null. A missing field is no error, and a null name counts as missing.
TEST(NetConnectRecords, ScoreRecordsReadTheirFieldsOrRefuseWrongTypes)
{
    engine::Harness harness;
    auto board = scoreT::fromJsonArray(
        R"([{"userName":"小飞","userScore":1200,"userLevel":3,"topLevel":7},{"userScore":5},{"userName":null}])");
    ASSERT_NE(board, nullptr);
    ASSERT_EQ(board->size(), 3u);
    EXPECT_EQ((*board)[0]->getUserName().value_or("?"), "小飞");
    EXPECT_EQ((*board)[0]->getUserScore(), 1200);
    EXPECT_EQ((*board)[0]->getUserLevel(), 3);
    EXPECT_EQ((*board)[0]->getTopLevel(), 7);
    EXPECT_FALSE((*board)[1]->getUserName().has_value());
    EXPECT_EQ((*board)[1]->getUserScore(), 5);
    // Missing numbers read as 0, whereas a missing name stays distinguishable from an empty one.
    EXPECT_EQ((*board)[1]->getTopLevel(), 0);
    EXPECT_FALSE((*board)[2]->getUserName().has_value());

    // An empty board is a success, so it must differ from the null that marks a failure.
    auto empty = scoreT::fromJsonArray("[]");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->empty());

    // Among these are a JSON string that merely contains brackets, a number in quotes, a fraction,
    // and 99999999999, which exceeds a 32-bit int (at most 2147483647). None may be converted or
    // truncated into a score.
    for (const char* bad : {"{}", "\"[]\"", "not json", R"([{"userName":{"a":1}}])", R"([{"userScore":"31337"}])",
                            R"([{"topLevel":1.5}])", R"([{"userLevel":99999999999}])", R"([1])", R"([[]])"}) {
        EXPECT_EQ(scoreT::fromJsonArray(bad), nullptr) << bad;
    }
    EXPECT_EQ(scoreT::fromJson(R"({"userName":7})"), nullptr);

    scoreT* record = scoreT::fromJson(R"({"userName":"a","userScore":1})");
    ASSERT_NE(record, nullptr);
    Json::Value json = record->toJson();
    EXPECT_EQ(json["userName"].asString(), "a");
    EXPECT_EQ(json["userScore"].asInt(), 1);
    // An unset name is left out of the JSON altogether, not written as null or as an empty string.
    EXPECT_FALSE(scoreT::create()->toJson().isMember("userName"));
    harness.step();
}

TEST(NetConnectRecords, UserRecordsReadTheirStringsOrRefuseWrongTypes)
{
    engine::Harness harness;
    userT* user = userT::fromJson(R"({"userName":"小飞","userCode":"Ab12"})");
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->getUserName().value_or(""), "小飞");
    EXPECT_EQ(user->getUserCode().value_or(""), "Ab12");
    // Either string may be absent without the record being refused; only a present field of the
    // wrong type does that.
    userT* partial = userT::fromJson(R"({"userCode":"Ab12"})");
    ASSERT_NE(partial, nullptr);
    EXPECT_FALSE(partial->getUserName().has_value());
    EXPECT_FALSE(partial->toJson().isMember("userName"));
    for (const char* bad : {"[]", "1", "", R"({"userCode":12})", R"({"userName":["a"]})"})
        EXPECT_EQ(userT::fromJson(bad), nullptr) << bad;
    // A null pointer yields a null JSON value, so callers have one check for it.
    EXPECT_EQ(BaseBean::getJsonFromStr(nullptr).isNull(), true);
    harness.step();
}

TEST(NetConnectServer, TheBaseUrlIsHttpOrHttpsAndEndsInASlash)
{
    EXPECT_TRUE(NetConnect::setBaseUrl("https://127.0.0.1:8443/gameserver/userc"));
    EXPECT_EQ(NetConnect::getBaseUrl(), "https://127.0.0.1:8443/gameserver/userc/");
    EXPECT_TRUE(NetConnect::setBaseUrl("http://127.0.0.1:8080/gameserver/userc/"));
    // Wrong scheme, no scheme, a space in the path: each is refused, and the address accepted
    // before stays in force.
    for (const char* bad : {"ftp://127.0.0.1/", "127.0.0.1:8080", "http://127.0.0.1/a b/", "file:///etc/passwd"}) {
        EXPECT_FALSE(NetConnect::setBaseUrl(bad)) << bad;
        EXPECT_EQ(NetConnect::getBaseUrl(), "http://127.0.0.1:8080/gameserver/userc/");
    }
    // No server: nothing goes out.
    EXPECT_TRUE(NetConnect::setBaseUrl(""));
    // The body is a valid one, so the false result comes from the empty base URL and not from the
    // name.
    EXPECT_FALSE(NetConnect::__postData("userOperate", NetConnect::userOperateBody("佚名"), NetConnect::kTagSignIn,
                                        nullptr, [](engine::HttpResponse*) {}));
}

} // namespace
