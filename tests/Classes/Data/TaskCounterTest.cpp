// Counting run events into the day's three task slots, as saved on disk.
#include "Classes/Data/TaskCounter.h"

#include "Classes/Data/CDataTools.h"
#include "Classes/Data/CPropertyItem.h"
#include "engine/testing/Harness.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using Slots = std::array<int, 3>;

// Stores one kind per slot in a record fresh from resetTask(). The first expected counts equal a
// single event's worth, so the saved record has to start with zero counts. The function returns
// void because ASSERT_TRUE needs that; a failed save ends only this helper, not the calling test.
void saveTasks(const Slots& kinds)
{
    CPropertyItem* item = CPropertyItem::create();
    StructDef::STASK* task = item->resetTask();
    task->firstFlag = kinds[0];
    task->twoFlag = kinds[1];
    task->threeFlag = kinds[2];
    ASSERT_TRUE(CDataTools::SaveTask(item));
}

Slots savedCounts()
{
    // Loads into a new item, so the numbers come from the saved tasks and not from an object that
    // countTaskEvent() may have left alone.
    CPropertyItem* item = CPropertyItem::create();
    CDataTools::GetTaskData(item);
    const StructDef::STASK& task = *item->m_uProperty.pTask;
    return {task.firstJewel, task.twoJewel, task.threeJewel};
}

TEST(TaskCounter, EachSlotTrackingTheEventCountsItAndTheCountIsSaved)
{
    const int collected = StructDef::STASK::kCollectedBit;
    struct Case {
        const char* what;
        Slots kinds;
        ETaskEvent event;
        int amount;
        // Expected after one event; the loop doubles them for the second.
        Slots counts;
    } cases[] = {
        {"one slot", {ETASK_WEB, ETASK_FOOD, ETASK_SCORE}, ETASK_WEB, 1, {1, 0, 0}},
        {"no slot", {ETASK_WEB, ETASK_FOOD, ETASK_SCORE}, ETASK_SEWAGE, 1, {0, 0, 0}},
        {"two slots, the whole amount each", {ETASK_DISTANCE, ETASK_DISTANCE, ETASK_FOOD}, ETASK_DISTANCE, 250, {250, 250, 0}},
        {"the kind is the flag's low bits", {ETASK_EXHAUST | collected, ETASK_WEB, ETASK_WEB}, ETASK_EXHAUST, 1, {1, 0, 0}},
        {"third slot kind 5 is the frog", {ETASK_WEB, ETASK_WEB, ETASK_NET_SPIDER}, ETASK_FROG, 1, {0, 0, 1}},
        {"third slot kind 5 ignores the net spider", {ETASK_WEB, ETASK_WEB, ETASK_NET_SPIDER}, ETASK_NET_SPIDER, 1, {0, 0, 0}},
        {"first slots keep kind 5 as the net spider", {ETASK_NET_SPIDER, ETASK_NET_SPIDER, ETASK_WEB}, ETASK_NET_SPIDER, 1, {1, 1, 0}},
        {"first slots do not count the frog as kind 5", {ETASK_NET_SPIDER, ETASK_NET_SPIDER, ETASK_WEB}, ETASK_FROG, 1, {0, 0, 0}},
        {"third slot of another kind", {ETASK_WEB, ETASK_WEB, ETASK_PATROL_SPIDER}, ETASK_PATROL_SPIDER, 2, {0, 0, 2}},
    };
    for (const Case& c : cases) {
        // One harness per case, created before saveTasks() and destroyed at the end of the round.
        engine::Harness harness;
        saveTasks(c.kinds);
        countTaskEvent(c.event, c.amount);
        EXPECT_EQ(savedCounts(), c.counts) << c.what;
        // Sends the same event again. A counter that overwrote instead of adding would pass the
        // first check but fail here: the distance case must go from 250 to 500 in both slots.
        countTaskEvent(c.event, c.amount);
        Slots twice = {c.counts[0] * 2, c.counts[1] * 2, c.counts[2] * 2};
        EXPECT_EQ(savedCounts(), twice) << c.what << ": counts add up";
    }
}

} // namespace
