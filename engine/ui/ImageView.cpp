// Image widgets.
#include "engine/ui/ImageView.h"

namespace engine::ui {

// Puts one picture node inside a widget. Loading offers the picture's own size through
// adoptPictureSize, and onSizeChanged fits the node to the widget's box and centres it. init must
// have run before loading, slicing or cloning, since those use the node without a null check.
ImageView* ImageView::create() { return createAutoreleased<ImageView>(); }

ImageView* ImageView::create(const std::string& name, TextureResType type)
{
    ImageView* image = create();
    if (image) image->loadTexture(name, type);
    return image;
}

bool ImageView::init()
{
    if (!Widget::init()) return false;
    m_picture = PictureNode::create();
    addChild(m_picture, kRendererZ);
    return true;
}

bool ImageView::loadTexture(const std::string& name, TextureResType type)
{
    bool ok = m_picture->load(Picture{name, type});
    // The node passes this tint to the sprites it has built and to those it builds later.
    m_picture->setColor(getColor());
    adoptPictureSize(m_picture->getPictureSize());
    return ok;
}

void ImageView::setScale9Enabled(bool enabled, const Insets& insets) { m_picture->setScale9(enabled, insets); }

void ImageView::onSizeChanged()
{
    // A size change before init has made the node has nothing to lay out.
    if (!m_picture) return;
    const Size s = getContentSize();
    m_picture->setContentSize(s);
    m_picture->setPosition(s.width / 2, s.height / 2);
}

Widget* ImageView::createCloneInstance() const { return ImageView::create(); }

void ImageView::copySpecialProperties(const Widget* source)
{
    auto* image = static_cast<const ImageView*>(source);
    // Slicing comes before the load, so the loaded picture is built with the copied insets
    // straight away.
    m_picture->setScale9(image->m_picture->isScale9(), image->m_picture->getInsets());
    loadTexture(image->getPicture().name, image->getPicture().type);
}

} // namespace engine::ui
