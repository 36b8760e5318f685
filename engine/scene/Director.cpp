// The director.
#include "engine/scene/Director.h"

#include "engine/base/AffineTransform.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/FrameHooks.h"
#include "engine/input/Touch.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Renderer.h"
#include "engine/scene/Scheduler.h"
#include "engine/scene/Transition.h"

namespace engine {

// Owns the running scene and drives each frame: hooks, scheduled updates, a due scene change,
// drawing, then the autorelease pool. Scene changes are queued in `m_nextScene` and carried out
// between updating and drawing, so a scene is not swapped out under its own update. Drawing can
// keep everything before a chosen front node as a picture, which a stamp marks as out of date.
// Touches are held by finger id from their start to their end.
Director* Director::getInstance()
{
    static Director* director = new Director();  // lives as long as the process
    return director;
}

Director::Director() : m_scheduler(new Scheduler()), m_actionManager(new ActionManager())
{
    // The action manager is ticked by the scheduler, so pause(), which skips the scheduler, stops
    // actions too.
    m_scheduler->scheduleUpdate(m_actionManager, Scheduler::kSystemPriority, false,
                                [am = m_actionManager](float dt) { am->update(dt); });
    m_touchDispatcher.setDrawOrderProvider([](TouchDelegate* d) -> long {
        auto* node = dynamic_cast<Node*>(d);
        return node ? node->getDrawOrder() : 0;
    });
}

// Enters the first scene at once. With a scene already running the request goes to replaceScene
// and waits for the next swap in mainLoop.
void Director::runWithScene(Scene* scene)
{
    if (!scene || m_runningScene) {
        replaceScene(scene);
        return;
    }
    scene->retain();
    m_nextScene = scene;
    setNextScene();
}

void Director::replaceScene(Scene* scene)
{
    if (!scene) return;
    if (!m_runningScene) {
        runWithScene(scene);
        return;
    }
    // Retained before the queued scene is released, so queueing the same scene twice cannot free
    // it. The last scene queued before the swap wins.
    scene->retain();
    if (m_nextScene) m_nextScene->release();
    m_nextScene = scene;
}

void Director::setNextScene()
{
    Scene* next = m_nextScene;
    // Cleared before the exit and enter calls, so a scene they queue is kept for a later swap. The
    // reference held here passes on to `m_runningScene`.
    m_nextScene = nullptr;
    bool runningIsTransition = dynamic_cast<TransitionScene*>(m_runningScene) != nullptr;
    bool nextIsTransition = dynamic_cast<TransitionScene*>(next) != nullptr;
    if (m_runningScene) {
        // A transition takes over the old scene's exit itself.
        if (!nextIsTransition) {
            m_runningScene->onExitTransitionDidStart();
            m_runningScene->onExit();
        }
        if (!nextIsTransition) m_runningScene->cleanup();
        // Only the director's reference goes. A transition that still shows the old scene needs a
        // reference of its own.
        m_runningScene->release();
    }
    m_runningScene = next;
    if (!runningIsTransition) {
        next->onEnter();
        next->onEnterTransitionDidFinish();
    }
}

void Director::mainLoop(float dt, Renderer* renderer)
{
    m_deltaTime = dt;
    // Hooks run even while paused, so finished texture loads still arrive then.
    FrameHooks::runAll();
    if (!m_paused) m_scheduler->update(dt);
    if (m_nextScene) setNextScene();
    if (renderer) drawScene(*renderer);
    ++m_totalFrames;
    if (m_ended) tearDown();
    // Drained last, so objects autoreleased during the frame last until it has been drawn.
    AutoreleasePool::current().drain();
}

void Director::drawScene(Renderer& renderer)
{
    if (!m_runningScene) return;
    drawWorld(renderer);
    // Copied: an overlay may remove itself while drawing.
    auto overlays = m_overlays;
    for (auto& entry : overlays) entry.second(renderer, m_screen);
}

// Without a usable front node the whole scene is drawn. Otherwise the kept picture stands for the
// part before the front: with stamp 7 kept, only the rest is drawn, but after invalidatePicture()
// makes it 8 that part is drawn into a new picture first.
void Director::drawWorld(Renderer& renderer)
{
    Node* front = pictureFrontOnStage();
    if (!front) {
        renderer.dropPicture();
        m_runningScene->visit(renderer, m_screen, 255);
        return;
    }
    if (!renderer.drawPicture(m_pictureStamp)) {
        // No picture of this state at this size yet (or none possible): draw the first part into one.
        if (!renderer.beginPicture(m_pictureStamp)) {
            m_runningScene->visit(renderer, m_screen, 255);
            return;
        }
        drawPart(renderer, static_cast<int>(Node::DrawPart::BeforeFront));
        renderer.endPicture();
        // If even the new picture cannot be drawn, the part before the front is drawn directly, so
        // it is not missing from the frame.
        if (!renderer.drawPicture(m_pictureStamp)) drawPart(renderer, static_cast<int>(Node::DrawPart::BeforeFront));
    }
    drawPart(renderer, static_cast<int>(Node::DrawPart::FromFront));
}

void Director::drawPart(Renderer& renderer, int part)
{
    Node::setDrawPart(static_cast<Node::DrawPart>(part), m_pictureFront);
    m_runningScene->visit(renderer, m_screen, 255);
    // The draw part is shared by all nodes, and plain visits of the whole scene depend on it being
    // back at All.
    Node::setDrawPart(Node::DrawPart::All, nullptr);
}

int Director::addOverlay(std::function<void(Renderer&, const AffineTransform& screen)> draw)
{
    m_overlays[++m_nextOverlayId] = std::move(draw);
    return m_nextOverlayId;
}

void Director::removeOverlay(int id) { m_overlays.erase(id); }

// Setting an equal transform again keeps the picture; only a changed value costs a redraw.
void Director::setScreenTransform(const AffineTransform& screen)
{
    // The kept picture shows the frame as it was turned.
    const AffineTransform& o = m_screen;
    if (screen.a != o.a || screen.b != o.b || screen.c != o.c || screen.d != o.d || screen.tx != o.tx ||
        screen.ty != o.ty)
        invalidatePicture();
    m_screen = screen;
}

Node* Director::pictureFrontOnStage() const
{
    // No picture is used during a transition, nor while the front node is outside the running
    // scene. The node is retained, so the pointer stays valid off stage.
    if (!m_pictureFront || !m_runningScene || dynamic_cast<TransitionScene*>(m_runningScene)) return nullptr;
    return m_runningScene->isAncestorOf(m_pictureFront) ? m_pictureFront : nullptr;
}

void Director::setPictureFront(Node* front)
{
    if (front == m_pictureFront) return;
    // Retained first, in case the old front holds the last reference to the new one.
    if (front) front->retain();
    if (m_pictureFront) m_pictureFront->release();
    m_pictureFront = front;
    invalidatePicture();
}

void Director::invalidatePicture() { ++m_pictureStamp; }

void Director::refreshDrawOrder()
{
    long counter = 0;
    if (m_runningScene) m_runningScene->assignDrawOrder(counter);
}

// The map holds the reference from `new Touch` until the finger ends. A second Began for id 3
// cancels the first touch and starts another; a move or end for an unknown id is ignored.
void Director::dispatchTouch(TouchPhase phase, int id, const Vec2& point)
{
    auto it = m_touches.find(id);
    if (phase == TouchPhase::Began) {
        if (it != m_touches.end()) {
            // A finger that never reported its end: end it now so no delegate keeps it.
            m_touchDispatcher.handleTouch(TouchPhase::Cancelled, it->second);
            it->second->release();
            m_touches.erase(it);
        }
        auto* touch = new Touch();
        touch->begin(id, point);
        m_touches[id] = touch;
        // Renumbered before the dispatch, because the dispatcher's order provider reads these
        // numbers and the tree may have changed.
        refreshDrawOrder();
        m_touchDispatcher.handleTouch(TouchPhase::Began, touch);
        return;
    }
    if (it == m_touches.end()) return;
    Touch* touch = it->second;
    touch->moveTo(point);
    // Taken out of the map before the dispatch: if a delegate calls reset(), tearDown releases
    // what the map still holds, and this touch is released below.
    if (phase != TouchPhase::Moved) m_touches.erase(it);
    m_touchDispatcher.handleTouch(phase, touch);
    if (phase != TouchPhase::Moved) touch->release();
}

void Director::pause() { m_paused = true; }

void Director::resume() { m_paused = false; }

void Director::end() { m_ended = true; }

void Director::setFrameSize(float widthPx, float heightPx)
{
    if (widthPx <= 0 || heightPx <= 0) return;
    m_frameSize = Size(widthPx, heightPx);
    setDesignResolutionSize(m_designSize.width, m_designSize.height, ResolutionPolicy::FixedHeight);
}

// The height is fixed and the visible width follows the frame's shape: design height 640 on a
// 1920x1080 frame gives about 1137.8x640. The given width is stored but does not affect the
// visible size.
void Director::setDesignResolutionSize(float width, float height, ResolutionPolicy)
{
    m_designSize = Size(width, height);
    m_visibleSize = Size(height * m_frameSize.width / m_frameSize.height, height);
    invalidatePicture();
}

// Scales pixels to points and flips y, which grows downward in pixels. With 640 points over 1080
// pixels, a pixel y of 270 gives (1080 - 270) * 640 / 1080 = 480.
Vec2 Director::convertToGL(const Vec2& pixel) const
{
    float k = m_visibleSize.height / m_frameSize.height;
    return {pixel.x * k, (m_frameSize.height - pixel.y) * k};
}

int Director::addFrameHook(std::function<void()> hook) { return FrameHooks::add(std::move(hook)); }

void Director::removeFrameHook(int id) { FrameHooks::remove(id); }

int Director::addPurgeHook(std::function<void()> hook)
{
    m_purgeHooks[++m_nextPurgeHookId] = std::move(hook);
    return m_nextPurgeHookId;
}

void Director::removePurgeHook(int id) { m_purgeHooks.erase(id); }

void Director::purgeCachedData()
{
    // A hook may add or remove hooks: walk the ids present at the start, looking each up afresh,
    // and run a copy so a hook that removes itself is not destroyed while it runs.
    std::vector<int> ids;
    ids.reserve(m_purgeHooks.size());
    for (auto& [id, hook] : m_purgeHooks) ids.push_back(id);
    for (int id : ids) {
        auto it = m_purgeHooks.find(id);
        if (it == m_purgeHooks.end()) continue;
        std::function<void()> hook = it->second;
        hook();
    }
}

// Clears the ended flag, which tearDown leaves set, so the director can run scenes again. Overlays
// and hooks stay registered; TextureCache relies on that, as it adds its hooks only once.
void Director::reset()
{
    tearDown();
    m_ended = false;
    m_screen = AffineTransform::identity();
}

void Director::tearDown()
{
    setPictureFront(nullptr);
    if (m_nextScene) {
        m_nextScene->release();
        m_nextScene = nullptr;
    }
    if (m_runningScene) {
        Scene* s = m_runningScene;
        // Detached before the exit calls, so code they run finds no running scene.
        m_runningScene = nullptr;
        s->onExitTransitionDidStart();
        s->onExit();
        s->cleanup();
        s->release();
    }
    for (auto& [id, touch] : m_touches) touch->release();
    m_touches.clear();
    m_touchDispatcher.removeAllDelegates();
    m_touchDispatcher.setDispatchEvents(true);
    m_keypadDispatcher.removeAllDelegates();
    m_actionManager->removeAllActions();
    // Drained after the scene, touches and actions are let go, so objects they autoreleased are
    // freed now.
    AutoreleasePool::current().drain();
    m_paused = false;
    m_animating = true;
    m_totalFrames = 0;
    m_scheduler->setTimeScale(1.0f);
}

} // namespace engine
