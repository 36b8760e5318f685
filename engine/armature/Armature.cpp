// The armature node: bone tree, drawing and the timer that drives its animation.
#include "engine/armature/Armature.h"

#include "engine/armature/ArmatureDataManager.h"
#include "engine/armature/Bone.h"
#include "engine/render/Sprite.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Key of the animation timer. scheduleAnimation() both looks it up and registers under it, which
// keeps a second request from adding another timer.
const char* const kAnimationTimer = "armature.animation";

} // namespace

Armature* Armature::create(const std::string& name)
{
    auto* a = new Armature();
    if (!a->initWithName(name)) {
        delete a;
        return nullptr;
    }
    a->autorelease();
    return a;
}

Armature::Armature() = default;

// Defined here, where Bone is a complete type, because destroying the vector of unique_ptr<Bone>
// needs it. Members go in reverse order, so the animation is destroyed before the data it refers
// to.
Armature::~Armature() = default;

bool Armature::initWithName(const std::string& name)
{
    std::shared_ptr<const ArmatureData> data = ArmatureDataManager::getInstance()->getArmatureData(name);
    // The second test refuses a repeated call, which would otherwise append a second set of bones.
    if (!data || m_data) return false;
    m_data = data;
    for (const BoneData& b : data->bones) {
        // Looks only among the bones built so far, so the data must list every parent before its
        // children. The raw pointer stays valid as the vector grows, because the vector moves the
        // unique_ptrs and not the bones.
        Bone* parent = b.parent >= 0 ? m_bones[static_cast<std::size_t>(b.parent)].get() : nullptr;
        m_bones.push_back(std::make_unique<Bone>(b, parent));
    }
    for (std::size_t i = 0; i < m_bones.size(); ++i) m_drawOrder.push_back(static_cast<int>(i));
    // Stable, so bones with equal z keep their file order: z values 1, 0, 1 give the order 1, 0,
    // 2. Sorting indices leaves m_bones in file order, which getBoneAt() and the animation rely
    // on.
    std::stable_sort(m_drawOrder.begin(), m_drawOrder.end(), [this](int l, int r) {
        return m_bones[static_cast<std::size_t>(l)]->getZOrder() < m_bones[static_cast<std::size_t>(r)]->getZOrder();
    });
    // The animation keeps a reference to the data, which m_data holds alive.
    m_animation = std::make_unique<ArmatureAnimation>(this, *data);
    setName(name);
    setContentSize(data->bounds.size);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    scheduleAnimation();
    return true;
}

void Armature::scheduleAnimation()
{
    if (isScheduled(kAnimationTimer)) return;
    // A timer of its own rather than update(), so a subclass's update cannot starve it.
    schedule(kAnimationTimer, [this](float dt) {
        retain(); // an event receiver may remove the armature from its parent
        m_animation->update(dt);
        // This may drop the last reference and destroy the armature, so nothing may touch it
        // afterwards.
        release();
    });
}

void Armature::onEnter()
{
    // A node that was cleaned up and put back on stage (moved between scenes) animates again.
    if (m_animation) scheduleAnimation();
    Node::onEnter();
}

const std::string& Armature::getArmatureName() const
{
    // Returned by reference, so the empty name needs storage that outlives the call.
    static const std::string none;
    return m_data ? m_data->name : none;
}

Bone* Armature::getBone(const std::string& name) const
{
    for (const auto& b : m_bones) {
        if (b->getName() == name) return b.get();
    }
    return nullptr;
}

Bone* Armature::getBoneAt(int index) const
{
    return index >= 0 && index < getBoneCount() ? m_bones[static_cast<std::size_t>(index)].get() : nullptr;
}

AffineTransform Armature::armatureToNodeTransform() const
{
    if (!m_data) return AffineTransform::identity();
    // Moves the corner of the bounds to the content origin: with an origin of (-50, -10), that
    // point lands on (0, 0).
    return AffineTransform::translation(-m_data->bounds.origin.x, -m_data->bounds.origin.y);
}

void Armature::draw(Renderer& renderer, const AffineTransform& world, std::uint8_t opacity)
{
    AffineTransform toWorld = world * armatureToNodeTransform();
    for (int i : m_drawOrder) {
        Bone* bone = m_bones[static_cast<std::size_t>(i)].get();
        Sprite* sprite = bone->getSprite();
        if (!sprite) continue;
        float alpha = bone->armatureOpacity() * static_cast<float>(opacity);
        // Anything below 0.5 would round to an opacity of 0, so the bone is skipped.
        if (alpha < 0.5f) continue;
        const Size& size = sprite->getContentSize();
        const Vec2& pivot = bone->getData().pivot;
        // Read from the right: shift the sprite so its pivot sits at the origin, place it by the
        // bone, then go to world space. The pivot is a fraction of the sprite's size, so 0.5 of a
        // 40 wide sprite shifts it by -20.
        AffineTransform spriteToWorld = toWorld * bone->armatureTransform() *
                                        AffineTransform::translation(-pivot.x * size.width, -pivot.y * size.height);
        // Set on each draw, so the sprites follow the armature's current colour and lose any
        // colour of their own.
        sprite->setColor(getColor());
        sprite->draw(renderer, spriteToWorld, static_cast<std::uint8_t>(std::lround(std::min(alpha, 255.0f))));
    }
}

} // namespace engine
