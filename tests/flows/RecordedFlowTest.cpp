// Recorded flows played headless by the real binary: what a player does, frame by frame, and the
// summary of where it led.
#include "Classes/Data/CDataTools.h"
#include "Classes/Data/CPropertyItem.h"
#include "Classes/Data/UtilTools.h"
#include "engine/base/RefPtr.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/SettingsStore.h"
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

    // A returning player's data folder for run `name`, written by the game's own save code: settings
    // as a first launch leaves them, the tutorial passed or not, and the gems given.
    void preparePlayer(const std::string& name, bool tutorialDone, int gems)
    {
        engine::FileUtils& files = engine::FileUtils::getInstance();
        const std::string own = files.getWritablePath();
        files.setWritablePath(path(name + ".data"));
        engine::SettingsStore::getInstance().reload();
        engine::SettingsStore::getInstance().setIntegerForKey("ifp", 1);
        for (const char* key : {"ms", "es", "nl"}) UtilTools::setIntegerForKey(key, 1);
        UtilTools::setIntegerForKey("ln", 9);
        UtilTools::setIntegerForKey("test", tutorialDone ? 1 : 0);
        engine::RefPtr<CPropertyItem> item(CPropertyItem::create());
        CDataTools::getRoleData(item.get());
        item->m_uProperty.pHero->jewel = gems;
        ASSERT_TRUE(CDataTools::saveRoleDatas(item.get()));
        files.setWritablePath(own);
        engine::SettingsStore::getInstance().reload();
    }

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

// A new player at the hub: the preparation panel, begin, easy, chapter one: the tutorial level 0.
TEST_F(RecordedFlowTest, ANewPlayerGoesFromTheHubIntoTheTutorial)
{
    Json::Value flow = play("--input " FLOWS "hub-new-player-tutorial.txt --frames 760", "new.json");
    EXPECT_EQ(flow["scene"].asString(), "CMainGameScene");
    EXPECT_EQ(flow["level"].asInt(), 0);
    EXPECT_EQ(flow["difficulty"].asString(), "easy");
    EXPECT_EQ(flow["profile"][0]["xingdongli"].asInt(), 5) << "the tutorial costs no point";
}

// Past the tutorial: level 1 from the hub, a death, the revive declined, the results, back at the hub
// with the results' coins paid and one stamina point spent.
TEST_F(RecordedFlowTest, APlayerLosesLevelOneAndIsBackAtTheHubPaid)
{
    preparePlayer("lose.json", true, 0);
    Json::Value flow = play("--input " FLOWS "hub-level1-lose-back.txt --frames 1760", "lose.json");
    EXPECT_EQ(flow["scene"].asString(), "CMainMenuScene");
    EXPECT_EQ(flow["profile"][0]["xingdongli"].asInt(), 4);
    EXPECT_GT(flow["profile"][0]["coinmoney"].asInt(), 10000) << "the results paid coins";
    EXPECT_EQ(flow["settings"]["nl"].asInt(), 0) << "the hub's level";
    EXPECT_GT(flow["settings"]["xnc"].asInt(), 0) << "the game's score was settled";
}

// A challenge from the hub: paid in gems, no stamina point, the failure and the results, back at the hub.
TEST_F(RecordedFlowTest, AChallengeIsPaidInGemsAndLeadsBackToTheHub)
{
    preparePlayer("challenge.json", true, 12);
    Json::Value flow = play("--input " FLOWS "hub-challenge-lose-back.txt --frames 2360", "challenge.json");
    EXPECT_EQ(flow["scene"].asString(), "CMainMenuScene");
    EXPECT_EQ(flow["profile"][0]["jewel"].asInt(), 7);
    EXPECT_EQ(flow["profile"][0]["xingdongli"].asInt(), 5);
    EXPECT_GT(flow["profile"][0]["coinmoney"].asInt(), 10000);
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
    Json::Value flow = play("--challenge 1 --difficulty easy --autopilot --frames 2400", "challenge-easy.json");
    const Json::Value& settings = flow["settings"];
    for (const char* key : {"blood", "jindu", "foodsay", "food"}) EXPECT_EQ(settings[key].asInt(), 0) << key;
    EXPECT_GT(flow["runPercent"].asDouble(), 5.0) << "the world stood still";
}

} // namespace
