// The in-memory form of an animation file: bones, movements and keyframes, with pose sampling.
#pragma once

#include "engine/base/Geometry.h"

#include <string>
#include <vector>

namespace engine {

/// A bone's local transform and opacity at one moment.
struct BonePose {
    float x = 0, y = 0;
    /// Degrees, positive clockwise.
    float rotation = 0;
    float scaleX = 1, scaleY = 1;
    /// 0–255.
    float opacity = 255;
};

/// One bone of the armature's tree.
struct BoneData {
    std::string name;
    /// Index of the parent in ArmatureData::bones (always lower), -1 for a root.
    int parent = -1;
    int z = 0;
    /// The sheet frame shown by default; empty shows nothing.
    std::string frame;
    /// The normalised point of the frame placed at the bone's origin.
    Vec2 pivot{0.5f, 0.5f};
    /// The setup pose.
    BonePose setup;
};

/// A bone's values at one time of a movement.
struct BoneKeyframe {
    /// Frames from the movement's start.
    float frame = 0;
    BonePose pose;
    /// The sheet frame shown from here on; empty hides the picture.
    std::string display;
    /// False holds these values until the next keyframe.
    bool tween = true;
};

/// A named clip.
struct MovementData {
    std::string name;
    /// Length in frames (at ArmatureData::frameRate), at least 1.
    float duration = 1;
    bool loop = false;
    /// Keyframes per bone, indexed like ArmatureData::bones; an empty track holds the setup pose.
    std::vector<std::vector<BoneKeyframe>> tracks;
};

/// A whole animation file.
struct ArmatureData {
    std::string name;
    float frameRate = 60;
    /// Sheets as {plist, image}, already resolved against the file's folder.
    std::vector<std::pair<std::string, std::string>> sheets;
    /// The art's rectangle in armature space; its size is the node's content size.
    Rect bounds;
    std::vector<BoneData> bones;
    /// In file order, so an index names a movement too.
    std::vector<MovementData> movements;

    /// Index of the movement named `movement`, or -1.
    int movementIndex(const std::string& movement) const;
    /// Index of the bone named `bone`, or -1.
    int boneIndex(const std::string& bone) const;
    /// Every frame name a bone or keyframe shows, once each.
    std::vector<std::string> frameNames() const;
};

/// The pose of bone `bone` at `frame` of `movement`; `display` receives the frame it shows.
BonePose sampleBonePose(const ArmatureData& data, const MovementData& movement, int bone, float frame,
                        std::string& display);

} // namespace engine
