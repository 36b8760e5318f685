// Text drawn with a system font (resolved through fontconfig), and digit-atlas labels.
#pragma once

#include "engine/render/Sprite.h"

#include <string>

namespace engine {

/// Horizontal alignment of multi-line text.
enum class TextAlignment { Left, Center, Right };

/// A UTF-8 text rendered with a font by family name ("Arial", "Microsoft YaHei"...) that is
/// resolved to an installed font covering Chinese and Latin; falls back when not found.
class Label : public Sprite {
public:
    /// `dimensions` of zero size means one line as wide as the text.
    static Label* create(const std::string& text, const std::string& fontName, float fontSize,
                         const Size& dimensions = Size(), TextAlignment align = TextAlignment::Left);
    bool initWithString(const std::string& text, const std::string& fontName, float fontSize,
                        const Size& dimensions, TextAlignment align);
    void setString(const std::string& text);
    const std::string& getString() const { return m_text; }
    void setFontSize(float size);
    float getFontSize() const { return m_fontSize; }
    void setFontName(const std::string& name);
    const std::string& getFontName() const { return m_fontName; }
    void setDimensions(const Size& d);
    void setHorizontalAlignment(TextAlignment a);
    TextAlignment getHorizontalAlignment() const { return m_align; }
    const Size& getDimensions() const { return m_dimensions; }
    /// The size the text takes before any box clips it (points; zero when nothing is shown).
    const Size& getTextSize() const { return m_textSize; }
    /// Whether a fixed box cuts part of the text off: more lines than it is tall, or a word
    /// wider than the box (which wrapping breaks in the middle or cuts).
    bool isClipped() const;
    /// How many times the text has been rendered (it is only when something it shows changes).
    unsigned getRenderCount() const { return m_renderCount; }

    void draw(Renderer& renderer, const AffineTransform& world, std::uint8_t opacity) override;

    Label() = default;

private:
    void rebuild();
    unsigned m_renderCount = 0;
    float m_renderedScale = 0;
    std::string m_text;
    std::string m_fontName;
    float m_fontSize = 20;
    Size m_dimensions;
    Size m_textSize;
    bool m_wordBroken = false;
    TextAlignment m_align = TextAlignment::Left;
};

/// Characters drawn from a grid of equal cells in one image: the cell of character c is
/// c − startChar, counted left to right, top to bottom (so after '9' come ':', ';', ...).
class LabelAtlas : public Node {
public:
    static LabelAtlas* create(const std::string& text, const std::string& imageFile, int cellWidth, int cellHeight,
                              char startChar);
    bool initWithString(const std::string& text, const std::string& imageFile, int cellWidth, int cellHeight,
                        char startChar);
    ~LabelAtlas() override;
    void setString(const std::string& text);
    const std::string& getString() const { return m_text; }

    void draw(Renderer& renderer, const AffineTransform& world, std::uint8_t opacity) override;

    LabelAtlas() = default;

private:
    std::string m_text;
    class Texture2D* m_texture = nullptr;
    int m_cellWidth = 0;
    int m_cellHeight = 0;
    char m_startChar = '0';
};

} // namespace engine
