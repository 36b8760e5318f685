// Progress timers: a bar cut from the sprite's quad, or a clockwise sweep as a triangle fan.
#include "engine/render/ProgressTimer.h"

#include "engine/render/Sprite.h"
#include "engine/scene/Renderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {

namespace {

// Texture coordinates vary affinely over the quad, so any point inside can be sampled.
struct QuadSampler {
    // Three corners fix the affine map; the fourth follows from them.
    Vertex bl, br, tl;
    Vec2 texAt(const Vec2& p) const
    {
        Vec2 ex = br.position - bl.position, ey = tl.position - bl.position;
        // Twice the signed area spanned by the two edges; zero means a quad without area, and the
        // early return avoids dividing by it. With edges (10, 0) and (0, 20) it is 200, so a point
        // 5 right and 5 up gives u = 0.5 and v = 0.25.
        float det = ex.x * ey.y - ex.y * ey.x;
        if (det == 0) return bl.texCoord;
        Vec2 d = p - bl.position;
        float u = (d.x * ey.y - d.y * ey.x) / det;
        float v = (ex.x * d.y - ex.y * d.x) / det;
        return bl.texCoord + (br.texCoord - bl.texCoord) * u + (tl.texCoord - bl.texCoord) * v;
    }
};

} // namespace

ProgressTimer* ProgressTimer::create(Sprite* sprite)
{
    auto* t = new ProgressTimer();
    if (t->initWithSprite(sprite)) {
        t->autorelease();
        return t;
    }
    delete t;
    return nullptr;
}

bool ProgressTimer::initWithSprite(Sprite* sprite)
{
    if (!sprite || !init()) return false;
    // Retained before the old sprite is released, so passing the sprite already held cannot free
    // it in between.
    sprite->retain();
    if (m_sprite) m_sprite->release();
    m_sprite = sprite;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(sprite->getContentSize());
    return true;
}

ProgressTimer::~ProgressTimer()
{
    if (m_sprite) m_sprite->release();
}

// std::clamp would let NaN through, so non-finite values become 0 first; that includes infinity,
// which gives 0 rather than 100.
void ProgressTimer::setPercentage(float p) { m_percentage = std::clamp(std::isfinite(p) ? p : 0.0f, 0.0f, 100.0f); }

