// Scroll views: dragging, springing back, scrolling to places and line layouts.
#include "engine/ui/ScrollView.h"

#include "engine/base/RefPtr.h"
#include "engine/input/Touch.h"
#include "engine/scene/Director.h"
#include "engine/scene/Renderer.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

// Shows a window onto a larger inner area by moving that area's position, which runs from
// minPosition() (top or right end in view) up to zero (bottom or left end). Drags, flings and
// timed scrolls all move the area through setInnerPosition, which also reports the events;
// resizing and cloning set the position directly and report nothing. Touches arrive either on the
// view itself or through interceptTouch from a child, and both feed startDrag, dragTo and endDrag.
// endDrag then hands over to a spring-back or a fling, which update() advances each frame.
// Starting a drag, a fling or a scroll first stops whatever motion is running.
ScrollView* ScrollView::create() { return createAutoreleased<ScrollView>(); }

ScrollView::~ScrollView() = default;

bool ScrollView::init()
{
    if (!Widget::init()) return false;
    setAnchorPoint(Vec2(0, 0));
    m_background = PictureNode::create();
    Widget::addChild(m_background, kRendererZ);
    // A plain widget: it draws nothing, so all its children are items.
    m_inner = Widget::create();
    m_inner->setAnchorPoint(Vec2(0, 0));
    // The call is qualified because m_inner is already set: the class's own addChild would try to
    // add the area to itself.
    Widget::addChild(m_inner, 0);
    setClippingEnabled(true);
    setTouchEnabled(true);
    return true;
}

// --- children go into the area -------------------------------------------------------------

void ScrollView::addChild(Node* child, int zOrder, int tag)
{
    // Until init has made the area, children go to the view itself.
    if (!m_inner) {
        Widget::addChild(child, zOrder, tag);
        return;
    }
    m_inner->addChild(child, zOrder, tag);
    doLayout();
}

void ScrollView::removeChild(Node* child, bool cleanup)
{
    // Only items of the area take this path; a direct child of the view is removed by the base
    // class, with no new layout.
    if (child && m_inner && child->getParent() == m_inner) {
        m_inner->removeChild(child, cleanup);
        doLayout();
        return;
    }
    Widget::removeChild(child, cleanup);
}

void ScrollView::removeAllChildrenWithCleanup(bool cleanup)
{
    if (m_inner) m_inner->removeAllChildrenWithCleanup(cleanup);
}

// --- the area ------------------------------------------------------------------------------

void ScrollView::setDirection(ScrollDirection direction)
{
    // Clamping for the new direction also returns the other axis to its start, so a change of
    // direction can move the area and emit Scrolling.
    m_direction = direction;
    setInnerPosition(clampToEnds(m_inner->getPosition()));
}

Size ScrollView::getInnerContainerSize() const { return m_inner->getContentSize(); }

void ScrollView::setInnerContainerSize(const Size& size)
{
    const Size view = getContentSize();
    const Size old = m_inner->getContentSize();
    const Size next(std::max(size.width, view.width), std::max(size.height, view.height));
    // Keep the same distance from the area's top in view.
    Vec2 p = m_inner->getPosition();
    // Positions are measured from the bottom-left, so a taller area must move down by the growth
    // to keep its top still. With a view 100 high and an area of 300 at y -200 (top in view),
    // growing to 500 gives -200 + 300 - 500 = -400, which is again the top.
    p.y += old.height - next.height;
    m_inner->setContentSize(next);
    doLayout();
    Vec2 clamped = clampToEnds(p);
    // Set directly and not through setInnerPosition, so a resize emits no scroll events.
    m_inner->setPosition(clamped);
}

void ScrollView::onSizeChanged()
{
    // The size can change before init has built the children. The background is created before the
    // area, so a non-null m_inner means both exist.
    if (!m_inner) return;
    const Size s = getContentSize();
    m_background->setContentSize(s);
    m_background->setPosition(s.width / 2, s.height / 2);
    // Passing the area's own size back widens it where the view has outgrown it, lays the items
    // out again and clamps the position.
    setInnerContainerSize(m_inner->getContentSize());
}

Vec2 ScrollView::minPosition() const
{
    const Size view = getContentSize();
    const Size inner = m_inner->getContentSize();
    // A view 100 high over an area of 300 gives -200, where the area's top edge meets the view's.
    // The cap at zero covers an area smaller than the view: both ends are then 0, so it cannot
    // scroll, and std::clamp never gets a low bound above the high one.
    return Vec2(std::min(0.0f, view.width - inner.width), std::min(0.0f, view.height - inner.height));
}

