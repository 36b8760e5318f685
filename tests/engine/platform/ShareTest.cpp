// Sharing through the installed sharer: where relative pictures are looked for, what is refused
// before any host sees it, and that the host's answer is the game's answer.
#include "engine/platform/Share.h"

#include "engine/base/Log.h"
#include "engine/platform/RecordingSharer.h"
#include "engine/testing/Harness.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using engine::RecordingSharer;
using engine::Share;

// Gives each test a writable folder with one picture in it, and collects log lines so a test can
// check both what was said and that nothing was said.
class ShareTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a test shares it. The bytes are plain text, as these tests need a file that exists, not
        // one that decodes.
        std::ofstream(harness.writableDir() + "shot.jpg") << "picture";
        engine::setLogSink([this](const std::string& line) { logLines.push_back(line); });
    }
    void TearDown() override
    {
        // The sink captured `this`, so leaving it installed would let a later log line write into
        // a destroyed fixture. The sharer is global too and would carry over into the next test.
        engine::setLogSink(nullptr);
        Share::setSharer(nullptr);
    }
    std::string logged() const
    {
        std::string all;
        for (const std::string& l : logLines) all += l + "\n";
        return all;
    }

    engine::Harness harness;
    std::vector<std::string> logLines;
};

TEST_F(ShareTest, ThePictureReachesTheSharerByItsAbsolutePathWithItsText)
{
    RecordingSharer& sharer = RecordingSharer::install();
    EXPECT_EQ(Share::getSharer(), &sharer);
    const std::string full = harness.writableDir() + "shot.jpg";
    // A relative name is the writable folder's, like the screenshot the game saved there.
    for (const std::string& given : {std::string("shot.jpg"), full}) {
        EXPECT_TRUE(Share::share(given, "我的分数")) << given;
    }
    ASSERT_EQ(sharer.requests().size(), 2u);
    for (const RecordingSharer::Request& r : sharer.requests()) {
        EXPECT_EQ(r.imagePath, full);
        EXPECT_EQ(r.text, "我的分数");
    }
    // A share that succeeds logs nothing.
    EXPECT_EQ(logLines.size(), 0u) << logged();
}

TEST_F(ShareTest, TheSharersRefusalIsTheGamesFailure)
{
    RecordingSharer& sharer = RecordingSharer::install(false);
    EXPECT_FALSE(Share::share("shot.jpg", ""));
    sharer.setAnswer(true);
    EXPECT_TRUE(Share::share("shot.jpg", ""));
    // The refused request is counted too, which shows that the false came from the sharer's answer
    // and not from an earlier check.
    EXPECT_EQ(sharer.requests().size(), 2u);
}

TEST_F(ShareTest, NoPictureOrNoSharerFailsWithALogLineAndAsksNoHost)
{
    struct Case {
        const char* what;
        std::string picture;
        bool installed;
        const char* logSays;
    };
    // Each row fails for one reason only. The folder row shows that a path which merely exists is
    // not enough.
    const Case cases[] = {
        {"no sharer installed", "shot.jpg", false, "nothing to share"},
        {"a picture that was never saved", "missing.jpg", true, "no picture at"},
        {"a folder, not a picture", harness.writableDir(), true, "no picture at"},
        {"no name at all", "", true, "no picture named"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, a line logged by an earlier case could satisfy the search below.
        logLines.clear();
        Share::setSharer(nullptr);
        RecordingSharer* sharer = c.installed ? &RecordingSharer::install() : nullptr;
        EXPECT_FALSE(Share::share(c.picture, "text"));
        // The refusal must come before the sharer is asked, so it has recorded no request.
        if (sharer) {
            EXPECT_TRUE(sharer->requests().empty());
        }
        EXPECT_NE(logged().find(c.logSays), std::string::npos) << logged();
    }
}

} // namespace
