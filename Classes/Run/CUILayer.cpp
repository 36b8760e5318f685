// The HUD's numbers and the delayed start of the run.
#include "Classes/Run/CUILayer.h"

#include "Classes/Flies/CHeroMain.h"
#include "Classes/Run/CGameLayer.h"
#include "Classes/Run/CGameManager.h"
#include "Classes/Run/VisibleRect.h"
#include "engine/text/Label.h"

#include <cstdio>

CUILayer* CUILayer::create()
{
    CUILayer* layer = new CUILayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

CUILayer::~CUILayer()
{
    if (CGameManager::getInstance()->getUILayer() == this) CGameManager::getInstance()->setUILayer(nullptr);
}

bool CUILayer::init()
{
    if (!engine::Layer::init()) return false;
    if (CHeroMain* hero = CGameManager::getInstance()->getHeroMain()) {
        m_iScoreTotal = hero->getScore();
        m_iDistanceBase = hero->getFlyDistance();
    }
    engine::Size view = VisibleRect::getVisibleRect().size;
    m_pScoreLabel = engine::LabelAtlas::create("0", "labelatlasimg.png", 24, 32, '0');
    m_pDistanceLabel = engine::LabelAtlas::create("0", "labelatlasimg.png", 24, 32, '0');
    m_pBonusLabel = engine::LabelAtlas::create("0", "labelatlasimg.png", 24, 32, '0');
    // Missing digits leave the numbers unshown, not the run unplayable.
    if (m_pScoreLabel) {
        m_pScoreLabel->setPosition(view.width * 0.1f, view.height - 40);
        addChild(m_pScoreLabel, 1);
    }
    if (m_pDistanceLabel) {
        m_pDistanceLabel->setPosition(view.width * 0.7f, view.height - 40);
        addChild(m_pDistanceLabel, 1);
    }
    if (m_pBonusLabel) {
        m_pBonusLabel->setPosition(view.width * 0.4f, view.height - 80);
        m_pBonusLabel->setVisible(false);
        addChild(m_pBonusLabel, 1);
    }
    SetShowScore(0);
    SetShowDistance(0);
    return true;
}

void CUILayer::onEnter()
{
    engine::Layer::onEnter();
    scheduleOnce(schedule_selector(CUILayer::__PlayBox), 1.2f);
}

void CUILayer::__PlayBox(float)
{
    if (CGameLayer* layer = CGameManager::getInstance()->getGameLayer()) layer->gameStart();
}

void CUILayer::SetShowScore(unsigned add)
{
    m_iScoreTotal += static_cast<int>(add);
    if (m_pScoreLabel) m_pScoreLabel->setString(std::to_string(m_iScoreTotal));
    CHeroMain* hero = CGameManager::getInstance()->getHeroMain();
    if (add != 0 && hero) hero->setScore(m_iScoreTotal);
}

void CUILayer::SetShowDistance(int distance)
{
    m_iShownDistance = distance + m_iDistanceBase;
    char text[32];
    std::snprintf(text, sizeof text, "%d:;", m_iShownDistance);
    if (m_pDistanceLabel) m_pDistanceLabel->setString(text);
    if (CHeroMain* hero = CGameManager::getInstance()->getHeroMain()) hero->setFlyDistance(m_iShownDistance);
}

void CUILayer::playBounds(int bonus)
{
    m_iShownBonus = bonus;
    if (m_pBonusLabel) {
        char text[32];
        std::snprintf(text, sizeof text, ":%d", bonus);
        m_pBonusLabel->setString(text);
        m_pBonusLabel->setVisible(true);
    }
    unschedule(schedule_selector(CUILayer::__HideBounds));
    scheduleOnce(schedule_selector(CUILayer::__HideBounds), 1.2f);
}

void CUILayer::__HideBounds(float)
{
    if (m_pBonusLabel) m_pBonusLabel->setVisible(false);
}

bool CUILayer::isBonusShowing() const { return m_pBonusLabel && m_pBonusLabel->isVisible(); }

// The icons come with the widget file; there is nothing to rebuild yet.
void CUILayer::ShowIcon() {}

engine::Vec2 CUILayer::getScoreLabelPosition() const
{
    return m_pScoreLabel ? m_pScoreLabel->getPosition() : engine::Vec2(0, 0);
}

CModalDialog* CUILayer::getModalDialog() { return m_pModalDialog; }
void CUILayer::setModalDialog(CModalDialog* dialog) { m_pModalDialog = dialog; }
