// Text widgets.
#include "engine/ui/Label.h"

#include "engine/base/Log.h"

namespace engine::ui {

// Shows text through an engine text node held as a child. The setters store a value and call
// rebuild, which makes the node the first time or pushes the stored values into the existing one,
// then offers the resulting size through adoptPictureSize. onSizeChanged keeps the node centred in
// the widget's box.
Label* Label::create() { return createAutoreleased<Label>(); }

Label* Label::create(const std::string& text, const std::string& font, float fontSize)
{
    Label* label = create();
    if (!label) return nullptr;
    label->m_font = font;
    label->m_fontSize = fontSize;
    label->setText(text);
    return label;
}

bool Label::init()
{
    if (!Widget::init()) return false;
    rebuild();
    return true;
}

void Label::rebuild()
{
    if (!m_renderer) {
        m_renderer = engine::Label::create(m_text, m_font, m_fontSize, m_area, m_alignment);
        // m_renderer stays null here, so the next rebuild tries to make it again with the values
        // stored by then.
        if (!m_renderer) {
            log("ui: label '%s' cannot draw its text with font '%s'", getName().c_str(), m_font.c_str());
            return;
        }
        m_renderer->setAnchorPoint(Vec2(0.5f, 0.5f));
        addChild(m_renderer, kRendererZ);
    } else {
        m_renderer->setFontName(m_font);
        m_renderer->setFontSize(m_fontSize);
        m_renderer->setDimensions(m_area);
        m_renderer->setHorizontalAlignment(m_alignment);
        m_renderer->setString(m_text);
    }
    m_renderer->setColor(getColor());
    // The area counts as the size only when both sides are above zero: 200 x 60 is taken as it is,
    // while 200 x 0 uses the size the renderer measured.
    adoptPictureSize(m_area.width > 0 && m_area.height > 0 ? m_area : m_renderer->getContentSize());
}

void Label::onSizeChanged()
{
    if (m_renderer) m_renderer->setPosition(getContentSize().width / 2, getContentSize().height / 2);
}

void Label::setText(const std::string& text)
{
    // The same text is skipped only while a renderer exists; without one, setting it again is
    // another try.
    if (text == m_text && m_renderer) return;
    m_text = text;
    rebuild();
}

void Label::setFontName(const std::string& font)
{
    m_font = font;
    rebuild();
}

void Label::setFontSize(float size)
{
    if (size <= 0) return;
    m_fontSize = size;
    rebuild();
}

void Label::setTextHorizontalAlignment(TextAlignment alignment)
{
    m_alignment = alignment;
    rebuild();
}

void Label::setTextAreaSize(const Size& area)
{
    m_area = area;
    rebuild();
}

Widget* Label::createCloneInstance() const { return Label::create(); }

void Label::copySpecialProperties(const Widget* source)
{
    // The cast is unchecked, so source must be a Label. Copying the fields directly needs one
    // rebuild instead of one for each setter.
    auto* label = static_cast<const Label*>(source);
    m_font = label->m_font;
    m_fontSize = label->m_fontSize;
    m_alignment = label->m_alignment;
    m_area = label->m_area;
    m_text = label->m_text;
    rebuild();
}

} // namespace engine::ui
