// Feeds arbitrary bytes to the animation reader, then samples every bone of every accepted movement.
#include "engine/armature/ArmatureReader.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string json(reinterpret_cast<const char*>(data), size);
    engine::ArmatureData armature;
    std::string error;
    if (!engine::ArmatureReader::parse(json, "anims/", armature, error)) return 0;
    std::string display;
    for (const engine::MovementData& m : armature.movements) {
        for (std::size_t b = 0; b < armature.bones.size(); ++b) {
            for (float t : {0.0f, m.duration * 0.37f, m.duration}) {
                engine::BonePose p = engine::sampleBonePose(armature, m, static_cast<int>(b), t, display);
                // An accepted file must never pose a bone at a value that is not a number.
                if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.rotation) ||
                    !std::isfinite(p.scaleX) || !std::isfinite(p.scaleY) || !std::isfinite(p.opacity)) {
                    __builtin_trap();
                }
            }
        }
    }
    return 0;
}
