// Keyboard and game pad focus.
#include "engine/ui/FocusNavigator.h"

#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Renderer.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UILayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace engine::ui {

namespace {

// Rows closer than this read as one row.
constexpr float kRowSlack = 24;

bool pressable(const Widget& w)
{
    if (!w.isTouchEnabled()) return false;
    const char* type = w.getTypeName();
    // Lists and sliders take drags, and a panel with a call-back is a backdrop, not a button.
    if (!std::strcmp(type, "panel") || !std::strcmp(type, "scrollview") || !std::strcmp(type, "slider")) return false;
    return w.hasTouchEventListener() || !std::strcmp(type, "button") || !std::strcmp(type, "checkbox") ||
           !std::strcmp(type, "textfield");
}

UILayer* owningLayer(const Node* node)
{
    for (Node* n = node->getParent(); n; n = n->getParent()) {
        if (auto* layer = dynamic_cast<UILayer*>(n)) return layer;
    }
    return nullptr;
}

Vec2 centreOf(const Widget* w)
{
    Size s = w->getContentSize();
    return w->convertToWorldSpace(Vec2(s.width / 2, s.height / 2));
}

ScrollView* listOf(const Widget* w)
{
    for (Node* n = w->getParent(); n; n = n->getParent()) {
        if (auto* list = dynamic_cast<ScrollView*>(n)) return list;
    }
    return nullptr;
}

bool inside(const Node* node, const Node* ancestor)
{
    for (const Node* n = node; n; n = n->getParent()) {
        if (n == ancestor) return true;
    }
    return false;
}

// Where a widget would be with its list scrolled to the start: orders stay put while a list scrolls.
Vec2 placeOf(const Widget* w)
{
    Vec2 c = centreOf(w);
    ScrollView* list = listOf(w);
    if (!list) return c;
    Widget* area = list->getInnerContainer();
    float lo = std::min(0.0f, list->getContentSize().height - area->getContentSize().height);
    Vec2 offset(area->getPositionX(), area->getPositionY() - lo);
    return c - (list->convertToWorldSpace(offset) - list->convertToWorldSpace(Vec2()));
}

// A row scrolled out of its list can be scrolled back: it counts when the list itself is reachable.
bool reachableByScrolling(Widget* w, ScrollView* list)
{
    Director* d = Director::getInstance();
    Vec2 c = centreOf(list);
    Rect view(d->getVisibleOrigin(), d->getVisibleSize());
    UILayer* layer = owningLayer(list);
    if (!view.containsPoint(c) || list->isClippedOut(c) || !layer) return false;
    Widget* hit = layer->widgetAt(c);
    return hit && inside(hit, list) && !inside(hit, w) && d->getTouchDispatcher()->wouldReach(layer, c);
}

bool reachable(Widget* w)
{
    Director* d = Director::getInstance();
    Vec2 c = centreOf(w);
    Rect view(d->getVisibleOrigin(), d->getVisibleSize());
    ScrollView* list = listOf(w);
    if (list && (!view.containsPoint(c) || w->isClippedOut(c))) return reachableByScrolling(w, list);
    if (!view.containsPoint(c) || w->isClippedOut(c)) return false;
    UILayer* layer = owningLayer(w);
    // The widget a touch there would land on must be this one, and its layer must get the touch.
    if (!layer || layer->widgetAt(c) != w) return false;
    return d->getTouchDispatcher()->wouldReach(layer, c);
}

void collect(Node* node, bool parentsEnabled, std::vector<Widget*>& out)
{
    if (!node->isVisible()) return;
    auto* widget = dynamic_cast<Widget*>(node);
    bool enabled = parentsEnabled && (!widget || widget->isEnabled());
    if (!enabled) return;
    if (widget && pressable(*widget)) out.push_back(widget);
    for (Node* child : node->getChildren()) collect(child, enabled, out);
}

bool readingOrder(Widget* a, Widget* b)
{
    Vec2 pa = placeOf(a), pb = placeOf(b);
    if (std::fabs(pa.y - pb.y) > kRowSlack) return pa.y > pb.y;
    return pa.x < pb.x;
}

// The nearest widget ahead of `from` in `dir`, favouring those straight ahead over those aside.
Widget* nearestAhead(const std::vector<Widget*>& all, Widget* from, Vec2 dir)
{
    Vec2 c = placeOf(from);
    Widget* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (Widget* w : all) {
        if (w == from) continue;
        Vec2 d = placeOf(w) - c;
        float along = d.x * dir.x + d.y * dir.y;
        float aside = std::fabs(d.x * dir.y - d.y * dir.x);
        // Beside it rather than ahead: a wide row is not "below" its own neighbour.
        if (along <= 1 || aside > along * 3) continue;
        float score = along + 2 * aside;
        if (score < bestScore) {
            bestScore = score;
            best = w;
        }
    }
    return best;
}

// A dialog that just opened takes the focus: the first widget of the layer touches go to first.
Widget* firstOfTopLayer(const std::vector<Widget*>& all)
{
    TouchDispatcher* dispatcher = Director::getInstance()->getTouchDispatcher();
    Widget* best = nullptr;
    int bestRank = 0;
    for (Widget* w : all) {
        int rank = dispatcher->dispatchRank(owningLayer(w));
        if (!best || rank < bestRank) {
            best = w;
            bestRank = rank;
        }
    }
    return best;
}

// Scrolls the list a focused row sits in so the row's middle is in the middle of the list (or as
// near as the list's ends allow), at once: the outline and a press go where the row is shown.
void showInList(Widget* w)
{
    ScrollView* list = w ? listOf(w) : nullptr;
    if (!list) return;
    Widget* area = list->getInnerContainer();
    Size view = list->getContentSize(), full = area->getContentSize();
    // The row's middle in the list's own box, where its area moves.
    Vec2 at = list->convertToNodeSpace(centreOf(w));
    if (list->getDirection() == ScrollDirection::Vertical) {
        float lo = std::min(0.0f, view.height - full.height);
        if (lo >= 0) return;
        float y = std::clamp(area->getPositionY() + view.height / 2 - at.y, lo, 0.0f);
        list->jumpToPercentVertical((1 - y / lo) * 100);
    } else {
        float lo = std::min(0.0f, view.width - full.width);
        if (lo >= 0) return;
        float x = std::clamp(area->getPositionX() + view.width / 2 - at.x, lo, 0.0f);
        list->jumpToPercentHorizontal(x / lo * 100);
    }
}

} // namespace

