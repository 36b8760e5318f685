// Sweets in a running level: picking up, the meter and its dash, the 99 % rule and the magnet.
#include <string>

namespace {
// Plays sweets in an empty level: what a pick-up pays, how the meter fills and starts a dash, and
// how the magnet pulls. The fixture starts a run with the companions parked, and addSweet() puts
// sweets straight into the level. eatOne() lays one on the fly and runs the frame that takes it.
// Level, difficulty and challenge flag have to be set before start(). The function here only
// builds the folder of the test data from this source's own path.
std::string sweetTestData()
{
    std::string here = __FILE__;
    // For example, /work/game/tests/Classes/Barriers/SweetTest.cpp gives
    // /work/game/tests/Classes/Run/data/.
    return here.substr(0, here.rfind("/tests/Classes/")) + "/tests/Classes/Run/data/";
}
} // namespace

// Defined ahead of the include below, so that FlyWorld.h sees it.
#define GAME_TEST_DATA sweetTestData()
#include "tests/Classes/Flies/FlyWorld.h"

#include "Classes/Barriers/CBarrierSweet.h"
#include "Classes/Flies/CHeroAround.h"
#include "Classes/View/VisibleRect.h"

namespace {

using flytest::FlyWorld;

struct SweetTest : FlyWorld {
    engine::Size view;
    // Holds a reference to each sweet added, so the plain pointers the tests use stay valid after
    // a sweet has left the map.
    std::vector<engine::RefPtr<CBarrierSweet>> keep;

