// Panels: grouping boxes with a background.
#include "engine/ui/Panel.h"

#include "engine/scene/Renderer.h"

namespace engine::ui {

// Gives a group of widgets two independent backgrounds: a colour filled in draw and a picture node
// stretched over the box. onSizeChanged fits the picture node to the box, and loading a picture
// leaves the panel's own size alone. init makes the picture node, so it must run before the image
// setters or a copy.
Panel* Panel::create() { return createAutoreleased<Panel>(); }

bool Panel::init()
{
    if (!Widget::init()) return false;
    setAnchorPoint(Vec2(0, 0));
    m_background = PictureNode::create();
    addChild(m_background, kRendererZ);
    return true;
}

void Panel::setBackgroundColor(const Color4B& color)
{
    m_backgroundColor = color;
    m_hasColor = true;
}

bool Panel::setBackgroundImage(const std::string& name, TextureResType type)
{
    bool ok = m_background->load(Picture{name, type});
    onSizeChanged();
    return ok;
}

void Panel::setBackgroundImageScale9(bool enabled, const Insets& insets) { m_background->setScale9(enabled, insets); }

void Panel::onSizeChanged()
{
    if (!m_background) return;
    m_background->setContentSize(getContentSize());
    m_background->setPosition(getContentSize().width / 2, getContentSize().height / 2);
}

void Panel::draw(Renderer& renderer, const AffineTransform& world, std::uint8_t opacity)
{
    if (!m_hasColor) return;
    Color4B c = m_backgroundColor;
    // Adding 127 before the division rounds to the nearest value: alpha 200 at opacity 127 is
    // 25400 / 255, about 99.6, and gives 100. Opacity 255 leaves the alpha unchanged.
    c.a = static_cast<std::uint8_t>((static_cast<unsigned>(c.a) * opacity + 127) / 255);
    renderer.fillRect(world, getContentSize(), c);
}

Widget* Panel::createCloneInstance() const { return Panel::create(); }

void Panel::copySpecialProperties(const Widget* source)
{
    auto* panel = static_cast<const Panel*>(source);
    m_hasColor = panel->m_hasColor;
    m_backgroundColor = panel->m_backgroundColor;
    m_background->setScale9(panel->m_background->isScale9(), panel->m_background->getInsets());
    const Picture& picture = panel->m_background->getPicture();
    // When the source has no picture, nothing is loaded and the target's background picture stays
    // as it was.
    if (!picture.empty()) setBackgroundImage(picture.name, picture.type);
}

} // namespace engine::ui
