// A picture (an image file or a sheet frame) stretched or nine-sliced over a box.
#pragma once

#include "engine/scene/Node.h"

#include <string>

namespace engine {
class Sprite;
}

namespace engine::ui {

/// Where a picture's name is looked up.
enum class TextureResType {
    /// An image file among the assets.
    Local,
    /// A frame in the sprite-frame cache.
    Plist,
};

/// A picture's name and where to find it.
struct Picture {
    std::string name;
    TextureResType type = TextureResType::Local;
    bool empty() const { return name.empty(); }
};

/// Edges of a picture, in pixels, that keep their size when it is nine-sliced.
struct Insets {
    float left = 0, top = 0, right = 0, bottom = 0;
    bool isZero() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
};

/// Shows one picture filling its content size; anchored at its centre so a widget can zoom it.
class PictureNode : public Node {
public:
    /// An empty picture node.
    static PictureNode* create();
    /// Shows `picture`; false (and a log line) when it cannot be found, leaving the node empty.
    bool load(const Picture& picture);
    /// Drops the picture.
    void clear();
    /// The picture shown (even when it failed to load).
    const Picture& getPicture() const { return m_picture; }
    /// Whether a picture is shown.
    bool hasPicture() const { return m_source != nullptr; }
    /// The sprite drawing it (null when none), whose texture says which file was loaded.
    const Sprite* getSource() const { return m_source; }
    /// The picture's own size in points (zero when none).
    Size getPictureSize() const;
    /// Nine-slices the picture with `insets` (zero insets stretch it whole).
    void setScale9(bool enabled, const Insets& insets);
    bool isScale9() const { return m_scale9; }
    const Insets& getInsets() const { return m_insets; }

    void setContentSize(const Size& s) override;
    void setColor(const Color3B& c) override;
    ~PictureNode() override;

    PictureNode() = default;

private:
    void rebuild();
    Picture m_picture;
    Sprite* m_source = nullptr;
    bool m_scale9 = false;
    Insets m_insets;
};

} // namespace engine::ui
