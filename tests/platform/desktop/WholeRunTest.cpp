// Whole levels played from the level loading scene by the autopilot, in the same process as the test.
#include "Classes/Barriers/CBarrierShapeshift.h"
#include "Classes/Barriers/CBarrierStealth.h"
#include "Classes/Data/CDataTools.h"
#include "Classes/Data/CPropertyItem.h"
#include "Classes/Data/SettingsKeys.h"
#include "Classes/Data/UtilTools.h"
#include "Classes/Flies/CHeroMain.h"
#include "Classes/Run/CGameLayer.h"
#include "Classes/Run/CGameManager.h"
#include "Classes/Run/CLevelLoadingScene.h"
#include "Classes/Run/CMainGameScene.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/base/Ref.h"
#include "engine/platform/Random.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/testing/Harness.h"
#include "platform/desktop/Autopilot.h"
#include "platform/desktop/GameStart.h"
#include "platform/desktop/HeadlessRun.h"
#include "platform/desktop/KeySteering.h"
#include "tools/progression/Spending.h"

#include <SDL2/SDL_keycode.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// What one level of a game looked like to the player.
struct LevelPlayed {
    bool completed = false;
    bool died = false;
    int frames = 0;
    float lowestStamina = 1e9f;
    int scoreAtEnd = 0;
    int foodsFinished = 0;
};

struct WholeRunTest : ::testing::Test {
    engine::Harness harness{engine::Size(1280, 768)};
    flyfeast::Autopilot pilot;
    CGameManager* gm = CGameManager::getInstance();

    void SetUp() override
    {
        engine::AudioEngine::getInstance()->setBackend(std::make_unique<engine::SilentAudioBackend>());
        engine::Random::clearScript();
    }
    void TearDown() override
    {
        flyfeast::shutDownGame();
        engine::AudioEngine::getInstance()->setBackend(nullptr);
    }

    CMainGameScene* game() { return gm->getMainGameScene(); }
    CLevelLoadingScene* loading() { return flyfeast::runningLevelLoadingScene(); }

    // Starts a game the way the level dialog does, with the level loading scene.
    void startGame(int level, int difficulty)
    {
        engine::DesktopOptions options;
        options.level = level;
        options.difficulty = difficulty;
        std::string error;
        ASSERT_TRUE(flyfeast::prepareGame(options, error)) << error;
        harness.runScene(flyfeast::levelLoadingSceneFor(options));
    }

    // Steps through the level loading scene until the level it builds runs; the seed takes over there.
    void waitForLevel(long seed)
    {
        int i = 0;
        for (; i < 600 && !loading(); ++i) harness.step(1);
        ASSERT_NE(loading(), nullptr) << "no level loading scene";
        for (; i < 1200 && (loading() || !game()); ++i) {
            flyfeast::finishLevelLoads(loading());
            harness.step(1);
        }
        ASSERT_EQ(loading(), nullptr) << "the level loading scene never gave way";
        ASSERT_NE(game(), nullptr) << "no game scene after the level loading scene";
        engine::Random::srand48(seed);
    }

    // Lets the autopilot fly until the level ends one way or the other.
    LevelPlayed play(int maxFrames)
    {
        LevelPlayed out;
        CMainGameScene* scene = game();
        for (; out.frames < maxFrames; ++out.frames) {
            pilot.step();
            harness.step(1);
            if (CHeroMain* hero = gm->getHeroMain()) {
                if (gm->getGameLayer() && gm->getGameLayer()->getIsGameStart())
                    out.lowestStamina = std::min(out.lowestStamina, hero->getProperty().lefe);
                out.scoreAtEnd = hero->getScore();
            }
            if (scene->getOverSuccessCount() > 0) {
                out.completed = true;
                break;
            }
            if (scene->getOverCount() > 0) {
                out.died = true;
                break;
            }
        }
        out.foodsFinished = pilot.foodsFinished();
        return out;
    }
};

