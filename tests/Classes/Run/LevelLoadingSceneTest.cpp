// The level loading scene on the real engine: run mode, the fly's turned dress, the loads and the hand-over.
#include "tests/Classes/Flies/FlyWorld.h"

#include "Classes/Run/CLevelLoadingScene.h"
#include "engine/armature/Armature.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

#include <fstream>

namespace {

using flytest::FlyWorld;

// Takes the level loading scene from its creation to the hand-over to the game scene. A test picks
// the run with setMode(), creates or runs the scene, then either reads what was decided at
// creation or calls playUntilGameScene() to deliver the loads and wait. Async loads are held, so
// the test chooses the frame in which they arrive. A turned level puts another fly into the shared
// game manager, so original keeps the first one for restoreFly() and for comparison.
struct LevelLoadingTest : FlyWorld {
    engine::RefPtr<CHeroMain> original;

    void SetUp() override
    {
        FlyWorld::SetUp();
        original = hero;
        CLevelLoadingScene::setMapFileOverride(flytest::kEmptyMap);
        // Loads arrive when a test drains them, never in the middle of its frames.
        harness.holdAsyncLoads(true);
    }

    void TearDown() override
    {
        // The scenes go first, while the fly they use is still the manager's. Then the fixture's
        // fly is handed back, and the base class cleans up last because the steps before it use
        // what it set up.
        engine::Director::getInstance()->replaceScene(engine::Scene::create());
        harness.step(2);
        CGameManager* gm = CGameManager::getInstance();
        gm->setHeroMain(hero.get());
        original.reset();
        CLevelLoadingScene::setMapFileOverride("");
        FlyWorld::TearDown();
    }

    /// Back to the fly the hub made.
    void restoreFly() { CGameManager::getInstance()->setHeroMain(original.get()); }

    // Must come before the scene is created, which is when these values are read. The lists are
    // named after number in a challenge and after level otherwise: a challenge with number 2 and
    // level 9 takes tiaozhan2.json, a hard run at level 9 takes hardmap9.json.
    void setMode(bool challenge, int number, int level, EDIFFICULTY difficulty)
    {
        CGameManager* gm = CGameManager::getInstance();
        gm->setIsChanllengeLevel(challenge);
        gm->setNowChanllengeLevel(number);
        gm->setDifficulty(difficulty);
        UtilTools::setIntegerForKey("nl", level);
    }

    // Null when no scene runs, when it is empty, or when its first child is something else, as
    // after the hand-over to the game scene.
    CLevelLoadingScene* loading() const
    {
        engine::Scene* s = engine::Director::getInstance()->getRunningScene();
        return s && !s->getChildren().empty() ? dynamic_cast<CLevelLoadingScene*>(s->getChildren().front()) : nullptr;
    }

