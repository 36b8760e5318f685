// The run loop on real levels: start, scrolling both ways, spawning, distance, pipes and the end of the level.
#include "tests/Classes/Flies/FlyWorld.h"

#include "Classes/Barriers/CBarrier.h"
#include "Classes/Flies/CHeroAround.h"
#include "engine/text/Label.h"
#include "engine/tilemap/TMXLayer.h"

#include <algorithm>

namespace {

using flytest::FlyWorld;
using flytest::kData;

// Plays small levels frame by frame through the shared harness and checks how the layer moves the
// map, lets waiting barriers in, counts distance and ends the run. Direction, difficulty and the
// special-level flag live in the CGameManager singleton, and the level number in a stored key, so
// a test sets them before it loads a level. startLevel leaves the fly waiting for the HUD, while
// startRun hands over a run that is already scrolling. Many tests then put the map or the fly at a
// chosen x and step a single frame, so the result depends on that position and not on elapsed
// time.
struct CGameLayerTest : FlyWorld {
    // Plays until `done` holds, at most `frames` frames; returns the frames played.
    template <typename F>
    int playUntil(F done, int frames)
    {
        // The condition is tested before each frame, so one that already holds returns 0 without a
        // step. It is not tested again after the last frame: a return equal to `frames` counts as
        // a timeout, which is why callers assert a smaller number.
        for (int i = 0; i < frames; ++i) {
            if (done()) return i;
            harness.step(1);
        }
        return frames;
    }
};

TEST_F(CGameLayerTest, TheFlyWaitsHiddenUntilTheHudStartsTheRun)
{
    startLevel(flytest::kEmptyMap);
    EXPECT_FALSE(hero->isVisible());
    EXPECT_FALSE(layer()->getIsGameStart());
    EXPECT_EQ(hero->getParent(), map());
    EXPECT_EQ(hero->getZOrder(), 10002);
    EXPECT_EQ(layer()->getHeroAroundInScreen().size(), 2u);
    // Two checks bracket the start: after 1.0 s nothing may have moved, and after 2.1 s in all the
    // run must be on. Other tests that use startLevel wait the same 2.1 s.
    harness.stepSeconds(1.0f);
    EXPECT_FLOAT_EQ(map()->getPositionX(), 0) << "the world stands still before the start";
    harness.stepSeconds(1.1f);
    EXPECT_TRUE(layer()->getIsGameStart());
    EXPECT_TRUE(hero->isVisible());
    EXPECT_TRUE(hero->getIsOperate());
    EXPECT_NEAR(onScreen().x, 400, 6) << "the fly has moved in by half the width";
    EXPECT_LT(map()->getPositionX(), 0);
}

TEST_F(CGameLayerTest, DistanceStartsAtZeroAndCountsInEightiesBothWays)
{
    for (int direction : {1, -1}) {
        CGameManager::getInstance()->setDiection(direction);
        startRun(flytest::kEmptyMap);
        EXPECT_EQ(hud()->getShownDistance(), 0) << "direction " << direction;
        float startX = map()->getPositionX();
        harness.stepSeconds(2.0f);
        float moved = map()->getPositionX() - startX;
        // The map's x falls in direction 1 and rises in direction -1, so multiplying by the
        // negated direction makes progress positive both ways.
        EXPECT_GT(moved * static_cast<float>(-direction), 200) << "direction " << direction;
        // A turned level starts with its map at x 800, not 0, so that offset comes off first. Map
        // x -250 in direction 1 and 1050 in direction -1 both give 250, and 250 / 80 is cut to 3.
        float distance = direction == 1 ? -map()->getPositionX() : map()->getPositionX() - 800;
        EXPECT_EQ(hud()->getShownDistance(), static_cast<int>(distance / 80)) << "direction " << direction;
        EXPECT_EQ(hero->getFlyDistance(), hud()->getShownDistance());
        // The next pass expects a shown distance of 0 at its start, so what this pass counted is
        // cleared from the fly.
        hero->setFlyDistance(0);
        hero->setScore(0);
    }
}

TEST_F(CGameLayerTest, TheWorldStandsStillWhileTheFlyIsCaughtOrDying)
{
    startRun(flytest::kEmptyMap);
    for (EStatus s : {STATUS_CATCHED, STATUS_DIE, STATUS_SPURT}) {
        hero->setStatus(s);
        float x = map()->getPositionX();
        harness.step(10);
        EXPECT_FLOAT_EQ(map()->getPositionX(), x) << "status " << s;
    }
    // Dizziness follows directly on the statuses that stop the world, so this also shows that the
    // scroll picks up again once such a status is gone.
    hero->setStatus(STATUS_DIZINESS);
    float x = map()->getPositionX();
    harness.step(10);
    EXPECT_LT(map()->getPositionX(), x);
}

TEST_F(CGameLayerTest, ATutorialPageHoldsTheMapButNotTheFlies)
{
    startRun(flytest::kEmptyMap);
    // The flag alone stops the scroll; no page is opened here. The fly's x is measured inside the
    // map, so it can still grow while the map stands.
    layer()->setIsNewPlayer(true);
    float x = map()->getPositionX();
    float flyX = hero->getPositionX();
    harness.step(10);
    EXPECT_FLOAT_EQ(map()->getPositionX(), x);
    EXPECT_GT(hero->getPositionX(), flyX);
}

TEST_F(CGameLayerTest, BarriersEnteringRangeInTheSameFrameBothAppear)
{
    startLevel(kData + "pair.tmx");
    ASSERT_EQ(layer()->getAllBarriers().size(), 2u);
    ASSERT_TRUE(layer()->getBarriersInScreen().empty());
    harness.stepSeconds(2.1f);
    // The loop stops on the first frame that brings any barrier in, so finding two in the list
    // means they came in together and not one frame apart. The cap of 600 frames is ten seconds at
    // 60 a second.
    int frames = playUntil([&] { return !layer()->getBarriersInScreen().empty(); }, 600);
    ASSERT_LT(frames, 600);
    EXPECT_EQ(layer()->getBarriersInScreen().size(), 2u);
    EXPECT_TRUE(layer()->getAllBarriers().empty());
    for (const auto& b : layer()->getBarriersInScreen()) {
        EXPECT_EQ(b->getParent(), map());
        EXPECT_EQ(b->getZOrder(), 10000);
        EXPECT_LT(b->getPositionX(), 1600 - map()->getPositionX());
    }
}

TEST_F(CGameLayerTest, BarriersEnterOnTheFrameTheirRangeIsReachedAndInMapOrder)
{
    // spread.tmx in map order: x 3400, 3000, 3300, 3000, 3100 (A to E); the map is 8000 wide.
    struct Step {
        float mapX;
        const char* entered; // of A to E, after one frame at mapX
    };
    // Worked through for direction 1: map x -1400 gives a limit of 3000, so B and D at 3000 stay
    // out, and -1400.5 lets both in. Going back to -1000 sends nobody away. At -1750 the limit is
    // 3350 and C and E enter together, C first as in the map; A at 3400 needs -1800.5. Turned, A
    // is 4600 from the far edge, which 3800 + 800 only equals, so it enters at 3800.5.
    struct Case {
        int direction;
        std::vector<Step> steps;
        const char* order; // the in-screen list's order at the end
    } cases[] = {
        // Range: x < 2 × 800 − map x. A limit equal to a key is not yet in range.
        {1,
         {{-1400, ""}, {-1400.5f, "BD"}, {-1000, "BD"}, {-1750, "BCDE"}, {-1799.5f, "BCDE"}, {-1800.5f, "ABCDE"}},
         "BDCEA"},
        // Turned: 8000 − x < map x + 800.
        {-1, {{3800, ""}, {3800.5f, "A"}, {3000, "A"}, {4150, "ACE"}, {4200, "ACE"}, {4201, "ABCDE"}}, "ACEBD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("direction " + std::to_string(c.direction));
        CGameManager::getInstance()->setDiection(c.direction);
        startRun(kData + "spread.tmx");
        // This copy fixes the letters A to E by index and holds a reference to each barrier, since
        // the layer's own list shrinks as they enter.
        std::vector<engine::RefPtr<CBarrier>> all = layer()->getAllBarriers();
        ASSERT_EQ(all.size(), 5u);
        ASSERT_TRUE(layer()->getBarriersInScreen().empty());
        for (const Step& s : c.steps) {
            map()->setPositionX(s.mapX);
            // With no speed the frame does not scroll, so the range is judged at exactly the x
            // just set. The half-unit steps in the table depend on this, and the speed is set to 0
            // again before every step.
            hero->setSpeed(0);
            harness.step(1);
            // Collects every barrier whose parent is the map by now, not just this frame's
            // arrivals, so the strings in the table build up.
            std::string entered;
            for (std::size_t i = 0; i < all.size(); ++i)
                if (all[i]->getParent() == map()) entered += static_cast<char>('A' + i);
            EXPECT_EQ(entered, s.entered) << "map x " << s.mapX;
        }
        // Unlike the check above, which goes by map order, this reads the in-screen list itself
        // and so shows the order of entry.
        std::string order;
        for (const auto& b : layer()->getBarriersInScreen()) {
            auto same = [&](const engine::RefPtr<CBarrier>& a) { return a.get() == b.get(); };
            order += static_cast<char>('A' + (std::find_if(all.begin(), all.end(), same) - all.begin()));
        }
        EXPECT_EQ(order, c.order);
        EXPECT_TRUE(layer()->getAllBarriers().empty());
    }
}

TEST_F(CGameLayerTest, ABarrierInRangeThatHasAParentWaitsUntilItIsFree)
{
    startRun(kData + "spread.tmx");
    std::vector<engine::RefPtr<CBarrier>> all = layer()->getAllBarriers();
    ASSERT_EQ(all.size(), 5u);
    engine::RefPtr<engine::Node> holder(engine::Node::create());
    holder->addChild(all[1].get());
    // At -1500 the limit is 3100, so only B and D at 3000 are in range; E at 3100 just misses. The
    // same x is played twice to show that a barrier passed over once is passed over again while
    // its parent remains.
    for (float x : {-1500.0f, -1500.0f}) {
        map()->setPositionX(x);
        hero->setSpeed(0);
        harness.step(1);
        EXPECT_EQ(all[1]->getParent(), holder.get());
        EXPECT_EQ(all[3]->getParent(), map()) << "its twin at the same x came in";
    }
    // Only the parent is taken away; the map has not moved, so B enters on the next frame because
    // it is free. With B and D gone, A, C and E are left waiting.
    all[1]->removeFromParentAndCleanup(false);
    hero->setSpeed(0);
    harness.step(1);
    EXPECT_EQ(all[1]->getParent(), map());
    EXPECT_EQ(layer()->getAllBarriers().size(), 3u);
}

// A barrier that looks at the waiting list as it joins the map.
struct NosyBarrier : CBarrier {
    static NosyBarrier* create()
    {
        auto* b = new NosyBarrier();
        if (!initNew(b, "fish")) return nullptr;
        b->_initParams();
        return b;
    }
    void onEnter() override
    {
        // The base class enters first. This runs while the layer is still bringing barriers in, so
        // the list is read in the middle of that work, when an entry already moved out could show
        // up as a null.
        CBarrier::onEnter();
        const auto& waiting = CGameManager::getInstance()->getGameLayer()->getAllBarriers();
        seen = waiting.size();
        holes = std::count_if(waiting.begin(), waiting.end(), [](const auto& b) { return !b; });
    }
    std::size_t seen = 0;
    // Starts at -1 so that an onEnter that never ran cannot pass for a list without holes.
    long holes = -1;
};

TEST_F(CGameLayerTest, BarriersAddedToTheListOrLookingAtItAsTheyJoinStillJoinTogether)
{
    startRun(kData + "spread.tmx");
    std::vector<engine::RefPtr<CBarrier>> all = layer()->getAllBarriers();
    ASSERT_EQ(all.size(), 5u);
    // Both go to the end of the waiting list and become F and G. Their x is below that of B and D,
    // so the expected order can come only from the place in the list, not from the position.
    for (float x : {2500.0f, 2600.0f}) {
        NosyBarrier* nosy = NosyBarrier::create();
        ASSERT_NE(nosy, nullptr);
        nosy->setPosition(x, 200);
        nosy->setUpOrder(10000);
        layer()->getAllBarriers().emplace_back(nosy);
        all.emplace_back(nosy);
    }
    map()->setPositionX(-1500); // in range: B and D at 3000 and both added ones
    hero->setSpeed(0);
    harness.step(1);
    std::string order;
    for (const auto& b : layer()->getBarriersInScreen()) {
        auto same = [&](const engine::RefPtr<CBarrier>& a) { return a.get() == b.get(); };
        order += static_cast<char>('A' + (std::find_if(all.begin(), all.end(), same) - all.begin()));
    }
    EXPECT_EQ(order, "BDFG") << "one frame, in list order";
    auto* first = static_cast<NosyBarrier*>(all[5].get());
    // Of the seven in the list, B, D and F itself have left by the time F enters the map, which
    // leaves four.
    EXPECT_EQ(first->seen, 4u) << "A, C, E and the other one still wait";
    EXPECT_EQ(first->holes, 0) << "the list handed out holds only waiting barriers";
    EXPECT_EQ(layer()->getAllBarriers().size(), 3u);
}

TEST_F(CGameLayerTest, ATurnedLevelScrollsTheOtherWayAndSpawnsFromTheLeft)
{
    CGameManager::getInstance()->setDiection(-1);
    startLevel(kData + "turned.tmx");
    EXPECT_FLOAT_EQ(map()->getPositionX(), 800) << "the map's right edge on the screen's right edge";
    EXPECT_FLOAT_EQ(hero->getRotation(), -90);
    // Since the map's right edge lies on the screen's right edge, an x equal to the map's width
    // starts the fly at that side, and it flies left from there.
    EXPECT_FLOAT_EQ(hero->getPositionX(), map()->getContentSize().width);
    harness.stepSeconds(2.1f);
    ASSERT_TRUE(layer()->getIsGameStart());
    EXPECT_GT(map()->getPositionX(), 800);
    ASSERT_EQ(layer()->getAllBarriers().size(), 1u);
    int frames = playUntil([&] { return layer()->getAllBarriers().empty(); }, 600);
    ASSERT_LT(frames, 600);
    // Map width − x < map x + visible width: within a screen beyond the left edge.
    EXPECT_LT(3000 - 1299, map()->getPositionX() + 800);
    // The barrier is 3000 - 1299 = 1701 from the far edge, so it comes into range once map x
    // passes 901. The slack is 2 × 120 / 60 = 4, so map x must still be below 905: it entered at
    // once and not some frames late.
    EXPECT_GT(3000 - 1299, map()->getPositionX() + 800 - 2 * 120.0f / 60);
}

TEST_F(CGameLayerTest, ReachingTheEndAwardsTheLevelAndLetsTheFlyLeave)
{
    startRun(kData + "pair.tmx");
    setLefe(1000000); // the level is longer than a fly's stamina
    int frames = playUntil([&] { return layer()->getRunPercent() >= 1.0f; }, 60 * 30);
    ASSERT_LT(frames, 60 * 30);
    // The loop above stops as soon as the scroll is complete; this frame lets the layer notice it
    // and end the run.
    harness.step(1);
    EXPECT_FALSE(layer()->getIsGameStart());
    EXPECT_FALSE(engine::Director::getInstance()->isPaused()) << "the director runs again for the exit";
    EXPECT_EQ(effectsPlayed("music/NPCcangying.ogg") > 0, true);
    // Taken after the run has ended but before the fly has left, so the difference checked below
    // holds the end award and none of the points gained on the way.
    int scoreBefore = hud()->getScoreTotal();
    float x = map()->getPositionX();
    harness.stepSeconds(3.0f);
    EXPECT_FLOAT_EQ(map()->getPositionX(), x) << "nothing scrolls after the end";
    EXPECT_EQ(gameScene()->getOverSuccessCount(), 1);
    EXPECT_GT(onScreen().x, 800) << "the fly has left by the right edge";
    EXPECT_EQ(hud()->getScoreTotal(), scoreBefore + 6000) << "the easy end award";
}

TEST_F(CGameLayerTest, ATurnedLevelEndsWithTheFlyLeavingByTheLeft)
{
    CGameManager::getInstance()->setDiection(-1);
    CGameManager::getInstance()->setDifficulty(EDIFFICULTY_HARD);
    startRun(kData + "turned.tmx");
    setLefe(1000000);
    // Waits for the run itself to end, not for the percentage, which is then checked to have
    // reached 1.
    int frames = playUntil([&] { return !layer()->getIsGameStart(); }, 60 * 30);
    ASSERT_LT(frames, 60 * 30);
    EXPECT_GE(layer()->getRunPercent(), 1.0f);
    harness.stepSeconds(4.0f);
    EXPECT_EQ(gameScene()->getOverSuccessCount(), 1);
    EXPECT_LT(onScreen().x, 0) << "gone past the left edge";
    EXPECT_EQ(hud()->getScoreTotal(), 15000) << "the hard end award";
}

TEST_F(CGameLayerTest, AFlyAlreadyPastTheExitSucceedsAtOnce)
{
    startRun(kData + "pair.tmx");
    setLefe(1000000);
    playUntil([&] { return layer()->getRunPercent() >= 0.99f; }, 60 * 30);
    // Subtracting the map's x turns a screen position into a map position: the fly stands at 1000
    // on a screen 800 wide, already beyond the right edge.
    hero->setPosition(-map()->getPositionX() + 1000, 240);
    // Returns on the very frame the run is found to be over, so the success counted below had no
    // time for an exit flight.
    playUntil([&] { return !layer()->getIsGameStart(); }, 120);
    EXPECT_EQ(gameScene()->getOverSuccessCount(), 1);
}

TEST_F(CGameLayerTest, RunPercentFollowsTheScroll)
{
    startLevel(kData + "pair.tmx");
    struct Case {
        float mapX;
        float percent;
    } cases[] = {{0, 0}, {-1096, 0.5f}, {-2192, 1.0f}};
    for (const Case& c : cases) {
        // No frame is played after the move, so the percentage must be worked out from the map's x
        // at the time of the call. The whole scroll here is 2192, and 1096 / 2192 is 0.5.
        map()->setPositionX(c.mapX);
        EXPECT_NEAR(layer()->getRunPercent(), c.percent, 1e-4) << c.mapX;
    }
}

TEST_F(CGameLayerTest, AMapNoWiderThanTheScreenIsDoneAtOnce)
{
    startLevel(kData + "narrow.tmx");
    // Such a map has no distance to scroll, so a share of that distance would have nothing to
    // divide by; it counts as complete even before the run starts.
    EXPECT_FLOAT_EQ(layer()->getRunPercent(), 1.0f);
    // Long enough for the wait before the start, the single step of the run and the fly's exit.
    harness.stepSeconds(5.0f);
    EXPECT_FALSE(layer()->getIsGameStart()) << "the run ended on its first step";
    EXPECT_EQ(gameScene()->getOverSuccessCount(), 1);
}

TEST_F(CGameLayerTest, InsideAPipeItsBarriersHideAndComeBack)
{
    startRun(kData + "pipe.tmx");
    ASSERT_EQ(layer()->getBarriersInScreen().size(), 2u);
    // The two are told apart by their place in the in-screen list: the first belongs to the pipe,
    // which the assertion below confirms, and the second does not.
    CBarrier* tied = layer()->getBarriersInScreen()[0].get();
    CBarrier* free = layer()->getBarriersInScreen()[1].get();
    ASSERT_TRUE(tied->getIsUpGuanZi());
    hero->setPosition(1050, 280);
    harness.step(1);
    EXPECT_TRUE(hero->getIsInGuanZi());
    EXPECT_FALSE(tied->isVisible());
    EXPECT_FALSE(tied->getIsOperate());
    EXPECT_TRUE(free->isVisible());
    // Further along at the same height, the fly is clear of the pipe. One frame must undo both
    // changes, since a barrier that was shown again but did not operate would be only half
    // restored.
    hero->setPosition(1300, 280);
    harness.step(1);
    EXPECT_FALSE(hero->getIsInGuanZi());
    EXPECT_TRUE(tied->isVisible());
    EXPECT_TRUE(tied->getIsOperate());
}

TEST_F(CGameLayerTest, ThePipeCoverIsDrawnOverWhatIsInsideButUnderThePlayersFly)
{
    startRun(kData + "pipe.tmx");
    layer()->addHeroAround();
    harness.step(1);
    engine::Node* cover = layer()->getGuanZiLayer();
    ASSERT_NE(cover, nullptr);
    ASSERT_FALSE(layer()->getBarriersInScreen().empty());
    ASSERT_FALSE(layer()->getHeroAroundInScreen().empty());
    // Children in drawing order: the later, the more in front.
    const auto& drawn = layer()->getTmxMap()->getChildren();
    // Compares places among the map's children and not z-orders, so nodes that share a z-order are
    // still told apart.
    auto at = [&](const engine::Node* n) { return std::find(drawn.begin(), drawn.end(), n) - drawn.begin(); };
    for (const auto& b : layer()->getBarriersInScreen()) EXPECT_LT(at(b.get()), at(cover));
    for (const auto& c : layer()->getHeroAroundInScreen()) EXPECT_LT(at(c.get()), at(cover));
    EXPECT_GT(at(hero.get()), at(cover));
}

TEST_F(CGameLayerTest, PipeCapsSendAnActorBackOneStep)
{
    startLevel(kData + "pipe.tmx");
    hero->setPosition(1050, 170); // in the lower cap
    // The two numbers are the step to take back: from (1050, 170) the fly goes to (1050 - 5, 170 -
    // 7) = (1045, 163). The call is made directly, with no frame played, so nothing else moves the
    // fly.
    layer()->hideGuanZi(5, 7, hero.get());
    EXPECT_EQ(hero->getPosition(), engine::Vec2(1045, 163));
    hero->setPosition(1050, 280); // in the body only
    layer()->hideGuanZi(5, 7, hero.get());
    EXPECT_EQ(hero->getPosition(), engine::Vec2(1050, 280));
}

TEST_F(CGameLayerTest, FloatingScoresRiseFadeAndGo)
{
    startLevel(flytest::kEmptyMap);
    std::size_t before = map()->getChildrenCount();
    layer()->addScoreForAward("500", engine::Vec2(300, 200));
    ASSERT_EQ(map()->getChildrenCount(), before + 1);
    engine::LabelAtlas* label = nullptr;
    for (engine::Node* n : map()->getChildren())
        if (auto* l = dynamic_cast<engine::LabelAtlas*>(n)) label = l;
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "500");
    EXPECT_EQ(label->getZOrder(), 100000);
    // Half a second lifts the label by about 50, from 200 to 250. After 1.1 s in all it has left
    // the map, so the last check counts children and no longer touches the label pointer.
    harness.stepSeconds(0.5f);
    EXPECT_NEAR(label->getPositionY(), 250, 3);
    harness.stepSeconds(0.6f);
    EXPECT_EQ(map()->getChildrenCount(), before);
}

// Level 9 holds the map's barriers and its drip storm back for six periods of 80 frames, in every
// game: a storm that shortened the periods must not cut the next game's calm start short.
TEST_F(CGameLayerTest, LevelNineHoldsTheMapsBarriersBackInEveryGame)
{
    UtilTools::setIntegerForKey("nl", 9);
    for (int game = 1; game <= 2; ++game) {
        SCOPED_TRACE("game " + std::to_string(game));
        startLevel(kData + "pair.tmx");
        EXPECT_EQ(layer()->getDripPeriodA(), CGameLayer::kDripStartA);
        EXPECT_EQ(layer()->getDripPeriodB(), CGameLayer::kDripStartB);
        // The pair is out of range; bring the world near so only the hold keeps it out.
        map()->setPositionX(-200);
        // Six periods of 80 make 480 frames. The checks at 470 and 490 lie on either side, so a
        // hold that ends early fails the first group and one that ends late fails the second.
        harness.step(6 * 80 - 10);
        int fromMap = 0, drips = 0;
        for (const auto& b : layer()->getBarriersInScreen()) {
            // Barriers are sorted by z-order: those from the map carry 10000 and drips 888888.
            // Each comparison adds 1 when it is true.
            fromMap += b->getZOrder() == 10000;
            drips += b->getZOrder() == 888888;
        }
        EXPECT_EQ(fromMap, 0);
        EXPECT_EQ(drips, 0) << "no drip before the storm";
        EXPECT_EQ(layer()->getAllBarriers().size(), 2u);
        harness.step(20);
        EXPECT_TRUE(layer()->getAllBarriers().empty());
        EXPECT_EQ(layer()->getDripPeriodA(), 11) << "the storm has begun";
        EXPECT_EQ(layer()->getDripPeriodB(), 16);
    }
}

TEST_F(CGameLayerTest, ASpecialSpeedLevelHasNoCompanions)
{
    CGameManager::getInstance()->setIsSpecailLevel(true);
    startRun(flytest::kEmptyMap);
    EXPECT_TRUE(layer()->getHeroAroundInScreen().empty());
    // Asking for companions outright must add none either, so the rule is kept inside
    // addHeroAround and not only at the start of the level.
    layer()->addHeroAround();
    EXPECT_TRUE(layer()->getHeroAroundInScreen().empty());
}

TEST_F(CGameLayerTest, ACompanionThatLeavesBringsANewOne)
{
    startRun(flytest::kEmptyMap);
    ASSERT_EQ(layer()->getHeroAroundInScreen().size(), 2u);
    CHeroAround* first = layer()->getHeroAroundInScreen()[0].get();
    // Puts the companion at -900 on the screen, more than a full width beyond the left edge.
    first->setPosition(-map()->getPositionX() - 900, 240);
    harness.step(1);
    EXPECT_EQ(hero->getHeroAroundLeft(), 1);
    // Still two after a single frame: the one that left was counted and replaced within the same
    // step.
    EXPECT_EQ(layer()->getHeroAroundInScreen().size(), 2u);
    EXPECT_NE(layer()->getHeroAroundInScreen()[0].get(), first);
}

} // namespace
