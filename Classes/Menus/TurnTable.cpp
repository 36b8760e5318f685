// The lucky wheel's layer: the disc, the arrow and its ten-second spin, the prize picture and name.
#include "Classes/Menus/TurnTable.h"

#include "Classes/Audio/MusicManager.h"
#include "Classes/Data/Language.h"
#include "Classes/Menus/Shop.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Random.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/text/Label.h"
#include "engine/ui/Button.h"
#include "engine/ui/UILayer.h"

#include <cstdio>

using engine::ui::TouchEventType;
using engine::ui::Widget;

// Prize 1 holds two sectors, either side of 0°. Prize 5's 0.1 % covers no whole draw and is never won.
const float TurnTable::kNormalRows[11][4] = {
    {1, 0, 18, 5},      {2, 18, 54, 15},   {3, 54, 90, 5},    {4, 90, 126, 20},  {5, 126, 162, 0.1f}, {6, 162, 198, 21},
    {7, 198, 234, 6},   {8, 234, 270, 20}, {9, 270, 306, 1},  {10, 306, 342, 1.9f}, {1, 342, 360, 5},
};
// Both rows pay prize 1, so the draw only picks the side of 0° where the arrow stops: 0 to 50
// takes the first row, 51 to 99 the second.
const float TurnTable::kFirstRows[2][4] = {{1, 0, 18, 50}, {1, 342, 360, 50}};

namespace {

constexpr int kPrizeTag = 112;
constexpr int kStartButtonDepth = 1;
constexpr int kCoverDepth = 2;

} // namespace

// Adds up the weights in table order and takes the first row whose running sum reaches the draw.
// With kNormalRows a draw of 18 passes 5 and stops at 20, which is row 1, prize 2. The result is a
// row index, not a prize number.
int TurnTable::rowForDraw(const float (*table)[4], int count, int draw)
{
    if (!table || count <= 0) return -1;
    float sum = 0;
    for (int i = 0; i < count; ++i) {
        sum += table[i][3];
        if (sum >= static_cast<float>(draw)) return i;
    }
    // Weights short of 100: the last row takes the rest rather than no prize at all.
    return count - 1;
}

int TurnTable::drawPercent()
{
    long now = static_cast<long>(engine::Clock::now());
    engine::Random::srand48(now + engine::Random::lrand48());
    engine::Random::srand48(now);
    // The remainder gives 0 to 99, to be compared with weights that add up to 100.
    return static_cast<int>(engine::Random::lrand48() % 100);
}

// Picks a whole degree strictly between start and end, then adds twenty full turns and a fixed 4.
// For a sector from 18 to 54 and a draw of 40, from is 19 and n is 35, so 40 % 35 = 5 leads to 24
// and the result is 7228. For a very narrow sector n is raised to 1, since a remainder by 0 is
// undefined.
float TurnTable::targetAngle(float start, float end, long draw)
{
    int from = static_cast<int>(start) + 1;
    int n = (static_cast<int>(end) - 1) - from + 1;
    if (n < 1) n = 1;
    if (draw < 0) draw = -draw;
    return 7204.0f + static_cast<float>(from + draw % n);
}

// A wheel that fails to load is deleted here and null is returned. A finished one is autoreleased,
// so the caller must retain it or give it a parent, as InitTurnTemp does.
TurnTable* TurnTable::create(const char* disc, const char* arrowPicture, const char* startPicture)
{
    TurnTable* wheel = new TurnTable();
    if (!wheel->init() || !wheel->__LoadResource(disc, arrowPicture, startPicture)) {
        delete wheel;
        return nullptr;
    }
    wheel->autorelease();
    return wheel;
}

bool TurnTable::__LoadResource(const char* disc, const char* arrowPicture, const char* startPicture)
{
    setName(kName);
    setKeypadEnabled(true);
    setTouchPriority(-1);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    engine::Size view = engine::Director::getInstance()->getVisibleSize();
    engine::Vec2 centre(view.width / 2, view.height / 2);
    if (engine::Sprite* stand = engine::Sprite::create("dizuo.png")) {
        stand->setPosition(centre.x, centre.y - 180);
        addChild(stand, 15);
    }
    engine::Sprite* discSprite = engine::Sprite::create(disc ? disc : "");
    arrow = engine::Sprite::create(arrowPicture ? arrowPicture : "");
    if (!discSprite || !arrow) {
        engine::log("TurnTable: the disc %s or the arrow %s is missing", disc ? disc : "", arrowPicture ? arrowPicture : "");
        return false;
    }
    discSprite->setPosition(centre);
    addChild(discSprite, 10);
    arrow->setPosition(centre);
    addChild(arrow, 11);

    // Its own group drawn above the wheel: at the wheel's priority the topmost drawn is asked
    // first, so the start button gets its touch before the wheel swallows the rest.
    buttonGroup.reset(engine::ui::UILayer::create());
    buttonGroup->setPriority(-1);
    engine::ui::Button* button =
        engine::ui::Button::create(startPicture ? startPicture : "", "kaishichoujianganxia.png");
    if (button) {
        button->setName("Button_kaishichoujiang");
        button->setPosition(engine::Vec2(centre.x, centre.y - 1));
        button->setTouchEnabled(true);
        button->addTouchEventListener(
            [this](Widget* sender, TouchEventType type) { __ButtentouchEvent(sender, type); });
        buttonGroup->addWidget(button);
        startButton = button;
    }
    addChild(buttonGroup.get(), kStartButtonDepth);
    return true;
}

