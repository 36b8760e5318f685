// Reading animation files: the fixture's contents, keyframe sampling and every way a file is rejected.
#include "engine/armature/ArmatureReader.h"

#include "engine/platform/FileUtils.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// Checks that animation text parses into ArmatureData with its defaults filled in, that sampling a
// bone at a frame tweens, steps or holds as its keyframes say, and that malformed text is refused
// with a telling reason. The fixture tests read their file through fixtureText(), where a missing
// file records a failure and gives empty text, so the caller's parse then stops the test. The
// rejection cases share one valid text: each run edits or replaces a copy, parses it and looks for
// the expected words in the error.
std::string fixtureText()
{
    auto text = FileUtils::getInstance().getFileData(ARMATURE_TEST_DATA "tinyfly.ExportJson");
    EXPECT_TRUE(text.has_value());
    return text.value_or("");
}

TEST(ArmatureReader, ReadsTheFixtureWithDefaultsFilledIn)
{
    ArmatureData data;
    std::string error;
    // A fatal check, because the lines below index into sheets, bones and movements, which a
    // failed parse need not have filled.
    ASSERT_TRUE(ArmatureReader::parse(fixtureText(), "anims/", data, error)) << error;
    EXPECT_EQ(data.name, "tinyfly");
    EXPECT_FLOAT_EQ(data.frameRate, 60);
    EXPECT_EQ(data.bounds, Rect(-20, -15, 40, 30));
    ASSERT_EQ(data.sheets.size(), 1u);
    // The directory passed to parse() is put in front of both sheet file names.
    EXPECT_EQ(data.sheets[0].first, "anims/tinyfly0.plist");
    EXPECT_EQ(data.sheets[0].second, "anims/tinyfly0.png");

    ASSERT_EQ(data.bones.size(), 2u);
    // Parents are held as indices into bones, with -1 for a bone that has none. The wing's parent
    // is 0, the body.
    EXPECT_EQ(data.bones[0].parent, -1);
    EXPECT_EQ(data.bones[0].pivot, Vec2(0.5f, 0.5f));
    EXPECT_EQ(data.bones[1].parent, 0);
    EXPECT_EQ(data.bones[1].pivot, Vec2(0.5f, 0));
    EXPECT_FLOAT_EQ(data.bones[1].setup.y, 6);

    ASSERT_EQ(data.movements.size(), 2u);
    EXPECT_EQ(data.movementIndex("flap"), 0);
    EXPECT_EQ(data.movementIndex("fall"), 1);
    EXPECT_EQ(data.movementIndex("nope"), -1);
    const MovementData& fall = data.movements[1];
    EXPECT_FALSE(fall.loop);
    EXPECT_TRUE(data.movements[0].loop);
    // Tracks are indexed like bones, so tracks[1] belongs to bones[1], the wing.
    const auto& wing = fall.tracks[1];
    ASSERT_EQ(wing.size(), 2u);
    // A keyframe that says nothing takes the bone's setup values and picture.
    EXPECT_FLOAT_EQ(wing[0].pose.y, 6);
    EXPECT_EQ(wing[0].display, "tinyfly_wing.png");
    EXPECT_FALSE(wing[0].tween);
    // An empty display means the bone shows no picture from this keyframe on, which differs from a
    // keyframe that leaves the picture unsaid.
    EXPECT_EQ(wing[1].display, "");
    // The empty display of the wing's second keyframe does not turn up as a frame name.
    EXPECT_EQ(data.frameNames(), (std::vector<std::string>{"tinyfly_body.png", "tinyfly_wing.png"}));
}

