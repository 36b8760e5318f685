// The day's tasks on disk: drawn once a local date (the year included), collected and paid once.
#include "Classes/Data/DailyTasks.h"

#include "Classes/Data/Base64.h"
#include "Classes/Data/CDataTools.h"
#include "Classes/Data/CPropertyItem.h"
#include "engine/base/RefPtr.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Random.h"
#include "engine/testing/Harness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

// 2026-01-01 12:00 UTC; the tests run with TZ=UTC so the local date is the UTC one.
constexpr std::time_t kNoon = 1767225600 + 12 * 3600;
constexpr long kDay = 24 * 3600;

struct DailyTasksTest : ::testing::Test {
    engine::Harness harness;
    void SetUp() override
    {
        setenv("TZ", "UTC", 1);
        tzset();
    }
    void TearDown() override { engine::Random::clearScript(); }

    static StructDef::STASK saved()
    {
        engine::RefPtr<CPropertyItem> item(CPropertyItem::create());
        CDataTools::GetTaskData(item.get());
        return *item->m_uProperty.pTask;
    }
    static void save(const StructDef::STASK& task)
    {
        engine::RefPtr<CPropertyItem> item(CPropertyItem::create());
        *item->resetTask() = task;
        ASSERT_TRUE(CDataTools::SaveTask(item.get()));
    }
    static void writeRaw(const std::string& json)
    {
        std::ofstream(engine::FileUtils::getInstance().getWritablePath() + "task.json") << SaveData(json);
    }
    static int gems()
    {
        engine::RefPtr<CPropertyItem> item(CPropertyItem::create());
        CDataTools::getRoleData(item.get());
        return item->m_uProperty.pHero->jewel.getValue();
    }
};

TEST_F(DailyTasksTest, OneDrawPerLocalDateWithTheYearKept)
{
    engine::Random::scriptDraws({3, 17, 29, 0, 1, 2, 4, 5, 6});
    ASSERT_TRUE(DailyTasks::drawIfNewDay(kNoon)); // no file yet: all zeros never match
    StructDef::STASK first = saved();
    EXPECT_EQ(first.firstFlag, 3);
    EXPECT_EQ(first.twoFlag, 7);
    EXPECT_EQ(first.threeFlag, 9);
    EXPECT_EQ(first.year, 2026);
    EXPECT_EQ(first.month, 1);
    EXPECT_EQ(first.day, 1);

    // Progress and a collected reward stay for the rest of the day.
    first.firstJewel = 1;
    first.firstFlag |= StructDef::STASK::kCollectedBit;
    save(first);
    EXPECT_FALSE(DailyTasks::drawIfNewDay(kNoon + 11 * 3600));
    EXPECT_EQ(saved().firstFlag, 3 | StructDef::STASK::kCollectedBit);

    // After midnight: new kinds, progress and collected bits cleared.
    EXPECT_TRUE(DailyTasks::drawIfNewDay(kNoon + 12 * 3600));
    StructDef::STASK next = saved();
    EXPECT_EQ(next.firstFlag, 0);
    EXPECT_EQ(next.firstJewel, 0);
    EXPECT_EQ(next.day, 2);

    // The same date a year later is another day.
    save(first);
    EXPECT_TRUE(DailyTasks::drawIfNewDay(kNoon + 365 * kDay));
    EXPECT_EQ(saved().year, 2027);
    EXPECT_EQ(saved().firstJewel, 0);
}

TEST_F(DailyTasksTest, AFileWithoutTheYearIsComparedByMonthAndDayOnce)
{
    // As files were written before the year was kept: the same date keeps the tasks.
    writeRaw(R"([{"day":1,"firstFlag":18,"firstJewel":2,"month":1,"threeFlag":4,"threeJewel":0,"twoFlag":1,"twoJewel":9}])");
    EXPECT_EQ(saved().year, 0);
    EXPECT_FALSE(DailyTasks::drawIfNewDay(kNoon));
    StructDef::STASK kept = saved();
    EXPECT_EQ(kept.firstFlag, 18);
    EXPECT_EQ(kept.twoJewel, 9);
    EXPECT_EQ(kept.year, 2026);
    // From then on the year counts.
    engine::Random::scriptDraws({5, 5, 5});
    EXPECT_TRUE(DailyTasks::drawIfNewDay(kNoon + 365 * kDay));

    writeRaw(R"([{"day":2,"firstFlag":18,"firstJewel":2,"month":1,"threeFlag":4,"threeJewel":0,"twoFlag":1,"twoJewel":9}])");
    EXPECT_TRUE(DailyTasks::drawIfNewDay(kNoon));
}

TEST_F(DailyTasksTest, AnUnreadableFileIsNeitherDrawnOverNorCollectedFrom)
{
    // A folder where the file should be: nothing can be saved there.
    std::string file = engine::FileUtils::getInstance().getWritablePath() + "task.json";
    ASSERT_EQ(std::system(("mkdir -p " + file).c_str()), 0);
    int before = gems();
    EXPECT_FALSE(DailyTasks::drawIfNewDay(kNoon));
    EXPECT_EQ(DailyTasks::collect(0), 0);
    EXPECT_EQ(gems(), before);
}

TEST_F(DailyTasksTest, WaitingMeansFinishedAndNotCollected)
{
    const int collected = StructDef::STASK::kCollectedBit;
    struct Case {
        int slot, kind, progress;
        bool collected;
        bool waiting;
    } cases[] = {
        {0, 1, 499, false, false}, {0, 1, 500, false, true}, {0, 1, 900, false, true}, {0, 1, 900, true, false},
        {2, 5, 1, false, true},    {1, 5, 4, false, false},  {2, 9, 300000, false, true}, {0, 15, 1000, false, false},
    };
    for (const Case& c : cases) {
        StructDef::STASK task;
        int flag = c.kind | (c.collected ? collected : 0);
        int* fields[][2] = {{&task.firstFlag, &task.firstJewel}, {&task.twoFlag, &task.twoJewel},
                            {&task.threeFlag, &task.threeJewel}};
        *fields[c.slot][0] = flag;
        *fields[c.slot][1] = c.progress;
        EXPECT_EQ(DailyTasks::isWaiting(task, c.slot), c.waiting)
            << "slot " << c.slot << " kind " << c.kind << " progress " << c.progress;
    }
}

TEST_F(DailyTasksTest, CollectingPaysTheSlotsGemsOnceAndOnlyForAFinishedTask)
{
    StructDef::STASK task;
    task.firstFlag = 3;  // one patrol-spider death
    task.firstJewel = 1;
    task.twoFlag = 8;    // fifty dizzy companions
    task.twoJewel = 49;
    task.threeFlag = 6;  // three exhaust deaths
    task.threeJewel = 3;
    save(task);
    int before = gems();

    EXPECT_EQ(DailyTasks::collect(2), 3);
    EXPECT_EQ(gems(), before + 3);
    // The same press delivered again finds the bit in the file.
    EXPECT_EQ(DailyTasks::collect(2), 0);
    EXPECT_EQ(gems(), before + 3);
    EXPECT_TRUE(StructDef::STASK::isCollected(saved().threeFlag));
    EXPECT_TRUE(DailyTasks::anyWaiting());

    EXPECT_EQ(DailyTasks::collect(1), 0); // not finished
    EXPECT_EQ(DailyTasks::collect(0), 1);
    EXPECT_EQ(gems(), before + 4);
    EXPECT_FALSE(DailyTasks::anyWaiting());
    EXPECT_EQ(DailyTasks::collect(3), 0);
    EXPECT_EQ(DailyTasks::collect(-1), 0);
}

} // namespace