TEST_F(WholeRunTest, EasyLevelOneIsEatenThroughToItsEndAndTheGameGoesOnIntoLevelTwo)
{
    startGame(1, 0);
    waitForLevel(1);
    ASSERT_EQ(CGameLayer::mapFileForMode(), "scence/map1.tmx");
    EXPECT_EQ(gm->getDiection(), 1);

    LevelPlayed first = play(200 * 60);
    ASSERT_TRUE(first.completed) << "died: " << first.died << " after " << first.frames << " frames at "
                                 << gm->getGameLayer()->getRunPercent() * 100 << "%, reason "
                                 << game()->getOverReason();
    // Ninety seconds or more of flight: the real end of the map, not a short cut.
    EXPECT_GT(first.frames, 90 * 60);
    EXPECT_GE(gm->getGameLayer()->getRunPercent(), 1.0f);
    EXPECT_GE(first.foodsFinished, 8) << "the fly lived on food";
    EXPECT_GT(first.lowestStamina, 0.0f);
    EXPECT_GT(first.scoreAtEnd, 5000);
    EXPECT_EQ(UtilTools::getIntegerForKey("nl"), 2) << "completing level 1 moves the game on";

    // The level loading scene takes over and builds level 2, with the same fly and its score.
    waitForLevel(2);
    EXPECT_EQ(CGameLayer::mapFileForMode(), "scence/map2.tmx");
    ASSERT_NE(gm->getHeroMain(), nullptr);
    EXPECT_GE(gm->getHeroMain()->getScore(), first.scoreAtEnd);
    LevelPlayed second = play(20 * 60);
    EXPECT_FALSE(second.died);
    EXPECT_GT(gm->getGameLayer()->getRunPercent(), 0.05f) << "level 2 scrolls under the fly";
    EXPECT_GT(gm->getHeroMain()->getFlyDistance(), 0);
}

// Played with the keyboard alone: the held key's finger drags the fly on screen the way it points,
// in a level that scrolls sideways and in a turned one.
TEST_F(WholeRunTest, HeldKeysDragTheFlyWhereTheyPointInPlainAndTurnedLevels)
{
    const struct {
        int level;
        int key;
        engine::Vec2 way;
    } cases[] = {
        {1, SDLK_UP, engine::Vec2(0, 1)},
        {1, SDLK_s, engine::Vec2(0, -1)},
        {6, SDLK_LEFT, engine::Vec2(-1, 0)},
        {6, SDLK_d, engine::Vec2(1, 0)},
    };
    for (const auto& c : cases) {
        startGame(c.level, 0);
        waitForLevel(1);
        engine::KeySteering steer;
        steer.locateFly = flyfeast::playerFlyOnScreen;
        engine::Vec2 before;
        int frames = 0;
        for (; frames < 600 && !flyfeast::playerFlyOnScreen(before); ++frames) harness.step(1);
        ASSERT_LT(frames, 600) << "level " << c.level << ": the fly never became steerable";
        ASSERT_TRUE(steer.key(c.key, true));
        for (int i = 0; i < 20; ++i) {
            steer.step(1.0f / 60);
            harness.step(1);
        }
        EXPECT_TRUE(steer.fingerDown());
        steer.key(c.key, false);
        steer.step(1.0f / 60);
        EXPECT_FALSE(steer.fingerDown());
        for (int i = 0; i < 10; ++i) harness.step(1);
        engine::Vec2 after;
        ASSERT_TRUE(flyfeast::playerFlyOnScreen(after)) << "level " << c.level;
        const engine::Vec2 moved = after - before;
        // 20 frames at 10 points a frame: the fly follows most of the way, and not sideways.
        const float along = moved.x * c.way.x + moved.y * c.way.y;
        const float across = std::fabs(moved.x * c.way.y - moved.y * c.way.x);
        EXPECT_GT(along, 100) << "level " << c.level << " key " << c.key << " moved " << moved.x << "," << moved.y;
        EXPECT_LT(across, 30) << "level " << c.level << " key " << c.key << " moved " << moved.x << "," << moved.y;
        flyfeast::shutDownGame();
    }
}

