// Power and prop bubbles: the draw of what they hold, picking them up, refusals during a dash, the guardian.
#include <string>

namespace {
// Builds the data folder's path from this source file's own path, so the working directory does
// not matter. The cut is at the last "/tests/Classes/":
// "/src/tests/Classes/Barriers/PickUpTest.cpp" gives "/src/tests/Classes/Run/data/". Without that
// marker rfind returns npos and the whole file path stays in front.
std::string pickUpTestData()
{
    std::string here = __FILE__;
    return here.substr(0, here.rfind("/tests/Classes/")) + "/tests/Classes/Run/data/";
}
} // namespace

// Defined before the include so that the header sees it. It expands to a call, so the path is
// worked out at each use.
#define GAME_TEST_DATA pickUpTestData()
#include "tests/Classes/Flies/FlyWorld.h"

#include "Classes/Barriers/CBarrierShapeshift.h"
#include "Classes/Barriers/CBarrierStealth.h"
#include "Classes/Flies/CHeroAround.h"
#include "Classes/View/VisibleRect.h"
#include "engine/platform/Random.h"

#include <map>

namespace {

using flytest::FlyWorld;

// Fixture whose tests script the draw, create a bubble, lay it on the fly and step the game until
// the pick-up has run.
struct PickUpTest : FlyWorld {
    // References to the placed bubbles. Tests still read a bubble's parent and flags after the
    // pick-up has taken it off the map, so its raw pointer must stay valid until TearDown.
    std::vector<engine::RefPtr<CBarrier>> keep;

