/*
 * Connects the run to the menus through the RunDialogs interface, so the run can open panels and
 * scenes without naming their classes. Requests arrive at one MenuDialogs object, which passes
 * them on to CModalDialog or to the hub and level loading scenes. installMenus registers that
 * object and gives the loading scene its login and cutscene factories, so it must run before any
 * of these are asked for.
 */
#include "Classes/Menus/MenusInstall.h"

#include "Classes/Menus/CMainMenuScene.h"
#include "Classes/Menus/CModalDialog.h"
#include "Classes/Network/CLoadingScene.h"
#include "Classes/Network/CLoginScene.h"
#include "Classes/Run/CCutscene.h"
#include "Classes/Run/CLevelLoadingScene.h"
#include "Classes/Run/RunDialogs.h"

static_assert(CModalDialog::kDepth == RunDialogs::kDialogDepth, "the run places its panels by the dialogs' depth");

namespace {

class MenuDialogs : public RunDialogs {
public:
    engine::Node* createPauseDialog() override { return CModalDialog::create(EMODAL_PAUSE, ""); }
    void openReviveOffer(engine::Node* parent, int reason) override
    {
        CModalDialog::addModalDialog(EMODAL_FUHUO, parent, reason, "");
    }
    bool isReviveOffer(engine::Node* node) override
    {
        // The cast gives null for a null node or one of another class, and both count as no offer.
        auto* dialog = dynamic_cast<CModalDialog*>(node);
        return dialog && dialog->getModelType() == EMODAL_FUHUO;
    }
    void openChallengeResult(engine::Node* parent) override
    {
        CModalDialog::addModalDialog(EMODAL_TIAOZHAN_RESULT, parent, 0, "success");
    }
    bool shareScreen() override { return CModalDialog::share(); }
    engine::Scene* createHubScene() override { return CMainMenuScene::scene(); }
    engine::Scene* createNextLevelScene() override { return CLevelLoadingScene::scene(1); }
};

} // namespace

void installMenus()
{
    // Static, so the address handed over stays valid after this function returns and is the same
    // on a repeated call.
    static MenuDialogs dialogs;
    RunDialogs::install(&dialogs);
    // The start-up chain: the loading scene sends new players on to the login and the comic.
    CLoadingScene::setLoginSceneFactory([] { return CLoginScene::scene(); });
    CLoadingScene::setCutsceneFactory([] { return CCutscene::scene(); });
}
