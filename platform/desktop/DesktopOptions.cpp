// Command-line parsing for the desktop executable.
#include "platform/desktop/DesktopOptions.h"

#include <cerrno>
#include <cstdlib>
#include <ostream>

namespace engine {

namespace {

bool parseInt(const std::string& s, int lo, int hi, int& out)
{
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(s.c_str(), &end, 10);
    if (errno != 0 || *end != 0 || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

bool parseSize(const std::string& s, int& w, int& h)
{
    std::size_t x = s.find_first_of("xX");
    if (x == std::string::npos) return false;
    return parseInt(s.substr(0, x), 16, 16384, w) && parseInt(s.substr(x + 1), 16, 16384, h);
}

} // namespace

bool parseDesktopOptions(int argc, const char* const* argv, DesktopOptions& out, std::string& error)
{
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool hasValue = false;
        // Both "--opt value" and "--opt=value".
        std::size_t eq = arg.find('=');
        if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasValue = true;
        }
        auto next = [&](std::string& v) {
            if (hasValue) {
                v = value;
                return true;
            }
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            v = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--help" || arg == "-h") {
            out.help = true;
        } else if (arg == "--data-dir") {
            if (!next(v)) return false;
            if (v.empty()) {
                error = "--data-dir needs a folder";
                return false;
            }
            out.dataDir = v;
        } else if (arg == "--size") {
            if (!next(v)) return false;
            if (!parseSize(v, out.width, out.height)) {
                error = "--size wants WIDTHxHEIGHT in pixels, 16 to 16384 each, not \"" + v + "\"";
                return false;
            }
        } else if (arg == "--screenshot") {
            if (!next(v)) return false;
            if (v.empty()) {
                error = "--screenshot needs a file name";
                return false;
            }
            out.screenshot = v;
        } else if (arg == "--server") {
            if (!next(v)) return false;
            out.server = v;
        } else if (arg == "--level") {
            if (!next(v)) return false;
            if (!parseInt(v, 0, 999, out.level)) {
                error = "--level wants a level number, not \"" + v + "\"";
                return false;
            }
        } else if (arg == "--difficulty") {
            if (!next(v)) return false;
            if (v == "easy") out.difficulty = 0;
            else if (v == "normal") out.difficulty = 1;
            else if (v == "hard") out.difficulty = 2;
            else {
                error = "--difficulty wants easy, normal or hard, not \"" + v + "\"";
                return false;
            }
        } else if (arg == "--challenge") {
            if (!next(v)) return false;
            if (!parseInt(v, 0, 999, out.challenge)) {
                error = "--challenge wants a level number, not \"" + v + "\"";
                return false;
            }
        } else if (arg == "--headless") {
            out.headless = true;
        } else if (arg == "--autopilot") {
            out.autopilot = true;
        } else if (arg == "--revive") {
            out.revive = true;
        } else if (arg == "--map" || arg == "--input" || arg == "--shots" || arg == "--summary") {
            if (!next(v)) return false;
            if (v.empty()) {
                error = arg + " needs a file name";
                return false;
            }
            std::string& field = arg == "--map" ? out.map : arg == "--input" ? out.input : arg == "--shots" ? out.shots
                                                                                                  : out.summary;
            field = v;
        } else if (arg == "--frames") {
            if (!next(v)) return false;
            if (!parseInt(v, 1, 100000000, out.frames)) {
                error = "--frames wants a positive number of frames, not \"" + v + "\"";
                return false;
            }
        } else if (arg == "--shot-every") {
            if (!next(v)) return false;
            if (!parseInt(v, 1, 100000000, out.shotEvery)) {
                error = "--shot-every wants a positive number of frames, not \"" + v + "\"";
                return false;
            }
        } else if (arg == "--seed") {
            if (!next(v)) return false;
            char* end = nullptr;
            errno = 0;
            long seed = v.empty() ? 0 : std::strtol(v.c_str(), &end, 10);
            if (v.empty() || errno != 0 || *end != 0) {
                error = "--seed wants a whole number, not \"" + v + "\"";
                return false;
            }
            out.seed = seed;
            out.hasSeed = true;
        } else {
            error = "unknown option \"" + std::string(argv[i]) + "\"";
            return false;
        }
    }
    if (out.level >= 0 && out.challenge >= 0) {
        error = "--level and --challenge cannot be combined";
        return false;
    }
    if (!out.headless) {
        for (const char* only : {"--map", "--input", "--autopilot", "--revive", "--frames", "--seed", "--shots", "--shot-every",
                                 "--summary"}) {
            for (int i = 1; i < argc; ++i) {
                std::string a = argv[i];
                if (a == only || a.rfind(std::string(only) + "=", 0) == 0) {
                    error = std::string(only) + " belongs to a --headless run";
                    return false;
                }
            }
        }
    }
    if (out.revive && !out.autopilot) {
        error = "--revive is for the --autopilot";
        return false;
    }
    if (!out.shots.empty() && out.shotEvery == 0) out.shotEvery = 60;
    if (out.shotEvery > 0 && out.shots.empty()) {
        error = "--shot-every needs --shots DIR";
        return false;
    }
    return true;
}

void printDesktopUsage(std::ostream& out, const char* program)
{
    out << "usage: " << program
        << " [--data-dir D] [--size WxH] [--screenshot FILE] [--server URL]\n"
           "       [--level N --difficulty easy|normal|hard | --challenge N]\n"
           "       " << program << " --headless [--level N --difficulty D | --challenge N] [--map FILE]\n"
           "       [--input FILE | --autopilot [--revive]] [--frames N] [--seed S] [--shots DIR --shot-every K] [--summary FILE] [--data-dir D]\n"
           "With no --level or --challenge the game starts easy level 1.\n"
           "  --data-dir D       writable folder (default $XDG_DATA_HOME/flyfeast)\n"
           "  --size WxH         window size in pixels (default 1280x768)\n"
           "  --screenshot FILE  render the first frames offscreen, save FILE (.png or .jpg), exit\n"
           "  --server URL       game server base URL\n"
           "  --level N          start at level N (0 to 9) with --difficulty (default easy)\n"
           "  --challenge N      start at challenge level N\n"
           "  --headless         play with no window or sound at a fixed 1/60 s step, at full speed\n"
           "  --map FILE         play this map file instead of the level's own\n"
           "  --input FILE       recorded input: lines \"FRAME down|move|up X Y\", \"FRAME back|menu\", # comments\n"
           "  --autopilot        let the built-in player fly: it eats, dodges and plays to the end\n"
           "  --revive           the autopilot takes the free revives, then gives up\n"
           "  --frames N         stop after N frames (default: the end of the run, at most 200 s of play)\n"
           "  --seed S           seed of the random draws\n"
           "  --shots DIR        save an offscreen PNG every --shot-every K frames (default 60) into DIR\n"
           "  --summary FILE     write the JSON summary here (default standard output)\n";
}

} // namespace engine