    void TearDown() override
    {
        // The sweets are released while the world they belong to still stands.
        keep.clear();
        FlyWorld::TearDown();
    }
    // An empty level with the companions parked, so only the player's fly meets the sweets.
    void start()
    {
        startRun(flytest::kEmptyMap);
        for (auto& companion : layer()->getHeroAroundInScreen()) companion->setIsCanCalUpdateSelf(false);
        view = VisibleRect::getVisibleRect().size;
        hero->setPosition(toMap(view.width * 0.5f, view.height * 0.5f));
    }
    // Turns a screen point into map coordinates, in which flies and sweets are placed.
    engine::Vec2 toMap(float sx, float sy) const { return map()->convertToNodeSpace(engine::Vec2(sx, sy)); }
    CBarrierSweet* addSweet(engine::Vec2 mapPoint)
    {
        CBarrierSweet* sweet = CBarrierSweet::create("xiangwei");
        EXPECT_NE(sweet, nullptr);
        // The check above does not stop the test, so a failed creation has to leave here before
        // the pointer is used.
        if (!sweet) return nullptr;
        keep.emplace_back(sweet);
        sweet->setPosition(mapPoint);
        map()->addChild(sweet, 10000);
        // A sweet in play is both a child of the map and an entry in the layer's list of barriers
        // on screen.
        layer()->getBarriersInScreen().emplace_back(sweet);
        return sweet;
    }
    // One sweet right on the fly, taken in the next frame.
    CBarrierSweet* eatOne()
    {
        CBarrierSweet* sweet = addSweet(hero->getPosition());
        harness.step(1);
        // A null sweet passes here, because addSweet() has already reported it.
        EXPECT_FALSE(sweet && sweet->getIsOperate()) << "picked up";
        return sweet;
    }
    void setMagnet(bool profile, bool picked)
    {
        // Starts from the fly's present flags, so only the two magnet flags change.
        CHeroMain::SPROPHEROMAIN flags = hero->getPropHeroMain();
        flags.isKuaiDaoWanLi = profile;
        flags.isKuaiDaoWanLiTimely = picked;
        hero->setPropHeroMain(flags);
    }
};

TEST_F(SweetTest, APickedUpSweetPaysCountsAndLeavesAfterItsMovement)
{
    start();
    hero->setSweetIntegral(0);
    int score = hud()->getScoreTotal();
    int eaten = hero->getEatedSweetNums();
    CBarrierSweet* sweet = eatOne();
    ASSERT_NE(sweet, nullptr);
    EXPECT_EQ(hud()->getScoreTotal(), score + 30);
    EXPECT_EQ(hero->getEatedSweetNums(), eaten + 1);
    EXPECT_EQ(hero->getSweetIntegral(), 1);
    EXPECT_EQ(effectsPlayed("music/eatsweet.ogg"), 1);
    EXPECT_NE(sweet->getParent(), nullptr) << "stays while its pick-up movement plays";
    EXPECT_EQ(sweet->getAnimation()->getCurrentMovementIndex(), 1);
    harness.step(2);
    EXPECT_EQ(hud()->getScoreTotal(), score + 30) << "taken once only";
    // Time enough for the pick-up movement to end, which is when the sweet leaves the map.
    harness.stepSeconds(3.0f);
    EXPECT_EQ(sweet->getParent(), nullptr);
    EXPECT_EQ(hero->getEatedSweetNums(), eaten + 1);
}

TEST_F(SweetTest, ACaughtOrDyingFlyNeitherTakesNorPullsSweets)
{
    for (EStatus s : {STATUS_CATCHED, STATUS_DIE}) {
        SCOPED_TRACE(s);
        start();
        // Both magnets are on, so only the fly's status can be what keeps the sweets still.
        setMagnet(true, true);
        hero->setStatus(s);
        CBarrierSweet* touching = addSweet(hero->getPosition());
        // About 117 points away, near enough to be pulled if the fly were free.
        CBarrierSweet* near = addSweet(hero->getPosition() + engine::Vec2(100, 60));
        engine::Vec2 nearAt = near->getPosition();
        harness.step(3);
        EXPECT_TRUE(touching->getIsOperate());
        EXPECT_EQ(hero->getEatedSweetNums(), 0);
        EXPECT_EQ(near->getPosition(), nearAt);
        hero->setStatus(STATUS_FLY);
        // Each status gets a new world. The framework's own TearDown later closes the one opened
        // by the last SetUp.
        TearDown();
        SetUp();
    }
}

struct TargetCase {
    int level;
    EDIFFICULTY difficulty;
    bool challenge;
    // The meter value at which a sweet starts the dash.
    int target;
};

struct SweetTargetTest : SweetTest, ::testing::WithParamInterface<TargetCase> {};

// The sweet before the target only fills the meter; the one at the target starts a 10 s dash.
TEST_P(SweetTargetTest, TheSweetAtTheTargetStartsADashAndEmptiesTheMeter)
{
    const TargetCase& c = GetParam();
    // These three choose the target and are written before start(), so the run begins with them.
    UtilTools::setIntegerForKey("nl", c.level);
    CGameManager::getInstance()->setDifficulty(c.difficulty);
    CGameManager::getInstance()->setIsChanllengeLevel(c.challenge);
    start();
    // Two short of the target, so two sweets show both sides: for 150 the meter goes from 148 to
    // 149 with the fly still flying, then to 0 with the dash on.
    hero->setSweetIntegral(c.target - 2);
    eatOne();
    EXPECT_EQ(hero->getSweetIntegral(), c.target - 1);
    EXPECT_EQ(hero->getStatus(), STATUS_FLY);
    eatOne();
    EXPECT_EQ(hero->getSweetIntegral(), 0);
    EXPECT_EQ(hero->getStatus(), STATUS_SUPER_ALL);
    EXPECT_FALSE(hero->getIsCanChangeToFly());
    EXPECT_TRUE(hero->isScheduled(schedule_selector(CHeroMain::changeStatusFromSuperAllToFly)));
    EXPECT_TRUE(hero->isScheduled(schedule_selector(CHeroMain::blink)));
    // 9.8 s and then 0.4 s more put the two checks on either side of the 10 s.
    harness.stepSeconds(9.8f);
    EXPECT_EQ(hero->getStatus(), STATUS_SUPER_ALL);
    harness.stepSeconds(0.4f);
    EXPECT_EQ(hero->getStatus(), STATUS_FLY) << "the dash lasts 10 s";
    EXPECT_TRUE(hero->getIsCanChangeToFly());
}

// The target grows with both level and difficulty: on easy it is 150 at level 3, 250 at level 5
// and 350 at level 10. A challenge level has 300 whatever the two are, as its easy level 3 and
// hard level 12 show.
INSTANTIATE_TEST_SUITE_P(Levels, SweetTargetTest,
                         ::testing::Values(TargetCase{3, EDIFFICULTY_EASY, false, 150},
                                           TargetCase{4, EDIFFICULTY_NORMAL, false, 200},
                                           TargetCase{1, EDIFFICULTY_HARD, false, 300},
                                           TargetCase{5, EDIFFICULTY_EASY, false, 250},
                                           TargetCase{9, EDIFFICULTY_NORMAL, false, 300},
                                           TargetCase{7, EDIFFICULTY_HARD, false, 400},
                                           TargetCase{10, EDIFFICULTY_EASY, false, 350},
                                           TargetCase{12, EDIFFICULTY_NORMAL, false, 400},
                                           TargetCase{10, EDIFFICULTY_HARD, false, 500},
                                           TargetCase{3, EDIFFICULTY_EASY, true, 300},
                                           TargetCase{12, EDIFFICULTY_HARD, true, 300}));

TEST_F(SweetTest, DuringADashTheMeterStopsOneShortOfTheTarget)
{
    start(); // easy level 1: target 150
    // The dash is started directly, not by a sweet, so no timer for its end is scheduled and one
    // found below could only come from a second dash.
    hero->superAll("cy1cmchongci");
    // The same state a dash started by a sweet leaves the fly in.
    hero->setIsCanChangeToFly(false);
    struct Case {
        int before, after;
    } cases[] = {{100, 101}, {147, 148}, {148, 149}, {149, 149}};
    for (const Case& c : cases) {
        hero->setSweetIntegral(c.before);
        eatOne();
        EXPECT_EQ(hero->getSweetIntegral(), c.after) << "from " << c.before;
        EXPECT_FALSE(hero->isScheduled(schedule_selector(CHeroMain::changeStatusFromSuperAllToFly)))
            << "no second dash from " << c.before;
    }
    // Above the target (a meter carried over from a bigger target) it is cut back too.
    hero->setSweetIntegral(400);
    eatOne();
    EXPECT_EQ(hero->getSweetIntegral(), 149);
}

struct MagnetCase {
    const char* name;
    bool profileMagnet, pickedMagnet;
    engine::Vec2 fly;    // screen point of the fly
    engine::Vec2 offset; // sweet relative to the fly
    bool pulled;
};

// One update at a time: each pulls the sweet 40 points (integer parts) towards the fly.
TEST_F(SweetTest, TheMagnetPullsSweetsWithinReachOnTheScreen)
{
    start();
    engine::Size v = view;
    // The rows just inside and beyond reach lie 198.9 and 200.8 points from the fly. The last
    // three test the screen: 10 points past the left edge and 20 above the top are out, exactly on
    // the top edge is in.
    MagnetCase cases[] = {
        {"picked magnet, near", false, true, {v.width / 2, v.height / 2}, {120, 90}, true},
        {"profile magnet, near", true, false, {v.width / 2, v.height / 2}, {-120, -90}, true},
        {"no magnet", false, false, {v.width / 2, v.height / 2}, {120, 90}, false},
        {"just inside reach", false, true, {v.width / 2, v.height / 2}, {130, 150.5f}, true},
        {"beyond reach", false, true, {v.width / 2, v.height / 2}, {120, 161}, false},
        {"off the left edge", false, true, {60, v.height / 2}, {-70, 10}, false},
        {"off the top", false, true, {v.width / 2, v.height - 40}, {30, 60}, false},
        {"on the top edge", false, true, {v.width / 2, v.height - 40}, {30, 40}, true},
    };
    for (const MagnetCase& c : cases) {
        setMagnet(c.profileMagnet, c.pickedMagnet);
        hero->setPosition(toMap(c.fly.x, c.fly.y));
        CBarrierSweet* sweet = addSweet(hero->getPosition() + c.offset);
        engine::Vec2 at = sweet->getPosition();
        // Called directly because a harness frame would update twice. The pull goes by the update,
        // not by time, so a time of 0 still moves the sweet.
        sweet->updateSelf(0);
        engine::Vec2 moved = sweet->getPosition() - at;
        if (c.pulled) {
            float a = std::atan2(c.offset.y, c.offset.x);
            // The casts drop the fraction: for the offset (130, 150.5) the parts are 26.15 and
            // 30.27, so the sweet moves by (-26, -30).
            EXPECT_FLOAT_EQ(moved.x, -static_cast<float>(static_cast<int>(40 * std::cos(a)))) << c.name;
            EXPECT_FLOAT_EQ(moved.y, -static_cast<float>(static_cast<int>(40 * std::sin(a)))) << c.name;
            // The sweet keeps the direction from the fly to itself; 0 stands for a sweet that has
            // not been pulled.
            EXPECT_NEAR(sweet->getAngle(), a, 1e-5f) << c.name;
        } else {
            EXPECT_EQ(moved, engine::Vec2(0, 0)) << c.name;
            EXPECT_EQ(sweet->getAngle(), 0) << c.name;
        }
        // Taken away so that the next case has only its own sweet.
        sweet->removeSelf();
    }
}

TEST_F(SweetTest, APulledSweetKeepsComingAndIsSoonPickedUp)
{
    start();
    setMagnet(false, true);
    CBarrierSweet* sweet = addSweet(hero->getPosition() + engine::Vec2(150, 80));
    sweet->updateSelf(0);
    ASSERT_NE(sweet->getAngle(), 0);
    // The fly darts away, far beyond the reach: the sweet follows anyway.
    hero->setPosition(hero->getPosition() + engine::Vec2(-250, -100));
    engine::Vec2 at = sweet->getPosition();
    sweet->updateSelf(0);
    EXPECT_LT(sweet->getPositionX(), at.x);
    int frames = 0;
    while (sweet->getIsOperate() && frames < 30) {
        harness.step(1);
        ++frames;
    }
    EXPECT_FALSE(sweet->getIsOperate());
    // Two updates of up to 40 points cover the remaining distance in about five frames, so 10
    // leaves some room.
    EXPECT_LE(frames, 10) << "up to 80 points a frame";
    EXPECT_EQ(hero->getEatedSweetNums(), 1);
}

TEST_F(SweetTest, ABrokenAnimationNameGivesNoSweet)
{
    EXPECT_EQ(CBarrierSweet::create("no-such-sweet"), nullptr);
    EXPECT_EQ(CBarrierSweet::create(nullptr), nullptr);
}

} // namespace
