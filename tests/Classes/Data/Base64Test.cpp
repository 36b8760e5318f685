// Base64 as save files and settings store it, and the decoder's early stops.
#include "Classes/Data/Base64.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
    std::string in;
    std::string out;
};

TEST(Base64, EncodesGroupsAndPadsRemaindersOfOneAndTwoBytes)
{
    const Case cases[] = {
        {"", ""},          {"f", "Zg=="},         {"fo", "Zm8="},          {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"42", "NDI="},
        {std::string("\xff\xfe\x00\x80", 4), "//4AgA=="},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SaveData(c.in), c.out) << "input of " << c.in.size() << " bytes";
        EXPECT_EQ(ParseData(c.out), c.in) << c.out;
    }
    EXPECT_EQ(SaveData(nullptr, 0), "");
}

TEST(Base64, EveryByteValueRoundTrips)
{
    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    for (std::size_t cut = 0; cut < 3; ++cut) {
        std::string bytes = all.substr(cut);
        std::string text = SaveData(bytes);
        EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
                  std::string::npos);
        EXPECT_EQ(ParseData(text), bytes);
    }
}

TEST(Base64, DecodingStopsAtPaddingOrAForeignCharacter)
{
    const Case cases[] = {
        {"Zm9vYmFy", "foobar"},
        {"Zm9v=YmFy", "foo"},     // text after the first "=" is ignored
        {"Zm9v YmFy", "foo"},     // a blank ends the data
        {"Zm9v\nYmFy", "foo"},    // so does a line break
        {"Zm9vYmFy\n", "foobar"}, // a trailing newline costs nothing
        {"Zm9v*", "foo"},
        {"Zm8", "fo"},            // a last group of three characters gives two bytes
        {"Zg", "f"},              // of two, one byte
        {"Zm9vY", "foo"},         // a lone last character carries no whole byte
        {"=Zm9v", ""},
        {"", ""},
        {"\xc3\xa9Zm9v", ""},     // non-ASCII is outside the alphabet
    };
    for (const Case& c : cases) EXPECT_EQ(ParseData(c.in), c.out) << "decoding \"" << c.in << "\"";
}

} // namespace
