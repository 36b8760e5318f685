// Scene transitions: a scene that shows the old and the new scene while one replaces the other.
#pragma once

#include "engine/scene/Layer.h"

namespace engine {

/// Base of transitions: holds the incoming and outgoing scenes and hands over to the incoming
/// one when done. Touches are not dispatched while it runs.
class TransitionScene : public Scene {
public:
    TransitionScene() = default;
    ~TransitionScene() override;
    /// The scene coming in.
    Scene* getInScene() const { return m_inScene; }
    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void visit(Renderer& renderer, const AffineTransform& parentWorld, std::uint8_t parentOpacity) override;

protected:
    bool initWithDuration(float duration, Scene* scene);
    /// Places the two scenes at progress `t` in [0, 1].
    virtual void place(float t) = 0;
    /// Makes the incoming scene the running one.
    void finish();

    float m_duration = 0;
    float m_elapsed = 0;
    Scene* m_inScene = nullptr;
    Scene* m_outScene = nullptr;
    bool m_inOnTop = true;
};

/// The new scene slides in from the right edge while the old one slides out to the left.
class TransitionSlideInR : public TransitionScene {
public:
    TransitionSlideInR() = default;
    /// A transition of `duration` seconds to `scene`.
    static TransitionSlideInR* create(float duration, Scene* scene);

protected:
    void place(float t) override;
};

} // namespace engine
