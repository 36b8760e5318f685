// Reading level maps: the file each mode loads, the groups' fixed order, and what each object becomes.
#include "tests/Classes/Flies/FlyWorld.h"

#include "Classes/Barriers/CBarrierFood.h"
#include "Classes/Barriers/CBarrierFrog.h"
#include "Classes/Barriers/CBarrierNetwork.h"
#include "Classes/Barriers/CBarrierSaWangSpider.h"
#include "Classes/Barriers/CBarrierShapeshift.h"
#include "Classes/Barriers/CBarrierStealth.h"
#include "Classes/Barriers/CBarrierSteam.h"
#include "Classes/Barriers/CBarrierSweet.h"
#include "Classes/Barriers/CBarrierWater.h"
#include "Classes/Barriers/CBarrierXunLuoSpider.h"

#include "engine/tilemap/TMXObjectGroup.h"

#include <typeinfo>

namespace {

using flytest::FlyWorld;
using flytest::kData;

// Builds levels from map files and checks what the reader makes of them: barriers in a fixed
// order, pipe rectangles, and null when no level can be made. Most tests create the layer directly
// and inspect it at rest; the empty-map test runs a level on stage instead. The barrier list has
// no keys, so tests pick entries by index, and those indices hold only as long as the order
// checked for groups.tmx does. The level comes from a stored setting and the mode from the game
// manager, so both must be set before a file name is asked for.
struct CGameLayerMapTest : FlyWorld {
    // A world built off stage, so nothing spawns or scrolls while it is inspected.
    engine::RefPtr<CGameLayer> world;

