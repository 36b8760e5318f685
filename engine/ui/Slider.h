// A slider: a track, its filled part and a thumb the player drags.
#pragma once

#include "engine/ui/PictureNode.h"
#include "engine/ui/Widget.h"

namespace engine {
class ProgressTimer;
}

namespace engine::ui {

/// What a slider reports.
enum class SliderEvent { PercentChanged };

/// A bar whose percent follows the finger along it; it takes touches from creation.
class Slider : public Widget {
public:
    using SliderCallback = std::function<void(Slider* sender, SliderEvent event)>;

    /// A slider with no pictures yet, at 0 (autoreleased).
    static Slider* create();
    bool init() override;
    const char* getTypeName() const override { return "slider"; }

    /// The track; the size follows it unless a size was set.
    bool loadBarTexture(const std::string& name, TextureResType type = TextureResType::Local);
    /// The filled part, from the left edge to the thumb.
    bool loadProgressBarTexture(const std::string& name, TextureResType type = TextureResType::Local);
    /// The thumb, normally and while dragged (empty: the normal one).
    bool loadThumbTextures(const std::string& normal, const std::string& pressed = "",
                              TextureResType type = TextureResType::Local);
    const Picture& getBarPicture() const { return m_bar->getPicture(); }
    const Picture& getProgressPicture() const { return m_progressPicture; }
    const Picture& getThumbPicture() const { return m_thumb->getPicture(); }
    const Picture& getThumbPressedPicture() const { return m_thumbPressed->getPicture(); }

    /// 0 to 100, clamped; setting it reports nothing.
    void setPercent(int percent);
    int getPercent() const { return m_percent; }
    /// Called when a drag changes the percent.
    void setPercentChangedCallback(SliderCallback callback) { m_callback = std::move(callback); }

    /// The track's box or the thumb's.
    bool hitTest(const Vec2& worldPoint) const override;
    void onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;

    Slider() = default;

protected:
    Widget* createCloneInstance() const override;
    void copySpecialProperties(const Widget* source) override;
    void onSizeChanged() override;
    void onStateChanged() override;

private:
    void applyPercent();
    void followTouch(Touch* touch);

    PictureNode* m_bar = nullptr;
    ProgressTimer* m_progress = nullptr;
    Picture m_progressPicture;
    Size m_progressSize;
    PictureNode* m_thumb = nullptr;
    PictureNode* m_thumbPressed = nullptr;
    int m_percent = 0;
    SliderCallback m_callback;
};

} // namespace engine::ui
