// Lookups and keyframe sampling over the animation data model.
#include "engine/armature/ArmatureData.h"

#include <algorithm>
#include <set>

namespace engine {

// Linear search in file order. With duplicate names the first one wins, and -1 is the answer that
// play() and hasMovement() depend on.
int ArmatureData::movementIndex(const std::string& movement) const
{
    for (std::size_t i = 0; i < movements.size(); ++i) {
        if (movements[i].name == movement) return static_cast<int>(i);
    }
    return -1;
}

int ArmatureData::boneIndex(const std::string& bone) const
{
    for (std::size_t i = 0; i < bones.size(); ++i) {
        if (bones[i].name == bone) return static_cast<int>(i);
    }
    return -1;
}

// Lists each frame name once, in order of first use: the bones' own frames, then those of the
// keyframes. The set only detects repeats, while the vector keeps the order, so b, a, b gives b,
// a. Empty names are left out.
std::vector<std::string> ArmatureData::frameNames() const
{
    std::set<std::string> seen;
    std::vector<std::string> out;
    auto add = [&](const std::string& f) {
        if (!f.empty() && seen.insert(f).second) out.push_back(f);
    };
    for (const BoneData& b : bones) add(b.frame);
    for (const MovementData& m : movements) {
        for (const auto& track : m.tracks) {
            for (const BoneKeyframe& k : track) add(k.display);
        }
    }
    return out;
}

BonePose sampleBonePose(const ArmatureData& data, const MovementData& movement, int bone, float frame,
                        std::string& display)
{
    const BoneData& b = data.bones[static_cast<std::size_t>(bone)];
    // Tracks run parallel to the bones, so a movement needs an entry for each bone, even if empty.
    // Keyframes must be sorted by frame for the binary search below.
    const auto& track = movement.tracks[static_cast<std::size_t>(bone)];
    // A bone the movement does not animate goes back to its setup pose and frame, so nothing
    // lingers from the movement before.
    if (track.empty()) {
        display = b.frame;
        return b.setup;
    }
    // The last keyframe at or before `frame` (the first one holds before it).
    auto next = std::upper_bound(track.begin(), track.end(), frame,
                                 [](float f, const BoneKeyframe& k) { return f < k.frame; });
    if (next == track.begin()) {
        display = track.front().display;
        return track.front().pose;
    }
    const BoneKeyframe& from = *(next - 1);
    display = from.display;
    // The last keyframe holds to the end, and one without tween holds until the next takes over.
    if (next == track.end() || !from.tween) return from.pose;
    const BoneKeyframe& to = *next;
    // The divisor is above zero, since the search guarantees from.frame <= frame < to.frame.
    // Between keys at 10 and 20, frame 15 gives 0.5.
    float t = (frame - from.frame) / (to.frame - from.frame);
    auto mix = [t](float a, float c) { return a + (c - a) * t; };
    BonePose p;
    p.x = mix(from.pose.x, to.pose.x);
    p.y = mix(from.pose.y, to.pose.y);
    // Blended as a plain number with no wrapping, so going from 350 to 10 passes through 180.
    p.rotation = mix(from.pose.rotation, to.pose.rotation);
    p.scaleX = mix(from.pose.scaleX, to.pose.scaleX);
    p.scaleY = mix(from.pose.scaleY, to.pose.scaleY);
    p.opacity = mix(from.pose.opacity, to.pose.opacity);
    return p;
}

} // namespace engine
