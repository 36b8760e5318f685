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

// A new player through level 0, flown by the autopilot, which reads each page for a second and taps it on:
// every page the level's barriers call for is seen, and finishing the level passes the tutorial.
TEST_F(RecordedFlowTest, ANewPlayerReadsEveryPageAndFinishesTheTutorialLevel)
{
    Json::Value flow = play("--level 0 --difficulty easy --autopilot", "tutorial.json");
    EXPECT_EQ(flow["endReason"].asString(), "level completed") << err;
    EXPECT_EQ(flow["nextLevel"].asInt(), 1);
    const Json::Value& settings = flow["settings"];
    for (const char* key : {"blood", "jindu", "foodsay", "food", "sweetsay", "sweet", "net", "xunluo", "forg", "stream",
                            "sawangsay", "sawang", "shapesay", "shape", "Stealth", "test"})
        EXPECT_EQ(settings[key].asInt(), 1) << key;
}

// A challenge keeps level number 0 and may be easy, but it is no tutorial: no page, and the world moves on.
TEST_F(RecordedFlowTest, ChallengeOneOnEasyOpensNoTutorialPage)
{
    Json::Value flow = play("--challenge 1 --difficulty easy --autopilot --frames 2400", "challenge.json");
    const Json::Value& settings = flow["settings"];
    for (const char* key : {"blood", "jindu", "foodsay", "food"}) EXPECT_EQ(settings[key].asInt(), 0) << key;
    EXPECT_GT(flow["runPercent"].asDouble(), 5.0) << "the world stood still";
}

} // namespace
