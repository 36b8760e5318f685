// Counting game events into the daily tasks.
#include "Classes/Menus/CModalDialog.h"

#include "Classes/Data/TaskCounter.h"

void CModalDialog::updateTask(int event, int amount)
{
    // Numbers outside the known events match no task kind the dialogs hand out.
    countTaskEvent(static_cast<ETaskEvent>(event), amount);
}
