// Layers and scenes.
#include "engine/scene/Layer.h"

#include "engine/scene/Director.h"
#include "engine/scene/Renderer.h"

namespace engine {

// Ties a layer's touch and key registrations to its enable flags and to its time on stage. The
// setters store their value at once but reach the dispatchers only while the node is running;
// onEnter registers from the stored values and onExit takes the registrations back. Layers and
// scenes copy the director's visible size once, at init.
Layer* Layer::create() { return createAutoreleased<Layer>(); }

bool Layer::init()
{
    // With the anchor ignored, the position places the lower-left corner, and rotation and scale
    // turn about that corner too.
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

void Layer::registerWithTouchDispatcher()
{
    Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, m_touchPriority, m_swallowsTouches);
}

void Layer::setTouchEnabled(bool enabled)
{
    if (m_touchEnabled == enabled) return;
    m_touchEnabled = enabled;
    // Off stage the flag is enough: onEnter reads it and registers then.
    if (!m_running) return;
    if (enabled) registerWithTouchDispatcher();
    else Director::getInstance()->getTouchDispatcher()->removeDelegate(this);
}

void Layer::setTouchPriority(int priority)
{
    m_touchPriority = priority;
    if (m_touchEnabled && m_running) Director::getInstance()->getTouchDispatcher()->setPriority(priority, this);
}

void Layer::setSwallowsTouches(bool swallows)
{
    m_swallowsTouches = swallows;
    // The new flag reaches the dispatcher by registering again, through the virtual method, so an
    // override still decides how.
    if (m_touchEnabled && m_running) registerWithTouchDispatcher();
}

void Layer::setKeypadEnabled(bool enabled)
{
    if (m_keypadEnabled == enabled) return;
    m_keypadEnabled = enabled;
    if (!m_running) return;
    if (enabled) Director::getInstance()->getKeypadDispatcher()->addDelegate(this);
    else Director::getInstance()->getKeypadDispatcher()->removeDelegate(this);
}

void Layer::onEnter()
{
    // Registering comes before Node::onEnter, which enters the children, so a layer registers
    // ahead of the layers inside it.
    if (m_touchEnabled) registerWithTouchDispatcher();
    if (m_keypadEnabled) Director::getInstance()->getKeypadDispatcher()->addDelegate(this);
    Node::onEnter();
}

void Layer::onExit()
{
    if (m_touchEnabled) Director::getInstance()->getTouchDispatcher()->removeDelegate(this);
    if (m_keypadEnabled) Director::getInstance()->getKeypadDispatcher()->removeDelegate(this);
    Node::onExit();
}

LayerColor* LayerColor::create(const Color4B& color)
{
    Size s = Director::getInstance()->getWinSize();
    return create(color, s.width, s.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height)
{
    auto* layer = new LayerColor();
    if (layer->initWithColor(color, width, height)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height)
{
    if (!Layer::init()) return false;
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    // Must follow Layer::init, which sets the visible size and would overwrite this one.
    setContentSize(Size(width, height));
    return true;
}

void LayerColor::draw(Renderer& renderer, const AffineTransform& world, std::uint8_t opacity)
{
    // The opacity passed in already holds the colour's alpha, stored by setOpacity and multiplied
    // with the parents' in visit, so it is not applied again here.
    const Color3B& c = getColor();
    renderer.fillRect(world, getContentSize(), Color4B(c.r, c.g, c.b, opacity));
}

Scene* Scene::create() { return createAutoreleased<Scene>(); }

bool Scene::init()
{
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

} // namespace engine