    /// Steps until the panels have closed and the loads are out, delivers every load, then steps
    /// until the game scene runs; the frames taken, or -1.
    int playUntilGameScene(int frames = 600)
    {
        for (int i = 0; i < frames; ++i) {
            engine::Scene* s = engine::Director::getInstance()->getRunningScene();
            if (s && !s->getChildren().empty() && dynamic_cast<CMainGameScene*>(s->getChildren().front())) return i;
            // The reference keeps the layer alive while the drained loads report to it and for the
            // checks that follow.
            engine::RefPtr<CLevelLoadingScene> l(loading());
            // Once the loads are drained getIsDone() is true, so later passes only step.
            if (l && l->getIsLoading() && !l->getIsDone()) {
                EXPECT_EQ(gameScene(), nullptr) << "the game scene came before the last load";
                EXPECT_TRUE(harness.drainAsyncLoads()) << "the loads never finished";
                EXPECT_TRUE(l->getIsDone()) << l->getLoaded() << " of " << l->getTotal() << " loads arrived";
            }
            harness.step(1);
        }
        // Callers assert a result of at least 0; 0 itself means that the game scene was already
        // running.
        return -1;
    }
};

TEST_F(LevelLoadingTest, ModeSetsDirectionSpecialFlagListsAndDress)
{
    struct Case {
        bool challenge;
        int number;
        int level;
        EDIFFICULTY difficulty;
        int direction;
        bool special;
        const char* dress;
        const char* animations;
        const char* images;
    };
    // Levels 4 and 9 are special outside a challenge, yet the same numbers under a challenge are
    // not. Rows with direction -1 expect the other dress, and the difficulty picks the prefix of
    // the list names: none, normal or hard.
    const Case cases[] = {
        {false, 1, 1, EDIFFICULTY_EASY, 1, false, "cy1cmstandby", "map1.json", "mapjpg1.json"},
        {false, 1, 4, EDIFFICULTY_NORMAL, 1, true, "cy1cmstandby", "normalmap4.json", "normaljpg4.json"},
        {false, 1, 5, EDIFFICULTY_EASY, -1, false, "cy1fs00", "map5.json", "mapjpg5.json"},
        {false, 1, 9, EDIFFICULTY_HARD, -1, true, "cy1fs00", "hardmap9.json", "hardjpg9.json"},
        {true, 1, 4, EDIFFICULTY_EASY, 1, false, "cy1cmstandby", "tiaozhan1.json", "tiaozhanjpg1.json"},
        {true, 2, 9, EDIFFICULTY_EASY, -1, false, "cy1fs00", "tiaozhan2.json", "tiaozhanjpg2.json"},
    };
    CGameManager* gm = CGameManager::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.animations) + (c.challenge ? " challenge" : ""));
        restoreFly();
        // Left over from the run before: the scene must decide both afresh.
        gm->setDiection(-c.direction);
        gm->setIsSpecailLevel(!c.special);
        // The rotation starts wrong as well: -90 where 0 is expected, and 0 where -90 is.
        original->setRotation(c.direction == 1 ? -90 : 0);
        setMode(c.challenge, c.number, c.level, c.difficulty);
        // The layer is created but never run, so all that is checked below has to be settled by
        // create() itself.
        engine::RefPtr<CLevelLoadingScene> layer(CLevelLoadingScene::create(c.challenge ? c.number : 1));
        ASSERT_TRUE(layer);
        EXPECT_EQ(gm->getDiection(), c.direction);
        EXPECT_EQ(gm->getIsSpecailLevel(), c.special);
        // Read from the manager again, since a turned level puts a different fly there.
        CHeroMain* fly = gm->getHeroMain();
        ASSERT_NE(fly, nullptr);
        EXPECT_EQ(fly->getArmatureName(), c.dress);
        EXPECT_FLOAT_EQ(fly->getRotation(), c.direction == 1 ? 0.0f : -90.0f);
        EXPECT_EQ(CLevelLoadingScene::animationListFor(c.challenge, c.number, c.difficulty, c.level), c.animations);
        EXPECT_EQ(CLevelLoadingScene::imageListFor(c.challenge, c.number, c.difficulty, c.level), c.images);
        EXPECT_GT(layer->getAnimationCount(), 0);
        EXPECT_EQ(layer->getTotal(), layer->getAnimationCount() + layer->getImageCount());
    }
}

