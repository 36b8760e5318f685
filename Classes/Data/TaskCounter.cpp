// The counting rules of the daily tasks.
#include "Classes/Data/TaskCounter.h"

#include "Classes/Data/CDataTools.h"
#include "Classes/Data/CPropertyItem.h"

void countTaskEvent(ETaskEvent event, int amount)
{
    CPropertyItem* item = CPropertyItem::create();
    CDataTools::GetTaskData(item);
    StructDef::STASK& task = *item->m_uProperty.pTask;
    if (StructDef::STASK::kindOf(task.firstFlag) == event) task.firstJewel += amount;
    if (StructDef::STASK::kindOf(task.twoFlag) == event) task.twoJewel += amount;
    // The third slot's kind 5 is the frog, whose deaths come as their own event.
    int third = StructDef::STASK::kindOf(task.threeFlag);
    if ((third == event && event != ETASK_NET_SPIDER) || (third == ETASK_NET_SPIDER && event == ETASK_FROG))
        task.threeJewel += amount;
    CDataTools::SaveTask(item);
}
