// The first task slot of the day's tasks, set to track one event and read back, for tests of what barriers count.
#pragma once

#include "Classes/Data/CDataTools.h"
#include "Classes/Data/CPropertyItem.h"

namespace tasktest {

/// Makes the first task slot track `event`, from 0.
inline void trackInFirstSlot(int event)
{
    CPropertyItem* item = CPropertyItem::create();
    item->resetTask()->firstFlag = event;
    CDataTools::SaveTask(item);
}

/// What the first task slot has counted.
inline int firstSlotCount()
{
    CPropertyItem* item = CPropertyItem::create();
    CDataTools::GetTaskData(item);
    return item->m_uProperty.pTask->firstJewel;
}

} // namespace tasktest
