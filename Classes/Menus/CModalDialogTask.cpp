// The daily tasks: counting game events, the task dialog with its collect buttons and the reward animation.
#include "Classes/Menus/CModalDialog.h"

#include "Classes/Data/CDataTools.h"
#include "Classes/Data/CPropertyItem.h"
#include "Classes/Data/DailyTasks.h"
#include "Classes/Data/Language.h"
#include "Classes/Data/TaskCounter.h"
#include "Classes/Menus/CMainMenuScene.h"
#include "Classes/Run/CGameManager.h"
#include "Classes/View/CWidgetHelper.h"
#include "engine/actions/ActionComposite.h"
#include "engine/actions/ActionInterval.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Label.h"
#include "engine/ui/LoadingBar.h"

#include <algorithm>
#include <cstdio>

using engine::ui::Widget;

namespace {

const char* const kCollected = "scence/mainscene/yilingqu.png";
const engine::Color3B kUnfinished(125, 125, 125);

// A slot's widget name: the base name for slot 0, "_2" and "_3" appended for the others.
std::string slotName(const char* base, int slot)
{
    if (slot == 0) return base;
    char name[64];
    std::snprintf(name, sizeof name, "%s_%d", base, slot + 1);
    return name;
}

// The stamp in every state, and no "collect" title over it.
void showCollected(engine::ui::Button* button)
{
    button->loadTextureNormal(kCollected);
    button->loadTextureDisabled(kCollected);
    button->setTitleText("");
}

// The slot a collect button belongs to, or -1.
int collectSlot(const std::string& name)
{
    for (int slot = 0; slot < DailyTasks::kSlots; ++slot)
        if (name == slotName("Button_task_lingqu", slot)) return slot;
    return -1;
}

} // namespace

void CModalDialog::updateTask(int event, int amount)
{
    // Numbers outside the known events match no task kind the dialogs hand out.
    countTaskEvent(static_cast<ETaskEvent>(event), amount);
}

void CModalDialog::__initTask()
{
    if (!__loadContent("scence/mainscene/task.json")) return;
    engine::ui::UILayer* ui = m_pContent.get();
    addChild(ui, 1);
    CWidgetHelper::LoadWidget(this, ui, "Button_exit", toucheventselector(CModalDialog::onClick));

    engine::RefPtr<CPropertyItem> item(CPropertyItem::create());
    CDataTools::GetTaskData(item.get());
    const StructDef::STASK& task = *item->m_uProperty.pTask;
    for (int slot = 0; slot < DailyTasks::kSlots; ++slot) {
        int flag = DailyTasks::flag(task, slot);
        int kind = StructDef::STASK::kindOf(flag);
        int target = DailyTasks::target(slot, kind);
        int progress = DailyTasks::progress(task, slot);
        bool finished = target > 0 && progress >= target;

        if (auto* picture = CWidgetHelper::LoadImageview(this, ui, slotName("ImageView_task_touxiang", slot).c_str()))
            if (*DailyTasks::picture(slot, kind)) picture->loadTexture(DailyTasks::picture(slot, kind));
        if (auto* label = CWidgetHelper::LoadLabel(ui, slotName("Label_task_exp", slot).c_str()))
            label->setText(Language::text(DailyTasks::text(slot, kind)));
        if (auto* bar = CWidgetHelper::LoadLoadingBar(ui, slotName("LoadingBar_task_jindu", slot).c_str())) {
            // In 64 bits: a count near the int limit times 100 must not wrap.
            long long percent = target > 0 ? static_cast<long long>(std::max(progress, 0)) * 100 / target : 0;
            bar->setPercent(finished ? 100 : static_cast<int>(percent));
        }
        if (auto* count = CWidgetHelper::LoadLabel(ui, slotName("Label_shu", slot).c_str())) {
            char shown[48];
            std::snprintf(shown, sizeof shown, "%d/%d", std::min(progress, target), target);
            count->setText(shown);
        }
        std::string button = slotName("Button_task_lingqu", slot);
        if (StructDef::STASK::isCollected(flag)) {
            if (auto* b = dynamic_cast<engine::ui::Button*>(ui->getWidgetByName(button))) {
                showCollected(b);
                b->setTouchEnabled(false);
            }
        } else if (!finished) {
            if (Widget* b = ui->getWidgetByName(button)) {
                b->setColor(kUnfinished);
                b->setTouchEnabled(false);
            }
        } else {
            CWidgetHelper::LoadWidget(this, ui, button.c_str(), toucheventselector(CModalDialog::onClick));
        }
    }
}

bool CModalDialog::__onTaskClick(Widget* sender, const std::string& name)
{
    if (modelType != EMODAL_TASK) return false;
    int slot = collectSlot(name);
    if (slot < 0) return false;
    sender->setEnabled(false);
    if (auto* b = dynamic_cast<engine::ui::Button*>(sender)) showCollected(b);
    // Paid against the files: a touch delivered twice finds the task collected and pays nothing.
    if (DailyTasks::collect(slot) <= 0) return true;
    if (CMainMenuScene* hub = CGameManager::getInstance()->getMainMenuScene()) hub->updateDatas(nullptr);
    addModalDialog(EMODAL_TASK_LINGQU, this, 0, "");
    return true;
}

void CModalDialog::__taskLingQu()
{
    // Closes after a second like a warning, even when its pictures are missing.
    scheduleOnce(schedule_selector(CModalDialog::__closeWarn), 1.0f);
    if (engine::Sprite* rays = engine::Sprite::create("scence/mainscene/xuanzhuan.png")) {
        rays->setPosition(400, 240);
        addChild(rays, 1);
        rays->runAction(engine::RepeatForever::create(engine::RotateBy::create(1.5f, 360)));
    }
    if (engine::Sprite* success = engine::Sprite::create("scence/mainscene/successTiShi.png")) {
        success->setPosition(400, 240);
        addChild(success, 2);
    }
    if (CMainMenuScene* hub = CGameManager::getInstance()->getMainMenuScene()) hub->updateTask();
}
