// The opening comic of a first start: the story movement by movement, then the hub.
#pragma once

#include "engine/scene/Layer.h"

#include <string>

namespace engine {
class Armature;
class Scene;
namespace ui {
class Button;
class UILayer;
} // namespace ui
enum class MovementEventType;
} // namespace engine

class CCutscene : public engine::Layer {
public:
    /// The comic's armature and its last movement.
    static constexpr const char* kArmature = "xcmanhua";
    static constexpr const char* kLastMovement = "Animation8";
    /// The skip button's widget name.
    static constexpr const char* kSkipName = "Button_skip";

    /// A new scene holding a new comic layer.
    static engine::Scene* scene();
    static CCutscene* create();
    bool init() override;
    void onEnter() override;

    /// A movement event of the comic: a completion plays the next movement or leaves after the last.
    void onMovementEvent(engine::Armature* armature, engine::MovementEventType type, const std::string& movement);
    /// The skip button's release: stop and leave.
    void skip();

    /// Index of the movement playing (the count of completions so far).
    short getMovementCounter() const { return m_counter; }
    engine::Armature* getComic() const { return m_pComic; }
    engine::ui::Button* getSkipButton() const { return m_pSkip; }
    /// Whether the comic has handed over to the hub.
    bool hasLeft() const { return m_bLeft; }

    /// Lets go of the comic's pictures, which nothing after the first start shows again.
    ~CCutscene() override;

private:
    CCutscene() = default;
    void __leave();

    engine::Armature* m_pComic = nullptr;
    engine::ui::UILayer* m_pUI = nullptr;
    engine::ui::Button* m_pSkip = nullptr;
    short m_counter = 0;
    bool m_bLeft = false;
    bool m_bEntered = false;
};