TEST_F(WholeRunTest, TheRunSeedDecidesWhatTheBubblesHold)
{
    // Bubbles draw their kind as the level is built, after the game has reseeded from the clock,
    // which reproducible runs fix: only the run seed can make two runs' bubbles differ.
    auto bubbles = [&](long seed) {
        engine::Random::setRunSeed(seed);
        CLevelLoadingScene::setMapFileOverride(std::string(TEST_DATA) + "bubbles.tmx");
        startGame(1, 1);
        int i = 0;
        for (; i < 600 && !game(); ++i) {
            flyfeast::finishLevelLoads(loading());
            harness.step(1);
        }
        std::string kinds;
        if (CGameLayer* layer = gm->getGameLayer()) {
            for (const auto& b : layer->getAllBarriers()) {
                if (dynamic_cast<CBarrierShapeshift*>(b.get()) || dynamic_cast<CBarrierStealth*>(b.get()))
                    kinds += b->getArmatureName() + " ";
            }
        }
        engine::Random::clearRunSeed();
        flyfeast::shutDownGame();
        return kinds;
    };
    const std::string one = bubbles(1);
    ASSERT_FALSE(one.empty()) << "no bubbles were built";
    EXPECT_EQ(bubbles(1), one) << "the same seed builds the same bubbles";
    const std::string two = bubbles(2), seventySeven = bubbles(77);
    EXPECT_NE(two, one);
    EXPECT_NE(seventySeven, one);
    EXPECT_NE(seventySeven, two);
}

} // namespace

TEST_F(WholeRunTest, TheAutopilotTakesTheThreeFreeRevivesThenGivesUpAtTheResults)
{
    UtilTools::setIntegerForKey("cvzxv", 0);
    startGame(1, 0);
    waitForLevel(1);
    pilot.setRevives(true);
    CMainGameScene* scene = game();
    for (int death = 1; death <= 4; ++death) {
        play(60);
        ASSERT_EQ(scene->getOverCount(), death - 1);
        // Out of stamina (kept at 0: a revived fly's dash swallows food and refills it), the revive
        // offer opens on the next stamina step.
        for (int i = 0; i < 180 && scene->getOverCount() < death; ++i) {
            StructDef::SHERO p = gm->getHeroMain()->getProperty();
            p.lefe = 0;
            gm->getHeroMain()->setProperty(p);
            harness.step(1);
        }
        ASSERT_EQ(scene->getOverCount(), death);
        // The pilot reads the offer for a moment, then taps its choice.
        for (int i = 0; i < 120 && pilot.revivesTaken() < death && !scene->getAccountsPanel(); ++i) {
            pilot.step();
            harness.step(1);
        }
        if (death <= 3) {
            EXPECT_EQ(pilot.revivesTaken(), death);
            EXPECT_EQ(UtilTools::getIntegerForKey("cvzxv"), death) << "a free revive used up";
            EXPECT_TRUE(gm->getGameLayer()->getIsGameStart()) << "the run goes on";
            EXPECT_EQ(gm->getHeroMain()->getProperty().lefe, gm->getHeroMain()->getProperty().maxLefe);
            EXPECT_EQ(scene->getAccountsPanel(), nullptr);
        }
    }
    // No free revive left and no gems spent: the pilot gives up and the results come.
    EXPECT_EQ(pilot.revivesTaken(), 3);
    EXPECT_NE(scene->getAccountsPanel(), nullptr);
}

// The whole easy game: level 1 to level 9 one after another through the level loading scene, then
// the results panel, whose coins go into the saved profile.
TEST_F(WholeRunTest, AWholeEasyGameRunsFromLevelOneToTheResultsAfterLevelNine)
{
    UtilTools::setIntegerForKey("cvzxv", 0);
    startGame(1, 0);
    pilot.setRevives(true);
    CPropertyItem before;
    CDataTools::getRoleData(&before);
    const int coinsBefore = before.m_uProperty.pHero ? before.m_uProperty.pHero->coinmoney.getValue() : 0;
    for (int level = 1; level <= 9; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        waitForLevel(level);
        ASSERT_EQ(UtilTools::getIntegerForKey("nl"), level);
        CMainGameScene* scene = game();
        int frames = 0;
        for (; frames < 200 * 60 && scene->getOverSuccessCount() == 0 && !scene->getAccountsPanel(); ++frames) {
            pilot.step();
            harness.step(1);
        }
        ASSERT_EQ(scene->getOverSuccessCount(), 1) << "the level was not finished, " << pilot.revivesTaken() << " revives";
        if (level < 9) {
            EXPECT_EQ(scene->getAccountsPanel(), nullptr);
        } else {
            harness.step(2);
            ASSERT_NE(scene->getAccountsPanel(), nullptr) << "the last level ends with the results";
        }
    }
    CMainGameScene* last = game();
    EXPECT_GT(UtilTools::getIntegerForKey("xnc"), 0) << "the game's total is kept";
    EXPECT_GT(last->getAccountCoins(), 0);
    CPropertyItem after;
    CDataTools::getRoleData(&after);
    ASSERT_NE(after.m_uProperty.pHero, nullptr);
    EXPECT_EQ(after.m_uProperty.pHero->coinmoney.getValue(), coinsBefore + last->getAccountCoins());
    EXPECT_LE(pilot.revivesTaken(), 3);
}

