// The new player's pages in easy level 0: which page a barrier in view opens, showing it, and closing it.
#include "Classes/Run/CGameLayer.h"

#include "Classes/Barriers/CBarrier.h"
#include "Classes/Barriers/CBarrierFood.h"
#include "Classes/Barriers/CBarrierFrog.h"
#include "Classes/Barriers/CBarrierNetwork.h"
#include "Classes/Barriers/CBarrierSaWangSpider.h"
#include "Classes/Barriers/CBarrierShapeshift.h"
#include "Classes/Barriers/CBarrierStealth.h"
#include "Classes/Barriers/CBarrierSteam.h"
#include "Classes/Barriers/CBarrierSweet.h"
#include "Classes/Barriers/CBarrierWater.h"
#include "Classes/Barriers/CBarrierXunLuoSpider.h"
#include "Classes/Data/UtilTools.h"
#include "Classes/Flies/CHeroMain.h"
#include "Classes/Run/CGameManager.h"
#include "Classes/Run/CUILayer.h"
#include "Classes/View/VisibleRect.h"
#include "engine/actions/Actions.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/tilemap/TMXTiledMap.h"
#include "engine/ui/Button.h"
#include "engine/ui/UILayer.h"

#include <algorithm>

namespace {

enum {
    kTagFrame = 143,
    kTagButtonLayer = 144,
    kTagHand = 145,
    kTagPicture = 146,
    kTagDragHint = 222,
    kActionHand = 155,
    kActionDragHint = 999,
};

// The page takes touches ahead of the HUD and the fly; its button ahead of the page.
constexpr int kPageTouchPriority = -1;
constexpr float kPageButtonScale = 0.5f;
constexpr float kPageButtonInset = 12.0f;

const char* const kBoxFrame = "newplay/box.png";
const char* const kSideFrame = "newplay/dikuang.png";

bool seen(const char* key) { return UtilTools::getIntegerForKey(key) != 0; }

float viewWidth() { return VisibleRect::getVisibleRect().size.width; }
float viewHeight() { return VisibleRect::getVisibleRect().size.height; }

// Keeps a node's box inside the screen, so a page next to a barrier near an edge stays readable.
void keepOnScreen(engine::Node* node)
{
    engine::Rect box = node->boundingBox();
    float dx = 0, dy = 0;
    if (box.origin.x < 0) dx = -box.origin.x;
    else if (box.getMaxX() > viewWidth()) dx = viewWidth() - box.getMaxX();
    if (box.origin.y < 0) dy = -box.origin.y;
    else if (box.getMaxY() > viewHeight()) dy = viewHeight() - box.getMaxY();
    node->setPosition(node->getPositionX() + dx, node->getPositionY() + dy);
}

// The HUD widget a page points at, in the game layer's (screen) coordinates, and its size.
bool hudWidgetBox(const char* name, engine::Vec2& centre, engine::Size& size)
{
    CUILayer* hud = CGameManager::getInstance()->getUILayer();
    engine::ui::UILayer* tree = hud ? hud->getWidgetTree() : nullptr;
    engine::ui::Widget* widget = tree ? tree->getWidgetByName(name) : nullptr;
    if (!widget || !widget->getParent()) return false;
    engine::Rect box = widget->boundingBox();
    engine::Vec2 lo = widget->getParent()->convertToWorldSpace(box.origin);
    engine::Vec2 hi = widget->getParent()->convertToWorldSpace(engine::Vec2(box.getMaxX(), box.getMaxY()));
    centre = engine::Vec2((lo.x + hi.x) / 2, (lo.y + hi.y) / 2);
    size = engine::Size(std::abs(hi.x - lo.x), std::abs(hi.y - lo.y));
    return true;
}

} // namespace

bool CGameLayer::isTutorialPageOpen() { return getChildByTag(kTagFrame) != nullptr; }

void CGameLayer::__CheckNewLayer(float)
{
    CGameManager* gm = CGameManager::getInstance();
    // A challenge keeps "nl" 0 and may keep an easy difficulty: it is not the tutorial.
    if (!isTutorialRun() || gm->getDiection() != 1 || !m_pTmxMap) return;
    if (m_bFoodWait) {
        // The tutorial food is gone from the map once the fly has eaten it (or swallowed it in a dash).
        if (!m_pNewNPC || !m_pNewNPC->getParent()) __endFoodWait();
        return;
    }
    if (isTutorialPageOpen()) return;
    float mapX = m_pTmxMap->getPositionX();
    BarrierList barriers = m_barriersInScreen;
    for (auto& barrier : barriers) {
        if (!barrier->getParent()) continue;
        float width = barrier->boundingBox().size.width;
        if (!(barrier->getPositionX() < viewWidth() - mapX - width / 2)) continue;
        if (!__choosePage(barrier.get())) continue;
        m_bIsNewPlayer = true;
        m_pNewNPC = barrier;
        __showPage();
        return;
    }
}