TEST(ArmatureReader, SamplesTweensStepsAndHolds)
{
    ArmatureData data;
    std::string error;
    ASSERT_TRUE(ArmatureReader::parse(fixtureText(), "", data, error)) << error;
    const MovementData& flap = data.movements[0];
    const MovementData& fall = data.movements[1];
    // sampleBonePose() returns the pose and writes the picture's name here.
    std::string display;

    EXPECT_FLOAT_EQ(sampleBonePose(data, flap, 1, 0, display).rotation, -30);
    // The wing turns from -30 at frame 0 to 30 at frame 5, so halfway it is at -30 + 60 * 2.5 / 5
    // = 0.
    EXPECT_FLOAT_EQ(sampleBonePose(data, flap, 1, 2.5f, display).rotation, 0);
    EXPECT_FLOAT_EQ(sampleBonePose(data, flap, 1, 7.5f, display).rotation, 0);
    // Asked for after frame 7.5 on purpose or not, frame 5 gives its own pose: a sample depends on
    // the frame passed in and not on the sample before it.
    EXPECT_FLOAT_EQ(sampleBonePose(data, flap, 1, 5, display).rotation, 30);
    // An untracked bone holds its setup pose.
    BonePose body = sampleBonePose(data, flap, 0, 3, display);
    EXPECT_FLOAT_EQ(body.y, 0);
    EXPECT_EQ(display, "tinyfly_body.png");

    BonePose mid = sampleBonePose(data, fall, 0, 15, display);
    // Frame 15 is halfway through the fall, so y is half of its final -40.
    EXPECT_FLOAT_EQ(mid.y, -20);
    EXPECT_FLOAT_EQ(mid.rotation, 45);
    // Half of 255. Opacity stays a fraction while tweening and is not rounded to a whole number.
    EXPECT_FLOAT_EQ(mid.opacity, 127.5f);
    EXPECT_FLOAT_EQ(mid.scaleX, 1);

    // The wing's first keyframe is a step: it holds, then the picture goes at frame 15.
    sampleBonePose(data, fall, 1, 14.9f, display);
    EXPECT_EQ(display, "tinyfly_wing.png");
    sampleBonePose(data, fall, 1, 15, display);
    EXPECT_EQ(display, "");
    // Past its last keyframe the wing stays hidden; the picture does not come back at the end of
    // the movement.
    sampleBonePose(data, fall, 1, 30, display);
    EXPECT_EQ(display, "");
}

TEST(ArmatureReader, KeyframesBeforeTheFirstAndAfterTheLastHold)
{
    // Leaves out frameRate, sheets, loop and the bone's frame, so it also shows that a file parses
    // without them. The track covers frames 5 to 10 of a movement 20 frames long, which leaves a
    // gap at both ends.
    const char* json = R"({"format": "flyfeast-armature", "name": "a", "bounds": [0, 0, 10, 10],
        "bones": [{"name": "b"}],
        "movements": [{"name": "m", "duration": 20,
                       "bones": {"b": [{"frame": 5, "x": 10}, {"frame": 10, "x": 20}]}}]})";
    ArmatureData data;
    std::string error, display;
    ASSERT_TRUE(ArmatureReader::parse(json, "", data, error)) << error;
    // Before the first keyframe the bone takes that keyframe's x of 10; it does not tween towards
    // it from the setup pose.
    EXPECT_FLOAT_EQ(sampleBonePose(data, data.movements[0], 0, 0, display).x, 10);
    // Halfway between frames 5 and 10: 10 + (20 - 10) * 2.5 / 5 = 15.
    EXPECT_FLOAT_EQ(sampleBonePose(data, data.movements[0], 0, 7.5f, display).x, 15);
    EXPECT_FLOAT_EQ(sampleBonePose(data, data.movements[0], 0, 20, display).x, 20);
    // The bone names no frame and neither do its keyframes, so there is no picture to report.
    EXPECT_EQ(display, "");
}

// One way to break kValid, given as a text replacement, with the words the error must then
// contain.
struct BrokenCase {
    // Shown in failure messages and turned into the test's name, so it must stay unique among the
    // cases even after punctuation and spaces become underscores.
    const char* what;
    // Text to look for in kValid. An empty string means that `to` replaces the whole file.
    const char* from;
    const char* to;
    // A fragment of the error message, not all of it, so the wording around it may change.
    const char* reason;
};

// Holds no state; it ties the parameter type to the suite so that each BrokenCase runs as a test
// of its own.
class ArmatureReaderRejects : public ::testing::TestWithParam<BrokenCase> {};

// A small valid file; each case breaks one thing in it.
const char* const kValid = R"({"format": "flyfeast-armature", "name": "a", "frameRate": 30, "bounds": [0, 0, 10, 10],
 "sheets": [{"plist": "a.plist", "image": "a.png"}],
 "bones": [{"name": "root", "frame": "r.png"}, {"name": "arm", "parent": "root", "z": 2}],
 "movements": [{"name": "m", "duration": 10, "loop": true,
                "bones": {"arm": [{"frame": 0, "opacity": 10}, {"frame": 10, "rotation": 5}]}}]})";

TEST_P(ArmatureReaderRejects, WithAReason)
{
    const BrokenCase& c = GetParam();
    std::string json = kValid;
    if (c.from[0] != '\0') {
        // Finds the first match, so a pattern that occurs more than once changes the earliest
        // place. The pattern for the name "a" keeps its closing quote and so does not match "arm".
        std::size_t at = json.find(c.from);
        // Guards against a pattern that no longer fits after an edit to kValid; replace() would
        // throw on npos.
        ASSERT_NE(at, std::string::npos) << c.what;
        json.replace(at, std::string(c.from).size(), c.to);
    } else {
        json = c.to;
    }
    ArmatureData data;
    std::string error;
    EXPECT_FALSE(ArmatureReader::parse(json, "", data, error)) << c.what;
    // Checking the reason as well as the refusal shows that the file failed for the fault put into
    // it and not for a side effect of the edit.
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
}

