// Layers: full-screen nodes that may take touches and keys.
#pragma once

#include "engine/input/KeypadDispatcher.h"
#include "engine/input/TouchDelegate.h"
#include "engine/scene/Node.h"

namespace engine {

/// A screen-sized node that can register for touches (targeted) and for the back and menu keys
/// while it is on the stage.
class Layer : public Node, public TouchDelegate, public KeypadDelegate {
public:
    Layer() = default;
    static Layer* create();
    bool init() override;

    /// Takes touches while on the stage, with the current priority and swallowing.
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return m_touchEnabled; }
    /// Priority of this layer's touch registration (lower goes first).
    void setTouchPriority(int priority);
    int getTouchPriority() const { return m_touchPriority; }
    /// Whether a touch this layer claims is hidden from the rest.
    void setSwallowsTouches(bool swallows);
    bool isSwallowsTouches() const { return m_swallowsTouches; }
    /// Takes the back and menu keys while on the stage.
    void setKeypadEnabled(bool enabled);
    bool isKeypadEnabled() const { return m_keypadEnabled; }

    /// Registers with the touch dispatcher; override to register differently.
    virtual void registerWithTouchDispatcher();

    void onEnter() override;
    void onExit() override;

private:
    bool m_touchEnabled = false;
    bool m_keypadEnabled = false;
    int m_touchPriority = 0;
    bool m_swallowsTouches = true;
};

/// A layer filled with one colour.
class LayerColor : public Layer {
public:
    LayerColor() = default;
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool initWithColor(const Color4B& color, float width, float height);
    void draw(Renderer& renderer, const AffineTransform& world, std::uint8_t opacity) override;

};

/// The root of what is on screen at one time.
class Scene : public Node {
public:
    Scene() = default;
    static Scene* create();
    bool init() override;

};

} // namespace engine