    void build(const std::string& file)
    {
        world.reset(CGameLayer::createWithMapFile(file));
        ASSERT_TRUE(world);
    }
    // The world is released first, while the surroundings that FlyWorld takes down still exist.
    void TearDown() override
    {
        world.reset();
        FlyWorld::TearDown();
    }
};

TEST_F(CGameLayerMapTest, TheModeChoosesTheMapFile)
{
    CGameManager* gm = CGameManager::getInstance();
    // A challenge overrides the rest: the last row is set to hard and level 0, yet its file comes
    // from challenge level 2. Otherwise the difficulty picks the prefix and the level the number.
    struct Case {
        bool challenge;
        int challengeLevel;
        EDIFFICULTY difficulty;
        int level;
        const char* file;
    } cases[] = {
        {false, 0, EDIFFICULTY_EASY, 0, "scence/map0.tmx"},
        {false, 0, EDIFFICULTY_EASY, 7, "scence/map7.tmx"},
        {false, 0, EDIFFICULTY_NORMAL, 3, "scence/normalmap3.tmx"},
        {false, 0, EDIFFICULTY_HARD, 9, "scence/hardmap9.tmx"},
        {true, 2, EDIFFICULTY_HARD, 0, "scence/tiaozhan2.tmx"},
    };
    for (const Case& c : cases) {
        gm->setIsChanllengeLevel(c.challenge);
        gm->setNowChanllengeLevel(c.challengeLevel);
        gm->setDifficulty(c.difficulty);
        UtilTools::setIntegerForKey("nl", c.level);
        EXPECT_EQ(CGameLayer::mapFileForMode(), c.file);
    }
}

TEST_F(CGameLayerMapTest, GroupsAreReadInTheirFixedOrderWhateverTheFileOrder)
{
    // Taken before the build, because reading the map itself adds its sweets to the hero's total.
    int sweetsBefore = hero->getAllSweetNums();
    build(kData + "groups.tmx");
    const auto& all = world->getAllBarriers();
    // Groups may give several entries, and one object may give more than one: entries 11 to 13 are
    // the three pieces of a single water object. A new group in the middle would shift the later
    // indices used in the tests below.
    const std::type_info* expected[] = {
        &typeid(CBarrierSweet),        &typeid(CBarrierFrog),         &typeid(CBarrierFrog),
        &typeid(CBarrierSteam),        &typeid(CBarrierSteam),        &typeid(CBarrierFood),
        &typeid(CBarrierFood),         &typeid(CBarrierFood),         &typeid(CBarrierFood),
        &typeid(CBarrierFood),         &typeid(CBarrierNetwork),      &typeid(CBarrierWater),
        &typeid(CBarrierWater),        &typeid(CBarrierWater),        &typeid(CBarrierSaWangSpider),
        &typeid(CBarrierXunLuoSpider), &typeid(CBarrierShapeshift),   &typeid(CBarrierStealth)};
    ASSERT_EQ(all.size(), std::size(expected));
    for (std::size_t i = 0; i < all.size(); ++i) {
        // Through a reference to a polymorphic object, typeid reports the actual class and not
        // CBarrier.
        const CBarrier& barrier = *all[i];
        EXPECT_EQ(typeid(barrier), *expected[i]) << "entry " << i;
    }
    // Being read from the map doesn't put a barrier on screen; that list is still empty before the
    // level runs.
    EXPECT_TRUE(world->getBarriersInScreen().empty());
    EXPECT_EQ(hero->getAllSweetNums(), sweetsBefore + 1);

    // "pqy" comes before "pqz" and each has its own angle.
    EXPECT_FLOAT_EQ(all[3]->getRotation(), -60);
    EXPECT_FLOAT_EQ(all[4]->getRotation(), 60);
    // Positions arrive in y-up map points.
    EXPECT_EQ(all[0]->getPosition(), engine::Vec2(2050, 280));
    EXPECT_EQ(all[5]->getPosition(), engine::Vec2(2100, 240));
    EXPECT_EQ(all[6]->getPosition(), engine::Vec2(2200, 230));
    // The starting position must be recorded along with the position itself, for every kind of
    // barrier.
    for (const auto& b : all) EXPECT_EQ(b->getInitPosition(), b->getPosition());
    // Every group's objects are dropped once read.
    for (const char* name : {"xw", "qw", "pqy", "pqz", "fish", "rou", "dangao", "shit", "zzw", "ps", "swz", "xlz", "bs", "ys", "g"})
        EXPECT_TRUE(world->getTmxMap()->objectGroupNamed(name)->getObjects().empty()) << name;
    // A group the reader doesn't know is left untouched, objects included.
    EXPECT_EQ(world->getTmxMap()->objectGroupNamed("unused")->getObjects().size(), 1u);
}

TEST_F(CGameLayerMapTest, PerObjectAndGroupValues)
{
    build(kData + "groups.tmx");
    const auto& all = world->getAllBarriers();
    // Both entries are frogs from the same group, so the difference comes from the object's own
    // property.
    EXPECT_TRUE(all[1]->getIsUpGuanZi());
    EXPECT_FALSE(all[2]->getIsUpGuanZi()) << "a frog without isupgz belongs to no pipe";

    struct FoodCase {
        std::size_t index;
        int energy;
        const char* animation;
    } foods[] = {{5, 100, "fish"}, {6, 100, "fish"}, {7, 0, "rou"}, {8, 0, "dangao"}, {9, 30, "shit"}};
    for (const FoodCase& f : foods) {
        // The cast is unchecked and relies on entries 5 to 9 being food, as the order test
        // establishes.
        auto* food = static_cast<CBarrierFood*>(all[f.index].get());
        EXPECT_EQ(food->getTotal(), f.energy) << f.animation;
        EXPECT_EQ(food->getArmatureName(), f.animation);
    }

    EXPECT_EQ(all[14]->getDownOrder(), 0) << "no numbered property: drawn at the up order";
    EXPECT_EQ(all[14]->getUpOrder(), 10000);
    EXPECT_EQ(all[15]->getDownOrder(), 777) << "three properties: the one named \"3\"";
    // Samples from other groups share the same up order; the mouth of a water object, with 0, is
    // an exception.
    for (std::size_t i : {0u, 1u, 3u, 5u, 10u, 16u, 17u}) EXPECT_EQ(all[i]->getUpOrder(), 10000) << i;
}

TEST_F(CGameLayerMapTest, ASewageObjectGivesThreePieces)
{
    build(kData + "groups.tmx");
    const auto& all = world->getAllBarriers();
    auto* stream = static_cast<CBarrierWater*>(all[11].get());
    auto* mouth = static_cast<CBarrierWater*>(all[12].get());
    auto* lower = static_cast<CBarrierWater*>(all[13].get());
    EXPECT_EQ(stream->getArmatureName(), "luoshui");
    EXPECT_EQ(mouth->getArmatureName(), "guankou");
    EXPECT_EQ(lower->getArmatureName(), "luoshui2");
    // The object sits at (3000, 80) in y-up points.
    EXPECT_EQ(stream->getPosition(), engine::Vec2(3004, 410));
    EXPECT_EQ(mouth->getPosition(), engine::Vec2(3004, 352));
    EXPECT_EQ(lower->getPosition(), engine::Vec2(3000, -570));
    EXPECT_TRUE(stream->getIsOperate());
    // Of the three pieces only the stream plays a sound, so one object is not heard three times.
    EXPECT_TRUE(stream->getplaySound());
    EXPECT_FALSE(mouth->getIsOperate());
    EXPECT_FALSE(mouth->getplaySound());
    EXPECT_EQ(mouth->getUpOrder(), 0);
    EXPECT_FALSE(lower->getplaySound());
    EXPECT_EQ(lower->getUpOrder(), 10000);
}

TEST_F(CGameLayerMapTest, EachPipeGivesItsBodyAndTwoCaps)
{
    build(kData + "groups.tmx");
    std::vector<engine::Rect> pipes = world->getGuanZi();
    ASSERT_EQ(pipes.size(), 3u);
    // The body spans 180 to 380 in height. The caps, each 50 high, span 160 to 210 and 350 to 400,
    // so they reach 20 past either end and overlap the body by 30.
    EXPECT_EQ(pipes[0], engine::Rect(2400, 180, 80, 200));
    EXPECT_EQ(pipes[1], engine::Rect(2400, 160, 80, 50));
    EXPECT_EQ(pipes[2], engine::Rect(2400, 350, 80, 50));
    EXPECT_EQ(world->getGuanZiLayer(), nullptr);
}

TEST_F(CGameLayerMapTest, AMapWithoutGroupsIsAnEmptyLevel)
{
    // Unlike build, this puts the level on stage, so the second stepped below runs its updates
    // with no barriers and no pipes to work on.
    startRun(flytest::kEmptyMap);
    EXPECT_TRUE(layer()->getAllBarriers().empty());
    EXPECT_TRUE(layer()->getBarriersInScreen().empty());
    EXPECT_TRUE(layer()->getGuanZi().empty());
    harness.stepSeconds(1.0f);
    EXPECT_FALSE(hero->getIsInGuanZi());
}

TEST_F(CGameLayerMapTest, AMissingOrBrokenMapGivesNoLevel)
{
    EXPECT_EQ(CGameLayer::createWithMapFile(kData + "no-such-map.tmx"), nullptr);
    EXPECT_EQ(CMainGameScene::sceneWithMapFile(kData + "no-such-map.tmx"), nullptr);
    // The map is a good one this time, so the missing hero is the sole reason for the null. The
    // fixture's hero is put back afterwards.
    CGameManager::getInstance()->setHeroMain(nullptr);
    EXPECT_EQ(CGameLayer::createWithMapFile(flytest::kEmptyMap), nullptr) << "no fly to play with";
    CGameManager::getInstance()->setHeroMain(hero.get());
}

TEST_F(CGameLayerMapTest, EveryShippedLevelLoads)
{
    CGameManager* gm = CGameManager::getInstance();
    for (int level = 0; level <= 9; ++level) {
        for (EDIFFICULTY d : {EDIFFICULTY_EASY, EDIFFICULTY_NORMAL, EDIFFICULTY_HARD}) {
            // Level 0 exists only as an easy map, which makes 1 + 9 × 3 = 28 files in all.
            if (level == 0 && d != EDIFFICULTY_EASY) continue;
            UtilTools::setIntegerForKey("nl", level);
            gm->setDifficulty(d);
            // Levels from 5 on are built with direction -1, the earlier ones with 1; it is set
            // before the build so that the world is created under it.
            gm->setDiection(level >= 5 ? -1 : 1);
            build(CGameLayer::mapFileForMode());
            EXPECT_FALSE(world->getAllBarriers().empty()) << CGameLayer::mapFileForMode();
            // Drops each world before the settings change for the next one.
            world.reset();
        }
    }
}

} // namespace