// Most edits keep the text valid JSON so that the reader's own checks are reached. "no bones"
// closes an empty list and moves the old one to an unused key "x". "keyframe past the end" uses
// frame 11 against a duration of 10, while frame 10 itself is allowed in kValid. "keyframes out of
// order" repeats frame 0, so equal frames are refused as well as falling ones.
INSTANTIATE_TEST_SUITE_P(
    BrokenFiles, ArmatureReaderRejects,
    ::testing::Values(
        BrokenCase{"empty", "", "", "not JSON"}, BrokenCase{"truncated", "", R"({"format": "flyfeast-armature", "na)", "not JSON"},
        BrokenCase{"array at the top", "", "[1, 2]", "not an object"},
        BrokenCase{"another format", "flyfeast-armature", "other", "format"},
        BrokenCase{"future version", "\"name\": \"a\"", "\"name\": \"a\", \"version\": 2", "version"},
        BrokenCase{"no name", "\"name\": \"a\",", "", "\"name\" is missing"},
        BrokenCase{"zero frame rate", "\"frameRate\": 30", "\"frameRate\": 0", "frameRate"},
        BrokenCase{"frame rate as text", "\"frameRate\": 30", "\"frameRate\": \"30\"", "not a number"},
        BrokenCase{"huge number", "\"frameRate\": 30", "\"frameRate\": 1e300", "frameRate"},
        BrokenCase{"no bounds", "\"bounds\": [0, 0, 10, 10],", "", "bounds"},
        BrokenCase{"flat bounds", "[0, 0, 10, 10]", "[0, 0, 10, 0]", "positive"},
        BrokenCase{"short bounds", "[0, 0, 10, 10]", "[0, 0, 10]", "4 numbers"},
        BrokenCase{"sheet without image", ", \"image\": \"a.png\"", "", "\"image\" is missing"},
        BrokenCase{"no bones", "\"bones\": [", "\"bones\": [], \"x\": [", "non-empty"},
        BrokenCase{"parent after child", "{\"name\": \"root\", \"frame\": \"r.png\"}, {\"name\": \"arm\", \"parent\": \"root\", \"z\": 2}",
                   "{\"name\": \"arm\", \"parent\": \"root\", \"z\": 2}, {\"name\": \"root\", \"frame\": \"r.png\"}",
                   "not an earlier bone"},
        BrokenCase{"bone named twice", "\"name\": \"arm\"", "\"name\": \"root\"", "twice"},
        BrokenCase{"fractional z", "\"z\": 2", "\"z\": 2.5", "whole number"},
        BrokenCase{"frame name not a string", "\"frame\": \"r.png\"", "\"frame\": 3", "frame name"},
        BrokenCase{"no movements", "\"movements\": [", "\"movements\": [], \"y\": [", "non-empty"},
        BrokenCase{"movement without duration", "\"duration\": 10,", "", "duration"},
        BrokenCase{"zero duration", "\"duration\": 10", "\"duration\": 0", "at least 1"},
        BrokenCase{"loop as a number", "\"loop\": true", "\"loop\": 1", "true or false"},
        BrokenCase{"track of an unknown bone", "\"bones\": {\"arm\"", "\"bones\": {\"leg\"", "no such bone"},
        BrokenCase{"keyframe past the end", "{\"frame\": 10, ", "{\"frame\": 11, ", "outside"},
        BrokenCase{"keyframes out of order", "{\"frame\": 10, ", "{\"frame\": 0, ", "increasing"},
        BrokenCase{"keyframe without time", "{\"frame\": 10, ", "{", "\"frame\" is missing"},
        BrokenCase{"opacity above 255", "\"opacity\": 10", "\"opacity\": 300", "opacity"},
        BrokenCase{"empty track", "[{\"frame\": 0, \"opacity\": 10}, {\"frame\": 10, \"rotation\": 5}]", "[]",
                   "non-empty"},
        BrokenCase{"duplicate key", "\"name\": \"a\",", "\"name\": \"a\", \"name\": \"b\",", "not JSON"}),
    [](const ::testing::TestParamInfo<BrokenCase>& param) {
        std::string n;
        // GoogleTest accepts letters, digits and underscores in a parameter name, so "zero frame
        // rate" becomes "zero_frame_rate". The cast is needed because isalnum() is undefined for
        // negative char values.
        for (const char* p = param.param.what; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return n;
    });

} // namespace
} // namespace engine
