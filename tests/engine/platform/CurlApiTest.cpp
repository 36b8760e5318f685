// libcurl opened by name when the first HTTP client is made.
#include "engine/platform/CurlApi.h"

#include <gtest/gtest.h>

namespace {

using engine::CurlApi;

// Loads libcurl at run time into a table of function pointers and checks the outcome. One test
// uses the copy shared by the process, and the others load private tables from chosen lists of
// names, to see how failures are reported and that a later name can still serve.
TEST(CurlApi, TheSystemsLibraryLoadsWithEveryEntryPoint)
{
    std::string error;
    const CurlApi* api = CurlApi::shared(&error);
    ASSERT_NE(api, nullptr) << error;
    EXPECT_EQ(error, "");
    EXPECT_NE(api->easy_setopt, nullptr);
    EXPECT_NE(api->multi_poll, nullptr);
    EXPECT_EQ(CurlApi::shared(), api) << "one copy for the process";
    // A call through the table reaches the real library.
    EXPECT_STREQ(api->easy_strerror(CURLE_OK), "No error");
}

TEST(CurlApi, NamesThatCannotServeAreAllReportedAndNothingIsBound)
{
    // Each case pairs the names to try with fragments the error must contain; the last one expects
    // both names to be reported.
    const struct {
        std::vector<std::string> names;
        std::vector<std::string> said;
    } cases[] = {
        {{}, {"no library named"}},
        {{"libno-such-curl.so.9"}, {"libno-such-curl.so.9: "}},
        // A library that opens but is not libcurl.
        {{"libz.so.1"}, {"libz.so.1 lacks curl_global_init"}},
        {{"libno-such-curl.so.9", "libz.so.1"}, {"libno-such-curl.so.9: ", "; libz.so.1 lacks"}},
    };
    for (const auto& c : cases) {
        // A fresh table for each case means that a pointer bound by an earlier case cannot hide a
        // mistake here.
        CurlApi api;
        std::string error;
        EXPECT_FALSE(api.load(c.names, error));
        for (const std::string& part : c.said) EXPECT_NE(error.find(part), std::string::npos) << error;
        EXPECT_EQ(api.easy_init, nullptr);
        EXPECT_EQ(api.multi_cleanup, nullptr);
    }
}

TEST(CurlApi, TheFirstNameThatServesIsTaken)
{
    CurlApi api;
    std::string error;
    // The missing name goes first, so load has to get past a failure before it reaches the default
    // names.
    std::vector<std::string> names = {"libno-such-curl.so.9"};
    for (const std::string& n : CurlApi::defaultNames()) names.push_back(n);
    ASSERT_TRUE(api.load(names, error)) << error;
    EXPECT_NE(api.global_init, nullptr);
    EXPECT_EQ(error, "") << "the names tried first are no failure once one serves";
}

} // namespace
