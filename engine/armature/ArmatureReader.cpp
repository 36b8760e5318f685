// The animation file reader: validates everything up front so playback never meets bad data.
#include "engine/armature/ArmatureReader.h"

#include <json/json.h>

#include <cmath>
#include <memory>
#include <set>
#include <sstream>

namespace engine {

namespace {

// Large enough for any real art, small enough that sums of them stay finite in float.
constexpr double kMaxMagnitude = 1e6;

// Carries the reason for a rejected file from any depth of the helpers up to parse, which catches
// it and turns it into `error`. It never leaves parse, so callers see only a bool and a string.
struct Failure {
    std::string reason;
};

[[noreturn]] void fail(const std::string& reason) { throw Failure{reason}; }

// Reads an optional number. An absent key and an explicit null both yield `fallback`, so a caller
// that needs the value must test for null first, as the duration and keyframe time checks do.
double number(const Json::Value& v, const char* key, double fallback, const std::string& where)
{
    const Json::Value& n = v[key];
    if (n.isNull()) return fallback;
    if (!n.isNumeric()) fail(where + ": \"" + key + "\" is not a number");
    double d = n.asDouble();
    // The limit keeps later casts within range: every accepted value fits both float and int.
    if (!std::isfinite(d) || std::fabs(d) > kMaxMagnitude) fail(where + ": \"" + key + "\" is out of range");
    return d;
}

// An absent or null string fails only when `required`; otherwise it reads as empty. A required
// string may still be "", so callers that need content check for that themselves.
std::string text(const Json::Value& v, const char* key, const std::string& where, bool required)
{
    const Json::Value& s = v[key];
    if (s.isNull()) {
        if (required) fail(where + ": \"" + key + "\" is missing");
        return std::string();
    }
    if (!s.isString()) fail(where + ": \"" + key + "\" is not a string");
    return s.asString();
}

// A frame name: a string, or null for none.
std::string frameName(const Json::Value& v, const char* key, const std::string& fallback, const std::string& where)
{
    // Unlike the other helpers, absent and null differ here. For a bone whose default frame is
    // "arm.png", a keyframe without "display" shows "arm.png", while "display": null yields "" and
    // hides the picture.
    if (!v.isMember(key)) return fallback;
    const Json::Value& s = v[key];
    if (s.isNull()) return std::string();
    if (!s.isString()) fail(where + ": \"" + key + "\" is neither a frame name nor null");
    return s.asString();
}

bool flag(const Json::Value& v, const char* key, bool fallback, const std::string& where)
{
    const Json::Value& b = v[key];
    if (b.isNull()) return fallback;
    if (!b.isBool()) fail(where + ": \"" + key + "\" is not true or false");
    return b.asBool();
}

// Fills exactly `count` floats or fails. There is no fallback, so a missing key is an error; `out`
// must have room for `count` values.
void numbers(const Json::Value& v, const char* key, float* out, unsigned count, const std::string& where)
{
    const Json::Value& a = v[key];
    if (!a.isArray() || a.size() != count) {
        fail(where + ": \"" + key + "\" must be an array of " + std::to_string(count) + " numbers");
    }
    for (unsigned i = 0; i < count; ++i) {
        const Json::Value& n = a[i];
        if (!n.isNumeric() || !std::isfinite(n.asDouble()) || std::fabs(n.asDouble()) > kMaxMagnitude) {
            fail(where + ": \"" + key + "\" holds a bad number");
        }
        out[i] = static_cast<float>(n.asDouble());
    }
}

void requireObject(const Json::Value& v, const std::string& where)
{
    if (!v.isObject()) fail(where + " is not an object");
}

// Fields the file leaves out come from `base`: the default pose for a bone's setup, and that setup
// for its keyframes. With a setup scaleX of 2, a keyframe without "scaleX" gets 2, whatever the
// keyframe before it said.
BonePose pose(const Json::Value& v, const BonePose& base, const std::string& where)
{
    BonePose p;
    p.x = static_cast<float>(number(v, "x", base.x, where));
    p.y = static_cast<float>(number(v, "y", base.y, where));
    p.rotation = static_cast<float>(number(v, "rotation", base.rotation, where));
    p.scaleX = static_cast<float>(number(v, "scaleX", base.scaleX, where));
    p.scaleY = static_cast<float>(number(v, "scaleY", base.scaleY, where));
    p.opacity = static_cast<float>(number(v, "opacity", base.opacity, where));
    if (p.opacity < 0 || p.opacity > 255) fail(where + ": \"opacity\" must lie in 0–255");
    return p;
}

// Appends bones in file order, checking each against those already in `out`. The list must
// therefore start empty, and movements can be read only once it is complete.
void readBones(const Json::Value& root, ArmatureData& out)
{
    const Json::Value& bones = root["bones"];
    if (!bones.isArray() || bones.empty()) fail("\"bones\" must be a non-empty array");
    for (Json::ArrayIndex i = 0; i < bones.size(); ++i) {
        const Json::Value& b = bones[i];
        // Errors name the bone by position until its name is known, and by name from then on.
        std::string where = "bone " + std::to_string(i);
        requireObject(b, where);
        BoneData bone;
        bone.name = text(b, "name", where, true);
        if (bone.name.empty()) fail(where + ": empty name");
        where = "bone \"" + bone.name + "\"";
        if (out.boneIndex(bone.name) >= 0) fail(where + " is named twice");
        std::string parent = text(b, "parent", where, false);
        if (!parent.empty()) {
            // Only bones already appended can be found, and the current one is not among them yet.
            // A parent's index is therefore always lower than its child's, which rules out cycles
            // and lets code walk the list parents first.
            bone.parent = out.boneIndex(parent);
            if (bone.parent < 0) fail(where + ": parent \"" + parent + "\" is not an earlier bone");
        }
        double z = number(b, "z", 0, where);
        // Checked before the cast, which would otherwise silently turn 1.5 into 1.
        if (z != std::floor(z)) fail(where + ": \"z\" is not a whole number");
        bone.z = static_cast<int>(z);
        bone.frame = frameName(b, "frame", std::string(), where);
        // Tested with isMember, so an absent pivot keeps the centre default while an explicit null
        // goes to numbers and is rejected.
        if (b.isMember("pivot")) {
            float pv[2];
            numbers(b, "pivot", pv, 2, where);
            bone.pivot = Vec2(pv[0], pv[1]);
        }
        bone.setup = pose(b, BonePose(), where);
        out.bones.push_back(bone);
    }
}

// Needs the finished bone list: tracks are indexed by bone, and keyframes take their defaults from
// the bone's setup pose and frame.
void readMovements(const Json::Value& root, ArmatureData& out)
{
    const Json::Value& movements = root["movements"];
    if (!movements.isArray() || movements.empty()) fail("\"movements\" must be a non-empty array");
    for (Json::ArrayIndex i = 0; i < movements.size(); ++i) {
        const Json::Value& m = movements[i];
        std::string where = "movement " + std::to_string(i);
        requireObject(m, where);
        MovementData movement;
        movement.name = text(m, "name", where, true);
        if (movement.name.empty()) fail(where + ": empty name");
        where = "movement \"" + movement.name + "\"";
        if (out.movementIndex(movement.name) >= 0) fail(where + " is named twice");
        // number would replace a missing duration with 0 and the file would be blamed for a short
        // clip, so absence gets its own message.
        if (m["duration"].isNull()) fail(where + ": \"duration\" is missing");
        movement.duration = static_cast<float>(number(m, "duration", 0, where));
        if (movement.duration < 1) fail(where + ": \"duration\" must be at least 1 frame");
        movement.loop = flag(m, "loop", false, where);
        // One track for each bone, animated or not, so a bone index is valid in every movement.
        // Tracks the file does not mention stay empty.
        movement.tracks.resize(out.bones.size());
        const Json::Value& tracks = m["bones"];
        if (!tracks.isNull()) {
            requireObject(tracks, where + ": \"bones\"");
            for (const std::string& boneName : tracks.getMemberNames()) {
                int bone = out.boneIndex(boneName);
                std::string at = where + ", bone \"" + boneName + "\"";
                if (bone < 0) fail(at + ": no such bone");
                const Json::Value& keys = tracks[boneName];
                // An empty list is refused; a bone that should rest in its setup pose is left out
                // of the object instead.
                if (!keys.isArray() || keys.empty()) fail(at + ": keyframes must be a non-empty array");
                const BoneData& bd = out.bones[static_cast<std::size_t>(bone)];
                auto& track = movement.tracks[static_cast<std::size_t>(bone)];
                for (Json::ArrayIndex k = 0; k < keys.size(); ++k) {
                    std::string key = at + ", keyframe " + std::to_string(k);
                    requireObject(keys[k], key);
                    BoneKeyframe frame;
                    if (keys[k]["frame"].isNull()) fail(key + ": \"frame\" is missing");
                    frame.frame = static_cast<float>(number(keys[k], "frame", 0, key));
                    // Both ends are allowed: with a duration of 30, keyframes at 0 and at 30 are
                    // valid, and one at 30.5 is not.
                    if (frame.frame < 0 || frame.frame > movement.duration) {
                        fail(key + ": \"frame\" lies outside the movement");
                    }
                    // Times must strictly increase, so no two neighbours share a time and the span
                    // between them is never zero. The comparison is made on floats, so times that
                    // differ only beyond float precision count as equal and are refused.
                    if (!track.empty() && frame.frame <= track.back().frame) {
                        fail(key + ": keyframes must be in increasing time");
                    }
                    frame.pose = pose(keys[k], bd.setup, key);
                    frame.display = frameName(keys[k], "display", bd.frame, key);
                    frame.tween = flag(keys[k], "tween", true, key);
                    track.push_back(frame);
                }
            }
        }
        out.movements.push_back(std::move(movement));
    }
}

} // namespace

bool ArmatureReader::parse(const std::string& json, const std::string& folder, ArmatureData& out, std::string& error)
{
    Json::CharReaderBuilder builder;
    // Content after the root value is an error rather than ignored.
    builder["failIfExtra"] = true;
    // Without this, a bone listed twice under a movement would silently lose one of its keyframe
    // lists.
    builder["rejectDupKeys"] = true;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string parseErrors;
    if (!reader->parse(json.data(), json.data() + json.size(), &root, &parseErrors)) {
        // jsoncpp's report spans lines; the first says where.
        error = "not JSON: " + parseErrors.substr(0, parseErrors.find('\n', parseErrors.find('\n') + 1));
        return false;
    }
    // Starts from a blank armature because the readers append and test for duplicate names against
    // what `out` holds. After a failure it keeps whatever had been read.
    out = ArmatureData();
    try {
        requireObject(root, "the file");
        if (text(root, "format", "the file", true) != "flyfeast-armature") fail("\"format\" is not flyfeast-armature");
        // A file without "version" is taken as version 1.
        if (number(root, "version", 1, "the file") != 1) fail("unknown \"version\"");
        out.name = text(root, "name", "the file", true);
        if (out.name.empty()) fail("empty \"name\"");
        out.frameRate = static_cast<float>(number(root, "frameRate", 60, "the file"));
        // Zero is excluded along with negative rates, so a frame's length in seconds can be
        // computed by division.
        if (out.frameRate <= 0 || out.frameRate > 1000) fail("\"frameRate\" must lie in (0, 1000]");
        const Json::Value& sheets = root["sheets"];
        if (!sheets.isNull()) {
            if (!sheets.isArray()) fail("\"sheets\" is not an array");
            for (Json::ArrayIndex i = 0; i < sheets.size(); ++i) {
                std::string where = "sheet " + std::to_string(i);
                requireObject(sheets[i], where);
                std::string plist = text(sheets[i], "plist", where, true);
                std::string image = text(sheets[i], "image", where, true);
                if (plist.empty() || image.empty()) fail(where + ": empty file name");
                // Looking at p[0] relies on the empty check above. With the folder "anim/",
                // "hero.plist" becomes "anim/hero.plist", while "/art/hero.plist" stays as it is.
                auto resolve = [&folder](const std::string& p) { return p[0] == '/' ? p : folder + p; };
                out.sheets.emplace_back(resolve(plist), resolve(image));
            }
        }
        float b[4];
        numbers(root, "bounds", b, 4, "the file");
        if (b[2] <= 0 || b[3] <= 0) fail("\"bounds\" must have a positive width and height");
        out.bounds = Rect(b[0], b[1], b[2], b[3]);
        // Bones come before movements, which look them up by name and size their tracks by the
        // bone count.
        readBones(root, out);
        readMovements(root, out);
    } catch (const Failure& f) {
        error = f.reason;
        return false;
    } catch (const Json::Exception& e) {
        // Indexing a non-object with a key throws; the checks above should get there first.
        error = std::string("bad structure: ") + e.what();
        return false;
    }
    return true;
}

} // namespace engine
