// Counting game events into the daily tasks.
#include "Classes/Menus/CModalDialog.h"

#include "Classes/Data/CDataTools.h"
#include "Classes/Data/CPropertyItem.h"

void CModalDialog::updateTask(int event, int amount)
{
    CPropertyItem* item = CPropertyItem::create();
    CDataTools::GetTaskData(item);
    StructDef::STASK& task = *item->m_uProperty.pTask;
    if (StructDef::STASK::kindOf(task.firstFlag) == event) task.firstJewel += amount;
    if (StructDef::STASK::kindOf(task.twoFlag) == event) task.twoJewel += amount;
    // The third slot's kind 5 is the frog, whose deaths come as event 10.
    int third = StructDef::STASK::kindOf(task.threeFlag);
    if ((third == event && event != 5) || (third == 5 && event == 10)) task.threeJewel += amount;
    CDataTools::SaveTask(item);
}
