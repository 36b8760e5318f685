// The stamina clock against the saved profile and "time.json": credits, the countdown, time away, kills, a clock set back.
#include "Classes/Data/StaminaClock.h"

#include "Classes/Data/CDataTools.h"
#include "Classes/Data/CPropertyItem.h"
#include "engine/base/RefPtr.h"
#include "engine/testing/Harness.h"

#include <gtest/gtest.h>

namespace {

constexpr long kNow = 1767225600; // the harness's clock

class StaminaClockTest : public ::testing::Test {
protected:
    void savePoints(int points, int potions = 0)
    {
        engine::RefPtr<CPropertyItem> item(CPropertyItem::create());
        CDataTools::getRoleData(item.get());
        item->m_uProperty.pHero->xingdongli = points;
        item->m_uProperty.pHero->xingdongliyao = potions;
        CDataTools::saveRoleDatas(item.get());
    }
    int savedPoints()
    {
        engine::RefPtr<CPropertyItem> item(CPropertyItem::create());
        CDataTools::getRoleData(item.get());
        return item->m_uProperty.pHero->xingdongli;
    }
    // A second of the hub's timer as sixty frame steps add up in float: a hair short of 1.
    static float oneTimerSecond()
    {
        float t = 0;
        for (int i = 0; i < 60; ++i) t += engine::Harness::kFrame;
        EXPECT_LT(t, 1.0f);
        return t;
    }

    engine::Harness harness;
};

TEST_F(StaminaClockTest, AwayFromTheHubEveryWholePeriodBecomesAPointAndTheRestCountsOn)
{
    struct Case {
        int points;
        long counted;
        long away;
        int pointsAfter;
        int countedAfter;
        const char* countdown;
    };
    const Case cases[] = {
        {3, 250, 400, 4, 50, "09:10"},   // the partial period carries over
        {4, 0, 3600, 5, 3600, ""},        // full: no more than five; the count is held at the first tick
        {0, 0, 3000, 5, 0, ""},           // five periods fill it exactly
        {2, 599, 0, 2, 599, "00:01"},     // nothing complete yet
        {1, 10, 100L * 365 * 86400, 5, 3600, ""}, // a century away neither overflows nor overfills
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.countdown);
        savePoints(c.points);
        StaminaClock leaving;
        leaving.start(kNow - c.counted); // no reference yet: counting starts at zero
        leaving.advance(static_cast<float>(c.counted), 0);
        leaving.save(kNow);

        StaminaClock back;
        back.start(kNow + c.away);
        EXPECT_EQ(savedPoints(), c.pointsAfter);
        back.holdWhileFull(savedPoints());
        EXPECT_EQ(back.elapsed(), c.pointsAfter == 5 ? 0 : c.countedAfter);
        EXPECT_EQ(StaminaClock::countdownText(savedPoints(), 0, back.elapsed()), c.countdown);
    }
}

TEST_F(StaminaClockTest, CountdownShowsTimeToTheNextPointTheMaxSignOrThePotionsBeyondFull)
{
    EXPECT_EQ(StaminaClock::countdownText(3, 0, 50), "09:10");
    EXPECT_EQ(StaminaClock::countdownText(0, 7, 0), "10:00");
    EXPECT_EQ(StaminaClock::countdownText(4, 0, 599), "00:01");
    EXPECT_EQ(StaminaClock::countdownText(5, 0, 0), "");
    EXPECT_EQ(StaminaClock::countdownText(5, 1, 0), "+1");
    EXPECT_EQ(StaminaClock::countdownText(5, 3, 0), "+3");
}

TEST_F(StaminaClockTest, TicksAddUpToAPointEvenWhenEachSecondFallsShortInFloat)
{
    savePoints(2);
    StaminaClock clock;
    clock.start(kNow);
    int credited = -1;
    long now = kNow;
    for (int second = 0; second < 601 && credited < 0; ++second) {
        clock.advance(oneTimerSecond(), 0);
        credited = clock.creditWholePeriods(++now);
    }
    EXPECT_EQ(credited, 3);
    EXPECT_EQ(savedPoints(), 3);
    EXPECT_LE(clock.elapsed(), 1);
}

TEST_F(StaminaClockTest, TenMinutesInTheBackgroundAddOnePointAtTheFirstTick)
{
    savePoints(3);
    StaminaClock clock;
    clock.start(kNow);
    clock.advance(1.0f, 0);
    EXPECT_EQ(clock.creditWholePeriods(kNow + 1), -1);
    clock.advance(1.0f, 600);
    EXPECT_EQ(clock.creditWholePeriods(kNow + 602), 4);
    EXPECT_EQ(clock.elapsed(), 2);
}

TEST_F(StaminaClockTest, AKillAfterACreditLosesNoCountedTime)
{
    // 700 s come back from the background: one point and 100 s into the next. The process is then
    // killed before the hub goes away, so only what the tick saved survives.
    savePoints(1);
    StaminaClock clock;
    clock.start(kNow);
    clock.advance(0.0f, 700);
    ASSERT_EQ(clock.creditWholePeriods(kNow + 700), 2);

    StaminaClock restarted;
    restarted.start(kNow + 700 + 500);
    EXPECT_EQ(savedPoints(), 3);
    EXPECT_EQ(restarted.elapsed(), 0);
    EXPECT_EQ(CDataTools::GetTime(), kNow + 1200);
}

TEST_F(StaminaClockTest, AClockSetBackNeitherCountsBackwardsNorShowsMoreThanTenMinutes)
{
    savePoints(2);
    CDataTools::SaveTime(kNow + 3600); // saved before the clock went back an hour
    StaminaClock clock;
    clock.start(kNow);
    EXPECT_EQ(clock.elapsed(), 0);
    EXPECT_EQ(savedPoints(), 2);
    EXPECT_EQ(CDataTools::GetTime(), kNow); // the future reference is not kept
    EXPECT_EQ(StaminaClock::countdownText(2, 0, clock.elapsed()), "10:00");

    clock.advance(1.0f, -5000); // time away measured across the change
    EXPECT_EQ(clock.elapsed(), 1);
    EXPECT_EQ(StaminaClock::countdownText(2, 0, clock.elapsed()), "09:59");
}

TEST_F(StaminaClockTest, FullPointsHoldTheCountSoTheNextPeriodStartsWhenOneIsSpent)
{
    savePoints(5);
    StaminaClock clock;
    clock.start(kNow);
    clock.advance(1.0f, 900);
    clock.holdWhileFull(5);
    EXPECT_EQ(clock.creditWholePeriods(kNow + 901), -1);
    EXPECT_EQ(savedPoints(), 5);
    clock.save(kNow + 901);
    EXPECT_EQ(CDataTools::GetTime(), kNow + 901);
}

} // namespace
