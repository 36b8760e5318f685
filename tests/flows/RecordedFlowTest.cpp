// Recorded flows played headless by the real binary: what a player does, frame by frame, and the
// summary of where it led.
#include "Classes/Data/Base64.h"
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

    // Writes a save file (base64 of its JSON text) into the data folder of flow `name`.
    void prepare(const std::string& name, const std::string& file, const std::string& json) const
    {
        std::system(("mkdir -p " + path(name + ".data")).c_str());
        std::ofstream(path(name + ".data/") + file) << SaveData(json);
    }
    Json::Value saved(const std::string& name, const std::string& file) const
    {
        std::ifstream in(path(name + ".data/") + file);
        std::stringstream ss;
        ss << in.rdbuf();
        Json::Value root;
        Json::CharReaderBuilder builder;
        std::string errors;
        std::istringstream text(ParseData(ss.str()));
        EXPECT_TRUE(Json::parseFromStream(builder, text, &root, &errors)) << file << ": " << errors;
        return root;
    }

    // Plays `args` headless with no display; the summary, with stderr in `err`.
    Json::Value play(const std::string& args, const std::string& name)
    {
        std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY TZ=UTC " FLYFEAST_BINARY " --headless " + args + " --summary " +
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

// The hub's attribute and task dialogs: a level-up and a step bought, a finished task collected once.
TEST_F(RecordedFlowTest, AttributesAndTasksFromTheHub)
{
    prepare("hub.json", "data.json", R"([{"level":1,"coinmoney":10000,"jewel":3,"leavesPoint":0,"xingdongli":5,)"
                                     R"("maxLefe":200,"lefe":200,"quality":51,"recoverPower":50,"keepPower":10,)"
                                     R"("autoControl":236,"fEatSpeed":5}])");
    // Today's tasks (headless runs see 2026-01-01): the second, 1500 m, is flown.
    prepare("hub.json", "task.json", R"([{"firstFlag":8,"firstJewel":3,"twoFlag":1,"twoJewel":1720,)"
                                     R"("threeFlag":9,"threeJewel":0,"year":2026,"month":1,"day":1}])");
    Json::Value flow = play("--input " FLOWS "attributes-and-tasks.txt --frames 200", "hub.json");
    EXPECT_EQ(flow["scene"].asString(), "CMainMenuScene");
    ASSERT_TRUE(flow["profile"].isArray());
    const Json::Value& hero = flow["profile"][0];
    EXPECT_EQ(hero["level"].asInt(), 2);
    EXPECT_EQ(hero["coinmoney"].asInt(), 9900);
    EXPECT_EQ(hero["leavesPoint"].asInt(), 4);
    EXPECT_EQ(hero["maxLefe"].asInt(), 204);
    EXPECT_EQ(hero["jewel"].asInt(), 5) << "two gems, once";
    EXPECT_EQ(hero["xingdongli"].asInt(), 5);
    // The collected bit is in the file, and no other task waits: the reward badge has gone.
    Json::Value tasks = saved("hub.json", "task.json");
    EXPECT_EQ(tasks[0]["twoFlag"].asInt(), 1 | 16);
    EXPECT_EQ(tasks[0]["firstFlag"].asInt(), 8);
    EXPECT_EQ(tasks[0]["year"].asInt(), 2026);
}

} // namespace