bool CGameLayer::__choosePage(CBarrier* barrier)
{
    m_sNewNPCName = "NULL";
    m_newPlayerPictures.clear();
    m_sFrameImage.clear();
    // A later page that applies replaces an earlier one; its pictures join the list. Each hazard has
    // a picture of its own that shows what it does, rather than the general help cards.
    auto page = [this](const char* key, const char* frame, std::initializer_list<const char*> pictures) {
        m_sNewNPCName = key;
        m_sFrameImage = frame;
        m_newPlayerPictures.insert(m_newPlayerPictures.end(), pictures.begin(), pictures.end());
    };
    auto none = [this] { return m_sNewNPCName == "NULL"; };
    if (dynamic_cast<CBarrierFrog*>(barrier) && !seen("forg")) page("forg", kBoxFrame, {"newplay/forg.png"});
    if (dynamic_cast<CBarrierNetwork*>(barrier) && !seen("net")) page("net", kBoxFrame, {"newplay/net.png"});
    if (dynamic_cast<CBarrierXunLuoSpider*>(barrier) && !seen("xunluo"))
        page("xunluo", kBoxFrame, {"newplay/xunluo.png"});
    if (dynamic_cast<CBarrierShapeshift*>(barrier)) {
        if (!seen("shapesay")) page("shapesay", kBoxFrame, {"newplay/4.png"});
        if (none() && !seen("shape")) page("shape", kSideFrame, {"newplay/box7.png"});
    }
    if (dynamic_cast<CBarrierSweet*>(barrier)) {
        if (!seen("sweetsay")) page("sweetsay", kBoxFrame, {"newplay/5.png"});
        if (none() && !seen("sweet")) page("sweet", kSideFrame, {"newplay/box6.png"});
    }
    if (dynamic_cast<CBarrierWater*>(barrier) && barrier->getArmatureName() == "guankou") {
        if (!seen("guankousay")) page("guankousay", kBoxFrame, {"newplay/3.png"});
        if (none() && !seen("water")) page("water", kSideFrame, {"newplay/box5.png"});
    }
    if (dynamic_cast<CBarrierSteam*>(barrier) && !seen("stream")) page("stream", kBoxFrame, {"newplay/stream.png"});
    if (dynamic_cast<CBarrierSaWangSpider*>(barrier)) {
        if (!seen("sawangsay")) page("sawangsay", kBoxFrame, {"newplay/2.png"});
        if (none() && !seen("sawang")) page("sawang", kSideFrame, {"newplay/box4.png"});
    }
    if (dynamic_cast<CBarrierStealth*>(barrier) && !seen("Stealth")) page("Stealth", kBoxFrame, {"newplay/stealth.png"});
    if (dynamic_cast<CBarrierFood*>(barrier)) {
        if (seen("blood") && !seen("foodsay")) page("foodsay", kBoxFrame, {"newplay/1.png"});
        if (none() && seen("blood") && seen("jindu") && !seen("food")) page("food", kSideFrame, {"newplay/box3.png"});
    }
    // The two HUD pages come first, whatever the barrier: they replace its page.
    if (!seen("blood")) {
        m_newPlayerPictures.clear();
        page("blood", kSideFrame, {"newplay/box1.png"});
    } else if (!seen("jindu")) {
        m_newPlayerPictures.clear();
        page("jindu", kSideFrame, {"newplay/box2.png"});
    }
    return !none();
}

