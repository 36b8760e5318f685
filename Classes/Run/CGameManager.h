// The process-wide meeting point of a run's scenes, layers and flies, and the mode of the current run.
#pragma once

#include "Classes/Data/RunMode.h"

class CUILayer;
class CGameLayer;
class CMainGameScene;
class CMainMenuScene;
class CHeroMain;

/// One per process, created on first use and never destroyed. It holds a reference to the player's fly,
/// which outlives the scenes it visits; the scenes and layers it points at are owned elsewhere. The mode
/// accessors read and write the process's RunMode.
class CGameManager {
public:
    /// The instance, created on first use.
    static CGameManager* getInstance();

    /// HUD layer of the running game scene, or null.
    virtual CUILayer* getUILayer();
    virtual void setUILayer(CUILayer* layer);
    /// World layer of the running game scene, or null.
    virtual CGameLayer* getGameLayer();
    virtual void setGameLayer(CGameLayer* layer);
    /// The running game scene, or null.
    virtual CMainGameScene* getMainGameScene();
    virtual void setMainGameScene(CMainGameScene* scene);
    /// The hub, while it exists.
    virtual CMainMenuScene* getMainMenuScene();
    virtual void setMainMenuScene(CMainMenuScene* scene);
    /// The player's fly, kept from the hub into the level; setting it retains the new fly and releases the old.
    virtual CHeroMain* getHeroMain();
    virtual void setHeroMain(CHeroMain* hero);
    /// Scroll direction of the current level: 1 scrolls left, -1 is a turned level.
    virtual int getDiection();
    virtual void setDiection(int direction);
    /// Whether the current level is a special-speed level.
    virtual bool getIsSpecailLevel();
    virtual void setIsSpecailLevel(bool special);
    /// Whether the current run is a challenge level.
    virtual bool getIsChanllengeLevel();
    virtual void setIsChanllengeLevel(bool challenge);
    /// Number of the challenge level being played.
    virtual int getNowChanllengeLevel();
    virtual void setNowChanllengeLevel(int level);
    /// Difficulty of the current normal level.
    virtual EDIFFICULTY getDifficulty();
    virtual void setDifficulty(EDIFFICULTY difficulty);
    /// Speed factor of the player's fly in a special-speed level.
    virtual float getSpecialLevelSpeed();
    virtual void setSpecialLevelSpeed(float speed);

    /// The instance.
    static CGameManager* m_pGameManager;
    /// True while a game scene is being left, so barriers skip detaching nodes from a scene in teardown.
    static bool& m_pIsESC;
    /// Set by the hub when stamina points came from the stamina potion; the fly reads and clears it.
    static bool& sm_IsUseXingDongLiYao;

protected:
    CGameManager() = default;
    // Never destroyed; protected so no caller deletes it through a pointer.
    ~CGameManager() = default;

private:
    CUILayer* m_pUILayer = nullptr;
    CGameLayer* m_pGameLayer = nullptr;
    CMainGameScene* m_pMainGameScene = nullptr;
    CMainMenuScene* m_pMainMenuScene = nullptr;
    CHeroMain* m_pHeroMain = nullptr;
};
