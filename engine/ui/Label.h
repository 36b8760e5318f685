// A text widget: UTF-8 text in a system font, one line or wrapped into an area.
#pragma once

#include "engine/text/Label.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

/// Shows text; its size is the text's, or the area when one is set. The widget's colour is
/// the text colour.
class Label : public Widget {
public:
    /// An empty text (autoreleased).
    static Label* create();
    /// A text in `font` at `fontSize` points.
    static Label* create(const std::string& text, const std::string& font = "Arial", float fontSize = 20);
    bool init() override;
    const char* getTypeName() const override { return "label"; }

    /// The text shown (UTF-8).
    void setText(const std::string& text);
    const std::string& getStringValue() const { return m_text; }
    /// A font family name, resolved to an installed font.
    void setFontName(const std::string& font);
    const std::string& getFontName() const { return m_font; }
    /// In points; sizes of 0 or less are ignored.
    void setFontSize(float size);
    float getFontSize() const { return m_fontSize; }
    /// How lines sit within the area.
    void setTextHorizontalAlignment(TextAlignment alignment);
    TextAlignment getTextHorizontalAlignment() const { return m_alignment; }
    /// Wraps the text into `area` (zero: one line).
    void setTextAreaSize(const Size& area);
    const Size& getTextAreaSize() const { return m_area; }
    /// The text as drawn, for checks that it fits its area.
    const engine::Label* getTextRenderer() const { return m_renderer; }

    Label() = default;

protected:
    Widget* createCloneInstance() const override;
    void copySpecialProperties(const Widget* source) override;
    void onSizeChanged() override;

private:
    void rebuild();

    engine::Label* m_renderer = nullptr;
    std::string m_text;
    std::string m_font = "Arial";
    float m_fontSize = 20;
    TextAlignment m_alignment = TextAlignment::Left;
    Size m_area;
};

} // namespace engine::ui
