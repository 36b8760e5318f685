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

// Pause, home: the fresh game that follows plays exactly as a game started at the moment of the tap.
TEST_F(RecordedFlowTest, PauseThenHomeStartsTheLevelAfresh)
{
    const int frames = 900;
    const int homeTapped = 312; // the input's last event
    Json::Value flow =
        play("--level 3 --difficulty easy --input " FLOWS "pause-home-easy3.txt --frames " + std::to_string(frames),
             "flow.json");
    Json::Value fresh =
        play("--level 3 --difficulty easy --frames " + std::to_string(frames - homeTapped), "fresh.json");

    EXPECT_EQ(flow["scene"].asString(), "CMainGameScene") << "a run, not an empty screen";
    EXPECT_EQ(flow["endReason"].asString(), "frames");
    EXPECT_EQ(flow["level"].asInt(), 3) << "the same level";
    EXPECT_GT(flow["distance"].asInt(), 0) << "the fresh run scrolls";
    EXPECT_EQ(flow["distance"].asInt(), fresh["distance"].asInt()) << "counted from 0, not from the paused run";
    EXPECT_EQ(flow["runPercent"].asDouble(), fresh["runPercent"].asDouble());
    EXPECT_EQ(flow["score"].asInt(), fresh["score"].asInt());
    // Each game start pays its stamina point: the paused one and the fresh one.
    ASSERT_TRUE(flow["profile"].isArray() && fresh["profile"].isArray());
    EXPECT_EQ(flow["profile"][0]["xingdongli"].asInt(), fresh["profile"][0]["xingdongli"].asInt() - 1);
}

} // namespace
