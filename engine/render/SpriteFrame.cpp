// Sheet frames.
#include "engine/render/SpriteFrame.h"

#include "engine/render/Texture2D.h"

namespace engine {

// Builds autoreleased frames that each hold a reference on their texture until destroyed, so a
// live frame keeps its texture alive; the whole-texture overload passes an unrotated, untrimmed
// rectangle to the full one, and both return null without a texture.
SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                 const Size& originalSize)
{
    if (!texture) return nullptr;
    auto* f = new SpriteFrame();
    texture->retain();
    f->m_texture = texture;
    f->m_rect = rect;
    f->m_rotated = rotated;
    f->m_offset = offset;
    f->m_originalSize = originalSize;
    f->autorelease();
    return f;
}

SpriteFrame* SpriteFrame::create(Texture2D* texture)
{
    if (!texture) return nullptr;
    Size s = texture->getContentSize();
    return create(texture, Rect(0, 0, s.width, s.height), false, Vec2(), s);
}

SpriteFrame::~SpriteFrame()
{
    if (m_texture) m_texture->release();
}

} // namespace engine
