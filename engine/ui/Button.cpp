// Buttons: state pictures, pressed zoom and title.
#include "engine/ui/Button.h"

#include "engine/text/Label.h"

namespace engine::ui {

// Shows a button's state by stacking three picture nodes and making one visible, with an optional
// title above them. Loads, touches and title edits all end in onStateChanged, which picks the
// picture and zoom, while onSizeChanged keeps pictures and title filling or centred on the button.
// init() creates the picture nodes, so it has to succeed before any loader or picture getter is
// used.
Button* Button::create() { return createAutoreleased<Button>(); }

Button* Button::create(const std::string& normal, const std::string& pressed, const std::string& disabled,
                       TextureResType type)
{
    Button* button = create();
    if (button) button->loadTextures(normal, pressed, disabled, type);
    return button;
}

bool Button::init()
{
    if (!Widget::init()) return false;
    m_normal = PictureNode::create();
    m_pressed = PictureNode::create();
    m_disabled = PictureNode::create();
    addChild(m_normal, kRendererZ);
    addChild(m_pressed, kRendererZ);
    addChild(m_disabled, kRendererZ);
    setTouchEnabled(true);
    onStateChanged();
    return true;
}

bool Button::loadInto(PictureNode* node, const std::string& name, TextureResType type)
{
    bool ok = node->load(Picture{name, type});
    node->setScale9(m_scale9, m_insets);
    node->setColor(getColor());
    // Only the normal picture may set the button's size; the other two are fitted to the size the
    // button already has.
    if (node == m_normal) adoptPictureSize(m_normal->getPictureSize());
    else onSizeChanged();
    // A load can change whether a node has a picture, which decides what is shown: a pressed
    // picture loaded during a press replaces the normal one at once.
    onStateChanged();
    return ok;
}

bool Button::loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                          TextureResType type)
{
    bool ok = loadTextureNormal(normal, type);
    // The load stands before && so that it still runs when an earlier picture failed.
    ok = loadTexturePressed(pressed, type) && ok;
    return loadTextureDisabled(disabled, type) && ok;
}

bool Button::loadTextureNormal(const std::string& name, TextureResType type) { return loadInto(m_normal, name, type); }
bool Button::loadTexturePressed(const std::string& name, TextureResType type) { return loadInto(m_pressed, name, type); }
bool Button::loadTextureDisabled(const std::string& name, TextureResType type)
{
    return loadInto(m_disabled, name, type);
}

void Button::setScale9Enabled(bool enabled, const Insets& insets)
{
    m_scale9 = enabled;
    m_insets = insets;
    for (PictureNode* n : {m_normal, m_pressed, m_disabled}) n->setScale9(enabled, insets);
}

// The zoom value itself is the switch, with 1 meaning off. Enabling keeps a custom zoom such as
// 1.3, but disabling overwrites it, so enabling again gives 1.1.
void Button::setPressedActionEnabled(bool enabled)
{
    if (!enabled) setPressedZoom(1);
    else if (m_pressedZoom == 1) setPressedZoom(1.1f);
}

void Button::onSizeChanged()
{
    // init() creates the three nodes together, so testing one covers a call that comes before they
    // exist.
    if (!m_normal) return;
    const Size s = getContentSize();
    for (PictureNode* n : {m_normal, m_pressed, m_disabled}) {
        n->setContentSize(s);
        n->setPosition(s.width / 2, s.height / 2);
    }
    if (m_title) m_title->setPosition(s.width / 2, s.height / 2);
}

void Button::onStateChanged()
{
    if (!m_normal) return;
    // A missing pressed or disabled picture shows the normal one instead.
    PictureNode* shown = m_normal;
    if (showsDisabled() && m_disabled->hasPicture()) shown = m_disabled;
    else if (isHighlighted() && m_pressed->hasPicture()) shown = m_pressed;
    // A disabled button never zooms, even while highlighted.
    float zoom = isHighlighted() && !showsDisabled() ? m_pressedZoom : 1.0f;
    for (PictureNode* n : {m_normal, m_pressed, m_disabled}) {
        n->setVisible(n == shown);
        n->setScale(n == shown ? zoom : 1.0f);
    }
    if (m_title) m_title->setScale(zoom);
}

// The label is created at the first non-empty text. Until then the font, size and colour setters
// only store their values, and creation picks them up. Empty text hides the label instead of
// removing it, so later text reuses it.
void Button::refreshTitle()
{
    if (m_titleText.empty()) {
        if (m_title) m_title->setVisible(false);
        return;
    }
    if (!m_title) {
        m_title = engine::Label::create(m_titleText, m_titleFont, m_titleSize);
        // m_title stays null after a failed creation, so the next title setter tries again.
        if (!m_title) return;
        m_title->setAnchorPoint(Vec2(0.5f, 0.5f));
        addChild(m_title, kRendererZ + 1);
        // The new label has no position yet; this centres it.
        onSizeChanged();
    } else {
        m_title->setFontName(m_titleFont);
        m_title->setFontSize(m_titleSize);
        m_title->setString(m_titleText);
    }
    m_title->setVisible(true);
    m_title->setColor(m_titleColor);
    // Gives the title the current zoom, which matters when it first appears during a press.
    onStateChanged();
}

void Button::setTitleText(const std::string& text)
{
    m_titleText = text;
    refreshTitle();
}

void Button::setTitleFontName(const std::string& font)
{
    m_titleFont = font;
    refreshTitle();
}

void Button::setTitleFontSize(float size)
{
    m_titleSize = size;
    refreshTitle();
}

void Button::setTitleColor(const Color3B& color)
{
    m_titleColor = color;
    refreshTitle();
}

void Button::setColor(const Color3B& c)
{
    Widget::setColor(c);
    // The title keeps its own colour.
    if (m_title) m_title->setColor(m_titleColor);
}

Widget* Button::createCloneInstance() const { return Button::create(); }

void Button::copySpecialProperties(const Widget* source)
{
    // The cast is unchecked, so the source must really be a Button.
    auto* b = static_cast<const Button*>(source);
    // Comes before the loads because loadInto applies m_scale9 and m_insets to each node.
    setScale9Enabled(b->m_scale9, b->m_insets);
    loadTextureNormal(b->getNormalPicture().name, b->getNormalPicture().type);
    loadTexturePressed(b->getPressedPicture().name, b->getPressedPicture().type);
    loadTextureDisabled(b->getDisabledPicture().name, b->getDisabledPicture().type);
    m_pressedZoom = b->m_pressedZoom;
    // The title fields are written directly and setTitleText below applies them together,
    // refreshing the label once.
    m_titleFont = b->m_titleFont;
    m_titleSize = b->m_titleSize;
    m_titleColor = b->m_titleColor;
    setTitleText(b->m_titleText);
}

} // namespace engine::ui
