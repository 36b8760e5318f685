// Recorded flows played headless by the real binary: what a player does, frame by frame, and the
// summary of where it led.
#include "Classes/Data/Base64.h"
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
#include <filesystem>
#include <fstream>
#include <sstream>
#include <set>
#include <string>
#include <vector>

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

    // A returning player's data folder for run `name`, written by the game's own save code: settings
    // as a first launch leaves them with the comic seen, the tutorial passed or not, and the gems given.
    void preparePlayer(const std::string& name, bool tutorialDone, int gems)
    {
        engine::FileUtils& files = engine::FileUtils::getInstance();
        const std::string own = files.getWritablePath();
        files.setWritablePath(path(name + ".data"));
        engine::SettingsStore::getInstance().reload();
        engine::SettingsStore::getInstance().setIntegerForKey("ifp", 1);
        engine::SettingsStore::getInstance().setIntegerForKey("isnc", 1);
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
    Json::Value flow = play("--input " FLOWS "attributes-and-tasks.txt --frames 880", "hub.json");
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

// A new player at the hub: the preparation panel, begin, easy, chapter one: the tutorial level 0.
TEST_F(RecordedFlowTest, ANewPlayerGoesFromTheHubIntoTheTutorial)
{
    Json::Value flow = play("--input " FLOWS "hub-new-player-tutorial.txt --frames 880", "new.json");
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
    Json::Value flow = play("--input " FLOWS "hub-level1-lose-back.txt --frames 1880", "lose.json");
    EXPECT_EQ(flow["scene"].asString(), "CMainMenuScene");
    EXPECT_EQ(flow["profile"][0]["xingdongli"].asInt(), 4);
    EXPECT_GT(flow["profile"][0]["coinmoney"].asInt(), 10000) << "the results paid coins";
    EXPECT_EQ(flow["settings"]["nl"].asInt(), 0) << "the hub's level";
    EXPECT_GT(flow["settings"]["xnc"].asInt(), 0) << "the game's score was settled";
}

// Without a pointer: the keyboard alone and the game pad alone take a player from the hub through
// the dialogs into level 1, steer, pause and resume, decline the revive and come back from the results.
TEST_F(RecordedFlowTest, KeysAndPadAloneGoFromTheHubThroughALevelAndBack)
{
    for (const char* flowFile : {"keyboard-level1-pause-lose-back.txt", "pad-level1-pause-lose-back.txt"}) {
        SCOPED_TRACE(flowFile);
        const std::string name = std::string(flowFile) + ".json";
        preparePlayer(name, true, 0);
        Json::Value flow = play(std::string("--input " FLOWS) + flowFile + " --frames 2000", name);
        EXPECT_EQ(flow["scene"].asString(), "CMainMenuScene");
        EXPECT_EQ(flow["level"].asInt(), 1) << "chapter one on easy was pressed";
        EXPECT_EQ(flow["difficulty"].asString(), "easy");
        EXPECT_FALSE(flow["paused"].asBool()) << "the pause was resumed";
        EXPECT_EQ(flow["profile"][0]["xingdongli"].asInt(), 4) << "one game, one point";
        EXPECT_GT(flow["profile"][0]["coinmoney"].asInt(), 10000) << "the results paid coins";
        EXPECT_GT(flow["settings"]["xnc"].asInt(), 0) << "the game's score was settled";
    }
}

// The tutorial's pages turn with Enter as with a tap anywhere: nothing to focus on them.
TEST_F(RecordedFlowTest, EnterTurnsTheTutorialsPages)
{
    Json::Value flow = play("--level 0 --difficulty easy --input " FLOWS "keyboard-tutorial-pages.txt --frames 1500",
                            "pages.json");
    for (const char* page : {"blood", "jindu", "foodsay", "food"}) EXPECT_EQ(flow["settings"][page].asInt(), 1) << page;
}

// A challenge from the hub: paid in gems, no stamina point, the failure and the results, back at the hub.
TEST_F(RecordedFlowTest, AChallengeIsPaidInGemsAndLeadsBackToTheHub)
{
    preparePlayer("challenge.json", true, 12);
    Json::Value flow = play("--input " FLOWS "hub-challenge-lose-back.txt --frames 2480", "challenge.json");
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
                            "sawangsay", "sawang", "shapesay", "shape", "Stealth", "guankousay", "water", "test"})
        EXPECT_EQ(settings[key].asInt(), 1) << key;
}