// Flies every easy level on seeds 1 to 3 with the fly the profile holds: each must be finished on
// every seed with no more than the free revives (a player with them still to take), and on at least
// `cleanSeeds` of the three with none, so no easy level is a wall. Level 9 is flown three times in one
// process, as a player who plays it again would.
void flyEveryEasyLevel(WholeRunTest& t, int cleanSeeds)
{
    const long seeds[] = {1, 2, 3};
    for (int level = 0; level <= 9; ++level) {
        int clean = 0;
        for (long seed : seeds) {
            SCOPED_TRACE("easy level " + std::to_string(level) + " seed " + std::to_string(seed));
            UtilTools::setIntegerForKey(SettingsKeys::kRevivesTaken, 0);
            t.startGame(level, 0);
            t.pilot.setRevives(true);
            const int revivesBefore = t.pilot.revivesTaken();
            t.waitForLevel(seed);
            CMainGameScene* scene = t.game();
            for (int frames = 0; frames < 200 * 60 && scene->getOverSuccessCount() == 0 && !scene->getAccountsPanel();
                 ++frames) {
                t.pilot.step();
                t.harness.step(1);
            }
            const int revives = t.pilot.revivesTaken() - revivesBefore;
            EXPECT_EQ(scene->getOverSuccessCount(), 1) << "not finished, " << revives << " revives";
            if (scene->getOverSuccessCount() == 1 && revives == 0) ++clean;
            flyfeast::shutDownGame();
        }
        EXPECT_GE(clean, cleanSeeds) << "easy level " << level << " is finished without a revive on " << clean
                                     << " of 3 seeds";
    }
}

TEST_F(WholeRunTest, EveryEasyLevelIsFinishedByANewPlayersFly)
{
    flyEveryEasyLevel(*this, 1);
}

// The fly a player brings to easy: the new player's coins spent on level-ups and every point on the
// lowest attribute, as the progression tool's player spends them. Easy is meant to be won by it.
TEST_F(WholeRunTest, EveryEasyLevelIsFinishedCleanlyByTheFlyAPlayerBrings)
{
    CPropertyItem profile;
    CDataTools::getRoleData(&profile);
    ASSERT_NE(profile.m_uProperty.pHero, nullptr);
    StructDef::SHERO hero = *profile.m_uProperty.pHero;
    ASSERT_GT(progression::spend(hero).levels, 10) << "the new player's coins buy level-ups";
    CPropertyItem levelled;
    levelled.lendHero(&hero);
    ASSERT_TRUE(CDataTools::saveRoleDatas(&levelled));
    flyEveryEasyLevel(*this, 2);
}

int nodesUnder(const engine::Node* node)
{
    int n = 1;
    for (const engine::Node* child : node->getChildren()) n += nodesUnder(child);
    return n;
}

