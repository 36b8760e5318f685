// Command-line parsing for the desktop executable.
#include "platform/desktop/DesktopOptions.h"

#include <cerrno>
#include <cstdlib>
#include <ostream>

namespace engine {

namespace {

// Reads all of s as a decimal number from lo to hi, both ends included. out is written only on
// success, so a refused value leaves the field's earlier content in place.
bool parseInt(const std::string& s, int lo, int hi, int& out)
{
    // strtol on an empty string returns 0 with end on the terminator, which would pass as a valid
    // 0 wherever lo allows it, as for --level.
    if (s.empty()) return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old error would
    // otherwise look like a failure here.
    errno = 0;
    long v = std::strtol(s.c_str(), &end, 10);
    // end must have reached the terminator, so "12a" fails. The range is tested on the long,
    // before the cast, so the narrowing to int cannot change the number.
    if (errno != 0 || *end != 0 || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

// Splits at the first x of either case and lets parseInt judge both halves: "1280x768" gives 1280
// and 768, while "800x600x2" fails because "600x2" is no number. w may already be written when the
// height is refused.
bool parseSize(const std::string& s, int& w, int& h)
{
    std::size_t x = s.find_first_of("xX");
    if (x == std::string::npos) return false;
    return parseInt(s.substr(0, x), 16, 16384, w) && parseInt(s.substr(x + 1), 16, 16384, h);
}

} // namespace

namespace {

// What one option does with its value (empty for a flag); false with a message for a bad value.
using Apply = bool (*)(const std::string& value, DesktopOptions& out, std::string& error);

// One row of the option table. The parser reads takesValue before calling apply, to decide whether
// the next argument belongs to this option; headlessOnly is only noted, and judged once the whole
// line is read.
struct OptionSpec {
    const char* name;
    bool takesValue;
    bool headlessOnly;
    Apply apply;
};

// Returns false in every case, so a setter can end with "parsed || refuse(...)" and set the
// message only when parsing failed.
bool refuse(std::string& error, const std::string& why)
{
    error = why;
    return false;
}

// The lower bound of 1 keeps 0 and -1 out of the frame fields, where they stand for "not given";
// the upper bound fits an int.
bool setPositive(const char* name, const std::string& v, int& field, std::string& error)
{
    return parseInt(v, 1, 100000000, field) ||
           refuse(error, std::string(name) + " wants a positive number of frames, not \"" + v + "\"");
}

// Refuses an empty value, as "--map=" gives, because an empty field means the option was not used.
// Whether the file exists is not looked at here.
bool setFile(const char* name, const std::string& v, std::string& field, std::string& error)
{
    if (v.empty()) return refuse(error, std::string(name) + " needs a file name");
    field = v;
    return true;
}

// Takes any whole number a long can hold, negative ones too. hasSeed is needed because 0 is a
// valid seed as well as the field's default.
bool setSeed(const std::string& v, DesktopOptions& o, std::string& error)
{
    char* end = nullptr;
    errno = 0;
    // For an empty value strtol is skipped and end stays null; the next line tests v.empty()
    // first, so the null pointer is not read.
    long seed = v.empty() ? 0 : std::strtol(v.c_str(), &end, 10);
    if (v.empty() || errno != 0 || *end != 0) return refuse(error, "--seed wants a whole number, not \"" + v + "\"");
    o.seed = seed;
    o.hasSeed = true;
    return true;
}

// The index in names is the stored number, so "hard" stores 2. prepareGame casts it to EDIFFICULTY
// and checkRunMap compares it with 1 and 2, so the order of the names must stay.
bool setDifficulty(const std::string& v, DesktopOptions& o, std::string& error)
{
    const char* names[] = {"easy", "normal", "hard"};
    for (int i = 0; i < 3; ++i) {
        if (v == names[i]) {
            o.difficulty = i;
            return true;
        }
    }
    return refuse(error, "--difficulty wants easy, normal or hard, not \"" + v + "\"");
}

// The flag rows return the assignment itself, which is true and so doubles as success. A new
// option needs its row here and its line in printDesktopUsage.
const OptionSpec kOptions[] = {
    {"--help", false, false, [](const std::string&, DesktopOptions& o, std::string&) { return o.help = true; }},
    {"-h", false, false, [](const std::string&, DesktopOptions& o, std::string&) { return o.help = true; }},
    {"--data-dir", true, false,
     [](const std::string& v, DesktopOptions& o, std::string& e) {
         if (v.empty()) return refuse(e, "--data-dir needs a folder");
         o.dataDir = v;
         return true;
     }},
    {"--size", true, false,
     [](const std::string& v, DesktopOptions& o, std::string& e) {
         // Set even when the numbers equal the defaults, so --size 1280x768 still counts as a size
         // asked for.
         o.sizeGiven = true;
         return parseSize(v, o.width, o.height) ||
                refuse(e, "--size wants WIDTHxHEIGHT in pixels, 16 to 16384 each, not \"" + v + "\"");
     }},
    {"--screenshot", true, false,
     [](const std::string& v, DesktopOptions& o, std::string& e) {
         return setFile("--screenshot", v, o.screenshot, e);
     }},
    {"--renderer", true, false,
     [](const std::string& v, DesktopOptions& o, std::string& e) {
         if (v != "gl" && v != "sdl") return refuse(e, "--renderer wants gl or sdl, not \"" + v + "\"");
         o.glRenderer = v == "gl";
         // glRenderer is true by default, so this flag is what lets checkCombinations refuse a
         // typed "gl" in a headless run without refusing every headless run.
         o.rendererGiven = true;
         return true;
     }},
    {"--lang", true, false,
     [](const std::string& v, DesktopOptions& o, std::string& e) {
         o.language = v;
         // An empty value is refused too, which keeps an empty language meaning "not asked for".
         return v == "en" || v == "zh" || refuse(e, "--lang wants en or zh, not \"" + v + "\"");
     }},
    {"--turned-levels", true, false,
     [](const std::string& v, DesktopOptions& o, std::string& e) {
         if (v != "upright" && v != "sideways")
             return refuse(e, "--turned-levels wants upright or sideways, not \"" + v + "\"");
         o.turnedUpright = v == "upright";
         return true;
     }},
    {"--server", true, false,
     [](const std::string& v, DesktopOptions& o, std::string& e) {
         o.server = v;
         // rfind with position 0 matches only at the start of the string, so this is a prefix
         // test; the case must match.
         return v.rfind("http://", 0) == 0 || v.rfind("https://", 0) == 0 ||
                refuse(e, "--server wants the game server's http:// or https:// base URL, not \"" + v + "\"");
     }},
    {"--level", true, false,
     [](const std::string& v, DesktopOptions& o, std::string& e) {
         // Level 0 is accepted, and -1 cannot be typed, so it stays free to mean "none". Whether
         // the level has a map is found out later, in checkRunMap.
         return parseInt(v, 0, 999, o.level) || refuse(e, "--level wants a level number, not \"" + v + "\"");
     }},
    {"--difficulty", true, false, setDifficulty},
    {"--challenge", true, false,
     [](const std::string& v, DesktopOptions& o, std::string& e) {
         return parseInt(v, 0, 999, o.challenge) || refuse(e, "--challenge wants a level number, not \"" + v + "\"");
     }},
    {"--headless", false, false, [](const std::string&, DesktopOptions& o, std::string&) { return o.headless = true; }},
    {"--autopilot", false, true,
     [](const std::string&, DesktopOptions& o, std::string&) { return o.autopilot = true; }},
    {"--revive", false, true, [](const std::string&, DesktopOptions& o, std::string&) { return o.revive = true; }},
    {"--map", true, true,
     [](const std::string& v, DesktopOptions& o, std::string& e) { return setFile("--map", v, o.map, e); }},
    {"--input", true, true,
     [](const std::string& v, DesktopOptions& o, std::string& e) { return setFile("--input", v, o.input, e); }},
    {"--record", true, true,
     [](const std::string& v, DesktopOptions& o, std::string& e) { return setFile("--record", v, o.record, e); }},
    {"--shots", true, true,
     [](const std::string& v, DesktopOptions& o, std::string& e) { return setFile("--shots", v, o.shots, e); }},
    {"--summary", true, true,
     [](const std::string& v, DesktopOptions& o, std::string& e) { return setFile("--summary", v, o.summary, e); }},
    {"--frames", true, true,
     [](const std::string& v, DesktopOptions& o, std::string& e) { return setPositive("--frames", v, o.frames, e); }},
    {"--shot-every", true, true,
     [](const std::string& v, DesktopOptions& o, std::string& e) {
         return setPositive("--shot-every", v, o.shotEvery, e);
     }},
    {"--seed", true, true, setSeed},
};

// Matches the full name only, with no abbreviations. The result points into the static table, or
// is null for an unknown name.
const OptionSpec* findOption(const std::string& name)
{
    for (const OptionSpec& spec : kOptions)
        if (name == spec.name) return &spec;
    return nullptr;
}

// Options that only make sense together, or not at all together.
bool checkCombinations(DesktopOptions& out, const std::string& firstHeadlessOnly, std::string& error)
{
    // Both start at -1, so "--level 0 --challenge 0" counts as both given.
    if (out.level >= 0 && out.challenge >= 0) return refuse(error, "--level and --challenge cannot be combined");
    if (!out.headless && !firstHeadlessOnly.empty())
        return refuse(error, firstHeadlessOnly + " belongs to a --headless run");
    // Offscreen pictures stay on the software renderer, the one the tests check them against.
    if (out.rendererGiven && out.glRenderer && (out.headless || !out.screenshot.empty()))
        return refuse(error, "--renderer gl is for the window; --headless and --screenshot draw in software");
    if (out.revive && !out.autopilot) return refuse(error, "--revive is for the --autopilot");
    if (!out.record.empty() && !out.autopilot) return refuse(error, "--record writes the --autopilot's touches");
    // shotEvery is 0 only when --shot-every was not given. This has to come before the next check,
    // which takes any value above 0 without a folder as a mistake.
    if (!out.shots.empty() && out.shotEvery == 0) out.shotEvery = 60;
    if (out.shotEvery > 0 && out.shots.empty()) return refuse(error, "--shot-every needs --shots DIR");
    return true;
}

} // namespace

// Stops at the first bad argument, with out holding whatever was set before it. A repeated option
// overwrites the earlier value. Combinations are checked after the loop, so "--seed 5 --headless"
// works in either order.
bool parseDesktopOptions(int argc, const char* const* argv, DesktopOptions& out, std::string& error)
{
    std::string firstHeadlessOnly;
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        std::string value;
        // Both "--opt value" and "--opt=value".
        std::size_t eq = name.find('=');
        // Only names beginning with "--" are split, and at the first '=', so "--map=a=b.tmx" gives
        // the value "a=b.tmx", while "-h=x" stays whole and is unknown.
        bool inline_ = name.rfind("--", 0) == 0 && eq != std::string::npos;
        if (inline_) {
            value = name.substr(eq + 1);
            name.erase(eq);
        }
        const OptionSpec* spec = findOption(name);
        if (!spec) return refuse(error, "unknown option \"" + std::string(argv[i]) + "\"");
        if (!spec->takesValue && inline_) return refuse(error, name + " takes no value");
        if (spec->takesValue && !inline_) {
            if (i + 1 >= argc) return refuse(error, name + " needs a value");
            // The next argument is taken whatever it begins with, which lets "--seed -5" work;
            // advancing i keeps it from being read as an option.
            value = argv[++i];
        }
        if (!spec->apply(value, out, error)) return false;
        // Keeps the first such option for the error message; by now name has lost any "=value"
        // part.
        if (spec->headlessOnly && firstHeadlessOnly.empty()) firstHeadlessOnly = name;
    }
    return checkCombinations(out, firstHeadlessOnly, error);
}

// The defaults quoted in this text, such as 1280x768 and 60 frames, are typed by hand and must
// follow DesktopOptions and checkCombinations.
void printDesktopUsage(std::ostream& out, const char* program)
{
    out << "usage: " << program
        << " [--data-dir D] [--size WxH] [--renderer gl|sdl] [--turned-levels upright|sideways]\n"
           "       [--screenshot FILE] [--server URL] [--lang en|zh]\n"
           "       [--level N --difficulty easy|normal|hard | --challenge N]\n"
           "       "
        << program
        << " --headless [--level N --difficulty D | --challenge N] [--map FILE]\n"
           "       [--input FILE | --autopilot [--revive] [--record FILE]] [--frames N] [--seed S] [--shots DIR --shot-every K] "
           "[--summary FILE] [--data-dir D] [--lang en|zh]\n"
           "With no --level or --challenge the game starts easy level 1.\n"
           "  --data-dir D       writable folder (default $XDG_DATA_HOME/flyfeast)\n"
           "  --size WxH         window size in pixels (default 1280x768)\n"
           "  --renderer gl|sdl  draw the window through GL ES 2 or SDL's renderer (default gl)\n"
           "  --turned-levels upright|sideways  show the levels played with the phone turned as the\n"
           "                     phone shows them, turned back and pillarboxed (default), or as they are\n"
           "  --screenshot FILE  render the first frames offscreen, save FILE (.png or .jpg), exit\n"
           "  --server URL       game server base URL\n"
           "  --lang en|zh       show the game in English or Chinese and keep that choice (default: the\n"
           "                     choice kept; on a first start LC_ALL/LC_MESSAGES/LANG, zh* Chinese, others\n"
           "                     English, none or C Chinese)\n"
           "  --level N          start at level N (0 to 9) with --difficulty (default easy)\n"
           "  --challenge N      start at challenge level N\n"
           "  --headless         play with no window or sound at a fixed 1/60 s step, at full speed\n"
           "  --map FILE         play this map file instead of the level's own\n"
           "  --input FILE       recorded input: lines \"FRAME down|move|up X Y\", \"FRAME back|menu\",\n"
           "                     \"FRAME tap|wait WIDGET\", \"FRAME keydown|keyup KEY\", \"FRAME paddown|padup BUTTON\",\n"
           "                     \"FRAME stick X Y\", # comments\n"
           "  --autopilot        let the built-in player fly: it eats, dodges and plays to the end\n"
           "  --revive           the autopilot takes the free revives, then gives up\n"
           "  --record FILE      write the autopilot's touches to FILE as input for --input\n"
           "  --frames N         stop after N frames (default: the end of the run, at most 200 s of play)\n"
           "  --seed S           seed of the random draws\n"
           "  --shots DIR        save an offscreen PNG every --shot-every K frames (default 60) into DIR\n"
           "  --summary FILE     write the JSON summary here (default standard output)\n"
           "The game's assets are looked for beside the program; FLYFEAST_ASSETS=DIR names the folder.\n"
           "Exit codes: 0 played, 1 something named could not be used (the reason is printed),\n"
           "2 a bad command line.\n";
}

} // namespace engine
