// A scroll view: a window onto a larger area that the finger drags in one direction.
#pragma once

#include "engine/ui/PictureNode.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

/// The direction a scroll view moves in.
enum class ScrollDirection { Vertical, Horizontal };

/// How a scroll view places the children of its area.
enum class LayoutType {
    /// Children keep their positions.
    None,
    /// Stacked from the top, in order.
    Vertical,
    /// Lined up from the left, tops aligned, in order.
    Horizontal,
};

/// What a scroll view reports.
enum class ScrollEvent {
    /// The area arrived at an end: its top, bottom, left or right is in view.
    ScrollToTop,
    ScrollToBottom,
    ScrollToLeft,
    ScrollToRight,
    /// The area moved.
    Scrolling,
    /// The area sprang back to an end after being pulled past it.
    BounceTop,
    BounceBottom,
    BounceLeft,
    BounceRight,
};

/// Shows its scrolling area (the inner container) through its own box, anchored at its
/// bottom-left. Children added to it go into the area. Clips by default; takes touches from
/// creation, and takes a drag over from the widgets in its area once the finger has moved. A
/// swipe let go while moving flings the area on until friction stops it.
class ScrollView : public Widget {
public:
    using ScrollCallback = std::function<void(ScrollView* sender, ScrollEvent event)>;
    /// How far a finger moves on a child before the drag becomes a scroll, in points.
    static constexpr float kDragThreshold = 8;
    /// How long the area takes to spring back after a pull past an end, in seconds.
    static constexpr float kBounceBackTime = 0.25f;
    /// A drag let go faster than this (points per second) flings the area on.
    static constexpr float kFlingMinSpeed = 200;

    /// An empty vertical scroll view (autoreleased).
    static ScrollView* create();
    bool init() override;
    const char* getTypeName() const override { return "scrollview"; }
    ~ScrollView() override;

    /// The direction drags scroll in.
    void setDirection(ScrollDirection direction);
    ScrollDirection getDirection() const { return m_direction; }
    /// The area's size; a side smaller than the view's counts as the view's. The view keeps
    /// showing the same distance from the area's top.
    void setInnerContainerSize(const Size& size);
    Size getInnerContainerSize() const;
    /// The area; its children are the scrolled items.
    Widget* getInnerContainer() const { return m_inner; }
    /// Whether a drag may pull past the ends.
    void setBounceEnabled(bool enabled) { m_bounce = enabled; }
    bool isBounceEnabled() const { return m_bounce; }
    /// Lays the area's children out in a line (at once, and whenever they or the area change).
    void setLayoutType(LayoutType type);
    LayoutType getLayoutType() const { return m_layout; }
    /// Places the area's children by the layout now.
    void doLayout();

    /// Fills the view with `color`.
    void setBackgroundColor(const Color4B& color);
    void clearBackgroundColor() { m_hasColor = false; }
    bool hasBackgroundColor() const { return m_hasColor; }
    /// Its alpha becomes `opacity` (0 makes the background fully transparent).
    void setBackgroundColorOpacity(std::uint8_t opacity) { m_backgroundColor.a = opacity; }
    const Color4B& getBackgroundColor() const { return m_backgroundColor; }
    /// A picture stretched over the view; false when it cannot be found.
    bool setBackgroundImage(const std::string& name, TextureResType type = TextureResType::Local);
    const Picture& getBackgroundImage() const { return m_background->getPicture(); }

    /// Moves the area over `time` seconds (0: at once), slowing down at the end when attenuated.
    void scrollToTop(float time, bool attenuated = true);
    void scrollToBottom(float time, bool attenuated = true);
    void scrollToLeft(float time, bool attenuated = true);
    void scrollToRight(float time, bool attenuated = true);
    /// 0 is the top (left), 100 the bottom (right).
    void scrollToPercentVertical(float percent, float time, bool attenuated = true);
    void scrollToPercentHorizontal(float percent, float time, bool attenuated = true);
    /// Moves the area to an end or a percent at once.
    void jumpToTop();
    void jumpToBottom();
    void jumpToLeft();
    void jumpToRight();
    void jumpToPercentVertical(float percent);
    void jumpToPercentHorizontal(float percent);
    /// How far the area is scrolled: 0 at the top (left), 100 at the bottom (right).
    float getScrolledPercentVertical() const;
    float getScrolledPercentHorizontal() const;
    /// Whether the area is moving by itself (scrolling to a place, flung or springing back).
    bool isAutoScrolling() const { return m_auto.active || m_flingSpeed != 0; }

    /// Called whenever the area moves or arrives at an end.
    void setScrollCallback(ScrollCallback callback) { m_callback = std::move(callback); }

    void addChild(Node* child, int zOrder = 0, int tag = kInvalidTag) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup = true) override;

    void onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;
    void onExit() override;
    bool interceptTouch(TouchEventType type, Widget* sender, Touch* touch) override;
    void update(float dt) override;
    void draw(Renderer& renderer, const AffineTransform& world, std::uint8_t opacity) override;

    ScrollView() = default;

protected:
    Widget* createCloneInstance() const override;
    void copySpecialProperties(const Widget* source) override;
    void copyClonedWidgetChildren(const Widget* source) override;
    void onSizeChanged() override;

private:
    struct AutoScroll {
        bool active = false;
        bool bounceBack = false;
        bool attenuated = true;
        Vec2 from, to;
        float duration = 0, elapsed = 0;
    };
    /// Lowest and highest positions of the area (the ends).
    Vec2 minPosition() const;
    Vec2 maxPosition() const { return Vec2(0, 0); }
    Vec2 clampToEnds(const Vec2& p) const;
    void setInnerPosition(const Vec2& p);
    void startAutoScroll(const Vec2& target, float time, bool attenuated, bool bounceBack);
    void stopAutoScroll();
    /// Keeps the area moving at `speed` along the direction, slowing down.
    void startFling(float speed);
    void stepFling(float dt);
    /// The area's speed over the last moments of a drag, along the direction.
    float releaseSpeed() const;
    /// Frames of the director so far (the drag's clock).
    static unsigned long frameNow();
    /// Starts following `touch` unless another finger is already followed.
    bool startDrag(Touch* touch);
    void dragTo(Touch* touch);
    void endDrag(Touch* touch);
    void emit(ScrollEvent event);
    /// The view's point of a world point.
    Vec2 toView(const Vec2& world) const { return convertToNodeSpace(world); }

    Widget* m_inner = nullptr;
    PictureNode* m_background = nullptr;
    bool m_hasColor = false;
    Color4B m_backgroundColor;
    ScrollDirection m_direction = ScrollDirection::Vertical;
    LayoutType m_layout = LayoutType::None;
    bool m_bounce = false;
    bool m_dragging = false;
    /// The finger followed (compared, never dereferenced after its end), or null.
    const Touch* m_dragTouch = nullptr;
    Vec2 m_dragStartTouch;
    Vec2 m_dragStartInner;
    AutoScroll m_auto;
    float m_flingSpeed = 0;
    /// Where the area was at recent moves of a drag, and the frame of each.
    struct Sample {
        unsigned long frame;
        float position;
    };
    Sample m_samples[8] = {};
    int m_sampleCount = 0;
    ScrollCallback m_callback;
};

} // namespace engine::ui
