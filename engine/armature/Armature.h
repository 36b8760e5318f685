// A skeletal animation node: bones showing sheet frames, posed by its movements.
#pragma once

#include "engine/armature/ArmatureAnimation.h"
#include "engine/scene/Node.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class Bone;
struct ArmatureData;

/// An armature registered with ArmatureDataManager, as a node. Its content size is the
/// file's bounds (the anchor defaults to the centre), so it does not change as it moves.
/// Its animation advances from its own per-frame timer: it stops while the director is
/// paused and while the node is off the stage.
class Armature : public Node {
public:
    /// The armature registered as `name`, autoreleased; null for an unknown name.
    static Armature* create(const std::string& name);
    Armature();
    ~Armature() override;

    /// Second construction phase for subclasses: builds the bones of armature `name`.
    /// False for an unknown name.
    bool initWithName(const std::string& name);

    /// The name it was created with.
    const std::string& getArmatureName() const;
    /// The playback control (owned by the armature); null before initWithName succeeds.
    ArmatureAnimation* getAnimation() const { return m_animation.get(); }
    /// The bone named `name` (owned by the armature), or null.
    Bone* getBone(const std::string& name) const;
    /// The bone at file index `index`, or null.
    Bone* getBoneAt(int index) const;
    /// Number of bones.
    int getBoneCount() const { return static_cast<int>(m_bones.size()); }
    /// Armature space to this node's content space.
    AffineTransform armatureToNodeTransform() const;

    void onEnter() override;
    void draw(Renderer& renderer, const AffineTransform& world, std::uint8_t opacity) override;

private:
    void scheduleAnimation();

    std::shared_ptr<const ArmatureData> m_data;
    std::vector<std::unique_ptr<Bone>> m_bones;
    // Bone indices in drawing order.
    std::vector<int> m_drawOrder;
    std::unique_ptr<ArmatureAnimation> m_animation;
};

} // namespace engine