// A recorded new player through level 0: each page opens once, in the order the level brings
// its kinds, and finishing the level passes the tutorial.
TEST_F(RecordedFlowTest, ARecordedNewPlayerSeesEveryPageOnceInOrderAndFinishesTheTutorial)
{
    Json::Value flow =
        play("--level 0 --difficulty easy --input " FLOWS "new-player-tutorial.txt", "recorded-tutorial.json");
    EXPECT_EQ(flow["endReason"].asString(), "level completed") << err;
    EXPECT_EQ(flow["level"].asInt(), 0);
    EXPECT_EQ(flow["nextLevel"].asInt(), 1);
    const std::vector<std::string> order = {"blood",   "jindu",    "foodsay",  "food",  "sweetsay",  "sweet",
                                            "net",     "xunluo",   "Stealth",  "forg",  "shapesay",  "shape",
                                            "sawangsay", "sawang", "stream",   "guankousay", "water"};
    std::vector<std::string> opened;
    for (const Json::Value& page : flow["tutorialPages"]) opened.push_back(page.asString());
    EXPECT_EQ(opened, order);
    for (const std::string& key : order) EXPECT_EQ(flow["settings"][key].asInt(), 1) << key;
    EXPECT_EQ(flow["settings"]["test"].asInt(), 1);
}

// A challenge keeps level number 0 and may be easy, but it is no tutorial: no page, and the world moves on.
TEST_F(RecordedFlowTest, ChallengeOneOnEasyOpensNoTutorialPage)
{
    Json::Value flow = play("--challenge 1 --difficulty easy --autopilot --frames 2400", "challenge-easy.json");
    const Json::Value& settings = flow["settings"];
    for (const char* key : {"blood", "jindu", "foodsay", "food"}) EXPECT_EQ(settings[key].asInt(), 0) << key;
    EXPECT_GT(flow["runPercent"].asDouble(), 5.0) << "the world stood still";
}

// The shop from the hub: two props and a spin bought, gems exchanged, the spin's prize and the props
// in use in the game that follows.
TEST_F(RecordedFlowTest, PropsAndASpinBoughtAtTheHubAreUsedInTheNextRun)
{
    std::filesystem::copy(FLOWS "shop-data", path("shop.json.data"), std::filesystem::copy_options::recursive);
    Json::Value flow = play("--input " FLOWS "shop-spin-run.txt --frames 1830", "shop.json");
    EXPECT_EQ(flow["scene"].asString(), "CMainGameScene");
    EXPECT_EQ(flow["level"].asInt(), 1);
    const Json::Value& hero = flow["profile"][0];
    // 10,000 − 200 − 300 − 400 − 250 + 1,000; 25 − 10 gems.
    EXPECT_EQ(hero["coinmoney"].asInt(), 9850);
    EXPECT_EQ(hero["jewel"].asInt(), 15);
    EXPECT_EQ(flow["settings"]["isFirstTurn"].asInt(), 1);
    // The props went into the run at its start; the held potion waits for a point to be missing.
    for (const char* prop : {"chihuozhengshu", "kuaidaowanli", "wudidaojutwo"}) EXPECT_EQ(hero[prop].asInt(), 0) << prop;
    EXPECT_EQ(hero["xingdongliyao"].asInt(), 1);
    std::set<std::string> powerUps;
    for (const Json::Value& p : flow["fly"]["powerUps"]) powerUps.insert(p.asString());
    for (const char* power : {"ChiHuoZhengShu", "KuaiDaoWanLi", "WuDi"}) EXPECT_EQ(powerUps.count(power), 1u) << power;
}

} // namespace