TEST_F(LevelLoadingTest, TheTurnedDressKeepsTheFlysStateAndItsPuppet)
{
    // Level 6 is a turned level, so the fly is replaced and the state set below has to be carried
    // over to the new one.
    setMode(false, 1, 6, EDIFFICULTY_EASY);
    StructDef::SHERO p = original->getProperty();
    p.quality = 80;
    original->setProperty(p);
    original->setScore(1234);
    original->setWuDiNums(3);
    CHeroMain::SPROPHEROMAIN flags = original->getPropHeroMain();
    flags.isShouHu = true;
    flags.isChiHuoZhengShuTimely = true; // a picked-up flag: the per-level reset clears it
    original->setPropHeroMain(flags);
    original->addShouHuMuOuQian();
    ASSERT_NE(original->getPuppet(), nullptr);

    harness.runScene(CLevelLoadingScene::scene(1));
    engine::RefPtr<CHeroMain> fly(CGameManager::getInstance()->getHeroMain());
    ASSERT_TRUE(fly);
    ASSERT_NE(fly.get(), original.get());
    EXPECT_EQ(fly->getArmatureName(), "cy1fs00");
    EXPECT_EQ(fly->getReferenceCount(), 2u) << "only the manager's reference and ours";
    EXPECT_FLOAT_EQ(fly->getProperty().quality, 80);
    EXPECT_EQ(fly->getScore(), 1234);
    EXPECT_EQ(fly->getWuDiNums(), 3);
    EXPECT_TRUE(fly->getPropHeroMain().isShouHu);
    EXPECT_FALSE(fly->getPropHeroMain().isChiHuoZhengShuTimely);
    ASSERT_NE(fly->getPuppet(), nullptr);
    EXPECT_EQ(fly->getChildByTag(8888), fly->getPuppet());
    EXPECT_EQ(fly->getPuppet()->getZOrder(), 8888);
    EXPECT_NE(fly->getEatNumberLabel(), nullptr);
    EXPECT_NE(fly->getEatProgress(), nullptr);
    // The puppet is moved, not copied: the tag that finds it on the new fly finds nothing on the
    // old one.
    EXPECT_EQ(original->getChildByTag(8888), nullptr);

    // The loading animation turns with the level, and the new dress is the fly of the run.
    harness.stepSeconds(1.05f);
    // The loads are still held, so the loading scene cannot have handed over yet.
    engine::RefPtr<CLevelLoadingScene> l(loading());
    ASSERT_TRUE(l);
    ASSERT_NE(l->getLoadingAnimation(), nullptr);
    EXPECT_FLOAT_EQ(l->getLoadingAnimation()->getRotation(), -90);
    ASSERT_GE(playUntilGameScene(), 0);
    EXPECT_EQ(layer()->getHeroMain(), fly.get());
    EXPECT_EQ(fly->getParent(), map());
}

TEST_F(LevelLoadingTest, PanelsCloseThenEveryLoadFinishesBeforeTheGameSceneTakesOver)
{
    setMode(false, 1, 1, EDIFFICULTY_EASY);
    harness.runScene(CLevelLoadingScene::scene(1));
    engine::RefPtr<CLevelLoadingScene> l(loading());
    ASSERT_TRUE(l);
    // The total is the animation count plus the image count of level 1's lists, so this number
    // changes with those lists.
    EXPECT_EQ(l->getTotal(), 19);
    // Only the two panels are there at first; the loading animation is expected once they have
    // closed.
    ASSERT_EQ(l->getChildrenCount(), 2u);
    engine::RefPtr<engine::Node> left(l->getChildren()[0]);
    engine::RefPtr<engine::Node> right(l->getChildren()[1]);
    float w = left->getContentSize().width;
    harness.stepSeconds(0.5f);
    EXPECT_FALSE(l->getIsLoading()) << "loads wait for the panels";
    // That makes 1.05 seconds in all: at 0.5 the loads had not begun, and by now the panels have
    // met their final places. For panels 400 wide, those are x = 200 and x = 600.
    harness.stepSeconds(0.55f);
    EXPECT_TRUE(l->getIsLoading());
    EXPECT_NEAR(left->getPositionX(), w / 2, 0.01);
    EXPECT_NEAR(right->getPositionX(), 800 - w / 2, 0.01);
    ASSERT_NE(l->getLoadingAnimation(), nullptr);
    EXPECT_EQ(l->getLoadingAnimation()->getZOrder(), 100);
    EXPECT_FLOAT_EQ(l->getLoadingAnimation()->getRotation(), 0);
    EXPECT_EQ(l->getLoadingAnimation()->getPosition(), engine::Vec2(400, 240));

    // However long the loads take, the panels stay shut and the game scene waits for them.
    ASSERT_TRUE(engine::TextureCache::getInstance()->waitForAsyncDecodes(30000));
    // The decoding has ended, but held loads are not delivered, so the loaded count stays at 0
    // through all these frames.
    harness.step(120);
    EXPECT_EQ(loading(), l.get());
    EXPECT_EQ(l->getLoaded(), 0);
    EXPECT_EQ(gameScene(), nullptr);
    EXPECT_NEAR(left->getPositionX(), w / 2, 0.01);

    ASSERT_GE(playUntilGameScene(), 0);
    EXPECT_EQ(l->getLoaded(), 19);
    // Holding the scene keeps its address from being reused, so the pointer comparison below
    // really tells a second game scene from the first.
    engine::RefPtr<CMainGameScene> first(gameScene());
    ASSERT_TRUE(first);
    harness.step(30);
    EXPECT_EQ(gameScene(), first.get()) << "one game scene only";
    // One sample of each kind of load: an armature registered and a picture in the texture cache.
    EXPECT_TRUE(engine::ArmatureDataManager::getInstance()->isRegistered("roles/xunluozhu/xunluozhu.ExportJson"));
    EXPECT_NE(engine::TextureCache::getInstance()->textureForKey("scence/tiles_side.png"), nullptr);
}

