// Sliders: dragging along the track sets the percent.
#include "engine/ui/Slider.h"

#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/input/Touch.h"
#include "engine/render/ProgressTimer.h"
#include "engine/render/Sprite.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

// Turns a finger's place along the track into a whole percent from 0 to 100 and shows it with a
// bar, an optional progress picture and a thumb. m_percent is the state behind it all: setPercent
// clamps it, and applyPercent places the thumbs and fills the progress picture. Touches go through
// followTouch, the one place that calls the slider callback, so setting the percent from code
// reports nothing. A size change refits the pictures and then applies the percent again.
Slider* Slider::create() { return createAutoreleased<Slider>(); }

bool Slider::init()
{
    if (!Widget::init()) return false;
    m_bar = PictureNode::create();
    m_thumb = PictureNode::create();
    m_thumbPressed = PictureNode::create();
    addChild(m_bar, kRendererZ);
    // Both thumbs share a layer, since only one is visible at a time; the layer between them and
    // the bar is for the progress picture.
    addChild(m_thumb, kRendererZ + 2);
    addChild(m_thumbPressed, kRendererZ + 2);
    setTouchEnabled(true);
    onStateChanged();
    return true;
}

bool Slider::loadBarTexture(const std::string& name, TextureResType type)
{
    bool ok = m_bar->load(Picture{name, type});
    m_bar->setColor(getColor());
    adoptPictureSize(m_bar->getPictureSize());
    return ok;
}

bool Slider::loadProgressBarTexture(const std::string& name, TextureResType type)
{
    // Remembered before loading, so a clone asks for the same picture even if it was not found
    // here.
    m_progressPicture = Picture{name, type};
    if (m_progress) {
        m_progress->removeFromParentAndCleanup(true);
        m_progress = nullptr;
    }
    // An empty name just removes the progress picture and counts as success.
    if (name.empty()) return true;
    Sprite* sprite = type == TextureResType::Plist ? Sprite::createWithSpriteFrameName(name) : Sprite::create(name);
    if (sprite) m_progress = ProgressTimer::create(sprite);
    if (!m_progress) {
        log("ui: slider '%s': picture '%s' not found", getName().c_str(), name.c_str());
        return false;
    }
    // The unscaled size is kept because onSizeChanged stretches the picture by scaling it against
    // this.
    m_progressSize = sprite->getContentSize();
    m_progress->setType(ProgressTimer::Type::Bar);
    // With the midpoint at the left edge and change along x only, the picture is revealed from
    // left to right at full height.
    m_progress->setMidpoint(Vec2(0, 0.5f));
    m_progress->setBarChangeRate(Vec2(1, 0));
    m_progress->setAnchorPoint(Vec2(0.5f, 0.5f));
    m_progress->setColor(getColor());
    addChild(m_progress, kRendererZ + 1);
    onSizeChanged();
    return true;
}

bool Slider::loadThumbTextures(const std::string& normal, const std::string& pressed, TextureResType type)
{
    bool ok = m_thumb->load(Picture{normal, type});
    // The load stands before the test of ok, so the pressed picture is loaded even when the normal
    // one failed.
    ok = m_thumbPressed->load(Picture{pressed, type}) && ok;
    for (PictureNode* n : {m_thumb, m_thumbPressed}) {
        n->setContentSize(n->getPictureSize());
        n->setColor(getColor());
    }
    onStateChanged();
    return ok;
}

void Slider::setPercent(int percent)
{
    m_percent = std::clamp(percent, 0, 100);
    applyPercent();
}

void Slider::applyPercent()
{
    if (!m_bar) return;
    const Size s = getContentSize();
    // The thumb's centre marks the percent: on a track 200 wide, 25 percent puts it at x 50. Both
    // thumbs move, so swapping them on a press causes no jump.
    const float x = s.width * static_cast<float>(m_percent) / 100.0f;
    for (PictureNode* n : {m_thumb, m_thumbPressed}) n->setPosition(x, s.height / 2);
    if (m_progress) m_progress->setPercentage(static_cast<float>(m_percent));
}

void Slider::onSizeChanged()
{
    if (!m_bar) return;
    const Size s = getContentSize();
    m_bar->setContentSize(s);
    m_bar->setPosition(s.width / 2, s.height / 2);
    if (m_progress) {
        m_progress->setPosition(s.width / 2, s.height / 2);
        // A picture 100 wide on a slider 200 wide is scaled by 2; a picture with no width keeps
        // scale 1 to avoid dividing by zero.
        m_progress->setScaleX(m_progressSize.width > 0 ? s.width / m_progressSize.width : 1);
        m_progress->setScaleY(m_progressSize.height > 0 ? s.height / m_progressSize.height : 1);
    }
    applyPercent();
}

void Slider::onStateChanged()
{
    if (!m_thumb) return;
    // Without a pressed picture the normal thumb stays visible during a press.
    bool pressed = isHighlighted() && m_thumbPressed->hasPicture();
    m_thumb->setVisible(!pressed);
    m_thumbPressed->setVisible(pressed);
}

bool Slider::hitTest(const Vec2& worldPoint) const
{
    // The thumb is tested as well because it can reach beyond the track: at 0 percent its centre
    // lies on the left edge, so half of it sticks out.
    if (Widget::hitTest(worldPoint)) return true;
    const PictureNode* thumb = m_thumb->isVisible() ? m_thumb : m_thumbPressed;
    if (!thumb->hasPicture()) return false;
    Vec2 p = thumb->convertToNodeSpace(worldPoint);
    Size s = thumb->getContentSize();
    return Rect(0, 0, s.width, s.height).containsPoint(p);
}

void Slider::followTouch(Touch* touch)
{
    const float width = getContentSize().width;
    if (width <= 0) return;
    Vec2 p = convertToNodeSpace(touch->getLocation());
    // Clamping first pins a finger beyond either end to 0 or 100. At x 75 on a track 400 wide,
    // 18.75 rounds to 19.
    int percent = static_cast<int>(std::lround(std::clamp(p.x / width, 0.0f, 1.0f) * 100.0f));
    // Moves too small to change the whole percent do not call the callback.
    if (percent == m_percent) return;
    setPercent(percent);
    if (m_callback) {
        // The slider is held and the callback copied, because the callback may release the slider
        // or replace m_callback while it runs.
        RefPtr<Slider> keep(this);
        SliderCallback callback = m_callback;
        callback(this, SliderEvent::PercentChanged);
    }
}

void Slider::onTouchBegan(Touch* touch)
{
    Widget::onTouchBegan(touch);
    followTouch(touch);
}

void Slider::onTouchMoved(Touch* touch)
{
    // Dragging keeps the thumb held even when the finger slips off the track.
    followTouch(touch);
    emitTouchEvent(TouchEventType::Moved);
}

Widget* Slider::createCloneInstance() const { return Slider::create(); }

void Slider::copySpecialProperties(const Widget* source)
{
    auto* s = static_cast<const Slider*>(source);
    loadBarTexture(s->getBarPicture().name, s->getBarPicture().type);
    loadProgressBarTexture(s->m_progressPicture.name, s->m_progressPicture.type);
    loadThumbTextures(s->getThumbPicture().name, s->getThumbPressedPicture().name, s->getThumbPicture().type);
    // Goes through setPercent so that the newly loaded thumbs and progress picture show the copied
    // value.
    setPercent(s->m_percent);
}

} // namespace engine::ui
