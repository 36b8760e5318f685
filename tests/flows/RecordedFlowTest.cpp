// Recorded flows played headless by the real binary: what a player does, frame by frame, and the
// summary of where it led.
#include "engine/testing/Harness.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct RecordedFlowTest : ::testing::Test {
    engine::Harness harness; // for its private folder
    std::string err;

    std::string path(const std::string& name) const { return harness.writableDir() + name; }

    // Plays `args` headless with no display; the summary, with stderr in `err`.
    Json::Value play(const std::string& args, const std::string& name)
    {
        std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY " FLYFEAST_BINARY " --headless " + args + " --summary " +
                          path(name) + " --data-dir " + path(name + ".data") + " 2>" + path("err.txt");
        int status = std::system(cmd.c_str());
        std::ifstream errors(path("err.txt"));
        std::stringstream ss;
        ss << errors.rdbuf();
        err = ss.str();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd << "\n" << err;
        std::ifstream in(path(name));
        Json::Value root;
        Json::CharReaderBuilder builder;
        std::string parseErrors;
        EXPECT_TRUE(Json::parseFromStream(builder, in, &root, &parseErrors)) << name << ": " << parseErrors;
        return root;
    }
};

// Pause, home: the player is at the hub, with the point the paused game cost spent.
TEST_F(RecordedFlowTest, PauseThenHomeLeadsToTheHub)
{
    Json::Value flow = play("--level 3 --difficulty easy --input " FLOWS "pause-home-easy3.txt --frames 400", "flow.json");
    EXPECT_EQ(flow["scene"].asString(), "CMainMenuScene") << "the hub, not an empty screen";
    EXPECT_EQ(flow["endReason"].asString(), "frames");
    ASSERT_TRUE(flow["profile"].isArray());
    EXPECT_EQ(flow["profile"][0]["xingdongli"].asInt(), 4);
}

} // namespace