Vec2 ScrollView::clampToEnds(const Vec2& p) const
{
    Vec2 lo = minPosition(), hi = maxPosition();
    Vec2 out(std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y));
    // The other axis stays at its start: the top for vertical lists, the left for horizontal.
    if (m_direction == ScrollDirection::Vertical) out.x = 0;
    else out.y = lo.y;
    return out;
}

void ScrollView::setLayoutType(LayoutType type)
{
    m_layout = type;
    doLayout();
}

// Lines the items up by their scaled sizes, in child order. The cursor marks the next free edge:
// it starts at the area's top and falls for a vertical layout, or starts at the left and rises for
// a horizontal one. In an area 300 high, a first item 50 high anchored at its middle lands at y
// 300 - 25 = 275, and the next one starts at 250.
void ScrollView::doLayout()
{
    if (!m_inner || m_layout == LayoutType::None) return;
    const Size area = m_inner->getContentSize();
    float cursor = m_layout == LayoutType::Vertical ? area.height : 0;
    for (Node* item : m_inner->getChildren()) {
        const float w = item->getContentSize().width * item->getScaleX();
        const float h = item->getContentSize().height * item->getScaleY();
        // A node that ignores its anchor is positioned by its bottom-left corner, which is the
        // same as an anchor of (0, 0).
        const Vec2 a = item->isIgnoreAnchorPointForPosition() ? Vec2(0, 0) : item->getAnchorPoint();
        if (m_layout == LayoutType::Vertical) {
            item->setPosition(w * a.x, cursor - h * (1 - a.y));
            cursor -= h;
        } else {
            item->setPosition(cursor + w * a.x, area.height - h * (1 - a.y));
            cursor += w;
        }
    }
}

// Moves the area, then reports it: Scrolling first, then an end event if this move arrived at an
// end. An unchanged position reports nothing.
void ScrollView::setInnerPosition(const Vec2& p)
{
    const Vec2 before = m_inner->getPosition();
    if (p == before) return;
    m_inner->setPosition(p);
    // The callback may drop the last reference to this view, and members are still read after it
    // returns.
    RefPtr<ScrollView> keep(this);
    emit(ScrollEvent::Scrolling);
    const Vec2 lo = minPosition(), hi = maxPosition();
    // End events need an area longer than the view. Comparing with the position before the move
    // reports an arrival once and not again while the area rests at the end. The comparison is
    // exact, so callers must land precisely on the end value.
    if (m_direction == ScrollDirection::Vertical && lo.y < hi.y) {
        if (p.y == lo.y && before.y != lo.y) emit(ScrollEvent::ScrollToTop);
        if (p.y == hi.y && before.y != hi.y) emit(ScrollEvent::ScrollToBottom);
    } else if (m_direction == ScrollDirection::Horizontal && lo.x < hi.x) {
        if (p.x == hi.x && before.x != hi.x) emit(ScrollEvent::ScrollToLeft);
        if (p.x == lo.x && before.x != lo.x) emit(ScrollEvent::ScrollToRight);
    }
}

void ScrollView::emit(ScrollEvent event)
{
    if (!m_callback) return;
    // Calls a copy, because the callback may replace m_callback while it is running.
    ScrollCallback callback = m_callback;
    callback(this, event);
}

// --- moving to places ------------------------------------------------------------------------

void ScrollView::startAutoScroll(const Vec2& target, float time, bool attenuated, bool bounceBack)
{
    stopAutoScroll();
    // Moving at once also keeps a zero duration out of the division in update().
    if (time <= 0) {
        setInnerPosition(target);
        return;
    }
    m_auto.active = true;
    m_auto.bounceBack = bounceBack;
    m_auto.attenuated = attenuated;
    m_auto.from = m_inner->getPosition();
    m_auto.to = target;
    m_auto.duration = time;
    m_auto.elapsed = 0;
    scheduleUpdate();
}

void ScrollView::stopAutoScroll()
{
    if (!m_auto.active && m_flingSpeed == 0) return;
    m_auto.active = false;
    m_flingSpeed = 0;
    unscheduleUpdate();
}

unsigned long ScrollView::frameNow() { return Director::getInstance()->getTotalFrames(); }

