// A progress bar: a picture shown in part, filling from the left or the right.
#pragma once

#include "engine/ui/PictureNode.h"
#include "engine/ui/Widget.h"

namespace engine {
class ProgressTimer;
}

namespace engine::ui {

/// Which edge a bar fills from.
enum class LoadingBarDirection { Left, Right };

/// Shows `percent` of its picture; its size follows the picture unless a size was set.
class LoadingBar : public Widget {
public:
    /// A bar with no picture yet, full (autoreleased).
    static LoadingBar* create();
    bool init() override;
    const char* getTypeName() const override { return "progressbar"; }

    /// Shows another picture; false (the bar left empty) when it cannot be found.
    bool loadTexture(const std::string& name, TextureResType type = TextureResType::Local);
    const Picture& getPicture() const { return m_picture; }
    /// 0 to 100; values outside are clamped.
    void setPercent(int percent);
    int getPercent() const { return m_percent; }
    /// The edge the bar fills from.
    void setDirection(LoadingBarDirection direction);
    LoadingBarDirection getDirection() const { return m_direction; }

    LoadingBar() = default;

protected:
    Widget* createCloneInstance() const override;
    void copySpecialProperties(const Widget* source) override;
    void onSizeChanged() override;

private:
    void applyBar();

    ProgressTimer* m_bar = nullptr;
    Picture m_picture;
    Size m_pictureSize;
    int m_percent = 100;
    LoadingBarDirection m_direction = LoadingBarDirection::Left;
};

} // namespace engine::ui