    // Drops scripted draws so that none leak into the next test, and releases the bubbles while
    // the world still exists.
    void TearDown() override
    {
        engine::Random::clearScript();
        keep.clear();
        FlyWorld::TearDown();
    }
    void start()
    {
        startRun(flytest::kEmptyMap);
        // The companions stop updating themselves, which leaves the fly as the one under test.
        for (auto& companion : layer()->getHeroAroundInScreen()) companion->setIsCanCalUpdateSelf(false);
        engine::Size view = VisibleRect::getVisibleRect().size;
        // The middle of the view is converted to the map's coordinates, because place() uses the
        // fly's position for children of the map.
        hero->setPosition(map()->convertToNodeSpace(engine::Vec2(view.width / 2, view.height / 2)));
    }
    // The reseeding draw first, then r.
    static CBarrierStealth* power(long r)
    {
        engine::Random::scriptDraws({0, r});
        CBarrierStealth* b = CBarrierStealth::create();
        // Creation must consume exactly the two scripted draws. A further draw in create() would
        // shift which one picks the contents.
        EXPECT_EQ(engine::Random::scriptedLeft(), 0u);
        return b;
    }
    static CBarrierShapeshift* prop(long r)
    {
        engine::Random::scriptDraws({0, r});
        CBarrierShapeshift* b = CBarrierShapeshift::create();
        EXPECT_EQ(engine::Random::scriptedLeft(), 0u);
        return b;
    }
    // Puts the bubble on the map where the fly is.
    void place(CBarrier* bubble, engine::Vec2 offset = engine::Vec2(0, 0))
    {
        // A failed ASSERT leaves only this helper; the calling test runs on.
        ASSERT_NE(bubble, nullptr);
        keep.emplace_back(bubble);
        bubble->setPosition(hero->getPosition() + offset);
        map()->addChild(bubble, 10000);
        // Being a child of the map is not enough here: the bubble is also entered in the layer's
        // own list of barriers.
        layer()->getBarriersInScreen().emplace_back(bubble);
    }
    bool scheduled(engine::SEL_SCHEDULE selector) const { return hero->isScheduled(selector); }
};

TEST_F(PickUpTest, SharesOfTheDraw)
{
    std::map<std::string, int> powers, props;
    // Each remainder from 0 to 99 comes up once, so the counts below are exact percentages, not
    // estimates.
    for (long r = 0; r < 100; ++r) {
        // Draws are taken modulo 100.
        engine::RefPtr<CBarrierStealth> p(power(r + 100 * (r % 3)));
        // Both draws also go beyond 99: for r = 50 the power draw is 50 + 100 * 2 = 250 and the
        // prop draw 250, and both must act as 50.
        engine::RefPtr<CBarrierShapeshift> q(prop(r + 200));
        ASSERT_TRUE(p && q) << r;
        powers[p->getArmatureName()]++;
        props[q->getArmatureName()]++;
    }
    // The ranges behind the counts are 0-1, 2-6, 7-50 and 51-99; for props they are 0-50 and
    // 51-99.
    EXPECT_EQ(powers, (std::map<std::string, int>{{"shouhumuou", 2}, {"wudijiasu", 5}, {"yinshen", 44},
                                                  {"bianshenqiu", 49}}));
    EXPECT_EQ(props, (std::map<std::string, int>{{"chihuozhengshu", 51}, {"kuaidaowanlilai", 49}}));
    // The first and last draw of each power range, so a boundary moved by one shows up even if the
    // totals still match.
    struct Case {
        long r;
        const char* power;
        const char* prop;
    } edges[] = {{0, "shouhumuou", "chihuozhengshu"}, {1, "shouhumuou", "chihuozhengshu"},
                 {2, "wudijiasu", "chihuozhengshu"},  {6, "wudijiasu", "chihuozhengshu"},
                 {7, "yinshen", "chihuozhengshu"},    {50, "yinshen", "chihuozhengshu"},
                 {51, "bianshenqiu", "kuaidaowanlilai"}, {99, "bianshenqiu", "kuaidaowanlilai"}};
    for (const Case& c : edges) {
        engine::RefPtr<CBarrierStealth> p(power(c.r));
        engine::RefPtr<CBarrierShapeshift> q(prop(c.r));
        EXPECT_EQ(p->getArmatureName(), c.power) << c.r;
        EXPECT_EQ(q->getArmatureName(), c.prop) << c.r;
        EXPECT_EQ(p->getAnimation()->getCurrentMovementIndex(), 0);
    }
}

TEST_F(PickUpTest, NewPlayersOnTheFirstDifficultyAlwaysMeetTheMagnet)
{
    UtilTools::setIntegerForKey("test", 0);
    // Draws 0 and 50 would otherwise give the certificate. prop() still expects both draws to be
    // consumed, so the rule overrides the draw's result and does not skip it.
    for (long r : {0L, 50L, 99L}) EXPECT_EQ(engine::RefPtr<CBarrierShapeshift>(prop(r))->getArmatureName(), "kuaidaowanlilai");
    CGameManager::getInstance()->setDifficulty(EDIFFICULTY_NORMAL);
    // The "test" key is still 0 here; the change of difficulty alone brings the normal draw back.
    EXPECT_EQ(engine::RefPtr<CBarrierShapeshift>(prop(0))->getArmatureName(), "chihuozhengshu");
}

TEST_F(PickUpTest, ReversedLevelsTurnTheBubbles)
{
    CGameManager::getInstance()->setDiection(-1);
    EXPECT_FLOAT_EQ(engine::RefPtr<CBarrierStealth>(power(10))->getRotation(), -90);
    EXPECT_FLOAT_EQ(engine::RefPtr<CBarrierShapeshift>(prop(10))->getRotation(), -90);
    CGameManager::getInstance()->setDiection(1);
    EXPECT_FLOAT_EQ(engine::RefPtr<CBarrierStealth>(power(10))->getRotation(), 0);
}

TEST_F(PickUpTest, EachPowerUpTakesHoldAndTheBubbleIsUsedUp)
{
    struct Case {
        long r;
        // Expected status one step after the pick-up. Draws 0 and 70 leave it at STATUS_FLY and
        // show in the flags instead.
        EStatus status;
        engine::SEL_SCHEDULE ends; // the timer that ends it, or null
    } cases[] = {{0, STATUS_FLY, nullptr},
                 {3, STATUS_SUPER_ALL, schedule_selector(CHeroMain::changeStatusFromSuperAllToFly)},
                 {20, STATUS_SUPER_HIDDEN, schedule_selector(CHeroMain::changeStatusToFly)},
                 {70, STATUS_FLY, schedule_selector(CHeroMain::changeStatusFromBianShenToFly)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.r);
        start();
        CBarrierStealth* bubble = power(c.r);
        place(bubble);
        harness.step(1);
        EXPECT_FALSE(bubble->getIsOperate());
        EXPECT_EQ(bubble->getParent(), nullptr);
        EXPECT_EQ(hero->getStatus(), c.status);
        CHeroMain::SPROPHEROMAIN flags = hero->getPropHeroMain();
        if (c.ends) {
            EXPECT_TRUE(scheduled(c.ends));
            EXPECT_TRUE(scheduled(schedule_selector(CHeroMain::blink)));
        } else {
            EXPECT_TRUE(flags.isShouHuTimely);
            EXPECT_NE(hero->getPuppet(), nullptr);
        }
        if (c.r == 70) {
            EXPECT_TRUE(flags.isBianShen);
        }
        if (c.r == 3) {
            EXPECT_FALSE(hero->getIsCanChangeToFly());
        }
        // Brackets the ten seconds: still active after 9.8 s, over after 10.2 s. Draw 70 is not
        // timed here, as its status never leaves STATUS_FLY.
        if (c.status != STATUS_FLY) {
            harness.stepSeconds(9.8f);
            EXPECT_EQ(hero->getStatus(), c.status);
            harness.stepSeconds(0.4f);
            EXPECT_EQ(hero->getStatus(), STATUS_FLY) << "10 s";
        }
        // Gives each case a new world, so no flag or timer carries over. The closing SetUp also
        // leaves one for the framework's own TearDown.
        TearDown();
        SetUp();
    }
}

TEST_F(PickUpTest, PropBubblesSetTheirFlagsForTheLevel)
{
    start();
    CBarrierShapeshift* certificate = prop(0);
    place(certificate);
    harness.step(1);
    EXPECT_EQ(certificate->getParent(), nullptr);
    EXPECT_TRUE(hero->getPropHeroMain().isChiHuoZhengShuTimely);
    EXPECT_FALSE(hero->getPropHeroMain().isKuaiDaoWanLiTimely);
    CBarrierShapeshift* magnet = prop(99);
    place(magnet);
    harness.step(1);
    EXPECT_EQ(magnet->getParent(), nullptr);
    EXPECT_TRUE(hero->getPropHeroMain().isKuaiDaoWanLiTimely);
}

TEST_F(PickUpTest, ASecondInvisibilityRestartsTheTenSeconds)
{
    start();
    place(power(20));
    harness.step(1);
    ASSERT_EQ(hero->getStatus(), STATUS_SUPER_HIDDEN);
    harness.stepSeconds(6.0f);
    CBarrierStealth* second = power(30);
    place(second);
    harness.step(1);
    EXPECT_EQ(second->getParent(), nullptr);
    // Counted from the first pick-up, the checks fall at about 11, 15.8 and 16.2 s; the second
    // bubble came at about 6 s, so its end is due at 16 s.
    harness.stepSeconds(5.0f); // 11 s after the first
    EXPECT_EQ(hero->getStatus(), STATUS_SUPER_HIDDEN) << "the first end timer was cancelled";
    harness.stepSeconds(4.8f);
    EXPECT_EQ(hero->getStatus(), STATUS_SUPER_HIDDEN);
    harness.stepSeconds(0.4f); // 10.2 s after the second
    EXPECT_EQ(hero->getStatus(), STATUS_FLY);
}

TEST_F(PickUpTest, DuringADashOnlyTheGuardianWorksAndTheOthersAreWasted)
{
    start();
    // The dash is set up by hand with status, flag and end timer, so its ten seconds start at a
    // known moment.
    hero->superAll("cy1cmchongci");
    hero->setIsCanChangeToFly(false);
    hero->scheduleOnce(schedule_selector(CHeroMain::changeStatusFromSuperAllToFly), 10.0f);
    harness.stepSeconds(4.0f);
    for (long r : {70L, 20L, 3L}) {
        CBarrierStealth* bubble = power(r);
        place(bubble);
        harness.step(1);
        EXPECT_EQ(bubble->getParent(), nullptr) << "used up anyway, r " << r;
        EXPECT_EQ(hero->getStatus(), STATUS_SUPER_ALL) << r;
    }
    EXPECT_FALSE(hero->getPropHeroMain().isBianShen);
    // A refused bubble must not leave its end timer behind either, since that would fire later.
    EXPECT_FALSE(scheduled(schedule_selector(CHeroMain::changeStatusToFly)));
    EXPECT_FALSE(scheduled(schedule_selector(CHeroMain::changeStatusFromBianShenToFly)));
    place(power(1));
    harness.step(1);
    EXPECT_TRUE(hero->getPropHeroMain().isShouHuTimely);
    EXPECT_NE(hero->getPuppet(), nullptr);
    // A wasted dash bubble does not make the running dash any longer.
    harness.stepSeconds(6.2f);
    // About 10.2 s after the dash began. Had the bubble with draw 3 restarted the timer at about 4
    // s, the dash would last until about 14 s.
    EXPECT_EQ(hero->getStatus(), STATUS_FLY);
}

TEST_F(PickUpTest, ACaughtOrDyingFlyLeavesTheBubbleForLater)
{
    start();
    CBarrierStealth* bubble = power(20);
    place(bubble);
    for (EStatus s : {STATUS_CATCHED, STATUS_DIE}) {
        hero->setStatus(s);
        harness.step(2);
        // Laid on the fly again in case the two steps parted them, so that the overlap is there
        // once the status allows the pick-up.
        bubble->setPosition(hero->getPosition());
        EXPECT_TRUE(bubble->getIsOperate()) << s;
        EXPECT_NE(bubble->getParent(), nullptr) << s;
    }
    hero->setStatus(STATUS_FLY);
    harness.step(1);
    EXPECT_EQ(bubble->getParent(), nullptr);
    EXPECT_EQ(hero->getStatus(), STATUS_SUPER_HIDDEN);
}

TEST_F(PickUpTest, TheGuardianSavesTheFlyOnce)
{
    start();
    place(power(0));
    harness.step(1);
    ASSERT_TRUE(hero->getPropHeroMain().isShouHuTimely);
    hero->die(CHeroMain::getActionName(CHeroMain::ACTION_DEATH));
    EXPECT_NE(hero->getStatus(), STATUS_DIE) << "saved";
    EXPECT_FALSE(hero->getPropHeroMain().isShouHuTimely);
    EXPECT_EQ(hero->getPuppet(), nullptr);
    harness.stepSeconds(5.0f);
    // The same call as before, now with the flag cleared, so it goes through.
    hero->die(CHeroMain::getActionName(CHeroMain::ACTION_DEATH));
    EXPECT_EQ(hero->getStatus(), STATUS_DIE) << "no second rescue";
}

// The prop bubble's rectangle is half its box; the power bubble's is the whole box (64 points).
TEST_F(PickUpTest, ThePropBubbleMustBeTouchedNearerItsCentre)
{
    start();
    float reach = hero->getAtlasRect().getMaxX() - hero->getPositionX();
    CBarrierStealth* powerBubble = power(20);
    CBarrierShapeshift* propBubble = prop(99);
    // Between the two rectangles' reaches along x.
    engine::Vec2 offset(reach + 24, 0);
    place(powerBubble, offset);
    place(propBubble, offset);
    // Called directly instead of stepping the game, so the fly cannot move and change the distance
    // between the two checks.
    powerBubble->updateSelf(0);
    propBubble->updateSelf(0);
    EXPECT_FALSE(powerBubble->getIsOperate());
    EXPECT_TRUE(propBubble->getIsOperate());
    EXPECT_FLOAT_EQ(propBubble->getAtlasRect().size.width * 2, powerBubble->getAtlasRect().size.width);
    EXPECT_FLOAT_EQ(propBubble->getAtlasRect().size.height * 2, powerBubble->getAtlasRect().size.height);
}

} // namespace