// Averages the area's speed over the samples within six frames of the last one; 0 means no fling.
// With a frame interval of 1/60 s, going from 0 to -60 in six frames gives -60 / 0.1 = -600 points
// per second.
float ScrollView::releaseSpeed() const
{
    if (m_sampleCount < 2) return 0;
    const Sample& last = m_samples[(m_sampleCount - 1) % 8];
    // A finger held still before lifting throws nothing.
    const unsigned long now = frameNow();
    if (now - last.frame > 3) return 0;
    // The samples form a ring of eight, so after ten moves only numbers 2 to 9 are still held.
    const int oldestIndex = m_sampleCount > 8 ? m_sampleCount - 8 : 0;
    const Sample* first = &last;
    for (int i = m_sampleCount - 2; i >= oldestIndex; --i) {
        const Sample& s = m_samples[i % 8];
        if (last.frame - s.frame > 6) break;
        first = &s;
    }
    if (first == &last) return 0;
    const double frames = static_cast<double>(last.frame - first->frame);
    // Counting at least one frame avoids dividing by zero when the samples share a frame.
    const double seconds = std::max(1.0, frames) * Director::getInstance()->getAnimationInterval();
    return static_cast<float>((last.position - first->position) / seconds);
}

void ScrollView::startFling(float speed)
{
    stopAutoScroll();
    m_flingSpeed = speed;
    scheduleUpdate();
}

void ScrollView::stepFling(float dt)
{
    const bool vertical = m_direction == ScrollDirection::Vertical;
    Vec2 p = m_inner->getPosition();
    // A reference into p, so advancing it moves the point that is clamped and applied below.
    float& along = vertical ? p.y : p.x;
    along += m_flingSpeed * dt;
    // Friction: the speed falls to about a fiftieth in a second.
    m_flingSpeed *= std::exp(-4.0f * dt);
    const Vec2 clamped = clampToEnds(p);
    const bool pastEnd = (vertical ? clamped.y : clamped.x) != along;
    // Below 20 points per second, or once past an end, this is the fling's last step.
    if (std::fabs(m_flingSpeed) < 20 || pastEnd) m_flingSpeed = 0;
    if (pastEnd && !m_bounce) p = clamped;
    RefPtr<ScrollView> keep(this);
    setInnerPosition(p);
    if (m_flingSpeed != 0) return;
    unscheduleUpdate();
    // A fling that ran past an end with bounce on springs back from there.
    if (pastEnd && m_bounce) startAutoScroll(clamped, kBounceBackTime, true, true);
}

void ScrollView::update(float dt)
{
    if (m_flingSpeed != 0) {
        stepFling(dt);
        return;
    }
    if (!m_auto.active) {
        unscheduleUpdate();
        return;
    }
    m_auto.elapsed += dt;
    float t = std::min(1.0f, m_auto.elapsed / m_auto.duration);
    // The attenuated curve starts fast and eases out: half-way through the time, 1 - 0.5 * 0.5
    // puts the area at 75% of the distance.
    float k = m_auto.attenuated ? 1 - (1 - t) * (1 - t) : t;
    Vec2 p = m_auto.from + (m_auto.to - m_auto.from) * k;
    // Uses the target itself rather than the interpolated value, so rounding cannot make
    // setInnerPosition miss the arrival at an end.
    if (t >= 1) p = m_auto.to;
    bool finished = t >= 1;
    bool bounced = finished && m_auto.bounceBack;
    // Stopped before the move is reported, so a scroll that the callback starts is not cancelled
    // here.
    if (finished) stopAutoScroll();
    RefPtr<ScrollView> keep(this);
    setInnerPosition(p);
    if (!bounced) return;
    const Vec2 lo = minPosition();
    if (m_direction == ScrollDirection::Vertical) emit(p.y <= lo.y ? ScrollEvent::BounceTop : ScrollEvent::BounceBottom);
    else emit(p.x >= 0 ? ScrollEvent::BounceLeft : ScrollEvent::BounceRight);
}

void ScrollView::scrollToTop(float time, bool attenuated) { scrollToPercentVertical(0, time, attenuated); }
void ScrollView::scrollToBottom(float time, bool attenuated) { scrollToPercentVertical(100, time, attenuated); }
void ScrollView::scrollToLeft(float time, bool attenuated) { scrollToPercentHorizontal(0, time, attenuated); }
void ScrollView::scrollToRight(float time, bool attenuated) { scrollToPercentHorizontal(100, time, attenuated); }

