// A button: normal, pressed and disabled pictures, a zoom while pressed and a title.
#pragma once

#include "engine/base/Color.h"
#include "engine/ui/PictureNode.h"
#include "engine/ui/Widget.h"

namespace engine {
class Label;
}

namespace engine::ui {

/// A widget that shows its state in pictures; it takes touches from creation.
class Button : public Widget {
public:
    /// A button with no pictures yet (autoreleased).
    static Button* create();
    /// A button with its three pictures (empty names fall back to the normal picture).
    static Button* create(const std::string& normal, const std::string& pressed = "",
                          const std::string& disabled = "", TextureResType type = TextureResType::Local);
    bool init() override;
    const char* getTypeName() const override { return "button"; }

    /// Sets all three pictures; false when one given cannot be found.
    bool loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                      TextureResType type = TextureResType::Local);
    bool loadTextureNormal(const std::string& name, TextureResType type = TextureResType::Local);
    bool loadTexturePressed(const std::string& name, TextureResType type = TextureResType::Local);
    bool loadTextureDisabled(const std::string& name, TextureResType type = TextureResType::Local);
    const Picture& getNormalPicture() const { return m_normal->getPicture(); }
    const Picture& getPressedPicture() const { return m_pressed->getPicture(); }
    const Picture& getDisabledPicture() const { return m_disabled->getPicture(); }
    /// Nine-slices the pictures.
    void setScale9Enabled(bool enabled, const Insets& insets = Insets());
    bool isScale9Enabled() const { return m_scale9; }

    /// The pictures' scale while pressed (1: no zoom).
    void setPressedZoom(float zoom) { m_pressedZoom = zoom; onStateChanged(); }
    float getPressedZoom() const { return m_pressedZoom; }
    /// Turns the pressed zoom on (1.1 unless set otherwise) or off.
    void setPressedActionEnabled(bool enabled);

    /// The title centred on the button.
    void setTitleText(const std::string& text);
    const std::string& getTitleText() const { return m_titleText; }
    /// The title's font family, size in points and colour.
    void setTitleFontName(const std::string& font);
    const std::string& getTitleFontName() const { return m_titleFont; }
    void setTitleFontSize(float size);
    float getTitleFontSize() const { return m_titleSize; }
    void setTitleColor(const Color3B& color);
    const Color3B& getTitleColor() const { return m_titleColor; }
    /// The title as drawn (null without a title), for checks that it fits the button.
    const engine::Label* getTitleRenderer() const { return m_title; }

    void setColor(const Color3B& c) override;

    Button() = default;

protected:
    Widget* createCloneInstance() const override;
    void copySpecialProperties(const Widget* source) override;
    void onSizeChanged() override;
    void onStateChanged() override;

private:
    bool loadInto(PictureNode* node, const std::string& name, TextureResType type);
    void refreshTitle();

    PictureNode* m_normal = nullptr;
    PictureNode* m_pressed = nullptr;
    PictureNode* m_disabled = nullptr;
    engine::Label* m_title = nullptr;
    bool m_scale9 = false;
    Insets m_insets;
    float m_pressedZoom = 1;
    std::string m_titleText;
    std::string m_titleFont = "Arial";
    float m_titleSize = 20;
    Color3B m_titleColor;
};

} // namespace engine::ui
