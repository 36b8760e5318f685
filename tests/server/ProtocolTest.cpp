// The wire format byte for byte: what the game posts, what the server answers, which names and
// codes are allowed.

#include "server/Protocol.h"
#include "server/Codes.h"

#include <gtest/gtest.h>

#include <set>

using namespace flyfeast::server;

namespace {

// Checks the text layer between game and server without a network or a database: request bodies
// are parsed into fields, names and numbers are validated, and answers are built as exact strings.
// The parser does no decoding or checking of values, so the name and count rules are what stands
// between a raw field and its use. The answers nest, with a player record or score array placed as
// an escaped string inside an envelope. Player codes are tested last, for shape and for repeats.
TEST(ParseBody, ReadsTheGamesBodiesLiterally)
{
    const auto upload = parseBody("jsonDataInput={\"userName\":佚名,\"userLevel\":3,\"userScore\":1200,\"userCode\":"
                                  "Ab12,\"gameCode\":0,\"begin\":0}");
    ASSERT_TRUE(upload);
    const Fields expected = {{"userName", "佚名"}, {"userLevel", "3"}, {"userScore", "1200"},
                             {"userCode", "Ab12"}, {"gameCode", "0"},  {"begin", "0"}};
    EXPECT_EQ(*upload, expected);
    // No form decoding: '+' and "%20" stay as they are, so the name checks see them.
    const auto plus = parseBody("jsonDataInput={\"userName\":a+b%20,\"userPass\":0}");
    ASSERT_TRUE(plus);
    EXPECT_EQ(plus->at("userName"), "a+b%20");
    // A value may be empty, and may hold anything but a comma.
    const auto empty = parseBody("jsonDataInput={\"userName\":,\"userPass\":x:y}");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->at("userName"), "");
    EXPECT_EQ(empty->at("userPass"), "x:y");
    // A body with nothing after the equals sign, or with empty braces, parses to an empty set of
    // fields. That differs from a refusal, which gives no value.
    EXPECT_EQ(parseBody("jsonDataInput="), Fields{});
    EXPECT_EQ(parseBody("jsonDataInput={}"), Fields{});
}

TEST(ParseBody, RefusesEverythingElse)
{
    // These cover a missing or misspelled prefix, text before it, a brace missing on either side,
    // keys that are unquoted, empty or contain a quote, a pair without a colon, a repeated key and
    // stray commas.
    const char* const bodies[] = {
        "",
        "jsonDataInput",
        "jsondatainput={\"userName\":a}",
        "x=1&jsonDataInput={\"userName\":a}",
        "jsonDataInput=\"userName\":a",
        "jsonDataInput={\"userName\":a",
        "jsonDataInput=\"userName\":a}",
        "jsonDataInput={userName:a}",
        "jsonDataInput={\"userName\"}",
        "jsonDataInput={\"\":a}",
        "jsonDataInput={\"user\"Name\":a}",
        "jsonDataInput={\"userName\":a,\"userName\":b}",
        "jsonDataInput={\"userName\":a,}",
        "jsonDataInput={,}",
        "jsonDataInput={",
    };
    for (const char* body : bodies) EXPECT_FALSE(parseBody(body)) << body;
}

TEST(Names, Table)
{
    struct Case {
        // A std::string rather than a char pointer, so the case with a zero byte in the middle
        // keeps its full three bytes.
        std::string name;
        bool valid;
    };
    // Length is counted in code points, at most six, not in bytes. The refused punctuation
    // includes the characters that delimit fields on the wire. Some literals are split in two
    // because a hex escape would otherwise take the following b as one more digit.
    const Case cases[] = {
        {"小明", true},
        {"a", true},
        {"飞虫飞虫飞虫", true}, // six code points, 18 bytes
        {"abcdef", true},
        {"a b", true},    // inner space is fine
        {"' OR 1", true}, // stored as data, never as SQL
        {"😀😀", true},     // four-byte sequences
        {"", false},
        {"abcdefg", false},
        {"飞虫飞虫飞虫飞", false},
        {"佚名", false},
        {" 小明", false},
        {"小明 ", false},
        {"小明\u3000", false},
        {"a\"b", false},
        {"a\\b", false},
        {"a,b", false},
        {"a:b", false},
        {"a{b", false},
        {"a}b", false},
        {"a[b", false},
        {"a]b", false},
        {"a&b", false},
        {"a=b", false},
        {"a%b", false},
        {"a+b", false},
        {std::string("a\0b", 3), false},
        {"a\nb", false},
        {"a\tb", false},
        {"a\x7f"
         "b",
         false},
        {"a\xc2\x85"
         "b",
         false},
        {"a\u2028b", false},
        {"\xff", false},             // not UTF-8
        {"\xe5\xb0", false},         // cut short
        {"\xc0\xaf", false},         // overlong '/'
        {"\xed\xa0\x80", false},     // a surrogate
        {"\xf4\x90\x80\x80", false}, // past U+10FFFF
        {"a\x80", false},            // a lone continuation byte
    };
    for (const auto& c : cases) EXPECT_EQ(isValidName(c.name), c.valid) << '"' << c.name << '"';
}

