// The base of every UI widget: identity, touch state and call-back, lookup and deep clone.
#pragma once

#include "engine/scene/Node.h"

#include <functional>
#include <string>

namespace engine {
class Touch;
}

namespace engine::ui {

/// The phases a widget's touch call-back reports.
enum class TouchEventType {
    /// The finger went down on the widget.
    Began,
    /// The finger moved (on or off the widget).
    Moved,
    /// The finger was lifted on the widget.
    Ended,
    /// The finger was lifted elsewhere, or the touch was taken away.
    Cancelled,
};

/// A node that can take touches from the UI layer holding it. Children that are widgets form
/// the tree that lookup and clone walk; the pictures a widget draws are plain child nodes.
class Widget : public Node {
public:
    using TouchCallback = std::function<void(Widget* sender, TouchEventType type)>;

    /// A plain widget (an empty box).
    static Widget* create();
    bool init() override;

    /// The kind as UI files name it ("button", "image", ...; "widget" for the base).
    virtual const char* getTypeName() const { return "widget"; }

    /// A disabled widget and its subtree take no touches.
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    /// Whether the widget itself takes touches; one that does not lets them through.
    virtual void setTouchEnabled(bool enabled) { m_touchEnabled = enabled; }
    bool isTouchEnabled() const { return m_touchEnabled; }
    /// A widget that is not bright looks disabled but still takes touches.
    void setBright(bool bright);
    bool isBright() const { return m_bright; }
    /// The pressed look, on while a finger is down on the widget.
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return m_highlighted; }

    /// The call-back of this widget's touches (replaces any earlier one).
    void addTouchEventListener(TouchCallback callback) { m_touchCallback = std::move(callback); }
    bool hasTouchEventListener() const { return static_cast<bool>(m_touchCallback); }

    /// The widget's box, in its own space from (0, 0).
    void setSize(const Size& size) { setContentSize(size); }
    Size getSize() const { return getContentSize(); }
    void setContentSize(const Size& s) override;
    void setColor(const Color3B& c) override;

    /// Whether the world point lies on this widget.
    virtual bool hitTest(const Vec2& worldPoint) const;
    /// Whether an ancestor that clips its children hides the world point from this widget.
    bool isClippedOut(const Vec2& worldPoint) const;
    /// Whether children are cut to this widget's box (drawing and touches). Drawing is cut to the
    /// screen box around it, which is exact unless it is turned by other than a quarter turn.
    void setClippingEnabled(bool clipping) { m_clipping = clipping; }
    bool isClippingEnabled() const { return m_clipping; }

    /// The first widget named `name` in this subtree, depth-first in drawing order, this one
    /// included; null when there is none or the name is empty.
    Widget* findByName(const std::string& name) const;
    /// The first widget tagged `tag` in this subtree, this one included.
    Widget* findByTag(int tag) const;

    /// A deep copy: same tree, names and properties; new objects throughout. Touch and event
    /// call-backs and non-widget nodes the game added are not copied. Autoreleased.
    Widget* clone() const;

    // Touch phases, sent by the UI layer that claimed the touch for this widget.
    virtual void onTouchBegan(Touch* touch);
    virtual void onTouchMoved(Touch* touch);
    virtual void onTouchEnded(Touch* touch);
    virtual void onTouchCancelled(Touch* touch);
    /// Offered every phase of a touch claimed by a descendant; return true to take the touch
    /// over (the descendant gets Cancelled, this widget the rest of the touch).
    virtual bool interceptTouch(TouchEventType type, Widget* sender, Touch* touch);

    void visit(Renderer& renderer, const AffineTransform& parentWorld, std::uint8_t parentOpacity) override;

    Widget() = default;

protected:
    /// A new, empty widget of the same type (autoreleased).
    virtual Widget* createCloneInstance() const;
    /// Copies what is particular to the type from `source` (same type).
    virtual void copySpecialProperties(const Widget* source);
    /// Adds clones of `source`'s widget children.
    virtual void copyClonedWidgetChildren(const Widget* source);
    /// Lays the pictures out again after a size change.
    virtual void onSizeChanged() {}
    /// Shows the normal, pressed or disabled look.
    virtual void onStateChanged() {}
    /// Calls the touch call-back; the widget stays alive through it.
    void emitTouchEvent(TouchEventType type);
    /// Whether the disabled look should show.
    bool showsDisabled() const { return !m_bright || !m_enabled; }
    /// Z of the pictures a widget draws, under any child widget.
    static constexpr int kRendererZ = -100000;
    /// Takes the picture's size unless a size was set.
    void adoptPictureSize(const Size& size);
    /// Whether the size follows the picture (no size was set).
    bool m_sizeFromPicture = true;

private:
    void copyProperties(const Widget* source);

    bool m_enabled = true;
    bool m_touchEnabled = false;
    bool m_bright = true;
    bool m_highlighted = false;
    bool m_clipping = false;
    bool m_adopting = false;
    TouchCallback m_touchCallback;
};

/// The first widget named `name` under `root` (any node), depth-first; null when missing.
Widget* findWidgetByName(const Node* root, const std::string& name);

/// The widget named `name` under `root` when it is a T; null when missing or of another type.
template <class T>
T* findWidget(const Node* root, const std::string& name)
{
    return dynamic_cast<T*>(findWidgetByName(root, name));
}

} // namespace engine::ui
