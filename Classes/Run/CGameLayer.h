// The world of a run: the level's map, the flies on it, the barrier lists, scrolling, spawning and the level's end.
#pragma once

#include "Classes/World/IRunWorld.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Layer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Armature;
class TMXLayer;
class TMXTiledMap;
} // namespace engine

class CBarrier;
class CBarrierSaWangSpider;
class CHeroAround;
class CHeroMain;

/// The lower layer of the game scene. Every world object is a child of the map, so positions are
/// map-local and the map's position is the scroll. It is the world its flies and barriers see.
class CGameLayer : public engine::Layer, public IRunWorld {
public:
    using IRunWorld::BarrierList;
    using IRunWorld::HeroAroundList;

    /// The world of the level the mode selects, autoreleased; null (with a log line) when there is
    /// no player's fly or the map cannot be read.
    static CGameLayer* create();
    /// The same world built from a given map file (an asset name or a path).
    static CGameLayer* createWithMapFile(const std::string& mapFile);
    ~CGameLayer() override;
    bool init() override;

    /// The map file of the current mode, difficulty and level number.
    static std::string mapFileForMode();
    /// Whether this run is the new player's tutorial (level 0, easy, not a challenge, "test" 0).
    static bool isTutorialRun();
    /// Drawing order of the pipes' cover layer on the map: over the barriers (10000) and the
    /// companions (10001), level with the player's fly, which joins the map later and so is drawn
    /// over it.
    static constexpr int kGuanZiLayerOrder = 10002;
    /// Drip periods in frames before any level rule changes them.
    static constexpr int kDripStartA = 80;
    static constexpr int kDripStartB = 110;

    /// A tutorial page is open; the map stands still meanwhile.
    virtual bool getIsNewPlayer();
    virtual void setIsNewPlayer(bool open);
    /// The barrier the tutorial page is about.
    virtual CBarrier* getNewNPC();
    virtual void setNewNPC(CBarrier* barrier);
    /// Settings key of the current tutorial page.
    virtual std::string getNewNPCName();
    virtual void setNewNPCName(const std::string& key);
    /// Called by the HUD when its start banner ends: outside the tutorial the world may move and the
    /// fly be steered.
    void NewPlayerStart();
    /// While a tutorial page is open, a touch anywhere advances or closes it.
    bool ccTouchBegan(engine::Touch* touch) override;
    bool wouldClaimTouchAt(const engine::Vec2&) const override
    {
        return const_cast<CGameLayer*>(this)->isTutorialPageOpen();
    }
    /// Whether a tutorial page is on screen (its frame, tag 143).
    bool isTutorialPageOpen();
    /// Whether the world waits, after the food page, for the tutorial food to be eaten.
    bool isWaitingForTutorialFood() const { return m_bFoodWait; }
    /// Advances the open page to its next picture, or closes it; the page button and a tap both come here.
    void advanceTutorialPage();
    /// The player's fly (not owned).
    CHeroMain* getHeroMain() override;
    /// Barriers in the scene, updated every frame.
    BarrierList& getBarriersInScreen() override;
    /// Barriers read from the map that have not entered the scene yet.
    virtual BarrierList& getAllBarriers();
    /// The companions on the map.
    HeroAroundList& getHeroAroundInScreen() override;
    /// Three rectangles per pipe: body, lower cap, upper cap.
    virtual std::vector<engine::Rect> getGuanZi();
    /// The tile layer drawn over the pipes, or null.
    virtual engine::TMXLayer* getGuanZiLayer();
    /// The level's map.
    engine::TMXTiledMap* getTmxMap() override;
    /// The sewage of side-scrolling levels, or null.
    virtual engine::Armature* getOldWater();
    /// Whether the run loop runs.
    bool getIsGameStart() override;

