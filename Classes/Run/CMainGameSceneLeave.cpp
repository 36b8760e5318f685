// Leaving a run: where the results panel's back button and the pause dialog's home button lead.
#include "Classes/Run/CMainGameScene.h"

#include "Classes/Data/CDataTools.h"
#include "Classes/Data/UtilTools.h"
#include "Classes/Flies/CHeroMain.h"
#include "Classes/Run/CGameManager.h"
#include "Classes/Run/RunDialogs.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"

#include <functional>
#include <utility>

namespace {

// Stands in for one frame while the run's scene goes, then builds what follows. Built any earlier,
// the next scene's set-up (a fresh fly in the manager) would be seen by the old run's last frame and
// by its destructors.
class LeavingScene : public engine::Scene {
public:
    static LeavingScene* create(std::function<engine::Scene*()> next)
    {
        auto* scene = new LeavingScene(std::move(next));
        if (!scene->init()) {
            delete scene;
            return nullptr;
        }
        scene->autorelease();
        return scene;
    }

    void onEnter() override
    {
        engine::Scene::onEnter();
        // The run paused the director; the old scene resumes it as it goes, unless something still holds it.
        engine::Director::getInstance()->resume();
        schedule("next", [this](float) {
            LeavingScene* self = this; // the call-back goes with the unschedule
            self->unschedule("next");
            engine::Scene* next = self->m_next();
            if (!next) {
                engine::log("game scene: the scene after the run cannot be built");
                return;
            }
            engine::Director::getInstance()->replaceScene(next);
        });
    }

private:
    explicit LeavingScene(std::function<engine::Scene*()> next) : m_next(std::move(next)) {}
    std::function<engine::Scene*()> m_next;
};

} // namespace

bool CMainGameScene::leaveRun()
{
    if (m_bLeaving) return true;
    // The one place that decides where leaving a run goes: the hub, which makes the next game's fly.
    LeavingScene* leaving = LeavingScene::create([]() -> engine::Scene* {
        RunDialogs* dialogs = RunDialogs::get();
        return dialogs ? dialogs->createHubScene() : nullptr;
    });
    if (!leaving) return false;
    m_bLeaving = true;
    CGameManager::m_pIsESC = true;
    engine::Director::getInstance()->replaceScene(leaving);
    return true;
}