void ScrollView::scrollToPercentVertical(float percent, float time, bool attenuated)
{
    // The vertical scale is inverted, since the top is the lowest position: with lo at -200, 25
    // percent goes to -200 * 0.75 = -150.
    const float lo = minPosition().y;
    const float f = std::clamp(percent, 0.0f, 100.0f) / 100.0f;
    startAutoScroll(Vec2(m_inner->getPositionX(), lo * (1 - f)), time, attenuated, false);
}

void ScrollView::scrollToPercentHorizontal(float percent, float time, bool attenuated)
{
    const float lo = minPosition().x;
    const float f = std::clamp(percent, 0.0f, 100.0f) / 100.0f;
    startAutoScroll(Vec2(lo * f, m_inner->getPositionY()), time, attenuated, false);
}

void ScrollView::jumpToTop() { scrollToPercentVertical(0, 0); }
void ScrollView::jumpToBottom() { scrollToPercentVertical(100, 0); }
void ScrollView::jumpToLeft() { scrollToPercentHorizontal(0, 0); }
void ScrollView::jumpToRight() { scrollToPercentHorizontal(100, 0); }
void ScrollView::jumpToPercentVertical(float percent) { scrollToPercentVertical(percent, 0); }
void ScrollView::jumpToPercentHorizontal(float percent) { scrollToPercentHorizontal(percent, 0); }

float ScrollView::getScrolledPercentVertical() const
{
    const float lo = minPosition().y;
    // The inverse of scrollToPercentVertical: -150 of -200 gives 25. An area that cannot scroll
    // reports 0, and one pulled past an end gives a value outside 0 to 100, such as 110 at y 20
    // with lo at -200.
    return lo < 0 ? (1 - m_inner->getPositionY() / lo) * 100.0f : 0.0f;
}

float ScrollView::getScrolledPercentHorizontal() const
{
    const float lo = minPosition().x;
    return lo < 0 ? m_inner->getPositionX() / lo * 100.0f : 0.0f;
}

// --- dragging ------------------------------------------------------------------------------

bool ScrollView::startDrag(Touch* touch)
{
    // A second finger neither restarts nor steers the drag of the first.
    if (m_dragTouch && m_dragTouch != touch) return false;
    // Taking hold stops any running motion and records where finger and area stand. dragTo
    // measures from this pair, so rounding does not add up over many moves.
    m_dragTouch = touch;
    stopAutoScroll();
    m_dragStartTouch = toView(touch->getLocation());
    m_dragStartInner = m_inner->getPosition();
    m_sampleCount = 0;
    return true;
}

void ScrollView::dragTo(Touch* touch)
{
    if (m_dragTouch != touch) return;
    m_dragging = true;
    const Vec2 moved = toView(touch->getLocation()) - m_dragStartTouch;
    const bool vertical = m_direction == ScrollDirection::Vertical;
    const float lo = vertical ? minPosition().y : minPosition().x;
    const float hi = 0;
    float raw = (vertical ? m_dragStartInner.y + moved.y : m_dragStartInner.x + moved.x);
    float p = std::clamp(raw, lo, hi);
    if (m_bounce) {
        // Past an end the area follows at half the finger's pace, at most half a view.
        const float limit = (vertical ? getContentSize().height : getContentSize().width) / 2;
        // In a view 100 high the limit is 50: a finger 40 past the end pulls the area 20, and one
        // 200 past pulls it 50.
        if (raw > hi) p = hi + std::min((raw - hi) / 2, limit);
        else if (raw < lo) p = lo - std::min((lo - raw) / 2, limit);
    }
    setInnerPosition(vertical ? Vec2(0, p) : Vec2(p, minPosition().y));
    // Stores the position after damping, so releaseSpeed measures the area and not the finger.
    m_samples[m_sampleCount % 8] = Sample{frameNow(), p};
    ++m_sampleCount;
}

void ScrollView::endDrag(Touch* touch)
{
    if (m_dragTouch != touch) return;
    m_dragTouch = nullptr;
    // Also after a tap on a row, which may have stopped a spring-back half-way.
    const bool wasDragging = m_dragging;
    m_dragging = false;
    const Vec2 p = m_inner->getPosition();
    const Vec2 back = clampToEnds(p);
    // Released past an end, the area springs back and never flings, however fast the finger was.
    if (back != p) {
        startAutoScroll(back, kBounceBackTime, true, true);
        return;
    }
    const float speed = wasDragging ? releaseSpeed() : 0;
    m_sampleCount = 0;
    if (std::fabs(speed) >= kFlingMinSpeed) startFling(speed);
}

