// The splash: the studio picture, the logo fading in at 1 s, and the loading scene at 2 s.
#pragma once

#include "engine/scene/Layer.h"

namespace engine {
class Scene;
class Sprite;
} // namespace engine

class CLog : public engine::Layer {
public:
    static constexpr float kLogoSeconds = 1.0f;
    static constexpr float kLeaveSeconds = 2.0f;

    /// A new scene holding a new splash layer.
    static engine::Scene* scene();
    static CLog* create();
    bool init() override;

    /// Whether the splash has handed over to the loading scene.
    bool hasLeft() const { return m_bLeft; }
    engine::Sprite* getLogo() const { return m_pLogo; }

private:
    CLog() = default;
    void showLogo(float dt);
    void leave(float dt);

    engine::Sprite* m_pLogo = nullptr;
    bool m_bLeft = false;
};
