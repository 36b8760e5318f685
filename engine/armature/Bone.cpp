// Bone poses and pictures.
#include "engine/armature/Bone.h"

#include "engine/base/Log.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"

namespace engine {

// Keeps a bone's local pose and decides which sheet frame its sprite shows, from the frame the
// animation asks for and an optional replacement. Either one changing leads to refreshSprite,
// which creates the sprite on first need and reuses it afterwards. Transforms and opacity are
// computed on request by walking up the parents, so a new parent pose takes effect without any
// update to its children.
Bone::Bone(const BoneData& data, Bone* parent) : m_data(data), m_parent(parent), m_pose(data.setup)
{
    m_animatedFrame = data.frame;
    refreshSprite();
}

Bone::~Bone()
{
    if (m_sprite) m_sprite->release();
}

void Bone::setPose(const BonePose& pose, const std::string& animatedFrame)
{
    m_pose = pose;
    // Poses change far more often than pictures, so the sprite is touched only when the frame name
    // differs.
    if (animatedFrame != m_animatedFrame) {
        m_animatedFrame = animatedFrame;
        refreshSprite();
    }
}

bool Bone::changeDisplayFrame(const std::string& frameName)
{
    if (!frameName.empty() && !SpriteFrameCache::getInstance()->spriteFrameByName(frameName)) {
        log("armature: bone \"%s\" cannot show \"%s\": no such sheet frame", m_data.name.c_str(), frameName.c_str());
        return false;
    }
    m_replacementFrame = frameName;
    refreshSprite();
    return true;
}

const std::string& Bone::getDisplayFrameName() const { return m_shownFrame; }

void Bone::refreshSprite()
{
    // A replacement stands in for the bone's picture, but a keyframe that hides it still wins.
    std::string wanted = m_animatedFrame.empty() || m_replacementFrame.empty() ? m_animatedFrame : m_replacementFrame;
    // An unchanged name is skipped only if nothing is wanted or the sprite really shows it; a
    // frame that failed to load is tried again.
    if (wanted == m_shownFrame && (wanted.empty() || m_spriteShowsFrame)) return;
    m_shownFrame = wanted;
    m_spriteShowsFrame = false;
    if (wanted.empty()) return;
    if (!m_sprite) {
        m_sprite = Sprite::create();
        m_sprite->retain();
    }
    m_spriteShowsFrame = m_sprite->setDisplayFrameWithName(wanted);
}

AffineTransform Bone::localTransform() const
{
    return AffineTransform::translation(m_pose.x, m_pose.y) * AffineTransform::rotationDegrees(m_pose.rotation) *
           AffineTransform::scaling(m_pose.scaleX, m_pose.scaleY);
}

AffineTransform Bone::armatureTransform() const
{
    return m_parent ? m_parent->armatureTransform() * localTransform() : localTransform();
}

float Bone::armatureOpacity() const
{
    float own = m_pose.opacity / 255.0f;
    // Fractions multiply: a parent at 127.5 and a child at 51 give 0.5 * 0.2 = 0.1.
    return m_parent ? m_parent->armatureOpacity() * own : own;
}

Sprite* Bone::getSprite() const { return m_spriteShowsFrame ? m_sprite : nullptr; }

} // namespace engine