void TurnTable::InitTurnTemp(const float (*table)[4], int count, engine::Node* parent, int zOrder,
                             PrizeHandler prizeHandler)
{
    // The table is kept by pointer, so it must outlive the wheel, as the static tables do.
    rows = table;
    rowCount = count;
    handler = std::move(prizeHandler);
    if (parent) parent->addChild(this, zOrder, kTag);
}

// Takes a row index, not a prize number, and must be called before the start button is pressed:
// the press checks the range and refuses to spin without a valid row.
void TurnTable::setResultRow(int row)
{
    resultRow = row;
}

void TurnTable::onEnter()
{
    engine::Layer::onEnter();
}

void TurnTable::onExit()
{
    stopAllActions();
    // The arrow's sequence ends by calling __Over on this object, so a wheel taken away in
    // mid-spin stops it here and the handler is not called.
    if (arrow) arrow->stopAllActions();
    engine::Layer::onExit();
}

// The prize is already fixed by resultRow; the random number only chooses the stopping angle for
// its sector. Disabling the button also blocks a second press in the gap after spinning is cleared
// and before done is set.
void TurnTable::__ButtentouchEvent(Widget* sender, TouchEventType type)
{
    if (type != TouchEventType::Ended || spinning || done || !sender || !sender->isEnabled()) return;
    if (!rows || resultRow < 0 || resultRow >= rowCount) {
        engine::log("TurnTable: no prize was drawn for this spin");
        return;
    }
    spinning = true;
    MusicManager::playEffect("music/dazhuanpan.ogg");
    const float* row = rows[resultRow];
    engine::Random::srand48(static_cast<long>(engine::Clock::now()));
    float angle = targetAngle(row[1], row[2], engine::Random::lrand48());
    // By, not To: To turns the short way and would skip the twenty turns.
    arrow->setRotation(0);
    arrow->runAction(engine::Sequence::create(
        {engine::EaseExponentialInOut::create(engine::RotateBy::create(kSpinSeconds, angle)),
         engine::CallFunc::create([this]() { __Over(); })}));
    sender->setEnabled(false);
    sender->setVisible(false);
    if (engine::Sprite* cover = engine::Sprite::create("diceng2.png")) {
        cover->setPosition(sender->getPosition());
        addChild(cover, kCoverDepth);
    }
}

void TurnTable::__Over()
{
    // Keeps the wheel alive in case the handler removes it. The handler gets the prize before the
    // picture and name are loaded, so a missing picture does not hold the result back.
    engine::RefPtr<TurnTable> self(this);
    int prize = static_cast<int>(rows[resultRow][0]);
    spinning = false;
    if (handler) handler(prize);
    char picture[48];
    std::snprintf(picture, sizeof picture, "scence/propsname/%d.png", prize);
    GetMyProps(picture);
    engine::Size view = engine::Director::getInstance()->getVisibleSize();
    if (engine::Label* name = engine::Label::create(Language::text(Shop::prizeName(prize)), "Arial", 15)) {
        name->setPosition(view.width / 2, view.height / 2 - 40);
        addChild(name, 12);
    }
}

// The wheel can be closed only once done is true: after the half-second slide to the centre, or at
// once when the picture is missing, so that it does not stay open for good.
void TurnTable::GetMyProps(const char* picture)
{
    removeChildByTag(kPrizeTag, true);
    engine::Size view = engine::Director::getInstance()->getVisibleSize();
    engine::Sprite* sprite = engine::Sprite::create(picture);
    if (!sprite) {
        engine::log("TurnTable: prize picture %s is missing", picture);
        done = true;
        return;
    }
    sprite->setPosition(view.width / 2, view.height / 2 + 60);
    addChild(sprite, 7, kPrizeTag);
    sprite->runAction(engine::Sequence::create({engine::MoveTo::create(0.5f, engine::Vec2(view.width / 2, view.height / 2)),
                                                engine::CallFunc::create([this]() { done = true; })}));
}

bool TurnTable::ccTouchBegan(engine::Touch*)
{
    // Claimed whole, so its end cannot press a hub button once the wheel is gone.
    closeOnLift = done;
    return true;
}

void TurnTable::ccTouchEnded(engine::Touch*)
{
    // The touch must also have begun after done was set, so a finger already down when the prize
    // lands does not dismiss the wheel.
    if (closeOnLift && done) __WillBack();
}

void TurnTable::keyBackClicked()
{
    if (done) __WillBack();
}

void TurnTable::__WillBack()
{
    // Removal may drop the last other reference, so this one keeps the wheel until the method
    // ends.
    engine::RefPtr<TurnTable> self(this);
    setTouchEnabled(false);
    setKeypadEnabled(false);
    if (getParent()) removeFromParentAndCleanup(true);
}
