// The desktop's share: the player learns where the screenshot is, on standard output and in the log.
#include "platform/desktop/DesktopSharer.h"

#include "engine/base/Log.h"
#include "engine/platform/Share.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/testing/Harness.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using engine::DesktopSharer;

// Both the log sink and the sharer are set through static or free functions rather than on the
// fixture, so TearDown has to clear them or they would carry over into the next test.
struct DesktopSharerTest : ::testing::Test {
    engine::Harness harness;
    std::vector<std::string> logLines;

    void SetUp() override
    {
        engine::setLogSink([this](const std::string& line) { logLines.push_back(line); });
    }
    void TearDown() override
    {
        // The sink captures this fixture, so it must go before the fixture is destroyed.
        engine::setLogSink(nullptr);
        // A sharer installed by a test writes to that test's local stream, which is already gone
        // when TearDown runs.
        engine::Share::setSharer(nullptr);
    }
};

TEST_F(DesktopSharerTest, TheGamesScreenshotIsAnnouncedWithItsAbsolutePath)
{
    std::ostringstream out;
    engine::Share::setSharer(std::make_unique<DesktopSharer>(out));
    harness.runScene(engine::Scene::create());
    ASSERT_TRUE(engine::RenderTexture::saveScene("screenshot.jpg"));
    EXPECT_TRUE(engine::Share::share("screenshot.jpg", ""));
    const std::string line = "share: screenshot saved at " + harness.writableDir() + "screenshot.jpg";
    // The stream's copy ends in a newline, the logged one does not; with an empty text no brackets
    // follow the path.
    EXPECT_EQ(out.str(), line + "\n");
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_EQ(logLines[0], line);
}

TEST_F(DesktopSharerTest, ARelativePathIsMadeAbsoluteAndTheTextFollows)
{
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    std::ostringstream out;
    DesktopSharer sharer(out);
    // "." and "shots/.." drop out, leaving the working directory plus "/shot.png".
    EXPECT_TRUE(sharer.share("./shots/../shot.png", "第 3 关"));
    EXPECT_EQ(out.str(), "share: screenshot saved at " + std::string(cwd) + "/shot.png (第 3 关)\n");
}

TEST_F(DesktopSharerTest, AnOutputThatCannotBeWrittenIsAFailure)
{
    std::ostringstream out;
    // With badbit set each insertion fails, which stands in for a broken standard output.
    out.setstate(std::ios::badbit);
    DesktopSharer sharer(out);
    EXPECT_FALSE(sharer.share("/tmp/shot.png", ""));
    EXPECT_EQ(logLines.size(), 1u) << "the log still says where the picture is";
}

} // namespace
