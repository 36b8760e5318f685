// Drawing a stopped run once: the world under a dialog becomes one picture until the run moves again.
#include "Classes/Run/CMainGameScene.h"

#include "Classes/Run/CGameManager.h"
#include "Classes/Run/CUILayer.h"
#include "Classes/Run/RunDialogs.h"
#include "engine/scene/Director.h"

void CMainGameScene::onEnter()
{
    engine::Layer::onEnter();
    engine::Director* director = engine::Director::getInstance();
    // A frame hook runs paused or not, before the frame is drawn, so a dialog opened by a touch is
    // drawn over the picture the very frame it opens and a resumed run is drawn live at once.
    if (m_iPictureHook < 0)
        m_iPictureHook = director->addFrameHook([this] { engine::Director::getInstance()->setPictureFront(pictureFront()); });
}

void CMainGameScene::onExit()
{
    engine::Director* director = engine::Director::getInstance();
    if (m_iPictureHook >= 0) director->removeFrameHook(m_iPictureHook);
    m_iPictureHook = -1;
    if (isAncestorOf(director->getPictureFront())) director->setPictureFront(nullptr);
    engine::Layer::onExit();
}

engine::Node* CMainGameScene::pictureFront()
{
    CUILayer* hud = CGameManager::getInstance()->getUILayer();
    if (!hud || hud->getParent() != this || m_bLeaving) return nullptr;
    engine::Node* over = nullptr;  // the lowest dialog or panel over the HUD
    for (engine::Node* child : getChildren()) {
        if (child->getZOrder() < RunDialogs::kDialogDepth) continue;
        over = child;
        break;
    }
    if (engine::Director::getInstance()->isPaused()) {
        // Nothing under a dialog moves while the director is paused: timers and actions are stopped
        // and the dialogs claim every touch.
        engine::Node* dialog = hud->getModalDialog();
        if (dialog && hud->isAncestorOf(dialog)) return dialog;
        return over;
    }
    // The revive offer stops the world but not the HUD, whose gauges still run: only the world is kept.
    RunDialogs* dialogs = over ? RunDialogs::get() : nullptr;
    if (!dialogs) return nullptr;
    for (engine::Node* child : getChildren())
        if (child->getZOrder() >= RunDialogs::kDialogDepth && dialogs->isReviveOffer(child)) return hud;
    return nullptr;
}
