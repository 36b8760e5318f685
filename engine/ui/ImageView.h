// A picture widget whose picture can change at run time.
#pragma once

#include "engine/ui/PictureNode.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

/// Shows one picture; its size follows the picture unless a size was set.
class ImageView : public Widget {
public:
    /// An empty image (autoreleased).
    static ImageView* create();
    /// An image showing `name`; the widget is still made when the picture is missing.
    static ImageView* create(const std::string& name, TextureResType type = TextureResType::Local);
    bool init() override;
    const char* getTypeName() const override { return "image"; }

    /// Shows another picture; false (the image left empty) when it cannot be found.
    bool loadTexture(const std::string& name, TextureResType type = TextureResType::Local);
    const Picture& getPicture() const { return m_picture->getPicture(); }
    /// Nine-slices the picture over the size.
    void setScale9Enabled(bool enabled, const Insets& insets = Insets());
    bool isScale9Enabled() const { return m_picture->isScale9(); }

    ImageView() = default;

protected:
    Widget* createCloneInstance() const override;
    void copySpecialProperties(const Widget* source) override;
    void onSizeChanged() override;

private:
    PictureNode* m_picture = nullptr;
};

} // namespace engine::ui
