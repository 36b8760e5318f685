// The recorded-input reader.
#include "platform/desktop/InputScript.h"

#include "platform/desktop/KeyControls.h"

#include <SDL.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace engine {

namespace {

// Accepts a word only when the whole of it is a decimal number: "12" gives 12, while "12x" and
// "12.5" stop strtol before the terminator and are refused. `out` is written even on failure, so
// look at it only after true.
bool toInt(const std::string& s, long& out)
{
    char* end = nullptr;
    // strtol sets errno when a number overflows but doesn't clear it on success, so a stale value
    // would make a good number fail.
    errno = 0;
    out = std::strtol(s.c_str(), &end, 10);
    return !s.empty() && errno == 0 && *end == 0;
}

// Works as toInt does, with one more test: strtof also reads "nan" and "inf", which isfinite turns
// away before they can become coordinates.
bool toFloat(const std::string& s, float& out)
{
    char* end = nullptr;
    errno = 0;
    out = std::strtof(s.c_str(), &end);
    return !s.empty() && errno == 0 && *end == 0 && std::isfinite(out);
}

// A row of either table below. `code` is an SDL key code in kKeys and a KeyControls::PadButton in
// kPadButtons, so the event's kind decides how to read it.
struct Named {
    const char* name;
    int code;
    bool shift;
};

// Names match exactly, in lower case. They can't contain spaces, because a line is split on
// whitespace first; that is why "shift+tab" is a single word.
const Named kKeys[] = {
    {"left", SDLK_LEFT, false},   {"right", SDLK_RIGHT, false},   {"up", SDLK_UP, false},
    {"down", SDLK_DOWN, false},   {"w", SDLK_w, false},           {"a", SDLK_a, false},
    {"s", SDLK_s, false},         {"d", SDLK_d, false},           {"tab", SDLK_TAB, false},
    {"shift+tab", SDLK_TAB, true}, {"return", SDLK_RETURN, false}, {"space", SDLK_SPACE, false},
    {"escape", SDLK_ESCAPE, false}, {"backspace", SDLK_BACKSPACE, false}, {"f1", SDLK_F1, false},
};

using Pad = KeyControls::PadButton;
const Named kPadButtons[] = {
    {"a", static_cast<int>(Pad::A), false},       {"b", static_cast<int>(Pad::B), false},
    {"start", static_cast<int>(Pad::Start), false}, {"up", static_cast<int>(Pad::Up), false},
    {"down", static_cast<int>(Pad::Down), false}, {"left", static_cast<int>(Pad::Left), false},
    {"right", static_cast<int>(Pad::Right), false},
};

// Touches the event only on a match. The table is taken by reference so that its length comes with
// it.
template <std::size_t N>
bool lookUp(const Named (&table)[N], const std::string& name, InputEvent& e)
{
    for (const Named& n : table) {
        if (name == n.name) {
            e.code = n.code;
            e.shift = n.shift;
            return true;
        }
    }
    return false;
}

// Joins the names as "left, right, up", so the error messages follow the table when a row is
// added.
template <std::size_t N>
std::string namesOf(const Named (&table)[N])
{
    std::string all;
    for (const Named& n : table) all += (all.empty() ? "" : ", ") + std::string(n.name);
    return all;
}

} // namespace

// Events are appended to `out`, which isn't cleared first. After a failure it still holds the
// events read before the bad line.
bool readInputScript(std::istream& in, std::vector<InputEvent>& out, std::string& error)
{
    std::string line;
    int number = 0;
    int lastFrame = 0;
    // Sees `number` by reference, so it names the line being read. It returns false so that a
    // caller can report and leave in one statement.
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        ++number;
        // The comment goes before the split, so "12 back # pause" leaves two words and passes the
        // exact count below. A '#' inside a name cuts it too.
        std::size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        if (w.empty()) continue;
        long frame = 0;
        // The upper bound also guarantees that the cast to int further down loses nothing.
        if (!toInt(w[0], frame) || frame < 0 || frame > 100000000) {
            return fail("\"" + w[0] + "\" is not a frame number");
        }
        // Equal frames pass, so one frame can have several events, kept in file order.
        if (frame < lastFrame) return fail("frame " + w[0] + " comes before frame " + std::to_string(lastFrame));
        if (w.size() < 2) return fail("an event is missing after the frame number");
        InputEvent e;
        e.frame = static_cast<int>(frame);
        // Blank and comment lines were counted too, so this matches what an editor shows.
        e.line = number;
        const std::string& kind = w[1];
        if (kind == "down" || kind == "move" || kind == "up") {
            e.kind = kind == "down"   ? InputEvent::Kind::Down
                     : kind == "move" ? InputEvent::Kind::Move
                                      : InputEvent::Kind::Up;
            // The word count is exact in each branch, so a stray extra word is an error instead of
            // being ignored.
            if (w.size() != 4) return fail(kind + " wants X and Y");
            if (!toFloat(w[2], e.x) || !toFloat(w[3], e.y)) return fail("X and Y must be numbers");
        } else if (kind == "back" || kind == "menu") {
            e.kind = kind == "back" ? InputEvent::Kind::Back : InputEvent::Kind::Menu;
            if (w.size() != 2) return fail(kind + " takes nothing after it");
        } else if (kind == "tap" || kind == "wait") {
            e.kind = kind == "tap" ? InputEvent::Kind::Tap : InputEvent::Kind::Wait;
            if (w.size() != 3) return fail(kind + " wants one widget name");
            e.widget = w[2];
        } else if (kind == "keydown" || kind == "keyup") {
            e.kind = kind == "keydown" ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
            if (w.size() != 3) return fail(kind + " wants one key");
            if (!lookUp(kKeys, w[2], e)) return fail("unknown key \"" + w[2] + "\" (" + namesOf(kKeys) + ")");
        } else if (kind == "paddown" || kind == "padup") {
            e.kind = kind == "paddown" ? InputEvent::Kind::PadDown : InputEvent::Kind::PadUp;
            if (w.size() != 3) return fail(kind + " wants one button");
            if (!lookUp(kPadButtons, w[2], e))
                return fail("unknown pad button \"" + w[2] + "\" (" + namesOf(kPadButtons) + ")");
        } else if (kind == "stick") {
            e.kind = InputEvent::Kind::Stick;
            if (w.size() != 4) return fail("stick wants X and Y");
            // toFloat has refused NaN by now; it would slip through these comparisons, since NaN >
            // 1 is false.
            if (!toFloat(w[2], e.x) || !toFloat(w[3], e.y) || std::fabs(e.x) > 1 || std::fabs(e.y) > 1)
                return fail("stick X and Y must be numbers from -1 to 1");
        } else {
            return fail("unknown event \"" + kind +
                        "\" (down, move, up, back, menu, tap, wait, keydown, keyup, paddown, padup or stick)");
        }
        // Moves on only after the line has passed every check.
        lastFrame = e.frame;
        out.push_back(e);
    }
    return true;
}

bool readInputScriptFile(const std::string& path, std::vector<InputEvent>& out, std::string& error)
{
    std::ifstream in(path);
    if (!in) {
        error = "cannot open \"" + path + "\"";
        return false;
    }
    if (!readInputScript(in, out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

} // namespace engine
