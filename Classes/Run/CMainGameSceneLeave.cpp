// Leaving a run: where the results panel's back button and the pause dialog's home button lead.
#include "Classes/Run/CMainGameScene.h"

#include "Classes/Data/CDataTools.h"
#include "Classes/Data/UtilTools.h"
#include "Classes/Flies/CHeroMain.h"
#include "Classes/Run/CGameManager.h"
#include "Classes/Run/CLevelLoadingScene.h"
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
    // Until the hub exists the player goes straight into a fresh game of the level just played; this
    // is the one place that decides it, and the place to send the player to the hub instead.
    engine::RefPtr<CHeroMain> fly(createFreshFly());
    if (!fly) {
        engine::log("game scene: no fresh game can be started; the run stays");
        return false;
    }
    const int level = m_iLevel;
    LeavingScene* leaving = LeavingScene::create([fly, level]() -> engine::Scene* {
        prepareFreshGame(fly.get(), level);
        CGameManager* gm = CGameManager::getInstance();
        return CLevelLoadingScene::scene(gm->getIsChanllengeLevel() ? gm->getNowChanllengeLevel() : 1);
    });
    if (!leaving) return false;
    m_bLeaving = true;
    CGameManager::m_pIsESC = true;
    engine::Director::getInstance()->replaceScene(leaving);
    return true;
}

CHeroMain* CMainGameScene::createFreshFly()
{
    // As the hub makes it: the standing dress, which the level loading scene turns for turned levels.
    engine::ArmatureDataManager::getInstance()->addArmatureFileInfo(
        "roles/hero/cy1cmstandby0.png", "roles/hero/cy1cmstandby0.plist", "roles/hero/cy1cmstandby.ExportJson");
    CHeroMain* fly = CHeroMain::create("cy1cmstandby");
    if (!fly) engine::log("game scene: the player's fly \"cy1cmstandby\" cannot be built");
    return fly;
}

void CMainGameScene::prepareFreshGame(CHeroMain* fly, int level)
{
    CGameManager* gm = CGameManager::getInstance();
    gm->setHeroMain(fly);
    CDataTools::AlterHeroPropertyLefe();
    UtilTools::setIntegerForKey("nl", gm->getIsChanllengeLevel() ? 0 : level);
    UtilTools::setIntegerForKey("xls", 0);
    UtilTools::setIntegerForKey("xlc", 0);
    fly->initHeroProperty();
}