void ScrollView::onTouchBegan(Touch* touch)
{
    // A touch on the view itself scrolls from the first move; the distance threshold applies only
    // to touches that reach it through interceptTouch.
    if (startDrag(touch)) m_dragging = true;
    Widget::onTouchBegan(touch);
}

void ScrollView::onTouchMoved(Touch* touch)
{
    dragTo(touch);
    emitTouchEvent(TouchEventType::Moved);
}

void ScrollView::onTouchEnded(Touch* touch)
{
    endDrag(touch);
    Widget::onTouchEnded(touch);
}

void ScrollView::onTouchCancelled(Touch* touch)
{
    endDrag(touch);
    Widget::onTouchCancelled(touch);
}

void ScrollView::onExit()
{
    // A finger still remembered here would make startDrag refuse every other one if its end never
    // arrived.
    m_dragTouch = nullptr;
    m_dragging = false;
    Widget::onExit();
}

// Watches touches that landed on a child; returning true claims the touch for scrolling. Nothing
// moves here: the area follows in dragTo.
bool ScrollView::interceptTouch(TouchEventType type, Widget*, Touch* touch)
{
    switch (type) {
    case TouchEventType::Began:
        // Not a scroll until the finger has moved far enough.
        if (startDrag(touch)) m_dragging = false;
        return false;
    case TouchEventType::Moved: {
        if (m_dragTouch != touch) return false;
        const Vec2 moved = toView(touch->getLocation()) - m_dragStartTouch;
        const float along = m_direction == ScrollDirection::Vertical ? moved.y : moved.x;
        // Only movement along the scroll direction counts, so a sideways swipe over a vertical
        // list stays with the child. Exactly 8 points is not yet a scroll.
        if (std::fabs(along) <= kDragThreshold) return false;
        m_dragging = true;
        return true;
    }
    case TouchEventType::Ended:
    case TouchEventType::Cancelled:
        endDrag(touch);
        return false;
    }
    return false;
}

// --- drawing and cloning --------------------------------------------------------------------

void ScrollView::setBackgroundColor(const Color4B& color)
{
    m_backgroundColor = color;
    m_hasColor = true;
}

bool ScrollView::setBackgroundImage(const std::string& name, TextureResType type)
{
    bool ok = m_background->load(Picture{name, type});
    // Fits the picture to the view again. This also clamps the area, so a pull past an end is cut
    // short.
    onSizeChanged();
    return ok;
}

void ScrollView::draw(Renderer& renderer, const AffineTransform& world, std::uint8_t opacity)
{
    if (!m_hasColor || m_backgroundColor.a == 0) return;
    Color4B c = m_backgroundColor;
    // Scales the colour's alpha by the node's opacity, and the added 127 rounds to nearest: alpha
    // 100 at opacity 129 is 12900 / 255 = 50.6, which gives 51 and not 50.
    c.a = static_cast<std::uint8_t>((static_cast<unsigned>(c.a) * opacity + 127) / 255);
    renderer.fillRect(world, getContentSize(), c);
}

Widget* ScrollView::createCloneInstance() const { return ScrollView::create(); }

// The source must be a ScrollView, as the cast is unchecked. The scroll callback and any drag or
// motion in progress are not copied.
void ScrollView::copySpecialProperties(const Widget* source)
{
    auto* s = static_cast<const ScrollView*>(source);
    m_direction = s->m_direction;
    m_bounce = s->m_bounce;
    m_layout = s->m_layout;
    m_hasColor = s->m_hasColor;
    m_backgroundColor = s->m_backgroundColor;
    if (!s->m_background->getPicture().empty())
        setBackgroundImage(s->m_background->getPicture().name, s->m_background->getPicture().type);
    // The view's size before the area's, so the area is not widened to a stale view.
    setContentSize(s->getContentSize());
    m_inner->setContentSize(s->m_inner->getContentSize());
    m_inner->setPosition(s->m_inner->getPosition());
}

void ScrollView::copyClonedWidgetChildren(const Widget* source)
{
    auto* s = static_cast<const ScrollView*>(source);
    for (Node* child : s->m_inner->getChildren()) {
        // Items that are not widgets are left out of the clone. Adding straight to the area lets
        // the layout run once at the end and not after each item.
        if (auto* w = dynamic_cast<Widget*>(child)) m_inner->addChild(w->clone(), w->getZOrder(), w->getTag());
    }
    doLayout();
}

} // namespace engine::ui
