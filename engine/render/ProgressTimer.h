// A sprite shown in part: a bar that fills along a direction, or a radial sweep.
#pragma once

#include "engine/scene/Node.h"

namespace engine {

class Sprite;

/// Shows `percentage` of a sprite.
class ProgressTimer : public Node {
public:
    enum class Type { Bar, Radial };

    /// Wraps `sprite` (retained); null for a null sprite.
    static ProgressTimer* create(Sprite* sprite);
    bool initWithSprite(Sprite* sprite);
    ~ProgressTimer() override;

    void setType(Type t) { m_type = t; }
    Type getType() const { return m_type; }
    /// 0 to 100.
    void setPercentage(float p);
    float getPercentage() const { return m_percentage; }
    /// For bars: the normalised point the bar grows from ((0, y) grows rightwards).
    void setMidpoint(const Vec2& m) { m_midpoint = m; }
    const Vec2& getMidpoint() const { return m_midpoint; }
    /// For bars: which axes grow ((1, 0) horizontal only).
    void setBarChangeRate(const Vec2& r) { m_barChangeRate = r; }
    const Vec2& getBarChangeRate() const { return m_barChangeRate; }
    /// For radial timers: sweep counter-clockwise instead of clockwise.
    void setReverseDirection(bool r) { m_reverse = r; }
    bool isReverseDirection() const { return m_reverse; }
    Sprite* getSprite() const { return m_sprite; }

    void draw(Renderer& renderer, const AffineTransform& world, std::uint8_t opacity) override;

    ProgressTimer() = default;

private:
    Sprite* m_sprite = nullptr;
    Type m_type = Type::Radial;
    float m_percentage = 0;
    Vec2 m_midpoint{0.5f, 0.5f};
    Vec2 m_barChangeRate{1, 1};
    bool m_reverse = false;
};

} // namespace engine
