// Picture loading and nine-slice layout for widgets.
#include "engine/ui/PictureNode.h"

#include "engine/base/Log.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"

#include <algorithm>

namespace engine::ui {

// Draws one picture at the node's content size, stretched whole or cut into up to nine pieces.
// load keeps a retained source sprite, and rebuild makes the children from it again whenever the
// picture, the slicing or the content size changes. Children are therefore disposable, while the
// source stays until clear or destruction. getPictureSize reports the source's own size, whatever
// the box.
PictureNode* PictureNode::create()
{
    auto* node = createAutoreleased<PictureNode>();
    if (node) node->setAnchorPoint(Vec2(0.5f, 0.5f));
    return node;
}

PictureNode::~PictureNode() { ENGINE_SAFE_RELEASE_NULL(m_source); }

bool PictureNode::load(const Picture& picture)
{
    clear();
    // The requested picture is remembered even when the load below fails.
    m_picture = picture;
    if (picture.empty()) return true;
    Sprite* sprite = nullptr;
    if (picture.type == TextureResType::Plist) sprite = Sprite::createWithSpriteFrameName(picture.name);
    else sprite = Sprite::create(picture.name);
    if (!sprite) {
        log("ui: picture '%s' not found (%s)", picture.name.c_str(),
            picture.type == TextureResType::Plist ? "sheet frame" : "file");
        return false;
    }
    m_source = sprite;
    // The node needs its own reference, because the source is a child only when stretched whole;
    // when sliced, it is not among the children.
    m_source->retain();
    rebuild();
    return true;
}

void PictureNode::clear()
{
    removeAllChildrenWithCleanup(true);
    ENGINE_SAFE_RELEASE_NULL(m_source);
    m_picture = Picture();
}

Size PictureNode::getPictureSize() const { return m_source ? m_source->getContentSize() : Size(); }

void PictureNode::setScale9(bool enabled, const Insets& insets)
{
    m_scale9 = enabled;
    m_insets = insets;
    rebuild();
}

void PictureNode::setContentSize(const Size& s)
{
    Node::setContentSize(s);
    rebuild();
}

void PictureNode::setColor(const Color3B& c)
{
    Node::setColor(c);
    for (Node* child : getChildren()) child->setColor(c);
}

void PictureNode::rebuild()
{
    // This can remove the source sprite too, when it was the stretched child; the reference taken
    // in load keeps it alive.
    removeAllChildrenWithCleanup(true);
    if (!m_source) return;
    const Size target = getContentSize();
    const Size own = m_source->getContentSize();
    // An empty box shows nothing, and an empty picture would make the scale divisions below divide
    // by zero.
    if (own.width <= 0 || own.height <= 0 || target.width <= 0 || target.height <= 0) return;

    SpriteFrame* frame = m_source->displayFrame();
    Texture2D* texture = m_source->getTexture();
    // Rotated sheet frames cannot be cut into slices by rectangle; they stretch whole.
    bool slice = m_scale9 && !m_insets.isZero() && texture && !(frame && frame->isRotated());
    if (!slice) {
        Sprite* whole = m_source;
        whole->removeFromParentAndCleanup(false);
        whole->setAnchorPoint(Vec2(0, 0));
        whole->setPosition(0, 0);
        whole->setScaleX(target.width / own.width);
        whole->setScaleY(target.height / own.height);
        whole->setColor(getColor());
        addChild(whole);
        return;
    }

    // Slices are cut in texture coordinates, so for a sheet frame they start at the frame's
    // origin, not at the texture's corner.
    const Rect src = frame ? frame->getRect() : Rect(0, 0, own.width, own.height);
    // Left and top are limited first, and the opposite edge gets what remains: insets of 20 and 20
    // on a picture 30 wide give l = 20 and r = 10, with no middle.
    const float l = std::min(m_insets.left, src.size.width), r = std::min(m_insets.right, src.size.width - l);
    const float t = std::min(m_insets.top, src.size.height), b = std::min(m_insets.bottom, src.size.height - t);
    // Edges shrink together when the box is smaller than both edges.
    const float fx = (l + r) > target.width ? target.width / (l + r) : 1.0f;
    const float fy = (t + b) > target.height ? target.height / (t + b) : 1.0f;
    const float srcCols[3] = {l, src.size.width - l - r, r};
    const float srcRows[3] = {t, src.size.height - t - b, b};  // top to bottom in the texture
    // With edges of 20 and 20, a box 100 wide gives columns of 20, 60 and 20. In a box 30 wide fx
    // is 0.75, giving 15, 0 and 15.
    const float dstCols[3] = {l * fx, std::max(0.0f, target.width - (l + r) * fx), r * fx};
    const float dstRows[3] = {t * fy, std::max(0.0f, target.height - (t + b) * fy), b * fy};
    float sy = 0;
    // Texture rows run downwards but positions run upwards, so dyTop starts at the top of the box
    // and drops by each row's height.
    float dyTop = target.height;
    for (int row = 0; row < 3; ++row) {
        float sx = 0, dx = 0;
        for (int col = 0; col < 3; ++col) {
            // Slices with no extent are skipped, which also protects the divisions below. The
            // offsets still advance after the check, so later slices keep their place.
            if (srcCols[col] > 0 && srcRows[row] > 0 && dstCols[col] > 0 && dstRows[row] > 0) {
                Sprite* piece = Sprite::createWithTexture(texture);
                if (piece) {
                    Rect cut(src.origin.x + sx, src.origin.y + sy, srcCols[col], srcRows[row]);
                    // The cut is passed as unrotated, which holds because rotated frames took the
                    // stretching path above.
                    piece->setTextureRect(cut, false, cut.size);
                    piece->setAnchorPoint(Vec2(0, 0));
                    piece->setPosition(dx, dyTop - dstRows[row]);
                    // A middle column 10 wide filling 60 is scaled by 6, while edge columns keep
                    // scale 1 unless fx shrank them.
                    piece->setScaleX(dstCols[col] / srcCols[col]);
                    piece->setScaleY(dstRows[row] / srcRows[row]);
                    piece->setColor(getColor());
                    addChild(piece);
                }
            }
            sx += srcCols[col];
            dx += dstCols[col];
        }
        sy += srcRows[row];
        dyTop -= dstRows[row];
    }
}

} // namespace engine::ui
