// Daily tasks: the table of kinds, the local-day draw and collecting a reward once.
#include "Classes/Data/DailyTasks.h"

#include "Classes/Data/CDataTools.h"
#include "Classes/Data/CPropertyItem.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Random.h"

namespace DailyTasks {

namespace {

// A saved task is a flag, holding its kind and a collected bit, plus a progress count; its goal,
// text and picture come from a constant table indexed by kind and slot. The functions that work on
// the saved tasks load them afresh, change the record in place and write it back, so no task state
// is kept here between calls. drawIfNewDay fills the slots and stamps the date, isWaiting compares
// progress with the goal, and collect turns a waiting slot into gems in the profile.
struct Entry {
    int target;
    const char* text;
    const char* picture;
};

// [kind][slot]
const Entry kTable[kKinds][kSlots] = {
    {{2, "使用超过2点行动值。 ", "scence/mainscene/baizhebunao.png"},
     {5, "使用超过5点行动值。 ", "scence/mainscene/baizhebunao2.png"},
     {8, "使用超过8点行动值。 ", "scence/mainscene/baizhebunao3.png"}},
    {{500, "飞行距离超过500米。 ", "scence/mainscene/maoxianzhe.png"},
     {1500, "飞行距离超过1500米。 ", "scence/mainscene/maoxianjia.png"},
     {2500, "飞行距离超过2500米。 ", "scence/mainscene/maoxianwang.png"}},
    {{50000, "取食加分超过50000分。 ", "scence/mainscene/woshichihuo.png"},
     {100000, "取食加分超过100000分。 ", "scence/mainscene/chihuoshiwo.png"},
     {150000, "取食加分超过150000分。 ", "scence/mainscene/shiwochihuo.png"}},
    {{1, "被巡逻蛛杀死1次。 ", "scence/mainscene/siwangrijixunluozhu.png"},
     {2, "被巡逻蛛杀死2次。 ", "scence/mainscene/siwangrijixunluozhu.png"},
     {3, "被巡逻蛛杀死3次。 ", "scence/mainscene/siwangrijixunluozhu.png"}},
    {{2, "被蜘蛛网杀死2次。 ", "scence/mainscene/siwangrijijiewangzhu.png"},
     {3, "被蜘蛛网杀死3次。 ", "scence/mainscene/siwangrijijiewangzhu.png"},
     {5, "被蜘蛛网杀死5次。 ", "scence/mainscene/siwangrijijiewangzhu.png"}},
    {{3, "被撒网蛛杀死3次。 ", "scence/mainscene/siwangrijisawangzhu.png"},
     {5, "被撒网蛛杀死5次。 ", "scence/mainscene/siwangrijisawangzhu.png"},
     {1, "被青蛙杀死1次。 ", "scence/mainscene/siwangrijiqingwa.png"}},
    {{1, "被废气杀死1次。 ", "scence/mainscene/siwangrijipenqi.png"},
     {2, "被废气杀死2次。 ", "scence/mainscene/siwangrijipenqi.png"},
     {3, "被废气杀死3次。 ", "scence/mainscene/siwangrijipenqi.png"}},
    {{2, "被污水杀死2次。 ", "scence/mainscene/siwangrijiwushui.png"},
     {3, "被污水杀死3次。 ", "scence/mainscene/siwangrijiwushui.png"},
     {5, "被污水杀死5次。 ", "scence/mainscene/siwangrijiwushui.png"}},
    {{20, "撞晕苍蝇20次。 ", "scence/mainscene/bukezudang1.png"},
     {50, "撞晕苍蝇50次。 ", "scence/mainscene/bukezudang2.png"},
     {100, "撞晕苍蝇100次。 ", "scence/mainscene/bukezudang3.png"}},
    {{100000, "总积分达到100000分。 ", "scence/mainscene/tiantianxiangshang1.png"},
     {200000, "总积分达到200000分。 ", "scence/mainscene/tiantianxiangshang2.png"},
     {300000, "总积分达到300000分。 ", "scence/mainscene/tiantianxiangshang3.png"}},
};

// The slot comes first here but the kind comes first in the table: slot 2 with kind 1 gives
// kTable[1][2], the 2500 row. Out-of-range input gives null, which the three lookups below turn
// into 0 or "".
const Entry* entry(int slot, int kind)
{
    if (slot < 0 || slot >= kSlots || kind < 0 || kind >= kKinds) return nullptr;
    return &kTable[kind][slot];
}

// The pointer leads into the caller's record, so writing through it changes the task and it must
// not outlive that record. It is null outside slots 0 to 2; callers that dereference it unchecked
// must have a slot in range.
std::int32_t* progressField(StructDef::STASK& task, int slot)
{
    switch (slot) {
    case 0: return &task.firstJewel;
    case 1: return &task.twoJewel;
    case 2: return &task.threeJewel;
    default: return nullptr;
    }
}

std::int32_t* flagField(StructDef::STASK& task, int slot)
{
    switch (slot) {
    case 0: return &task.firstFlag;
    case 1: return &task.twoFlag;
    case 2: return &task.threeFlag;
    default: return nullptr;
    }
}

// A new item starts with a profile record, so GetTaskData has to run before pTask is read. The
// RefPtr keeps the autoreleased item alive; callers hold it for as long as they use a reference to
// the record inside.
engine::RefPtr<CPropertyItem> loadTasks()
{
    engine::RefPtr<CPropertyItem> item(CPropertyItem::create());
    CDataTools::GetTaskData(item.get());
    return item;
}

} // namespace

int target(int slot, int kind)
{
    const Entry* e = entry(slot, kind);
    return e ? e->target : 0;
}

const char* text(int slot, int kind)
{
    const Entry* e = entry(slot, kind);
    return e ? e->text : "";
}

const char* picture(int slot, int kind)
{
    const Entry* e = entry(slot, kind);
    return e ? e->picture : "";
}

int progress(const StructDef::STASK& task, int slot)
{
    // The cast only lets const callers share the lookup; the field is read here and not written.
    std::int32_t* p = progressField(const_cast<StructDef::STASK&>(task), slot);
    return p ? *p : 0;
}

int flag(const StructDef::STASK& task, int slot)
{
    std::int32_t* f = flagField(const_cast<StructDef::STASK&>(task), slot);
    return f ? *f : 0;
}

bool isWaiting(const StructDef::STASK& task, int slot)
{
    int f = flag(task, slot);
    // The flag also carries the collected bit, so the kind is taken out before the table lookup.
    // Kind 3 in slot 1 has goal 2: progress 1 is not waiting, progress 2 is, until the bit is set.
    int goal = target(slot, StructDef::STASK::kindOf(f));
    // A kind no table row has (a damaged file) is never finished.
    return goal > 0 && progress(task, slot) >= goal && !StructDef::STASK::isCollected(f);
}

bool anyWaiting()
{
    engine::RefPtr<CPropertyItem> item = loadTasks();
    for (int slot = 0; slot < kSlots; ++slot)
        if (isWaiting(*item->m_uProperty.pTask, slot)) return true;
    return false;
}

bool drawIfNewDay(std::time_t now)
{
    engine::RefPtr<CPropertyItem> item = loadTasks();
    StructDef::STASK& task = *item->m_uProperty.pTask;
    std::tm local = engine::Clock::localTime(now);
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 become 2024 and 1, the form
    // compared and saved below.
    int year = local.tm_year + 1900, month = local.tm_mon + 1, day = local.tm_mday;
    // The same month and day with another nonzero year falls through to a new draw, so tasks saved
    // exactly a year ago are not taken for today's.
    if (task.month == month && task.day == day) {
        if (task.year == year) return false;
        if (task.year == 0) {
            // Written before the year was kept: the same date is today, and from now on the year counts.
            task.year = year;
            CDataTools::SaveTask(item.get());
            return false;
        }
    }
    // Slots are drawn independently, so two may get the same kind, each with its own slot's
    // target. Assigning the whole flag, not just adding to it, also drops the old collected bit.
    for (int slot = 0; slot < kSlots; ++slot) {
        *flagField(task, slot) = static_cast<std::int32_t>(engine::Random::lrand48() % kKinds);
        *progressField(task, slot) = 0;
    }
    task.year = year;
    task.month = month;
    task.day = day;
    // A draw that could not be saved is drawn again next time; no badge for it now.
    return CDataTools::SaveTask(item.get());
}

int collect(int slot)
{
    if (slot < 0 || slot >= kSlots) return 0;
    engine::RefPtr<CPropertyItem> tasks = loadTasks();
    StructDef::STASK& task = *tasks->m_uProperty.pTask;
    // The file decides, not the button: a press delivered twice finds the bit already set.
    if (!isWaiting(task, slot)) return 0;
    *flagField(task, slot) |= StructDef::STASK::kCollectedBit;
    // The bit is saved before the gems are paid. Paid first, a failed task save would leave the
    // slot waiting and let the same reward be paid again.
    if (!CDataTools::SaveTask(tasks.get())) {
        engine::log("DailyTasks: task %d could not be marked collected; nothing paid", slot + 1);
        return 0;
    }
    // An item carries one record at a time, so the profile is read into a second item while the
    // task record stays intact in the first.
    engine::RefPtr<CPropertyItem> profile(CPropertyItem::create());
    CDataTools::getRoleData(profile.get());
    profile->m_uProperty.pHero->jewel.offset(reward(slot));
    CDataTools::saveRoleDatas(profile.get());
    return reward(slot);
}

} // namespace DailyTasks
