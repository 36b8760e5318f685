// A box that groups widgets, with an optional colour or picture behind them.
#pragma once

#include "engine/ui/PictureNode.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

/// A container widget; anchored at its bottom-left corner.
class Panel : public Widget {
public:
    /// An empty, see-through panel (autoreleased).
    static Panel* create();
    bool init() override;
    const char* getTypeName() const override { return "panel"; }

    /// Fills the box with `color` (its alpha times the opacity).
    void setBackgroundColor(const Color4B& color);
    /// No fill.
    void clearBackgroundColor() { m_hasColor = false; }
    bool hasBackgroundColor() const { return m_hasColor; }
    const Color4B& getBackgroundColor() const { return m_backgroundColor; }
    /// Shows a picture stretched over the box; false when it cannot be found.
    bool setBackgroundImage(const std::string& name, TextureResType type = TextureResType::Local);
    const Picture& getBackgroundImage() const { return m_background->getPicture(); }
    /// Nine-slices the background picture.
    void setBackgroundImageScale9(bool enabled, const Insets& insets);

    void draw(Renderer& renderer, const AffineTransform& world, std::uint8_t opacity) override;

    Panel() = default;

protected:
    Widget* createCloneInstance() const override;
    void copySpecialProperties(const Widget* source) override;
    void onSizeChanged() override;

private:
    PictureNode* m_background = nullptr;
    bool m_hasColor = false;
    Color4B m_backgroundColor;
};

} // namespace engine::ui