// Whatever a level shows comes and goes: with sound effects on or off, the scene never keeps
// growing while the level scrolls on.
TEST_F(WholeRunTest, NothingPilesUpInTheSceneOverALevel)
{
    for (int effects : {1, 0}) {
        SCOPED_TRACE("effects " + std::to_string(effects));
        UtilTools::setIntegerForKey("es", effects);
        startGame(7, 0);
        waitForLevel(1);
        CMainGameScene* scene = game();
        int most = 0;
        for (int part = 0; part < 12 && scene->getOverSuccessCount() == 0 && scene->getOverCount() == 0; ++part) {
            play(600);
            most = std::max(most, nodesUnder(engine::Director::getInstance()->getRunningScene()));
        }
        // About 120 at the busiest moment; a pile-up runs into the thousands within a minute.
        EXPECT_LT(most, 600) << "nodes in the scene at the busiest moment";
        flyfeast::shutDownGame();
    }
}

// Easy levels a careful player flies through without a revive: the tutorial, the backyard's
// frogs, sewage and webs, the fast level and the turned levels up to the drips of 7 and 8.
struct EasyLevelFlownThrough : WholeRunTest, ::testing::WithParamInterface<int> {};

TEST_P(EasyLevelFlownThrough, ToItsEnd)
{
    const int level = GetParam();
    startGame(level, 0);
    waitForLevel(1);
    LevelPlayed run = play(200 * 60);
    EXPECT_TRUE(run.completed) << "level " << level << ": died after " << run.frames << " frames at "
                               << gm->getGameLayer()->getRunPercent() * 100 << "%, reason " << game()->getOverReason();
    EXPECT_GT(run.frames, 60 * 60) << "a level lasts more than a minute";
    if (!gm->getIsSpecailLevel()) {
        EXPECT_GT(run.lowestStamina, 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, EasyLevelFlownThrough, ::testing::Values(0, 2, 3, 4, 5, 6, 7, 8));

// What the process holds on to at one moment of a game: live engine objects and the caches'
// entries, down to what the frame cache keeps about each sheet the level loads.
struct Footprint {
    std::int64_t liveObjects = 0;
    std::size_t textures = 0;
    std::size_t frames = 0;
    std::size_t sheetFrameNames = 0;

    bool operator==(const Footprint& o) const
    {
        return liveObjects == o.liveObjects && textures == o.textures && frames == o.frames &&
               sheetFrameNames == o.sheetFrameNames;
    }
};

std::ostream& operator<<(std::ostream& out, const Footprint& f)
{
    return out << f.liveObjects << " live objects, " << f.textures << " textures, " << f.frames << " frames, "
               << f.sheetFrameNames << " frame names kept for the level's sheets";
}

Footprint footprint(const std::vector<std::string>& sheets)
{
    Footprint f;
    f.liveObjects = engine::Ref::liveCount();
    f.textures = engine::TextureCache::getInstance()->getTextureCount();
    f.frames = engine::SpriteFrameCache::getInstance()->getSpriteFrameCount();
    for (const std::string& sheet : sheets)
        f.sheetFrameNames += engine::SpriteFrameCache::getInstance()->getFrameNamesOfSheet(sheet).size();
    return f;
}

// Game after game in one process, each loading level 1 afresh after the last one's purge, holds
// on to the same things at the same moment: the tenth costs no more than the second.
TEST_F(WholeRunTest, GameAfterGameTheProcessHoldsNoMore)
{
    std::map<std::string, std::string> list;
    const int animations = CDataTools::GetDiyMap(list, CLevelLoadingScene::animationListFor(false, 0, 0, 1));
    std::vector<std::string> sheets;
    for (int i = 2; i <= animations + 1; ++i) sheets.push_back(list[std::to_string(i) + "_2"]);
    ASSERT_GT(sheets.size(), 5u);

    Footprint inSecond, afterSecond;
    for (int game = 1; game <= 10; ++game) {
        SCOPED_TRACE("game " + std::to_string(game));
        startGame(1, 0);
        waitForLevel(1);
        play(5 * 60);
        Footprint in = footprint(sheets);
        flyfeast::shutDownGame();
        Footprint after = footprint(sheets);
        if (game == 2) {
            inSecond = in;
            afterSecond = after;
            EXPECT_GT(in.sheetFrameNames, 0u) << "the level's sheets are loaded while it runs";
        } else if (game == 10) {
            EXPECT_EQ(in, inSecond) << "five seconds into level 1";
            EXPECT_EQ(after, afterSecond) << "after the game";
        }
    }
}