void CGameLayer::__showPage()
{
    CBarrier* barrier = m_pNewNPC.get();
    const std::string& key = m_sNewNPCName;
    barrier->setIsOperate(false);
    __freezeNetSpiders(true);

    const bool hudPage = key == "blood" || key == "jindu";
    engine::Sprite* hand = engine::Sprite::create("newplay/shou.png");
    if (hand) {
        if (hudPage) {
            engine::Vec2 centre(viewWidth() / 2, viewHeight() - 60);
            engine::Size size(100, 20);
            hudWidgetBox(key == "blood" ? "LoadingBar_48" : "Slider_74", centre, size);
            // Under a bar at the top; over one the HUD draws at the bottom, pointing down at it.
            m_bHandBelow = centre.y > viewHeight() / 2;
            hand->setRotation(m_bHandBelow ? -90.0f : 90.0f);
            float reach = size.height / 2 + hand->boundingBox().size.height / 2;
            hand->setPosition(centre.x, m_bHandBelow ? centre.y - reach : centre.y + reach);
            m_handStep = engine::Vec2(0, m_bHandBelow ? -20.0f : 20.0f);
        } else {
            float mapX = m_pTmxMap->getPositionX();
            hand->setPosition(barrier->getPositionX() + mapX - barrier->boundingBox().size.width / 2,
                              barrier->getPositionY() + m_pTmxMap->getPositionY());
            m_handStep = engine::Vec2(-20, 0);
        }
    }

    engine::Sprite* frame = engine::Sprite::create(m_sFrameImage);
    if (!frame) {
        // No frame picture: there is nothing to read, so the page counts as seen and the world goes on.
        __closePage();
        return;
    }
    if (m_sFrameImage == kBoxFrame) {
        frame->setPosition(viewWidth() / 2, viewHeight() / 2);
    } else if (hand) {
        engine::Rect h = hand->boundingBox();
        engine::Size f = frame->getContentSize();
        float beside = h.size.height / 2 + f.height / 2;
        if (hudPage && m_bHandBelow)
            frame->setPosition(hand->getPositionX(), hand->getPositionY() - beside);
        else if (hudPage)
            // A bar at the bottom: the page stands beside the hand, so it does not hide the fly
            // flying in at the left above it.
            frame->setPosition(std::max(hand->getPositionX() + h.size.width / 2, __flyOnScreen().x + 40) + f.width / 2,
                               hand->getPositionY() - h.size.height / 2 + f.height / 2);
        else if (key == "food")
            __placeFoodFrame(frame);
        else
            frame->setPosition(hand->getPositionX() - h.size.width / 2 - f.width / 2, hand->getPositionY());
        if (key == "water") frame->setPositionY(frame->getPositionY() - f.height / 2 - 20);
    } else {
        frame->setPosition(viewWidth() / 2, viewHeight() / 2);
    }
    keepOnScreen(frame);
    __keepClearOfFly(frame);
    addChild(frame, 400, kTagFrame);
    if (!m_newPlayerPictures.empty()) {
        __placePicture(m_newPlayerPictures.front());
        m_newPlayerPictures.erase(m_newPlayerPictures.begin());
    }
    __addPageButton();

    static const char* const kPointed[] = {"food", "blood", "shape", "water", "sweet", "sawang", "jindu"};
    bool pointed = std::find(std::begin(kPointed), std::end(kPointed), key) != std::end(kPointed);
    if (hand && pointed) {
        engine::Action* loop = engine::RepeatForever::create(engine::Sequence::create(
            {engine::MoveBy::create(0.5f, m_handStep), engine::CallFuncN::create([this](engine::Node* n) { __repeat(n); })}));
        loop->setTag(kActionHand);
        hand->runAction(loop);
        addChild(hand, 1000, kTagHand);
    }

    if (key == "food") {
        if (engine::Sprite* hint = engine::Sprite::create("scence/shouanxia.png")) {
            hint->setAnchorPoint(engine::Vec2(0, 1));
            hint->setPosition(m_pTmxMap->convertToWorldSpace(m_newPlayerHeroPosition));
            addChild(hint, 1000, kTagDragHint);
            __runDragHint(hint);
        }
    }

    // One registration, swallowing ahead of the HUD and the fly, for as long as the page is open.
    setTouchPriority(kPageTouchPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    if (m_pHeroMain) m_pHeroMain->setIsOperate(false);
}

engine::Vec2 CGameLayer::__flyOnScreen()
{
    if (!m_pHeroMain || !m_pTmxMap) return engine::Vec2(0, 0);
    return m_pTmxMap->convertToWorldSpace(m_pHeroMain->getPosition());
}

engine::Rect CGameLayer::__flyBoxOnScreen()
{
    if (!m_pHeroMain || !m_pTmxMap) return engine::Rect();
    engine::Rect box = m_pHeroMain->boundingBox();
    engine::Vec2 a = m_pTmxMap->convertToWorldSpace(box.origin);
    engine::Vec2 b = m_pTmxMap->convertToWorldSpace(engine::Vec2(box.getMaxX(), box.getMaxY()));
    return engine::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

void CGameLayer::__keepClearOfFly(engine::Node* frame)
{
    // A page over the fly hides what the player is about to steer. It moves beside, above or below
    // the fly, wherever it shows largest (nearest where it stood among those), and is drawn smaller
    // only when no side has room for all of it: a wide page on a narrow screen.
    engine::Rect fly = __flyBoxOnScreen();
    if (fly.size.width <= 0 || !frame->boundingBox().intersectsRect(fly)) return;
    const float margin = 8;
    const float x0 = fly.getMinX() - margin, x1 = fly.getMaxX() + margin;
    const float y0 = fly.getMinY() - margin, y1 = fly.getMaxY() + margin;
    const float w = viewWidth(), h = viewHeight();
    const engine::Rect rooms[] = {
        engine::Rect(0, 0, x0, h),      // left of the fly
        engine::Rect(x1, 0, w - x1, h), // right of it
        engine::Rect(0, y1, w, h - y1), // above it
        engine::Rect(0, 0, w, y0),      // below it
    };
    const engine::Size f = frame->getContentSize();
    const engine::Vec2 was = frame->getPosition();
    float bestScale = 0, bestMove = 0;
    engine::Vec2 bestAt = was;
    for (const engine::Rect& room : rooms) {
        if (room.size.width <= 0 || room.size.height <= 0) continue;
        float scale = std::min({1.0f, room.size.width / f.width, room.size.height / f.height});
        float halfW = f.width * scale / 2, halfH = f.height * scale / 2;
        engine::Vec2 at(std::clamp(was.x, room.getMinX() + halfW, room.getMaxX() - halfW),
                        std::clamp(was.y, room.getMinY() + halfH, room.getMaxY() - halfH));
        float move = at.distance(was);
        if (scale > bestScale + 0.01f || (scale > bestScale - 0.01f && move < bestMove)) {
            bestScale = scale;
            bestMove = move;
            bestAt = at;
        }
    }
    if (bestScale <= 0) return;
    frame->setScale(bestScale);
    frame->setPosition(bestAt);
}

void CGameLayer::__placeFoodFrame(engine::Node* frame)
{
    // The drag hint arcs upwards from the fly to the food: the page goes below that path, between
    // the two, so the hint never runs over its words.
    engine::Size f = frame->getContentSize();
    engine::Vec2 fly = m_pTmxMap->convertToWorldSpace(m_newPlayerHeroPosition);
    engine::Vec2 food = m_pTmxMap->convertToWorldSpace(m_pNewNPC->getPosition());
    float top = std::min(fly.y, food.y) - 70;
    // Clear of the HUD's bars along the bottom edge.
    frame->setPosition((fly.x + food.x) / 2, std::max(top - f.height / 2, f.height / 2 + 48));
}

void CGameLayer::__placePicture(const std::string& name)
{
    engine::Node* frame = getChildByTag(kTagFrame);
    if (!frame) return;
    if (engine::Node* old = frame->getChildByTag(kTagPicture)) old->removeFromParentAndCleanup(true);
    engine::Sprite* picture = engine::Sprite::create(name);
    if (!picture) return;
    engine::Size f = frame->getContentSize();
    if (m_sFrameImage == kBoxFrame)
        picture->setPosition(f.width / 2 + 22, f.height / 2 + 13);
    else
        picture->setPosition(f.width / 2, f.height / 2);
    frame->addChild(picture, 1, kTagPicture);
}

void CGameLayer::__addPageButton()
{
    engine::Node* frame = getChildByTag(kTagFrame);
    if (!frame) return;
    engine::ui::UILayer* buttons = engine::ui::UILayer::create();
    engine::ui::Button* button = engine::ui::Button::create("scence/mainscene/fuhuo_queding.png");
    if (!buttons || !button) return;
    button->setName("Button_newplay_ok");
    button->setTag(1);
    // In the page's bottom right corner, inside its border and clear of the picture and of the
    // "tap to go on" line in the middle; as much smaller as the page is.
    const float scale = kPageButtonScale * frame->getScaleX();
    button->setScale(scale);
    engine::Rect page = frame->boundingBox();
    engine::Size size = button->getContentSize() * scale;
    const float inset = kPageButtonInset * frame->getScaleX();
    button->setPosition(engine::Vec2(page.getMaxX() - inset - size.width / 2, page.getMinY() + inset + size.height / 2));
    button->addTouchEventListener([this](engine::ui::Widget*, engine::ui::TouchEventType type) {
        if (type == engine::ui::TouchEventType::Ended) advanceTutorialPage();
    });
    buttons->addWidget(button);
    // Ahead of the page's tap anywhere, so a tap on the button is the button's.
    buttons->setTouchPriority(kPageTouchPriority - 1);
    addChild(buttons, 500, kTagButtonLayer);
}

bool CGameLayer::ccTouchBegan(engine::Touch*)
{
    if (!isTutorialPageOpen()) return false;
    advanceTutorialPage();
    return true;
}

void CGameLayer::advanceTutorialPage()
{
    if (!isTutorialPageOpen()) return;
    if (m_pHeroMain) m_pHeroMain->setIsOperate(true);
    if (engine::Node* buttons = getChildByTag(kTagButtonLayer)) buttons->removeFromParentAndCleanup(true);
    if (!m_newPlayerPictures.empty()) {
        __placePicture(m_newPlayerPictures.front());
        m_newPlayerPictures.erase(m_newPlayerPictures.begin());
        __addPageButton();
        if (m_pHeroMain) m_pHeroMain->setIsOperate(false);
        return;
    }
    __closePage();
}

void CGameLayer::__closePage()
{
    const std::string key = m_sNewNPCName;
    m_bFoodWait = key == "food";
    if (!m_bFoodWait) m_bIsNewPlayer = false;
    if (m_pNewNPC) m_pNewNPC->setIsOperate(true);
    __freezeNetSpiders(false);
    if (engine::Node* buttons = getChildByTag(kTagButtonLayer)) buttons->removeFromParentAndCleanup(true);
    if (engine::Node* frame = getChildByTag(kTagFrame)) frame->removeFromParentAndCleanup(true);
    if (engine::Node* hand = getChildByTag(kTagHand)) {
        hand->stopActionByTag(kActionHand);
        hand->removeFromParentAndCleanup(true);
    }
    if (key != "NULL") UtilTools::setIntegerForKey(key.c_str(), 1);
    // Whichever way the page closed, the touches go back to the HUD and the fly.
    setTouchEnabled(false);
    m_newPlayerPictures.clear();
    m_sNewNPCName = "NULL";
    if (!m_bFoodWait) m_pNewNPC.reset();
}

void CGameLayer::__endFoodWait()
{
    m_bFoodWait = false;
    m_bIsNewPlayer = false;
    m_pNewNPC.reset();
    if (engine::Node* hint = getChildByTag(kTagDragHint)) {
        hint->stopActionByTag(kActionDragHint);
        hint->removeFromParentAndCleanup(true);
    }
}

void CGameLayer::__repeat(engine::Node* hand) { hand->setPosition(hand->getPosition() - m_handStep); }

void CGameLayer::__runDragHint(engine::Node* hint)
{
    engine::Vec2 from = hint->getPosition();
    engine::Vec2 food = from;
    if (m_pNewNPC && m_pTmxMap) food = m_pTmxMap->convertToWorldSpace(m_pNewNPC->getPosition());
    float height = hint->boundingBox().size.height;
    engine::BezierConfig curve;
    curve.endPosition = engine::Vec2(food.x - 30, food.y + height / 2);
    curve.controlPoint_1 = from;
    engine::Vec2 below(food.x, food.y - 50);
    curve.controlPoint_2 = engine::Vec2((from.x + below.x) / 2, (from.y + below.y) / 2 + 200);
    engine::Action* loop = engine::Sequence::create({engine::BezierTo::create(1.0f, curve), engine::DelayTime::create(2.0f),
                                                     engine::CallFunc::create([this] { __NewGame(); })});
    loop->setTag(kActionDragHint);
    hint->runAction(loop);
}

void CGameLayer::__NewGame()
{
    engine::Node* hint = getChildByTag(kTagDragHint);
    if (!hint || !m_pHeroMain || !m_pTmxMap) return;
    hint->setPosition(m_pTmxMap->convertToWorldSpace(m_pHeroMain->getPosition()));
    __runDragHint(hint);
}

void CGameLayer::__freezeNetSpiders(bool frozen)
{
    for (auto& barrier : m_barriersInScreen)
        if (auto* spider = dynamic_cast<CBarrierSaWangSpider*>(barrier.get())) spider->setIsFrozen(frozen);
}

void CGameLayer::NewPlayerStart()
{
    if (isTutorialRun()) return;
    m_bIsNewPlayer = false;
    // The banner may end while the fly is still moving in, dizzy, caught or dying: those keep it unsteerable.
    if (!m_pHeroMain || !m_bIsGameStart) return;
    EStatus status = m_pHeroMain->getStatus();
    if (status == STATUS_FLY || status == STATUS_EAT || status == STATUS_SUPER_HIDDEN || status == STATUS_SUPER_ALL)
        m_pHeroMain->setIsOperate(true);
}
