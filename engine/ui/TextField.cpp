// Text fields: typing, limits, placeholder and attaching on touch.
#include "engine/ui/TextField.h"

#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/input/Touch.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"

#include <climits>

namespace engine::ui {

// Holds typed text, derives the string a label shows from it, and ties the field to the text
// input. Setters and typing change stored values and end in refresh, which rebuilds the shown
// string, restyles the label, adopts its size and moves the caret. A tap asks the text input to
// attach the field; didAttach registers the watcher and starts the caret blinking, and didDetach
// undoes both. Typing and attachment are reported through emit, while the setters report nothing.
TextField* TextField::create() { return createAutoreleased<TextField>(); }

TextField* TextField::create(const std::string& placeholder, const std::string& font, float fontSize)
{
    TextField* field = create();
    if (!field) return nullptr;
    // Font and size are stored directly, because setPlaceHolder ends in a refresh that applies
    // them together.
    field->m_font = font;
    if (fontSize > 0) field->m_fontSize = fontSize;
    field->setPlaceHolder(placeholder);
    return field;
}

bool TextField::init()
{
    if (!Widget::init()) return false;
    setTouchEnabled(true);
    refresh();
    return true;
}

TextField::~TextField()
{
    // The dispatchers hold plain pointers to this field and its watcher.
    if (!m_attached) return;
    // The detach may come back through didDetach, where emit would take a RefPtr to an object
    // already being destroyed; without a callback emit returns before that.
    m_callback = nullptr;
    TextInput::getInstance().detach(this);
}

void TextField::refresh()
{
    if (m_text.empty()) m_displayed = m_placeholder;
    else if (m_password) {
        m_displayed.clear();
        // Counts code points, not bytes: "né" takes three bytes in UTF-8 but shows two symbols.
        for (std::size_t i = utf8::length(m_text); i > 0; --i) m_displayed += m_passwordChar;
    } else m_displayed = m_text;

    // The label is made on the first refresh and restyled afterwards. If making it fails it stays
    // null, so the next refresh tries again.
    if (!m_renderer) {
        m_renderer = engine::Label::create(m_displayed, m_font, m_fontSize);
        if (!m_renderer) {
            log("ui: text field '%s' cannot draw with font '%s'", getName().c_str(), m_font.c_str());
            return;
        }
        m_renderer->setAnchorPoint(Vec2(0.5f, 0.5f));
        addChild(m_renderer, kRendererZ);
    } else {
        m_renderer->setFontName(m_font);
        m_renderer->setFontSize(m_fontSize);
        m_renderer->setString(m_displayed);
    }
    m_renderer->setColor(m_text.empty() ? kPlaceholderColor : getColor());
    adoptPictureSize(m_renderer->getContentSize());
    // A new string can move the text's edge without changing the field's size, so the caret is
    // placed here as well as in onSizeChanged.
    placeCaret();
}

void TextField::onSizeChanged()
{
    if (m_renderer) m_renderer->setPosition(getContentSize().width / 2, getContentSize().height / 2);
    placeCaret();
}

// After the last character typed; before the placeholder while nothing is typed.
void TextField::placeCaret()
{
    if (!m_caret || !m_renderer) return;
    float half = m_renderer->getContentSize().width / 2;
    // The label is centred, so its edges lie half its width from the middle: in a field 200 wide,
    // text 80 wide puts the caret at 140, and a placeholder 80 wide puts it at 60.
    float x = getContentSize().width / 2 + (m_text.empty() ? -half : half);
    m_caret->setPosition(x, getContentSize().height / 2);
    m_caret->setColor(getColor());
}

void TextField::setColor(const Color3B& c)
{
    Widget::setColor(c);
    // Restores the grey on a placeholder in case the base call has passed the new colour on to the
    // label.
    if (m_renderer && m_text.empty()) m_renderer->setColor(kPlaceholderColor);
}

void TextField::setText(const std::string& text)
{
    std::string clean = utf8::sanitize(text);
    if (m_maxLength > 0) clean = utf8::prefix(clean, static_cast<std::size_t>(m_maxLength));
    m_text = clean;
    refresh();
}

void TextField::setPlaceHolder(const std::string& placeholder)
{
    m_placeholder = utf8::sanitize(placeholder);
    refresh();
}

void TextField::setFontName(const std::string& font)
{
    m_font = font;
    refresh();
}

void TextField::setFontSize(float size)
{
    if (size <= 0) return;
    m_fontSize = size;
    refresh();
}

void TextField::setMaxLength(int length)
{
    m_maxLength = length < 0 ? 0 : length;
    // Setting the text again cuts it to the new limit; setText builds a separate string first, so
    // passing m_text itself works.
    setText(m_text);
}

void TextField::setPasswordEnabled(bool enabled)
{
    m_password = enabled;
    refresh();
}

void TextField::setPasswordStyleText(const std::string& symbol)
{
    std::string clean = utf8::prefix(utf8::sanitize(symbol), 1);
    m_passwordChar = clean.empty() ? "*" : clean;
    refresh();
}

void TextField::emit(TextFieldEvent event)
{
    if (!m_callback) return;
    // The callback may drop the last other reference to the field or replace m_callback while it
    // runs, so both the field and a copy of the callback are held until it returns.
    RefPtr<TextField> keep(this);
    TextFieldCallback callback = m_callback;
    callback(this, event);
}

// --- typing -----------------------------------------------------------------------------

void TextField::insertText(const std::string& text)
{
    std::string clean = utf8::sanitize(text);
    if (m_maxLength > 0) {
        std::size_t have = utf8::length(m_text);
        // With a limit of 10 and 8 characters present, typing "abcde" adds "ab". The comparison
        // keeps the unsigned subtraction from wrapping when the text is already full.
        std::size_t room = have < static_cast<std::size_t>(m_maxLength) ? m_maxLength - have : 0;
        clean = utf8::prefix(clean, room);
    }
    // Input that is empty after cleaning and cutting changes nothing, so no event is sent.
    if (clean.empty()) return;
    m_text += clean;
    refresh();
    emit(TextFieldEvent::InsertText);
}

void TextField::deleteBackward()
{
    if (m_text.empty()) return;
    m_text = utf8::dropLast(m_text);
    refresh();
    emit(TextFieldEvent::DeleteBackward);
}

void TextField::attachWithIME() { TextInput::getInstance().attach(this); }

void TextField::detachWithIME() { TextInput::getInstance().detach(this); }

void TextField::didAttach()
{
    m_attached = true;
    // First in line and never swallowing: it only looks at where touches begin.
    Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(&m_watcher, INT_MIN, false);
    // The caret is created on the first attach and kept for later ones, hidden in between.
    if (!m_caret) {
        m_caret = engine::Label::create("|", m_font, m_fontSize);
        if (m_caret) {
            m_caret->setAnchorPoint(Vec2(0.5f, 0.5f));
            addChild(m_caret, kRendererZ + 1);
        }
    }
    if (m_caret) {
        m_caret->setVisible(true);
        placeCaret();
        schedule("caret", [this](float) { m_caret->setVisible(!m_caret->isVisible()); }, 0.5f);
    }
    emit(TextFieldEvent::Attach);
}

void TextField::didDetach()
{
    m_attached = false;
    Director::getInstance()->getTouchDispatcher()->removeDelegate(&m_watcher);
    // Stopped before hiding, or the next half-second tick would show the caret again.
    unschedule("caret");
    if (m_caret) m_caret->setVisible(false);
    emit(TextFieldEvent::Detach);
}

namespace {
// A hidden node or disabled widget anywhere up the parent chain rules the field out, but
// touch-enabled is asked of the field alone.
bool shownAndTouchable(const Widget* w)
{
    for (const Node* n = w; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
        if (auto* widget = dynamic_cast<const Widget*>(n); widget && !widget->isEnabled()) return false;
    }
    return w->isTouchEnabled();
}

bool landsOn(const TextField* field, const Vec2& p)
{
    return shownAndTouchable(field) && field->hitTest(p) && !field->isClippedOut(p);
}

// Whether the touch lands on another text field, which will take the typing over itself.
bool landsOnAnotherField(const Node* node, const TextField* self, const Vec2& p)
{
    for (const Node* child : node->getChildren()) {
        auto* field = dynamic_cast<const TextField*>(child);
        if (field && field != self && landsOn(field, p)) return true;
        if (landsOnAnotherField(child, self, p)) return true;
    }
    return false;
}
} // namespace

// Returns false on every path, so the watcher claims no touch and the tapped widget still receives
// it.
bool TextField::OutsideWatcher::ccTouchBegan(Touch* touch)
{
    Vec2 p = touch->getLocation();
    if (landsOn(m_field, p)) return false;
    // Moving to another field keeps the platform's entry open instead of closing and reopening it.
    const Node* scene = Director::getInstance()->getRunningScene();
    if (scene && landsOnAnotherField(scene, m_field, p)) return false;
    m_field->detachWithIME();
    return false;
}

void TextField::onTouchEnded(Touch* touch)
{
    Vec2 p = touch->getLocation();
    // Measured before the base class handles the release, whereas isRunning is asked after it, so
    // a field taken off the stage meanwhile is not attached.
    bool inside = hitTest(p) && !isClippedOut(p);
    Widget::onTouchEnded(touch);
    if (inside && isRunning()) attachWithIME();
}

void TextField::onExit()
{
    // Leaving the stage gives up the keyboard, so the watcher does not stay registered for a field
    // no longer shown.
    detachWithIME();
    Widget::onExit();
}

// --- cloning ----------------------------------------------------------------------------

Widget* TextField::createCloneInstance() const { return TextField::create(); }

// The source must be a TextField, as the cast is unchecked. Attachment and caret are not copied,
// and refresh rebuilds the displayed string.
void TextField::copySpecialProperties(const Widget* source)
{
    auto* f = static_cast<const TextField*>(source);
    m_font = f->m_font;
    m_fontSize = f->m_fontSize;
    m_maxLength = f->m_maxLength;
    m_password = f->m_password;
    m_passwordChar = f->m_passwordChar;
    m_placeholder = f->m_placeholder;
    m_text = f->m_text;
    refresh();
}

} // namespace engine::ui