FocusNavigator::~FocusNavigator() { cancelPress(); }

std::vector<Widget*> FocusNavigator::focusableWidgets()
{
    std::vector<Widget*> found;
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene) return found;
    // Equal touch priorities are ordered by drawing, which may have changed since the last touch.
    Director::getInstance()->refreshDrawOrder();
    collect(scene, true, found);
    found.erase(std::remove_if(found.begin(), found.end(), [](Widget* w) { return !reachable(w); }), found.end());
    std::stable_sort(found.begin(), found.end(), readingOrder);
    return found;
}

Widget* FocusNavigator::refresh()
{
    std::vector<Widget*> all = focusableWidgets();
    if (m_focused && std::find(all.begin(), all.end(), m_focused.get()) != all.end()) return m_focused.get();
    m_focused.reset(firstOfTopLayer(all));
    showInList(m_focused.get());
    return m_focused.get();
}

bool FocusNavigator::move(Move move)
{
    std::vector<Widget*> all = focusableWidgets();
    if (all.empty()) {
        m_focused.reset(nullptr);
        return false;
    }
    auto at = std::find(all.begin(), all.end(), m_focused.get());
    if (at == all.end()) {
        m_focused.reset(firstOfTopLayer(all));
        showInList(m_focused.get());
        return true;
    }
    Widget* next = nullptr;
    switch (move) {
    case Move::Next: next = at + 1 == all.end() ? all.front() : *(at + 1); break;
    case Move::Previous: next = at == all.begin() ? all.back() : *(at - 1); break;
    case Move::Left: next = nearestAhead(all, *at, Vec2(-1, 0)); break;
    case Move::Right: next = nearestAhead(all, *at, Vec2(1, 0)); break;
    case Move::Up: next = nearestAhead(all, *at, Vec2(0, 1)); break;
    case Move::Down: next = nearestAhead(all, *at, Vec2(0, -1)); break;
    }
    // Nothing that way: focus stays where it is.
    if (next) m_focused.reset(next);
    showInList(m_focused.get());
    return true;
}

