// One bone of a live armature: its current pose and the sheet frame it shows.
#pragma once

#include "engine/armature/ArmatureData.h"
#include "engine/base/AffineTransform.h"

#include <string>

namespace engine {

class Sprite;

/// A bone of an Armature (owned by it). The animation sets its pose every frame; the game may
/// replace its picture.
class Bone {
public:
    /// `data` must outlive the bone (the armature keeps its data alive).
    Bone(const BoneData& data, Bone* parent);
    ~Bone();
    Bone(const Bone&) = delete;
    Bone& operator=(const Bone&) = delete;

    const std::string& getName() const { return m_data.name; }
    /// The parent bone (not owned), or null for a root.
    Bone* getParent() const { return m_parent; }
    int getZOrder() const { return m_data.z; }
    const BoneData& getData() const { return m_data; }

    /// The current local pose, as the animation last set it.
    const BonePose& getPose() const { return m_pose; }
    /// Sets the pose and the frame the animation wants shown (empty: none).
    void setPose(const BonePose& pose, const std::string& animatedFrame);

    /// Shows `frameName` in place of the picture the animation asks for (a keyframe that hides
    /// the picture still hides it), until called with "" to give the picture back to the
    /// animation. False (nothing changes) when the frame is not in the sheet frame cache.
    bool changeDisplayFrame(const std::string& frameName);
    /// The sheet frame on show now (the replacement when one is set), or "" for none.
    const std::string& getDisplayFrameName() const;

    /// Local transform: translate · rotate · scale.
    AffineTransform localTransform() const;
    /// Bone space to armature space, through the parents.
    AffineTransform armatureTransform() const;
    /// Opacity as a fraction 0–1, multiplied down from the root bone.
    float armatureOpacity() const;

    /// The sprite that draws the picture (owned), or null when it shows none.
    Sprite* getSprite() const;

private:
    void refreshSprite();

    const BoneData& m_data;
    Bone* m_parent;
    BonePose m_pose;
    std::string m_animatedFrame;
    std::string m_replacementFrame;
    std::string m_shownFrame;
    Sprite* m_sprite = nullptr;
    bool m_spriteShowsFrame = false;
};

} // namespace engine