    /// Begins the run: the fly moves in, then the run loop starts.
    void gameStart();
    /// Stops the run loop and pauses the director.
    void gameOver();
    /// Fraction of the level scrolled (1 at the end).
    float getRunPercent();
    /// Adds one companion fly off the trailing edge.
    void addHeroAround() override;
    /// A floating digit label at a map-local point.
    void addScoreForAward(const char* text, engine::Vec2 point) override;
    /// Undoes the last move of an actor that has entered a pipe's end cap.
    void hideGuanZi(float dx, float dy, engine::Node* actor) override;
    /// Drops a barrier from the in-screen list (it has left the level).
    void removeBarrierInScreen(CBarrier* barrier) override;
    /// Drops a companion from the companion list.
    void removeHeroAroundInScreen(CHeroAround* hero) override;
    CBarrierFood* findFood(const std::function<bool(engine::Node* food)>& pick) override;
    engine::Node* foodNode(CBarrierFood* food) override;
    /// The tutorial page's hint (tag 222), when one is up.
    void showFoodHint(bool show) override;
    /// The world's HUD and scene calls go to the game manager's HUD and game scene, when they exist.
    void showPowerUpIcons() override;
    void showScore(unsigned points) override;
    void showStamina(int percent) override;
    void playBonus(int bonus) override;
    void endRun(int reason) override;
    /// Frames seen by the spawn step.
    int getFrameCounter() const { return m_iFrameCounter; }
    /// Frames between the random drips and between the drips aimed at the fly.
    int getDripPeriodA() const { return m_iDripA; }
    int getDripPeriodB() const { return m_iDripB; }
    /// Tutorial fly position recorded in level 0.
    engine::Vec2 getNewPlayerHeroPosition() const { return m_newPlayerHeroPosition; }

private:
    CGameLayer();
    void __initParams();
    bool __initResources();
    void __initHeroData();
    void __initBarrierObjs();
    void __initGuanZi();
    void __DynamicLoad(float dt);
    void __UpdateMap(float dt);
    void __gameStart();
    void __CheckNewLayer(float dt);
    bool __choosePage(CBarrier* barrier);
    void __showPage();
    /// Where the player's fly is on the screen.
    engine::Vec2 __flyOnScreen();
    engine::Rect __flyBoxOnScreen();
    void __keepClearOfFly(engine::Node* frame);
    /// Puts the food page under the drag hint's path, between the fly and the food.
    void __placeFoodFrame(engine::Node* frame);
    void __placePicture(const std::string& picture);
    void __addPageButton();
    void __closePage();
    void __endFoodWait();
    void __repeat(engine::Node* hand);
    void __NewGame();
    void __runDragHint(engine::Node* hint);
    void __freezeNetSpiders(bool frozen);
    void __showAwardForOverSuccess();
    void __onAwardForOverSuccess(int award);
    void __initBarrierHP();
    void __initBarrierDrip();
    void __spawnPass();
    float __spawnKey(const CBarrier& barrier) const;
    void __sortWaiting();
    void __squeezeWaiting();
    void __leaveScreen();
    void __addTimedBarrier(CBarrier* barrier);

    std::string m_sMapFile;
    engine::Vec2 m_newPlayerHeroPosition;
    bool m_bIsNewPlayer = false;
    // Retained while its page or the food wait lasts: barriers may leave the scene meanwhile.
    engine::RefPtr<CBarrier> m_pNewNPC;
    std::string m_sNewNPCName = "NULL";
    std::vector<std::string> m_newPlayerPictures;
    std::string m_sFrameImage;
    // The hand's loop step, set per page: 20 points back along x or y.
    engine::Vec2 m_handStep;
    bool m_bFoodWait = false;
    bool m_bHandBelow = true;
    CHeroMain* m_pHeroMain = nullptr;
    BarrierList m_barriersInScreen;
    BarrierList m_allBarriers;
    // The waiting barriers by where they come into range (slots of m_allBarriers, which keeps map
    // order) and how far the scroll has got: a frame walks only the barriers it brings in. Slots
    // of barriers that entered are emptied, and squeezed out when the list is handed out.
    std::vector<std::uint32_t> m_spawnOrder;
    std::size_t m_spawnCursor = 0;
    // Passed by the scroll but still waiting, because they had a parent: tried again every frame.
    std::vector<std::uint32_t> m_spawnReached;
    std::size_t m_spawnEmptied = 0;
    // The order is rebuilt when the list was handed out (it may have changed) or the keys' terms did.
    bool m_spawnStale = true;
    bool m_spawnTurned = false;
    float m_spawnMapWidth = 0;
    HeroAroundList m_heroAroundInScreen;
    std::vector<engine::Rect> m_guanZi;
    engine::TMXLayer* m_pGuanZiLayer = nullptr;
    engine::TMXTiledMap* m_pTmxMap = nullptr;
    engine::Armature* m_pOldWater = nullptr;
    bool m_bIsGameStart = false;
    int m_iLevel = 0;
    int m_iLastLevel = 0;
    int m_iFrameCounter = 0;
    // Each layer starts from the first periods: level 9's storm shortens them, and a game played
    // after it in the same process would otherwise skip level 9's calm lead-in.
    int m_iDripA = kDripStartA;
    int m_iDripB = kDripStartB;
};
