// The recorded-input reader.
#include "platform/desktop/InputScript.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace engine {

namespace {

bool toInt(const std::string& s, long& out)
{
    char* end = nullptr;
    errno = 0;
    out = std::strtol(s.c_str(), &end, 10);
    return !s.empty() && errno == 0 && *end == 0;
}

bool toFloat(const std::string& s, float& out)
{
    char* end = nullptr;
    errno = 0;
    out = std::strtof(s.c_str(), &end);
    return !s.empty() && errno == 0 && *end == 0 && std::isfinite(out);
}

} // namespace

bool readInputScript(std::istream& in, std::vector<InputEvent>& out, std::string& error)
{
    std::string line;
    int number = 0;
    int lastFrame = 0;
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        ++number;
        std::size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        if (w.empty()) continue;
        long frame = 0;
        if (!toInt(w[0], frame) || frame < 0 || frame > 100000000) {
            return fail("\"" + w[0] + "\" is not a frame number");
        }
        if (frame < lastFrame) return fail("frame " + w[0] + " comes before frame " + std::to_string(lastFrame));
        if (w.size() < 2) return fail("an event is missing after the frame number");
        InputEvent e;
        e.frame = static_cast<int>(frame);
        e.line = number;
        const std::string& kind = w[1];
        if (kind == "down" || kind == "move" || kind == "up") {
            e.kind = kind == "down"   ? InputEvent::Kind::Down
                     : kind == "move" ? InputEvent::Kind::Move
                                      : InputEvent::Kind::Up;
            if (w.size() != 4) return fail(kind + " wants X and Y");
            if (!toFloat(w[2], e.x) || !toFloat(w[3], e.y)) return fail("X and Y must be numbers");
        } else if (kind == "back" || kind == "menu") {
            e.kind = kind == "back" ? InputEvent::Kind::Back : InputEvent::Kind::Menu;
            if (w.size() != 2) return fail(kind + " takes nothing after it");
        } else if (kind == "tap" || kind == "wait") {
            e.kind = kind == "tap" ? InputEvent::Kind::Tap : InputEvent::Kind::Wait;
            if (w.size() != 3) return fail(kind + " wants one widget name");
            e.widget = w[2];
        } else {
            return fail("unknown event \"" + kind + "\" (down, move, up, back, menu, tap or wait)");
        }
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
