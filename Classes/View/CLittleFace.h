// The emote bubble shown over a fly: a bubble sheet frame with a face inside.
#pragma once

#include "engine/render/Sprite.h"

#include <string>

/// A bubble drawn from "face_bg.png" holding the face `frameName`. Most faces vanish after 2 s; the
/// starving and frog faces stay until their owner removes them.
class CLittleFace : public engine::Sprite {
public:
    /// A bubble for the face `frameName`, autoreleased; null (with a log line) when the bubble frame is not cached.
    static CLittleFace* createWithSpriteFrameName(const char* frameName);

    /// The face's frame name given at creation.
    const std::string& getFrameName() const { return m_sFrameName; }
    /// Whether a bubble of `frameName` stays until removed by its owner.
    static bool isLasting(const std::string& frameName);

    void onEnter() override;
    void onExit() override;

private:
    CLittleFace() = default;

    std::string m_sFrameName;
};