bool FocusNavigator::pressDown()
{
    pressUp();
    // Only what the player saw focused is pressed: a focus that has gone moves on, unpressed.
    Widget* before = m_focused.get();
    Widget* w = refresh();
    if (!w && !before) return pressScreen();
    if (!w || w != before) return false;
    m_pressAt = centreOf(w);
    m_pressHeld = true;
    Director::getInstance()->dispatchTouch(TouchPhase::Began, kTouchId, m_pressAt);
    return true;
}

bool FocusNavigator::pressScreen()
{
    // Nothing to focus, yet something takes a tap anywhere (a page to read on, a prize to close):
    // it gets one in the middle of the screen, as a finger anywhere would do.
    Director* d = Director::getInstance();
    Vec2 middle = d->getVisibleOrigin() + Vec2(d->getVisibleSize().width / 2, d->getVisibleSize().height / 2);
    d->refreshDrawOrder();
    if (!d->getTouchDispatcher()->claimantAt(middle)) return false;
    m_pressAt = middle;
    m_pressHeld = true;
    d->dispatchTouch(TouchPhase::Began, kTouchId, m_pressAt);
    return true;
}

void FocusNavigator::pressUp()
{
    if (!m_pressHeld) return;
    m_pressHeld = false;
    Director::getInstance()->dispatchTouch(TouchPhase::Ended, kTouchId, m_pressAt);
}

void FocusNavigator::cancelPress()
{
    if (!m_pressHeld) return;
    m_pressHeld = false;
    Director::getInstance()->dispatchTouch(TouchPhase::Cancelled, kTouchId, m_pressAt);
}

bool FocusNavigator::press()
{
    if (!pressDown()) return false;
    pressUp();
    return true;
}

void FocusNavigator::clear()
{
    cancelPress();
    m_focused.reset(nullptr);
}

Rect FocusNavigator::screenBox(const Widget* widget)
{
    if (!widget) return Rect();
    Size s = widget->getContentSize();
    AffineTransform t = widget->nodeToWorldTransform();
    Vec2 corners[4] = {t.apply(Vec2(0, 0)), t.apply(Vec2(s.width, 0)), t.apply(Vec2(s.width, s.height)),
                       t.apply(Vec2(0, s.height))};
    float x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
    for (const Vec2& p : corners) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

void FocusNavigator::drawOutline(Renderer& renderer, const AffineTransform& screen)
{
    if (!m_shown || !refresh()) return;
    Rect box = screenBox(m_focused.get());
    // A dark band round a bright one reads on light and dark art alike.
    struct Band {
        float outer, width;  // how far out from the box it starts, and how wide it is
        Color4B color;
    };
    const Band bands[] = {{10, 3, Color4B(20, 20, 30, 230)}, {7, 4, Color4B(255, 230, 40, 255)},
                          {3, 2, Color4B(20, 20, 30, 230)}};
    renderer.setBlendMode(BlendMode::Alpha);
    for (const Band& b : bands) {
        float x0 = box.getMinX() - b.outer, y0 = box.getMinY() - b.outer;
        float x1 = box.getMaxX() + b.outer, y1 = box.getMaxY() + b.outer;
        float w = x1 - x0, h = y1 - y0;
        auto strip = [&](float x, float y, float sw, float sh) {
            renderer.fillRect(screen * AffineTransform::translation(x, y), Size(sw, sh), b.color);
        };
        strip(x0, y0, w, b.width);
        strip(x0, y1 - b.width, w, b.width);
        strip(x0, y0 + b.width, b.width, h - 2 * b.width);
        strip(x1 - b.width, y0 + b.width, b.width, h - 2 * b.width);
    }
}

} // namespace engine::ui
