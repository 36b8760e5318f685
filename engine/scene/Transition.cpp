// Scene transitions.
#include "engine/scene/Transition.h"

#include "engine/scene/Director.h"

namespace engine {

TransitionScene::~TransitionScene()
{
    ENGINE_SAFE_RELEASE_NULL(m_inScene);
    ENGINE_SAFE_RELEASE_NULL(m_outScene);
}

bool TransitionScene::initWithDuration(float duration, Scene* scene)
{
    if (!scene || !Scene::init()) return false;
    m_duration = duration;
    m_inScene = scene;
    m_inScene->retain();
    // The outgoing scene is whichever one runs at construction, not when the transition enters.
    m_outScene = Director::getInstance()->getRunningScene();
    if (!m_outScene) {
        // Nothing to slide from: an empty scene stands in.
        m_outScene = Scene::create();
    }
    m_outScene->retain();
    return true;
}

// Neither scene is added as a child here, so stage calls, cleanup and drawing are forwarded to
// them by hand. Touch dispatch stays off until onExit.
void TransitionScene::onEnter()
{
    Scene::onEnter();
    Director::getInstance()->getTouchDispatcher()->setDispatchEvents(false);
    m_outScene->onExitTransitionDidStart();
    m_inScene->onEnter();
    place(0);
    schedule("transition.step", [this](float dt) {
        m_elapsed += dt;
        // A duration of zero or less gives t = 1, so the first step finishes.
        float t = m_duration > 0 ? m_elapsed / m_duration : 1.0f;
        if (t >= 1.0f - 1e-5f) {
            place(1);
            // Unscheduling mid-frame is safe for this lambda: the scheduler keeps a removed
            // call-back until the frame ends, so finish() can still run.
            unschedule("transition.step");
            finish();
        } else {
            place(t);
        }
    });
}

void TransitionScene::finish()
{
    m_inScene->setPosition(0, 0);
    m_outScene->setPosition(0, 0);
    m_outScene->setVisible(false);
    Director::getInstance()->replaceScene(m_inScene);
}

void TransitionScene::onExit()
{
    Scene::onExit();
    Director::getInstance()->getTouchDispatcher()->setDispatchEvents(true);
    m_outScene->onExit();
    m_inScene->onEnterTransitionDidFinish();
}

// Only the outgoing scene is cleaned up; the incoming one keeps its timers and actions because it
// plays on.
void TransitionScene::cleanup()
{
    Scene::cleanup();
    m_outScene->cleanup();
}

void TransitionScene::visit(Renderer& renderer, const AffineTransform& parentWorld, std::uint8_t parentOpacity)
{
    Scene::visit(renderer, parentWorld, parentOpacity);
    // Whichever scene is visited last is drawn on top.
    if (m_inOnTop) {
        m_outScene->visit(renderer, parentWorld, parentOpacity);
        m_inScene->visit(renderer, parentWorld, parentOpacity);
    } else {
        m_inScene->visit(renderer, parentWorld, parentOpacity);
        m_outScene->visit(renderer, parentWorld, parentOpacity);
    }
}

TransitionSlideInR* TransitionSlideInR::create(float duration, Scene* scene)
{
    auto* t = new TransitionSlideInR();
    if (t->initWithDuration(duration, scene)) {
        t->autorelease();
        return t;
    }
    delete t;
    return nullptr;
}

void TransitionSlideInR::place(float t)
{
    // The scenes stay exactly one width apart: with w = 480 and t = 0.25 the incoming one is at x
    // = 360, the outgoing one at -120.
    float w = Director::getInstance()->getWinSize().width;
    m_inScene->setPosition(w * (1 - t), 0);
    m_outScene->setPosition(-w * t, 0);
}

} // namespace engine
