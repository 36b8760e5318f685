// A rectangle of a texture, possibly trimmed and rotated by the packer.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

class Texture2D;

/// One frame of a sheet: where it sits in the texture and the untrimmed size it stands for.
class SpriteFrame : public Ref {
public:
    /// `rect` is in texture pixels (origin top-left); `rotated` means stored turned 90° clockwise;
    /// `offset` is the trimmed centre's offset from the untrimmed centre (y up);
    /// `originalSize` is the untrimmed size.
    static SpriteFrame* create(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                               const Size& originalSize);
    /// A frame covering the whole texture.
    static SpriteFrame* create(Texture2D* texture);
    ~SpriteFrame() override;

    Texture2D* getTexture() const { return m_texture; }
    const Rect& getRect() const { return m_rect; }
    bool isRotated() const { return m_rotated; }
    const Vec2& getOffset() const { return m_offset; }
    const Size& getOriginalSize() const { return m_originalSize; }

    SpriteFrame() = default;

private:
    Texture2D* m_texture = nullptr;
    Rect m_rect;
    bool m_rotated = false;
    Vec2 m_offset;
    Size m_originalSize;
};

} // namespace engine
