// Progress bars over the engine's progress timer.
#include "engine/ui/LoadingBar.h"

#include "engine/base/Log.h"
#include "engine/render/ProgressTimer.h"
#include "engine/render/Sprite.h"

#include <algorithm>

namespace engine::ui {

// Shows a percentage of a picture through a ProgressTimer child. loadTexture replaces that child
// and records the picture's own size, applyBar pushes the stored percent and direction into it,
// and onSizeChanged scales it to the widget's box. Percent and direction may be set before there
// is a picture; they are applied when one loads.
LoadingBar* LoadingBar::create() { return createAutoreleased<LoadingBar>(); }

bool LoadingBar::init() { return Widget::init(); }

bool LoadingBar::loadTexture(const std::string& name, TextureResType type)
{
    m_picture = Picture{name, type};
    if (m_bar) {
        m_bar->removeFromParentAndCleanup(true);
        m_bar = nullptr;
    }
    m_pictureSize = Size();
    // An empty name asks for no picture, so it succeeds without a log line.
    if (name.empty()) {
        adoptPictureSize(Size());
        return true;
    }
    Sprite* sprite = type == TextureResType::Plist ? Sprite::createWithSpriteFrameName(name) : Sprite::create(name);
    if (sprite) m_bar = ProgressTimer::create(sprite);
    if (!m_bar) {
        log("ui: progress bar '%s': picture '%s' not found", getName().c_str(), name.c_str());
        adoptPictureSize(Size());
        return false;
    }
    // m_bar is set only if the sprite was made, so sprite is not null here. The size is stored
    // before adoptPictureSize because onSizeChanged divides by it.
    m_pictureSize = sprite->getContentSize();
    m_bar->setType(ProgressTimer::Type::Bar);
    // The bar changes along x only and keeps its full height at every percentage.
    m_bar->setBarChangeRate(Vec2(1, 0));
    m_bar->setAnchorPoint(Vec2(0.5f, 0.5f));
    m_bar->setColor(getColor());
    addChild(m_bar, kRendererZ);
    applyBar();
    adoptPictureSize(m_pictureSize);
    return true;
}

void LoadingBar::setPercent(int percent)
{
    m_percent = std::clamp(percent, 0, 100);
    applyBar();
}

void LoadingBar::setDirection(LoadingBarDirection direction)
{
    m_direction = direction;
    applyBar();
}

void LoadingBar::applyBar()
{
    if (!m_bar) return;
    // The midpoint is the edge that stays put: x = 0 holds the left edge and the bar grows
    // rightwards, x = 1 holds the right edge.
    m_bar->setMidpoint(m_direction == LoadingBarDirection::Left ? Vec2(0, 0.5f) : Vec2(1, 0.5f));
    m_bar->setPercentage(static_cast<float>(m_percent));
}

void LoadingBar::onSizeChanged()
{
    if (!m_bar) return;
    const Size s = getContentSize();
    m_bar->setPosition(s.width / 2, s.height / 2);
    // A picture 200 wide in a box 300 wide is scaled by 1.5. A picture side of zero uses 1, which
    // avoids dividing by zero.
    m_bar->setScaleX(m_pictureSize.width > 0 ? s.width / m_pictureSize.width : 1);
    m_bar->setScaleY(m_pictureSize.height > 0 ? s.height / m_pictureSize.height : 1);
}

Widget* LoadingBar::createCloneInstance() const { return LoadingBar::create(); }

void LoadingBar::copySpecialProperties(const Widget* source)
{
    auto* bar = static_cast<const LoadingBar*>(source);
    // Both are stored first, since loadTexture applies them to the new bar through applyBar.
    m_percent = bar->m_percent;
    m_direction = bar->m_direction;
    loadTexture(bar->m_picture.name, bar->m_picture.type);
}

} // namespace engine::ui
