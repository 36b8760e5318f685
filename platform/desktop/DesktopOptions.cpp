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
        } else {
            error = "unknown option \"" + std::string(argv[i]) + "\"";
            return false;
        }
    }
    if (out.level >= 0 && out.challenge >= 0) {
        error = "--level and --challenge cannot be combined";
        return false;
    }
    return true;
}

void printDesktopUsage(std::ostream& out, const char* program)
{
    out << "usage: " << program
        << " [--data-dir D] [--size WxH] [--screenshot FILE] [--server URL]\n"
           "       [--level N --difficulty easy|normal|hard | --challenge N]\n"
           "  --data-dir D       writable folder (default $XDG_DATA_HOME/flyfeast)\n"
           "  --size WxH         window size in pixels (default 1280x768)\n"
           "  --screenshot FILE  render the first frames offscreen, save FILE (.png or .jpg), exit\n"
           "  --server URL       game server base URL\n"
           "  --level N          start at level N with --difficulty\n"
           "  --challenge N      start at challenge level N\n";
}

} // namespace engine