TEST(Counts, OnlyPlainNonNegativeNumbersThatFit)
{
    EXPECT_EQ(parseCount("0"), 0);
    EXPECT_EQ(parseCount("1200"), 1200);
    // The largest signed 32-bit value still passes, and one more is refused below.
    EXPECT_EQ(parseCount("2147483647"), 2147483647);
    // The last entry is a digit outside ASCII, which must not count as a number.
    for (const char* bad : {"", "-1", "+1", " 1", "1 ", "1e3", "0x10", "2147483648", "99999999999", "1.5", "١"}) {
        EXPECT_FALSE(parseCount(bad)) << bad;
    }
}

TEST(Answers, EnvelopeArrayAndRecordAreExactText)
{
    EXPECT_EQ(failureEnvelope(), R"({"1":"0","3":""})");
    EXPECT_EQ(envelope("1", "飞飞0001"), R"({"1":"1","3":"飞飞0001"})");
    EXPECT_EQ(userRecordText("小明", "Ab12"), R"({"userName":"小明","userCode":"Ab12"})");
    // The record's own quotes are escaped when it goes into the envelope, so the client parses
    // JSON twice.
    EXPECT_EQ(envelope("1", userRecordText("小明", "Ab12")),
              R"({"1":"1","3":"{\"userName\":\"小明\",\"userCode\":\"Ab12\"}"})");
    const ScoreRecord own{"小明", 1200, 3, 7};
    // The caller's own record comes first even when the board is empty, so the array has at least
    // one entry.
    EXPECT_EQ(scoreArrayText(own, {}), R"([{"userName":"小明","userScore":1200,"userLevel":3,"topLevel":7}])");
    EXPECT_EQ(scoreArrayText(own, {{"甲", 9000, 9, 1}, {"乙", 8000, 2, 2}}),
              R"([{"userName":"小明","userScore":1200,"userLevel":3,"topLevel":7},)"
              R"({"userName":"甲","userScore":9000,"userLevel":9,"topLevel":1},)"
              R"({"userName":"乙","userScore":8000,"userLevel":2,"topLevel":2}])");
    // Whatever a name holds, it stays inside its string.
    EXPECT_EQ(jsonQuote("a\"b\\c\n\x01"), R"("a\"b\\c\n\u0001")");
}

TEST(Codes, LettersAndDigitsLongAndNeverRepeated)
{
    std::set<std::string> seen;
    std::set<char> characters;
    for (int i = 0; i < 20000; ++i) {
        const std::string code = newUserCode();
        ASSERT_EQ(code.size(), kCodeLength);
        ASSERT_TRUE(isCodeShape(code)) << code;
        characters.insert(code.begin(), code.end());
        // insert reports false for a value already in the set, so a repeated code stops the test
        // here.
        ASSERT_TRUE(seen.insert(code).second) << code;
    }
    // 440,000 draws from 62 characters reach every one of them; a narrower alphabet would not.
    EXPECT_EQ(characters.size(), 62u);
    // The entry made of nothing but the letter A can fail only on its length. Two others contain a
    // character that is neither letter nor digit.
    for (const char* bad :
         {"", "short", "AAAAAAAAAAAAAAAAAAAAA-", "AAAAAAAAAAAAAAAAAAAAAAA", "AAAAAAAAAAAAAAAAAAAA'1"}) {
        EXPECT_FALSE(isCodeShape(bad)) << bad;
    }
}

} // namespace
