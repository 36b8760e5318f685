// A text field: takes typing through the text-input dispatcher while attached.
#pragma once

#include "engine/input/TextInput.h"
#include "engine/input/TouchDelegate.h"
#include "engine/text/Label.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

/// What a text field reports.
enum class TextFieldEvent { Attach, Detach, InsertText, DeleteBackward };

/// A line of typed text with a placeholder and a length limit in characters (UTF-8 code
/// points). A tap on it attaches it to the text input; a touch anywhere else detaches it.
class TextField : public Widget, public TextInputDelegate {
public:
    using TextFieldCallback = std::function<void(TextField* sender, TextFieldEvent event)>;
    /// The placeholder's colour.
    static constexpr Color3B kPlaceholderColor{160, 160, 160};

    /// An empty field with no placeholder (autoreleased).
    static TextField* create();
    /// A field showing `placeholder` until something is typed.
    static TextField* create(const std::string& placeholder, const std::string& font, float fontSize);
    bool init() override;
    ~TextField() override;
    const char* getTypeName() const override { return "textfield"; }

    /// Replaces the text (cut to the length limit; invalid UTF-8 bytes dropped).
    void setText(const std::string& text);
    const std::string& getStringValue() const { return m_text; }
    /// Shown, greyed, while the text is empty.
    void setPlaceHolder(const std::string& placeholder);
    const std::string& getPlaceHolder() const { return m_placeholder; }
    /// A font family name, resolved to an installed font.
    void setFontName(const std::string& font);
    const std::string& getFontName() const { return m_font; }
    /// In points; sizes of 0 or less are ignored.
    void setFontSize(float size);
    float getFontSize() const { return m_fontSize; }
    /// At most `length` characters; 0 means no limit. A longer text is cut.
    void setMaxLength(int length);
    int getMaxLength() const { return m_maxLength; }
    /// Shows one `symbol` per character instead of the text.
    void setPasswordEnabled(bool enabled);
    bool isPasswordEnabled() const { return m_password; }
    /// The symbol shown per character of a password (its first character; "*" when empty).
    void setPasswordStyleText(const std::string& symbol);
    const std::string& getPasswordStyleText() const { return m_passwordChar; }
    /// What is on screen (the text, its password form or the placeholder).
    const std::string& getDisplayedText() const { return m_displayed; }

    /// Starts or stops taking typing.
    void attachWithIME();
    void detachWithIME();
    bool isAttached() const { return m_attached; }
    /// The blinking mark at the end of the text while attached (null before the first attach).
    const engine::Label* getCaret() const { return m_caret; }
    /// Called on attach, detach and every change by typing.
    void setTextFieldCallback(TextFieldCallback callback) { m_callback = std::move(callback); }

    // Typing, from the text input.
    void insertText(const std::string& utf8) override;
    void deleteBackward() override;
    void didAttach() override;
    void didDetach() override;

    void onTouchEnded(Touch* touch) override;
    void onExit() override;
    void setColor(const Color3B& c) override;

    TextField() = default;

protected:
    Widget* createCloneInstance() const override;
    void copySpecialProperties(const Widget* source) override;
    void onSizeChanged() override;

private:
    /// Sees every touch that begins while the field is attached, to detach on one elsewhere.
    class OutsideWatcher : public TouchDelegate {
    public:
        explicit OutsideWatcher(TextField* field) : m_field(field) {}
        bool ccTouchBegan(Touch* touch) override;

    private:
        TextField* m_field;
    };

    void refresh();
    void placeCaret();
    void emit(TextFieldEvent event);

    engine::Label* m_renderer = nullptr;
    // Shown, blinking, while the field takes the keyboard, so a player sees where typing goes.
    engine::Label* m_caret = nullptr;
    std::string m_text;
    std::string m_placeholder;
    std::string m_displayed;
    std::string m_font = "Arial";
    float m_fontSize = 20;
    int m_maxLength = 0;
    bool m_password = false;
    std::string m_passwordChar = "*";
    bool m_attached = false;
    OutsideWatcher m_watcher{this};
    TextFieldCallback m_callback;
};

} // namespace engine::ui