void ProgressTimer::draw(Renderer& renderer, const AffineTransform& world, std::uint8_t opacity)
{
    if (!m_sprite || m_percentage <= 0) return;
    const Color3B& sc = m_sprite->getColor();
    // The sprite is not drawn itself, so its tint and opacity are multiplied in here: 128 over 128
    // gives 64.
    Color4B color(static_cast<std::uint8_t>(sc.r * m_color.r / 255), static_cast<std::uint8_t>(sc.g * m_color.g / 255),
                  static_cast<std::uint8_t>(sc.b * m_color.b / 255),
                  static_cast<std::uint8_t>(opacity * m_sprite->getOpacity() / 255));
    Vertex q[4];
    if (!m_sprite->getQuad(q, color)) return;
    // The quad may be flipped; work on its box and sample through the sampler.
    float qx0 = std::min(q[0].position.x, q[2].position.x), qx1 = std::max(q[0].position.x, q[2].position.x);
    float qy0 = std::min(q[0].position.y, q[2].position.y), qy1 = std::max(q[0].position.y, q[2].position.y);
    QuadSampler sampler{q[0], q[1], q[3]};
    float t = m_percentage / 100.0f;
    std::vector<Vertex> verts;
    std::vector<int> indices;
    auto vertexAt = [&](const Vec2& p) {
        return Vertex{world.apply(p), color, sampler.texAt(p)};
    };

    if (m_type == Type::Bar) {
        Size size = getContentSize();
        // The share of each axis shown: a change rate of 1 follows t, a rate of 0 stays at 1. Rate
        // (1, 0) at 25% gives fx = 0.25 and fy = 1.
        float fx = m_barChangeRate.x * t + (1 - m_barChangeRate.x);
        float fy = m_barChangeRate.y * t + (1 - m_barChangeRate.y);
        // The midpoint divides the hidden part between the two sides. For width 200 and fx = 0.25,
        // midpoint 0.5 shows 75 to 125 and midpoint 0 shows 0 to 50.
        float x0 = m_midpoint.x * (1 - fx) * size.width, x1 = x0 + fx * size.width;
        float y0 = m_midpoint.y * (1 - fy) * size.height, y1 = y0 + fy * size.height;
        // The bar is measured over the content size, so it is cut to the quad's box to keep
        // sampling inside the quad; no overlap draws nothing.
        x0 = std::max(x0, qx0);
        x1 = std::min(x1, qx1);
        y0 = std::max(y0, qy0);
        y1 = std::min(y1, qy1);
        if (x1 <= x0 || y1 <= y0) return;
        verts = {vertexAt({x0, y0}), vertexAt({x1, y0}), vertexAt({x1, y1}), vertexAt({x0, y1})};
        indices = {0, 1, 2, 0, 2, 3};
    } else {
        // Sweep from 12 o'clock; the fan follows the box edge, corners included.
        Vec2 c(qx0 + m_midpoint.x * (qx1 - qx0), qy0 + m_midpoint.y * (qy1 - qy0));
        float sweep = t * 2 * static_cast<float>(M_PI);
        float dir = m_reverse ? -1.0f : 1.0f;
        // Casts a ray from the centre, with angle 0 pointing up, and stops at the nearest side it
        // faces. The 1e-6 limits skip sides the ray runs almost parallel to.
        auto edgePoint = [&](float angle) {
            Vec2 d(dir * std::sin(angle), std::cos(angle));
            float k = 1e9f;
            if (d.x > 1e-6f) k = std::min(k, (qx1 - c.x) / d.x);
            if (d.x < -1e-6f) k = std::min(k, (qx0 - c.x) / d.x);
            if (d.y > 1e-6f) k = std::min(k, (qy1 - c.y) / d.y);
            if (d.y < -1e-6f) k = std::min(k, (qy0 - c.y) / d.y);
            return c + d * k;
        };
        // Angles of the four corners seen from the centre, measured the way the sweep runs.
        Vec2 corners[4] = {{qx1, qy1}, {qx1, qy0}, {qx0, qy0}, {qx0, qy1}};
        std::vector<float> angles;
        for (const Vec2& k : corners) {
            Vec2 d = k - c;
            // Swapping atan2's arguments measures from straight up instead of from the x axis. A
            // square's top-left corner comes out as -π/4 and is moved to 7π/4.
            float a = std::atan2(dir * d.x, d.y);
            if (a < 0) a += 2 * static_cast<float>(M_PI);
            // Strict bounds, because the points at 0 and at the sweep's end are added separately.
            if (a > 0 && a < sweep) angles.push_back(a);
        }
        // The fan needs rising angles, and the corner list is in that order only for a clockwise
        // sweep.
        std::sort(angles.begin(), angles.end());
        verts.push_back(vertexAt(c));
        verts.push_back(vertexAt(edgePoint(0)));
        for (float a : angles) verts.push_back(vertexAt(edgePoint(a)));
        verts.push_back(vertexAt(edgePoint(sweep)));
        // Each triangle joins the centre to two neighbouring edge points; a quarter sweep of a
        // centred square has four vertices and two triangles.
        for (int i = 1; i + 1 < static_cast<int>(verts.size()); ++i) {
            indices.push_back(0);
            indices.push_back(i);
            indices.push_back(i + 1);
        }
    }
    renderer.drawTriangles(m_sprite->getTexture(), verts.data(), static_cast<int>(verts.size()), indices.data(),
                           static_cast<int>(indices.size()));
}

} // namespace engine
