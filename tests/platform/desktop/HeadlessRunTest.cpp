// Headless runs through the real binary: a scripted level, the summary, screenshots, the run mode and bad input.
#include "engine/testing/Harness.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

struct HeadlessRunTest : ::testing::Test {
    engine::Harness harness; // for its private folder
    std::string err;

    std::string path(const std::string& name) const { return harness.writableDir() + name; }

    void write(const std::string& name, const std::string& text) const { std::ofstream(path(name)) << text; }

    // Runs the binary with no display; its exit code, with stderr in `err`.
    int run(const std::string& args, const std::string& folder = ".")
    {
        std::string cmd = "cd " + folder + " && env -u DISPLAY -u WAYLAND_DISPLAY " FLYFEAST_BINARY " --headless " +
                          args + " 2>" + path("err.txt");
        int status = std::system(cmd.c_str());
        std::ifstream in(path("err.txt"));
        std::stringstream ss;
        ss << in.rdbuf();
        err = ss.str();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    Json::Value summary(const std::string& name) const
    {
        std::ifstream in(path(name));
        Json::Value root;
        Json::CharReaderBuilder builder;
        std::string errors;
        EXPECT_TRUE(Json::parseFromStream(builder, in, &root, &errors)) << name << ": " << errors;
        return root;
    }
};

// A drag up to the top, down through the food band and a release, then back and menu keys.
const char kScript[] = "# the fly waits for the HUD, then the player takes it\n"
                       "190 down 400 240\n"
                       "200 move 400 330\n"
                       "230 move 430 380\n"
                       "260 move 430 200\n"
                       "300 move 420 120\n"
                       "330 up 420 120\n";

TEST_F(HeadlessRunTest, PlaysEasyLevelOneFromAScriptAndSummarisesIt)
{
    write("input.txt", kScript);
    ASSERT_EQ(run("--level 1 --difficulty easy --input " + path("input.txt") + " --frames 420 --seed 11 --shots " +
                  path("shots") + " --shot-every 140 --summary " + path("a.json") + " --data-dir " + path("data")),
              0)
        << err;
    Json::Value s = summary("a.json");
    EXPECT_EQ(s["frames"].asInt(), 420);
    EXPECT_EQ(s["scene"].asString(), "CMainGameScene");
    EXPECT_EQ(s["endReason"].asString(), "frames");
    EXPECT_EQ(s["map"].asString(), "scence/map1.tmx");
    EXPECT_EQ(s["direction"].asInt(), 1);
    EXPECT_FALSE(s["specialLevel"].asBool());
    EXPECT_EQ(s["loads"]["failed"].asInt(), 0);
    EXPECT_GT(s["loads"]["total"].asInt(), 0);
    EXPECT_GT(s["distance"].asInt(), 0) << "the level scrolled";
    EXPECT_GT(s["runPercent"].asDouble(), 0);
    EXPECT_LT(s["runPercent"].asDouble(), 100);
    EXPECT_GE(s["score"].asInt(), 0);
    // What the start of the game wrote: level and counters in the settings, one stamina point paid.
    EXPECT_EQ(s["settings"]["nl"].asInt(), 1);
    EXPECT_EQ(s["settings"]["xlc"].asInt(), 0);
    EXPECT_EQ(s["settings"]["ln"].asInt(), 9);
    ASSERT_TRUE(s["profile"].isArray()) << s["profile"];
    const Json::Value& hero = s["profile"][0];
    EXPECT_EQ(hero["xingdongli"].asInt(), 4);
    EXPECT_EQ(hero["lefe"].asDouble(), hero["maxLefe"].asDouble());
    EXPECT_EQ(s["coins"].asInt(), hero["coinmoney"].asInt());
    EXPECT_EQ(s["screenshots"].asInt(), 3);

    // The last shot shows the level: sky above, ground below, not the loading panels' black middle.
    SDL_Surface* raw = IMG_Load(path("shots/frame-000420.png").c_str());
    ASSERT_TRUE(raw) << IMG_GetError();
    SDL_Surface* png = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    EXPECT_EQ(png->w, 1280);
    EXPECT_EQ(png->h, 768);
    // Most of a row across the middle is bright; a sweet or a fly may cover a few of its pixels.
    int bright = 0;
    for (int x = 540; x < 740; ++x) {
        Uint8 r, g, b, a;
        SDL_GetRGBA(static_cast<Uint32*>(png->pixels)[300 * png->pitch / 4 + x], png->format, &r, &g, &b, &a);
        if (r + g + b > 300) ++bright;
    }
    EXPECT_GT(bright, 150) << "the middle of the screen is dark";
    SDL_FreeSurface(png);

    // The same command plays the same run.
    ASSERT_EQ(run("--level 1 --difficulty easy --input " + path("input.txt") + " --frames 420 --seed 11 --summary " +
                  path("b.json")),
              0)
        << err;
    Json::Value again = summary("b.json");
    for (const char* field : {"frames", "score", "distance", "runPercent", "profile", "settings"}) {
        EXPECT_EQ(again[field], s[field]) << field;
    }
}

TEST_F(HeadlessRunTest, TheSummaryNamesTheLanguageWhichLangChoosesAndTheDataFolderKeeps)
{
    const std::string data = " --data-dir " + path("lang-data");
    // A headless run reads no locale: Chinese until told, whatever the machine's.
    ASSERT_EQ(std::system(("mkdir -p " + path("lang-data")).c_str()), 0);
    ASSERT_EQ(run("--level 1 --frames 30 --summary " + path("zh.json") + data), 0) << err;
    EXPECT_EQ(summary("zh.json")["language"].asString(), "zh");
    ASSERT_EQ(run("--level 1 --frames 30 --lang en --summary " + path("en.json") + data), 0) << err;
    EXPECT_EQ(summary("en.json")["language"].asString(), "en");
    // The choice is remembered by the next run in the same folder.
    ASSERT_EQ(run("--level 1 --frames 30 --summary " + path("again.json") + data), 0) << err;
    EXPECT_EQ(summary("again.json")["language"].asString(), "en");
}

TEST_F(HeadlessRunTest, TheLoadingSceneSetsTheRunMode)
{
    const struct {
        const char* args;
        int direction;
        bool special;
        const char* map;
    } cases[] = {
        {"--level 5 --difficulty easy", -1, false, "scence/map5.tmx"},
        {"--level 4 --difficulty normal", 1, true, "scence/normalmap4.tmx"},
        {"--level 9 --difficulty hard", -1, true, "scence/hardmap9.tmx"},
        {"--challenge 2", -1, false, "scence/tiaozhan2.tmx"},
        {"--autopilot", 1, false, "scence/map1.tmx"}, // the autopilot flies easy level 1 when none is named
    };
    for (const auto& c : cases) {
        ASSERT_EQ(run(std::string(c.args) + " --frames 90 --summary " + path("mode.json")), 0) << c.args << err;
        Json::Value s = summary("mode.json");
        EXPECT_EQ(s["direction"].asInt(), c.direction) << c.args;
        EXPECT_EQ(s["specialLevel"].asBool(), c.special) << c.args;
        EXPECT_EQ(s["map"].asString(), c.map) << c.args;
        EXPECT_EQ(s["scene"].asString(), "CMainGameScene") << c.args;
    }
}

TEST_F(HeadlessRunTest, WithNoLevelNamedTheRunStartsAtTheSplashThenLoadingAndGoesOnToTheHub)
{
    // The splash's 2 s, then 110 ticks of the loading timer, one every fifth frame, then a first
    // start's comic (eight panels of 3 s) and the hub.
    const struct {
        int frames;
        const char* scene;
    } stages[] = {{30, "CLog"}, {119, "CLog"}, {150, "CLoadingScene"}, {640, "CLoadingScene"}, {720, "CCutscene"},
                  {2050, "CCutscene"}};
    for (const auto& stage : stages) {
        ASSERT_EQ(run("--frames " + std::to_string(stage.frames) + " --summary " + path("stage.json")), 0) << err;
        EXPECT_EQ(summary("stage.json")["scene"].asString(), stage.scene) << stage.frames;
    }
    ASSERT_EQ(run("--frames 2200 --summary " + path("hub.json")), 0) << err;
    Json::Value s = summary("hub.json");
    EXPECT_EQ(s["scene"].asString(), "CMainMenuScene");
    EXPECT_EQ(s["endReason"].asString(), "frames");
    // A first launch's settings: music and effects on, the hub's level 0, and no server (a headless
    // run names none): the anonymous player.
    EXPECT_EQ(s["settings"]["es"].asInt(), 1);
    EXPECT_EQ(s["settings"]["ms"].asInt(), 1);
    EXPECT_EQ(s["settings"]["nl"].asInt(), 0);
    EXPECT_EQ(s["settings"]["ln"].asInt(), 9);
    EXPECT_EQ(s["settings"]["nm"].asString(), "佚名");
    EXPECT_EQ(s["settings"]["isnc"].asInt(), 1) << "the comic is for the first start only";
}

const std::string kEmptyMap = std::string(TEST_MAPS) + "empty.tmx";

TEST_F(HeadlessRunTest, WithoutAFrameLimitTheRunPlaysToItsEnd)
{
    // A short level the fly leaves at once, and a long one where its stamina runs out untouched.
    ASSERT_EQ(run(std::string("--map ") + TEST_MAPS + "narrow.tmx --summary " + path("end.json")), 0) << err;
    Json::Value done = summary("end.json");
    EXPECT_EQ(done["endReason"].asString(), "level completed");
    EXPECT_DOUBLE_EQ(done["runPercent"].asDouble(), 100);
    EXPECT_GT(done["score"].asInt(), 0) << "the end award";
    EXPECT_LT(done["frames"].asInt(), 1200);
    ASSERT_EQ(run("--map " + kEmptyMap + " --summary " + path("over.json")), 0) << err;
    Json::Value over = summary("over.json");
    EXPECT_EQ(over["endReason"].asString(), "run over");
    EXPECT_EQ(over["overReason"].asInt(), 4) << "stamina";
    EXPECT_LT(over["frames"].asInt(), 12000);
}

TEST_F(HeadlessRunTest, TheAutopilotFliesALevelToItsEndAndTheSummarySaysHow)
{
    ASSERT_EQ(run("--level 1 --difficulty easy --autopilot --revive --seed 1 --summary " + path("ap.json")), 0) << err;
    Json::Value s = summary("ap.json");
    EXPECT_EQ(s["endReason"].asString(), "level completed") << s;
    EXPECT_GE(s["runPercent"].asDouble(), 100.0);
    EXPECT_GE(s["autopilot"]["foodsFinished"].asInt(), 8);
    EXPECT_EQ(s["autopilot"]["revives"].asInt(), 0) << "easy level 1 needs no revive";
    EXPECT_GT(s["score"].asInt(), 5000);
    // The level's completion moved the game on.
    EXPECT_EQ(s["settings"]["nl"].asInt(), 2);
}

// What the autopilot did, recorded, is input that plays the same run again without it.
TEST_F(HeadlessRunTest, TheAutopilotsRecordedTouchesPlayTheSameRunAgain)
{
    ASSERT_EQ(run("--level 1 --difficulty easy --autopilot --seed 3 --frames 1500 --record " + path("rec.txt") +
                  " --summary " + path("flown.json")),
              0)
        << err;
    ASSERT_EQ(run("--level 1 --difficulty easy --seed 3 --frames 1500 --input " + path("rec.txt") + " --summary " +
                  path("replayed.json")),
              0)
        << err;
    Json::Value flown = summary("flown.json");
    Json::Value replayed = summary("replayed.json");
    EXPECT_GT(flown["autopilot"]["foodsFinished"].asInt(), 0) << "the pilot did fly";
    flown.removeMember("autopilot");
    EXPECT_EQ(flown, replayed);
}

TEST_F(HeadlessRunTest, AGivenMapIsPlayedAndBadInputIsRefusedClearly)
{
    ASSERT_EQ(run("--map " + kEmptyMap + " --frames 80 --summary " + path("m.json")), 0) << err;
    EXPECT_EQ(summary("m.json")["map"].asString(), kEmptyMap);
    EXPECT_EQ(summary("m.json")["scene"].asString(), "CMainGameScene");
    // A map beside the level designer, named relative to where the game was started.
    std::ifstream source(kEmptyMap);
    std::stringstream map;
    map << source.rdbuf();
    write("mine.tmx", map.str());
    ASSERT_EQ(run("--map mine.tmx --frames 80 --summary " + path("r.json"), harness.writableDir()), 0) << err;
    EXPECT_EQ(summary("r.json")["map"].asString(), path("mine.tmx"));

    write("broken.tmx", "<?xml version=\"1.0\"?><map version=\"1.0\" width=");
    write("bad-input.txt", "0 down 1 2\n7 wiggle\n");
    const struct {
        std::string args;
        int code;
        const char* says;
    } bad[] = {
        {"--map " + path("none.tmx"), 1, "none.tmx"},
        {"--map " + path("broken.tmx"), 1, "broken.tmx"},
        {"--level 12", 1, "scence/map12.tmx"},
        {"--input " + path("bad-input.txt"), 1, "line 2"},
        {"--input " + path("missing.txt"), 1, "missing.txt"},
        {"--frames 0", 2, "--frames"},
        {"--shot-every 5", 2, "--shots"},
        {"--seed 1.5", 2, "--seed"},
        {"--revive", 2, "--autopilot"},
        {"--record " + path("rec.txt"), 2, "--autopilot"},
        {"--autopilot --record " + path("no-such-folder/rec.txt"), 1, "no-such-folder/rec.txt"},
    };
    for (const auto& c : bad) {
        EXPECT_EQ(run(c.args + " --frames 200"), c.code) << c.args;
        EXPECT_NE(err.find(c.says), std::string::npos) << c.args << " said: " << err;
    }
}

const std::string kData = TEST_DATA;

TEST_F(HeadlessRunTest, TheSummaryTellsTheLevelPlayedAndTheFlysState)
{
    // A completed level moves the game on: the level played and the next one are apart.
    ASSERT_EQ(run("--level 3 --difficulty easy --autopilot --revive --seed 1 --summary " + path("done.json")), 0) << err;
    Json::Value s = summary("done.json");
    ASSERT_EQ(s["endReason"].asString(), "level completed") << s;
    EXPECT_EQ(s["level"], 3);
    EXPECT_EQ(s["nextLevel"], 4);
    EXPECT_EQ(s["map"].asString(), "scence/map3.tmx");
    EXPECT_TRUE(s["overReason"].isNull()) << "a completed run has no over reason: 0 is the frog's";
    EXPECT_TRUE(s["results"].isNull()) << "a completed easy level goes on to the next, not to the results";
    const Json::Value& fly = s["fly"];
    EXPECT_GT(fly["stamina"].asDouble(), 0) << fly;
    EXPECT_LE(fly["stamina"].asDouble(), fly["maxStamina"].asDouble()) << fly;
    EXPECT_EQ(fly["maxStamina"], 200);
    EXPECT_EQ(fly["status"].asString(), "fly") << "it flew off the end";
    EXPECT_GT(fly["sweetTarget"].asInt(), 0);
    EXPECT_GE(fly["sweetMeter"].asInt(), 0);
    EXPECT_LT(fly["sweetMeter"].asInt(), fly["sweetTarget"].asInt());
    EXPECT_GT(fly["sweetsInLevel"].asInt(), 0);
    EXPECT_GT(fly["sweetsEaten"].asInt(), 0);
    EXPECT_LE(fly["sweetsEaten"].asInt(), fly["sweetsInLevel"].asInt());
    // The fly's own count of meals matches the autopilot's, give or take the one it was at when the level ended.
    EXPECT_GE(fly["foodsEaten"].asInt(), 5);
    EXPECT_NEAR(fly["foodsEaten"].asInt(), s["autopilot"]["foodsFinished"].asInt(), 1);
    EXPECT_GE(fly["companionsAlive"].asInt(), 0);
    EXPECT_LE(fly["companionsAlive"].asInt(), 2);
    EXPECT_TRUE(fly["powerUps"].isArray());
    for (const char* prop : {"shouhu", "chihuozhengshu", "xingdongliyao", "kuaidaowanli", "wudidaoju", "wudidaojutwo"})
        EXPECT_EQ(fly["props"][prop], 0) << prop << ": a fresh player holds none";

    // Runs cut short: no next level, no over reason; a challenge has no level number.
    const struct {
        const char* args;
        Json::Value level;
        Json::Value challenge;
    } cut[] = {{"--level 2 --difficulty normal", 2, Json::Value()}, {"--challenge 1", Json::Value(), 1}};
    for (const auto& c : cut) {
        ASSERT_EQ(run(std::string(c.args) + " --frames 120 --summary " + path("cut.json")), 0) << c.args << err;
        Json::Value t = summary("cut.json");
        EXPECT_EQ(t["endReason"].asString(), "frames") << c.args;
        EXPECT_EQ(t["level"], c.level) << c.args;
        EXPECT_EQ(t["challenge"], c.challenge) << c.args;
        EXPECT_TRUE(t["nextLevel"].isNull()) << c.args;
        EXPECT_TRUE(t["overReason"].isNull()) << c.args;
        EXPECT_TRUE(t["results"].isNull()) << c.args;
        EXPECT_EQ(t["paused"], false) << c.args;
        EXPECT_EQ(t["fly"]["stamina"].asDouble(), 200) << c.args;
    }
}

// On the empty map the fly's stamina runs out on frame 1440 and the revive offer opens.
TEST_F(HeadlessRunTest, RecordedTapsPressTheReviveOffersButtons)
{
    const struct {
        const char* script;
        int frames; // 0: play to the end
        const char* endReason;
        bool paused;
        bool results;
        int revives;
    } flows[] = {
        {"1500 tap Button_fuhuo_ok\n", 0, "level completed", false, false, 1},
        {"# no thanks\n1500 tap Button_fuhuo_cancle\n", 0, "run over", true, true, 0},
        // The HUD's pause button in play pauses; under the offer the offer swallows the press.
        {"300 tap Button_51\n", 400, "frames", true, false, 0},
        {"1500 tap Button_51\n1510 tap Button_fuhuo_ok\n", 0, "level completed", false, false, 1},
    };
    for (const auto& f : flows) {
        write("taps.txt", f.script);
        std::string frames = f.frames ? " --frames " + std::to_string(f.frames) : "";
        ASSERT_EQ(run("--map " + kEmptyMap + " --input " + path("taps.txt") + frames + " --summary " + path("t.json")), 0)
            << f.script << err;
        Json::Value s = summary("t.json");
        EXPECT_EQ(s["endReason"].asString(), f.endReason) << f.script << s;
        EXPECT_EQ(s["paused"].asBool(), f.paused) << f.script;
        EXPECT_EQ(s["settings"]["cvzxv"].asInt(), f.revives) << f.script;
        if (!f.frames) {
            EXPECT_GT(s["frames"].asInt(), 1500) << f.script;
        }
        if (!f.results) {
            EXPECT_TRUE(s["results"].isNull()) << f.script;
            EXPECT_TRUE(s["overReason"].isNull()) << f.script;
            continue;
        }
        EXPECT_EQ(s["overReason"], 4) << "stamina";
        const Json::Value& r = s["results"];
        ASSERT_TRUE(r.isObject()) << s;
        EXPECT_GT(r["total"].asInt(), 0);
        EXPECT_EQ(r["total"].asInt(), r["bonus"].asInt() + s["score"].asInt());
        EXPECT_EQ(r["sweets"], 0);
        EXPECT_GE(r["stars"].asInt(), 0);
        EXPECT_EQ(s["coins"].asInt(), 10000 + r["coins"].asInt()) << "the results' coins were saved";
    }

    // A tap is refused, with its line, when no such widget can be pressed on that frame: before
    // the offer opens, after it has gone, or a name nothing has.
    const struct {
        const char* script;
        const char* says;
    } refused[] = {
        {"# too early\n100 tap Button_fuhuo_ok\n", "line 2: frame 100"},
        {"1500 tap Button_fuhuo_ok\n1510 tap Button_fuhuo_ok\n", "line 2: frame 1510"},
        {"1500 tap Button_nothing\n", "line 1: frame 1500"},
    };
    for (const auto& r : refused) {
        write("taps.txt", r.script);
        ::remove(path("no.json").c_str());
        EXPECT_EQ(run("--map " + kEmptyMap + " --input " + path("taps.txt") + " --summary " + path("no.json")), 1)
            << r.script;
        EXPECT_NE(err.find(r.says), std::string::npos) << r.script << " said: " << err;
        EXPECT_NE(err.find("tap"), std::string::npos) << err;
        EXPECT_FALSE(std::ifstream(path("no.json")).good()) << "a refused run writes no summary";
    }
}

// A wait holds the input, and the frame limit with it, until its widget can be pressed; one that
// never comes stops the run with its line.
TEST_F(HeadlessRunTest, AWaitHoldsTheInputUntilItsWidgetCanBePressed)
{
    write("wait.txt", "# the offer opens on frame 1440\n100 wait Button_fuhuo_ok\n110 tap Button_fuhuo_ok\n");
    ASSERT_EQ(run("--map " + kEmptyMap + " --input " + path("wait.txt") + " --frames 200 --summary " + path("w.json")), 0)
        << err;
    Json::Value s = summary("w.json");
    EXPECT_EQ(s["settings"]["cvzxv"].asInt(), 1) << "the offer was taken";
    EXPECT_FALSE(s["paused"].asBool());
    EXPECT_EQ(s["endReason"].asString(), "frames");
    // 200 counted frames and the held ones: the offer opened on 1440, the tap went in ten later.
    EXPECT_GE(s["frames"].asInt(), 1440 + 100);
    EXPECT_LE(s["frames"].asInt(), 1440 + 110);

    write("wait.txt", "0 down 400 240\n5 wait Button_nothing\n");
    ::remove(path("no.json").c_str());
    EXPECT_EQ(run("--map " + kEmptyMap + " --input " + path("wait.txt") + " --summary " + path("no.json")), 1);
    EXPECT_NE(err.find("line 2: waited 3600 frames"), std::string::npos) << err;
    EXPECT_NE(err.find("Button_nothing"), std::string::npos) << err;
    EXPECT_FALSE(std::ifstream(path("no.json")).good());
}

TEST_F(HeadlessRunTest, AMapBringsTheAnimationsItsObjectsNeed)
{
    // Level 1 loads no frogs, sewage, exhaust or net spiders; a map with them still has them all.
    ASSERT_EQ(run("--level 1 --map " + kData + "every-kind.tmx --frames 100 --summary " + path("k.json")), 0) << err;
    EXPECT_EQ(err.find("skipped"), std::string::npos) << err;
    EXPECT_EQ(summary("k.json")["scene"].asString(), "CMainGameScene");
    // A shipped level played under another level's lists.
    ASSERT_EQ(run("--level 1 --map scence/map2.tmx --frames 100 --summary " + path("m2.json")), 0) << err;
    EXPECT_EQ(err.find("skipped"), std::string::npos) << err;
    // An animation no level has: the map is refused with what is missing.
    EXPECT_EQ(run("--level 1 --map " + kData + "unknown-food.tmx --frames 100"), 1);
    EXPECT_NE(err.find("\"nosuchfood\" (fish)"), std::string::npos) << err;
    EXPECT_EQ(err.find("qingwa"), std::string::npos) << "frogs are found: " << err;
}

} // namespace
