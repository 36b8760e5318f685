// The kept visible rectangle.
#include "Classes/View/VisibleRect.h"

#include "engine/scene/Director.h"

// These three are filled together by lazyInit and mean nothing until sm_bTaken is true.
engine::Rect VisibleRect::sm_visibleRect;
engine::Size VisibleRect::sm_frameSize;
bool VisibleRect::sm_bTaken = false;

// Each getter calls this before reading the rectangle, so callers need no set-up beyond a director
// whose view is ready. When the frame size is unchanged it costs one comparison.
void VisibleRect::lazyInit()
{
    engine::Director* director = engine::Director::getInstance();
    // A new window or GL surface of another size changes what is visible.
    if (sm_bTaken && director->getFrameSize() == sm_frameSize) return;
    // The size is stored along with the rectangle, since the next call compares against it to
    // decide whether to measure again.
    sm_frameSize = director->getFrameSize();
    sm_visibleRect = engine::Rect(director->getVisibleOrigin(), director->getVisibleSize());
    sm_bTaken = true;
}

engine::Rect VisibleRect::getVisibleRect()
{
    lazyInit();
    return sm_visibleRect;
}

engine::Vec2 VisibleRect::left()
{
    lazyInit();
    // The visible origin counts too: with origin (0, 40) and size 800 × 400 this gives (0, 240),
    // not (0, 200).
    return {sm_visibleRect.getMinX(), sm_visibleRect.getMidY()};
}

engine::Vec2 VisibleRect::right()
{
    lazyInit();
    return {sm_visibleRect.getMaxX(), sm_visibleRect.getMidY()};
}

engine::Vec2 VisibleRect::top()
{
    lazyInit();
    // Y grows upwards, so the top edge is the maximum Y.
    return {sm_visibleRect.getMidX(), sm_visibleRect.getMaxY()};
}

engine::Vec2 VisibleRect::bottom()
{
    lazyInit();
    return {sm_visibleRect.getMidX(), sm_visibleRect.getMinY()};
}

engine::Vec2 VisibleRect::center()
{
    lazyInit();
    return {sm_visibleRect.getMidX(), sm_visibleRect.getMidY()};
}

engine::Vec2 VisibleRect::leftTop()
{
    lazyInit();
    return {sm_visibleRect.getMinX(), sm_visibleRect.getMaxY()};
}

engine::Vec2 VisibleRect::rightTop()
{
    lazyInit();
    return {sm_visibleRect.getMaxX(), sm_visibleRect.getMaxY()};
}

engine::Vec2 VisibleRect::leftBottom()
{
    lazyInit();
    // The origin is already the corner of minimum X and minimum Y.
    return sm_visibleRect.origin;
}

engine::Vec2 VisibleRect::rightBottom()
{
    lazyInit();
    return {sm_visibleRect.getMaxX(), sm_visibleRect.getMinY()};
}
