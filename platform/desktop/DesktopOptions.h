// The desktop executable's command line.
#pragma once

#include <iosfwd>
#include <string>

namespace engine {

/// What the command line asked for; the game reads the level and server choices later.
struct DesktopOptions {
    /// The writable folder; empty means the default under $XDG_DATA_HOME.
    std::string dataDir;
    /// Window size in pixels.
    int width = 1280;
    int height = 768;
    /// --size was given (else a window takes the size it had when the game last closed).
    bool sizeGiven = false;
    /// Render a few frames offscreen, save them here and exit; empty for a normal run.
    std::string screenshot;
    /// The language asked for ("en" or "zh"); empty keeps the stored choice (or the locale's on a first start).
    std::string language;
    /// The game server's base URL; empty for the built-in default.
    std::string server;
    /// A level to start at once (-1: none, which starts easy level 1) and its difficulty (0 easy, 1 normal, 2 hard).
    int level = -1;
    int difficulty = 0;
    /// A challenge level to start at once (-1: none).
    int challenge = -1;
    /// Play with no window and no sound, at full speed, from a recorded input file.
    bool headless = false;
    /// A map file played instead of the one the mode selects; empty for the mode's map.
    std::string map;
    /// The recorded input of a headless run; empty for no input.
    std::string input;
    /// A headless run flown by the autopilot (the input file may still add keys).
    bool autopilot = false;
    /// Where the autopilot's touches are written as recorded input, to be played again with --input; empty for none.
    std::string record;
    /// The autopilot takes the free revives the game offers (and gives up when only paid ones are left).
    bool revive = false;
    /// Frames a headless run plays at most (-1: until the run ends, or 3 minutes and a margin).
    int frames = -1;
    /// Seed of the random draws, when one is given.
    bool hasSeed = false;
    long seed = 0;
    /// Folder for offscreen PNGs every `shotEvery` frames; empty for none.
    std::string shots;
    int shotEvery = 0;
    /// Where the headless run's JSON summary goes; empty for standard output.
    std::string summary;
    /// The window's renderer: true for GL ES 2 (or GL 2.1; SDL's renderer when neither can be had),
    /// false for SDL's own renderer. Screenshots and headless runs always draw in software.
    bool glRenderer = true;
    /// --renderer was given.
    bool rendererGiven = false;
    /// Turned levels (played with the phone turned) shown turned back upright and pillarboxed, as the
    /// phone player sees them; false shows the frame as it is, its HUD sideways.
    bool turnedUpright = true;
    /// --help was given.
    bool help = false;
};

/// Parses argv; false with a message in `error` for an unknown option or a bad value.
bool parseDesktopOptions(int argc, const char* const* argv, DesktopOptions& out, std::string& error);

/// Writes the usage text.
void printDesktopUsage(std::ostream& out, const char* program);

} // namespace engine