TEST_F(LevelLoadingTest, MissingFilesAndBrokenListsCountAsLoadedAndTheRunStarts)
{
    struct Case {
        const char* name;
        const char* animations; // null: no list at all
        const char* images;
        int total;
        int failed;
    };
    // The first case has two animations and two pictures, one of each missing: total 4, failed 2.
    // A list that cannot be parsed adds nothing and is not a failure, so the second case is 1 and
    // 0. An entry without its members still counts, once per list, giving 2 and 2.
    const Case cases[] = {
        {"a missing picture and animation",
         R"([{"1": "roles/wushui/wushui0.png", "2": "roles/wushui/wushui0.plist", "3": "roles/wushui/wushui.ExportJson"},
             {"1": "nowhere/x0.png", "2": "nowhere/x0.plist", "3": "nowhere/x.ExportJson"}])",
         R"([{"1": "scence/no-such-picture.png"}, {"1": "scence/tiles_side.png"}])", 4, 2},
        {"a broken image list", R"([{"1": "roles/wushui/wushui0.png", "2": "roles/wushui/wushui0.plist",
             "3": "roles/wushui/wushui.ExportJson"}])",
         "[{\"1\": ", 1, 0},
        {"an entry without its members", R"([{"9": "x"}])", "[{}]", 2, 2},
        {"no lists at all", nullptr, nullptr, 0, 0},
    };
    const std::vector<std::string> paths = engine::FileUtils::getInstance().getSearchPaths();
    std::vector<std::string> withOurs = paths;
    // In front, so the lists written here are found first; the old paths stay because the cases
    // also name real assets.
    withOurs.insert(withOurs.begin(), harness.writableDir());
    engine::FileUtils::getInstance().setSearchPaths(withOurs);
    // setLogSink() returns the sink it replaces, so quiet holds the earlier one, which is put back
    // at the end.
    auto quiet = engine::setLogSink([](const std::string&) {});
    int level = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A level number of our own for each case, with lists that shadow nothing of the game's.
        ++level;
        // The first case has level 8 and so writes hardmap18.json, the last one uses 21. No case
        // can pick up a list written for another.
        std::string animations = "hardmap" + std::to_string(level + 10) + ".json";
        std::string images = "hardjpg" + std::to_string(level + 10) + ".json";
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the scene reads it.
        if (c.animations) std::ofstream(harness.writableDir() + animations) << c.animations;
        if (c.images) std::ofstream(harness.writableDir() + images) << c.images;
        restoreFly();
        setMode(false, 1, level + 10, EDIFFICULTY_HARD);
        harness.runScene(CLevelLoadingScene::scene(1));
        engine::RefPtr<CLevelLoadingScene> l(loading());
        ASSERT_TRUE(l);
        EXPECT_EQ(l->getTotal(), c.total);
        ASSERT_GE(playUntilGameScene(), 0);
        // Failed loads are part of the loaded count: the first case ends with 4 loaded, 2 of them
        // failed. Were they left out, the count would never reach the total.
        EXPECT_EQ(l->getLoaded(), c.total);
        EXPECT_EQ(l->getFailed(), c.failed);
    }
    engine::setLogSink(quiet);
    engine::FileUtils::getInstance().setSearchPaths(paths);
}

} // namespace
