// The desktop host: its command line, the headless screenshot binary, and SDL events reaching the game.
#include "platform/desktop/DesktopHost.h"

#include "engine/base/Log.h"
#include "engine/input/TextInput.h"
#include "engine/ui/Button.h"
#include "engine/ui/UILayer.h"
#include "engine/input/Touch.h"
#include "engine/scene/Application.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/testing/Harness.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <array>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace engine {
namespace {

// Puts a program name in slot 0, as a real argv has, so the tests list just the options. The list
// is taken by value because it is changed here.
bool parse(std::vector<const char*> args, DesktopOptions& out, std::string& error)
{
    args.insert(args.begin(), "flyfeast");
    return parseDesktopOptions(static_cast<int>(args.size()), args.data(), out, error);
}

// Goes through accepted options, the defaults of those left out, and then a table of command lines
// that must be refused with a reason.
TEST(DesktopOptionsTest, AcceptsEveryOptionAndRefusesTheRest)
{
    DesktopOptions o;
    std::string error;
    ASSERT_TRUE(parse({"--data-dir", "/tmp/d", "--size", "1920x1080", "--server",
                       "http://127.0.0.1:8080/gameserver/userc/", "--level", "3", "--difficulty", "hard"},
                      o, error))
        << error;
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.width, 1920);
    EXPECT_EQ(o.height, 1080);
    EXPECT_EQ(o.server, "http://127.0.0.1:8080/gameserver/userc/");
    EXPECT_EQ(o.level, 3);
    // Difficulty is kept as a number: "hard" is 2 here, and 0 is easy, as the default below shows.
    EXPECT_EQ(o.difficulty, 2);
    DesktopOptions d;
    // The --name=value form has to work like the two-word form. The fields not named here show the
    // defaults.
    ASSERT_TRUE(parse({"--challenge=4", "--screenshot=x.jpg"}, d, error)) << error;
    EXPECT_EQ(d.challenge, 4);
    EXPECT_EQ(d.screenshot, "x.jpg");
    EXPECT_EQ(d.width, 1280);
    EXPECT_EQ(d.height, 768);
    // -1 means that no level was named. 0 could not say that, because "--level 0" gets through the
    // parser and is refused later, when the game looks for the level.
    EXPECT_EQ(d.level, -1);
    EXPECT_EQ(d.difficulty, 0) << "easy unless told";
    EXPECT_TRUE(d.glRenderer) << "the window draws through GL unless told";
    EXPECT_EQ(d.language, "") << "the stored choice (or the locale's) unless told";
    for (const char* lang : {"en", "zh"}) {
        DesktopOptions l;
        ASSERT_TRUE(parse({"--lang", lang}, l, error)) << error;
        EXPECT_EQ(l.language, lang);
    }
    EXPECT_TRUE(d.turnedUpright) << "turned levels are turned back unless told";
    // Both words are tried, since "upright" alone would also pass if the option were ignored and
    // the default kept.
    for (auto [value, upright] : {std::pair{"sideways", false}, std::pair{"upright", true}}) {
        DesktopOptions x;
        ASSERT_TRUE(parse({"--turned-levels", value}, x, error)) << error;
        EXPECT_EQ(x.turnedUpright, upright) << value;
    }

    // The last row passes because it names the renderer that headless runs use; the same line with
    // "gl" is in the refused list below.
    const struct {
        std::vector<const char*> args;
        bool gl;
    } renderers[] = {
        {{"--renderer", "sdl"}, false},
        {{"--renderer=gl"}, true},
        {{"--renderer", "sdl", "--headless"}, false},  // what headless runs draw with anyway
    };
    for (const auto& r : renderers) {
        DesktopOptions x;
        ASSERT_TRUE(parse(r.args, x, error)) << error;
        EXPECT_EQ(x.glRenderer, r.gl) << r.args[0] << " " << (r.args.size() > 1 ? r.args[1] : "");
    }

    DesktopOptions hl;
    // "--seed -42" shows that a value may begin with a dash without being taken for another
    // option.
    ASSERT_TRUE(parse({"--headless", "--map", "a.tmx", "--input=in.txt", "--frames", "600", "--seed", "-42",
                       "--shots", "out", "--summary", "s.json"},
                      hl, error))
        << error;
    EXPECT_TRUE(hl.headless);
    EXPECT_EQ(hl.map, "a.tmx");
    EXPECT_EQ(hl.input, "in.txt");
    EXPECT_EQ(hl.frames, 600);
    // A separate flag tells a given seed from none, because negative numbers are valid seeds and
    // no value is free to mean "not set".
    EXPECT_TRUE(hl.hasSeed);
    EXPECT_EQ(hl.seed, -42);
    EXPECT_EQ(hl.shots, "out");
    EXPECT_EQ(hl.shotEvery, 60) << "a shot a second unless told";
    EXPECT_EQ(hl.summary, "s.json");

    // Refused for different reasons: unknown names, missing or empty values, malformed or
    // out-of-range numbers, and options that do not go together. "--map a.tmx" alone fails for
    // want of --headless, as the same pair passes above with it.
    const std::vector<std::vector<const char*>> bad = {
        {"--bogus"},           {"extra"},           {"--size"},         {"--size", "1280"},
        {"--size", "0x768"},   {"--size", "axb"},   {"--size", "99999x10"}, {"--level", "-2"},
        {"--level", "3x"},     {"--difficulty", "nightmare"}, {"--data-dir", ""}, {"--screenshot"},
        {"--level", "1", "--challenge", "2"},
        {"--map", "a.tmx"},    {"--frames=10"},     {"--headless", "--frames", "0"},
        {"--headless", "--seed", "x"}, {"--headless", "--shot-every", "5"}, {"--headless", "--map", ""},
        {"--renderer"},        {"--renderer", "vulkan"}, {"--renderer", "gl", "--headless"},
        {"--screenshot", "x.png", "--renderer", "gl"},
        {"--lang"},            {"--lang", "fr"},    {"--lang", "EN"},
        {"--turned-levels"},   {"--turned-levels", "left"},
    };
    for (const auto& args : bad) {
        DesktopOptions x;
        // Each case starts with an empty reason, so a text left by an earlier refusal cannot
        // satisfy the check.
        std::string why;
        EXPECT_FALSE(parse(args, x, why)) << args[0];
        EXPECT_FALSE(why.empty()) << args[0];
    }
}

// Runs the real executable with no display; returns its exit code and fills `err` with its stderr.
int runFlyfeast(const std::string& args, const std::string& errFile, std::string& err, const std::string& env = "")
{
    // The display variables are removed first, so the result does not depend on the desktop the
    // tests run on; `env` comes after them, so a caller's own settings still count. The line goes
    // through a shell, which splits `args` at spaces: paths with spaces would need quoting.
    std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + env + " " FLYFEAST_BINARY " " + args +
                      " 2>" + errFile;
    int status = std::system(cmd.c_str());
    std::ifstream in(errFile);
    std::stringstream ss;
    ss << in.rdbuf();
    err = ss.str();
    // std::system returns a wait status, from which the exit code must be unpacked. -1 stands for
    // a command that did not exit normally.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A saved picture's pixels as RGB; empty when it cannot be read.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::array<int, 3>> rgb;
    // Pixels lie row by row from the top: in a picture 640 wide, (2, 180) is entry 180 * 640 + 2 =
    // 115202. There is no range check, so callers make sure first that the picture is not empty.
    std::array<int, 3> at(int x, int y) const { return rgb[static_cast<std::size_t>(y * width + x)]; }
    // Brightness as one number, from 0 for black to 765 for white.
    int sum(int x, int y) const
    {
        std::array<int, 3> c = at(x, y);
        return c[0] + c[1] + c[2];
    }
};

Picture readPicture(const std::string& path)
{
    Picture p;
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (!raw) return p;
    // Files may hold palette, 24-bit or other layouts. Converting to four bytes a pixel lets the
    // loop below read each one as a Uint32.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    p.width = s->w;
    p.height = s->h;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            Uint8 r, g, b, a;
            // The pitch is the length of a row in bytes, padding included, so pitch / 4 is the
            // step from one row to the next in pixels.
            SDL_GetRGBA(static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x], s->format, &r, &g, &b, &a);
            p.rgb.push_back({r, g, b});
        }
    SDL_FreeSurface(s);
    return p;
}

// Runs the whole program once for each file type, as the extension picks the format; both pictures
// must show the same scene.
TEST(DesktopBinaryTest, ScreenshotRendersWithNoDisplay)
{
    Harness h;
    const std::string dir = h.writableDir();
    std::string err;
    for (const char* name : {"out.png", "out.jpg"}) {
        std::string path = dir + name;
        ASSERT_EQ(runFlyfeast("--screenshot " + path + " --level 1 --difficulty easy --size 640x360 --data-dir " + dir +
                                  "data",
                              dir + "err.txt", err),
                  0)
            << err;
        Picture shot = readPicture(path);
        // Has to stop the test here: the checks below index into the pixels, and an unread picture
        // has none.
        ASSERT_FALSE(shot.rgb.empty()) << name;
        EXPECT_EQ(shot.width, 640);
        EXPECT_EQ(shot.height, 360);
        // The game starts at the level loading scene: its panels have just begun to close over a dark middle.
        EXPECT_GT(shot.sum(2, 180), 200) << name << ": no left panel at the edge";
        // Columns run from 0 to 639, so 637 is as far from the right edge as 2 is from the left.
        EXPECT_GT(shot.sum(637, 180), 200) << name << ": no right panel at the edge";
        EXPECT_LT(shot.sum(320, 180), 30) << name << ": the middle should still be open";
    }
}

// With no level named the game starts at the hub: a bright screen, the orange start button at the bottom right.
TEST(DesktopBinaryTest, AFirstStartTakesTheLocalesLanguageAndLaterStartsKeepIt)
{
    Harness h;
    const std::string dir = h.writableDir();
    // Starts the game once on the data folder `data` and returns the text of the settings it left
    // there. If no settings were written the text is empty, and the searches below fail.
    auto start = [&](const std::string& env, const std::string& data, const std::string& extra = "") {
        std::string err;
        EXPECT_EQ(runFlyfeast("--screenshot " + dir + "shot.png --size 320x200 --data-dir " + dir + data + extra,
                              dir + "err.txt", err, env),
                  0)
            << err;
        std::ifstream in(dir + data + "/settings.json");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    };
    // The stored language is base64: "ZW4=" is en, "emg=" is zh.
    const struct {
        // Clearing LC_ALL and LC_MESSAGES keeps the test machine's own values from overriding
        // LANG. The rows expect LC_ALL to win over LANG, a language that is neither English nor
        // Chinese to give English, and the C locale or no locale at all to give Chinese.
        const char* env;
        const char* stored;
    } firstStarts[] = {
        {"LC_ALL= LC_MESSAGES= LANG=en_US.UTF-8", "ZW4="},
        {"LC_ALL= LC_MESSAGES= LANG=zh_CN.UTF-8", "emg="},
        {"LC_ALL=de_DE.UTF-8 LANG=zh_CN.UTF-8", "ZW4="},
        {"LC_ALL= LC_MESSAGES= LANG=C.UTF-8", "emg="},
        {"LC_ALL= LC_MESSAGES= LANG=", "emg="},
    };
    int n = 0;
    for (const auto& f : firstStarts) {
        // A fresh folder for each row makes each a first start. "first0", the English one, is used
        // again below.
        const std::string data = "first" + std::to_string(n++);
        EXPECT_NE(start(f.env, data).find(f.stored), std::string::npos) << f.env;
    }
    // A later start keeps the first start's choice whatever the locale says now; --lang changes it.
    EXPECT_NE(start("LC_ALL= LC_MESSAGES= LANG=zh_CN.UTF-8", "first0").find("ZW4="), std::string::npos);
    // Must come after the check above, because it replaces the choice stored in "first0".
    EXPECT_NE(start("LC_ALL= LC_MESSAGES= LANG=en_US.UTF-8", "first0", " --lang zh").find("emg="), std::string::npos);
}

TEST(DesktopBinaryTest, WithNoLevelTheScreenshotShowsTheSplash)
{
    Harness h;
    const std::string dir = h.writableDir();
    std::string err;
    const std::string path = dir + "loading.png";
    ASSERT_EQ(runFlyfeast("--screenshot " + path + " --size 800x480 --data-dir " + dir + "data", dir + "err.txt", err),
              0)
        << err;
    Picture shot = readPicture(path);
    ASSERT_FALSE(shot.rgb.empty());
    // The first frames are the splash's evening glow over the lawn; the logo comes at 1 s.
    EXPECT_GT(shot.sum(400, 220), 600) << "the glow in the middle";
    // Row 460 of 480 is 20 pixels above the bottom edge. Green must outweigh both red and blue
    // there, which holds for grass of any brightness.
    std::array<int, 3> lawn = shot.at(400, 460);
    EXPECT_GT(lawn[1], lawn[0]) << "the lawn along the bottom";
    EXPECT_GT(lawn[1], lawn[2]) << "the lawn along the bottom";
}

// Sound, font and HTTP libraries are opened when first used, and pictures need only libpng and
// libjpeg: a start that draws the splash (no text) and saves it maps none of the others (the
// loader lists every library it starts under LD_DEBUG).
TEST(DesktopBinaryTest, AScreenshotStartLoadsNoSoundFontOrNetworkLibrary)
{
    Harness h;
    const std::string dir = h.writableDir();
    std::string err;
    // LD_DEBUG=libs makes the dynamic loader report on stderr, which runFlyfeast collects in `err`
    // along with the game's own messages.
    ASSERT_EQ(runFlyfeast("--screenshot " + dir + "splash.png --size 320x200 --data-dir " + dir + "data",
                          dir + "err.txt", err, "LD_DEBUG=libs"),
              0)
        << err;
    // Without this check a silent loader would let every "was not loaded" test below pass for
    // nothing.
    ASSERT_NE(err.find("calling init: "), std::string::npos) << "the loader said nothing: " << err.substr(0, 300);
    EXPECT_NE(err.find("libSDL2-2.0.so"), std::string::npos) << "SDL itself is loaded at start";
    // The underscore in the SDL add-on names keeps them from matching libSDL2 itself, which is
    // expected in the same output.
    for (const char* late : {"libSDL2_mixer", "libcurl", "libSDL2_ttf", "libfontconfig", "libfreetype", "libSDL2_image", "libtiff", "libwebp"}) {
        EXPECT_EQ(err.find(late), std::string::npos) << late << " was loaded at start";
    }
}

// Exit code 2 means the command line was not understood, and usage is shown; 1 means it was
// understood but the run failed.
TEST(DesktopBinaryTest, BadCommandLinesExitTwoWithUsage)
{
    Harness h;
    std::string err;
    EXPECT_EQ(runFlyfeast("--no-such-option", h.writableDir() + "err.txt", err), 2);
    EXPECT_NE(err.find("unknown option"), std::string::npos) << err;
    EXPECT_NE(err.find("usage:"), std::string::npos) << err;
    EXPECT_EQ(runFlyfeast("--size huge", h.writableDir() + "err.txt", err), 2);
    // The options test accepts this address with its scheme in front; without the scheme it is
    // refused.
    EXPECT_EQ(runFlyfeast("--server 127.0.0.1:8080/gameserver/userc/", h.writableDir() + "err.txt", err), 2);
    EXPECT_NE(err.find("--server wants"), std::string::npos) << err;
    // Well formed, so it gets past the parser, but the picture cannot be saved in a folder that
    // does not exist. Hence 1 and not 2, and the message has to name the path.
    EXPECT_EQ(runFlyfeast("--screenshot /nonexistent-folder/x.png", h.writableDir() + "err.txt", err), 1);
    EXPECT_NE(err.find("/nonexistent-folder/x.png"), std::string::npos) << err;
}

// Runs a command line under a generous time limit (exit 124 when it is hit): a start that should
// be refused must not get to run unseen for ever.
int runLimited(const std::string& command, const std::string& errFile, std::string& err)
{
    // If the program ignores the first signal at 120 seconds, -k kills it 5 seconds later, so the
    // test cannot hang. Unlike runFlyfeast this leaves the environment to the caller, who may want
    // to name a video driver.
    std::string cmd = "timeout -k 5 120 " + command + " 2>" + errFile;
    int status = std::system(cmd.c_str());
    std::ifstream in(errFile);
    std::stringstream ss;
    ss << in.rdbuf();
    err = ss.str();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(DesktopBinaryTest, AWindowWithoutADisplayIsRefusedAtOnce)
{
    Harness h;
    std::string err;
    EXPECT_EQ(runLimited("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " FLYFEAST_BINARY " --data-dir " +
                             h.writableDir() + "data",
                         h.writableDir() + "err.txt", err),
              1);
    // The refusal must say what is missing and also name the two modes that work without a
    // display.
    EXPECT_NE(err.find("display is needed"), std::string::npos) << err;
    EXPECT_NE(err.find("--headless"), std::string::npos) << err;
    EXPECT_NE(err.find("--screenshot"), std::string::npos) << err;
}

TEST(DesktopBinaryTest, AWindowedStartChecksLevelAndDataFolderBeforeItOpensAWindow)
{
    // The dummy driver is asked for by name here, so only these checks can stop the start.
    Harness h;
    // Each row must fail with a message that names the bad value. The level messages include the
    // difficulty, because levels are looked up within one.
    const struct {
        std::string args;
        const char* says;
    } cases[] = {
        {"--level 999", "easy level 999 does not exist"},
        {"--level 0 --difficulty hard", "hard level 0 does not exist"},
        {"--challenge 7", "challenge 7 does not exist"},
        {"--data-dir /proc/x", "/proc/x"},
    };
    for (const auto& c : cases) {
        std::string err;
        // Adds a scratch data folder unless the row brings its own, so the test never touches a
        // player's real one. /proc/x serves as the unusable folder, since ordinary folders cannot
        // be made under /proc.
        std::string dataDir = c.args.find("--data-dir") == std::string::npos ? " --data-dir " + h.writableDir() + "d" : "";
        EXPECT_EQ(runLimited("env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy " FLYFEAST_BINARY " " + c.args +
                                 dataDir,
                             h.writableDir() + "err.txt", err),
                  1)
            << c.args;
        EXPECT_NE(err.find(c.says), std::string::npos) << c.args << " said: " << err;
    }
}

TEST(DesktopBinaryTest, AMissingAssetFolderIsNamedWithHowToPointAtOne)
{
    // A copy of the game far from any assets folder, started where there is none either.
    Harness h;
    const std::string dir = h.writableDir() + "far/away/bin/";
    // Besides the copied program this makes a folder named "empty", which exists but holds no
    // assets, for the runs that point the game somewhere.
    ASSERT_EQ(std::system(("mkdir -p " + dir + " " + h.writableDir() + "empty && cp " FLYFEAST_BINARY " " + dir).c_str()),
              0);
    for (const char* mode : {"--headless --frames 3", "--screenshot shot.png"}) {
        for (bool pointed : {false, true}) {
            std::string err;
            // Either text becomes an argument of `env`: one sets the variable to the empty folder,
            // the other removes a value that the test run itself may have been given.
            std::string env = pointed ? "FLYFEAST_ASSETS=" + h.writableDir() + "empty" : "-u FLYFEAST_ASSETS";
            // `timeout` starts a program and knows no `cd`, so a shell has to change the folder
            // first. The working folder matters because the game must not find assets from there
            // either.
            EXPECT_EQ(runLimited("sh -c 'cd " + h.writableDir() + " && env " + env + " " + dir + "flyfeast " + mode +
                                     "'",
                                 h.writableDir() + "err.txt", err),
                      1)
                << mode;
            EXPECT_NE(err.find("asset folder was not found"), std::string::npos) << mode << ": " << err;
            // `dir` ends in a slash, so the place expected in the message is
            // ".../far/away/bin/../assets", beside the copied program's folder.
            EXPECT_NE(err.find(dir + "../assets"), std::string::npos) << mode << ": " << err;
            EXPECT_NE(err.find("FLYFEAST_ASSETS"), std::string::npos) << mode << ": " << err;
            if (pointed) {
                EXPECT_NE(err.find(h.writableDir() + "empty"), std::string::npos) << err;
            }
        }
    }
}

// `driver` is the video driver in use and `requested` the one asked for by name. Drivers that show
// nothing, "dummy" and "offscreen", count only when requested; a null or empty request is none,
// and with no driver at all the answer is no.
TEST(DesktopHostTest, OnlyARealDisplayOrADriverAskedForOpensAWindow)
{
    const struct {
        const char* driver;
        const char* requested;
        bool allowed;
    } cases[] = {
        {"x11", nullptr, true},        {"wayland", "", true},          {"offscreen", nullptr, false},
        {"dummy", "", false},          {"dummy", "dummy", true},       {"offscreen", "offscreen", true},
        {nullptr, nullptr, false},
    };
    for (const auto& c : cases) {
        // The fallback words keep null pointers out of the stream, which must not be given a null
        // C string.
        EXPECT_EQ(windowDriverAllowed(c.driver, c.requested), c.allowed)
            << (c.driver ? c.driver : "none") << " asked " << (c.requested ? c.requested : "none");
    }
}

// Records what reaches the game from the window (into a list that outlives the scene).
class Recorder : public Layer {
public:
    // The recorder holds just a pointer, so the caller's list must live as long as it does. The
    // pointer is set after the object is created, and nothing may be recorded before that.
    static Recorder* create(std::vector<std::string>* sink)
    {
        Recorder* r = createAutoreleased<Recorder>();
        if (r) r->m_events = sink;
        return r;
    }
    bool init() override
    {
        if (!Layer::init()) return false;
        setTouchEnabled(true);
        setKeypadEnabled(true);
        return true;
    }
    bool ccTouchBegan(Touch* t) override
    {
        m_events->push_back("began " + where(t));
        return true;
    }
    void ccTouchMoved(Touch* t) override { m_events->push_back("moved " + where(t)); }
    void ccTouchEnded(Touch* t) override { m_events->push_back("ended " + where(t)); }
    void keyBackClicked() override { m_events->push_back("back"); }
    void keyMenuClicked() override { m_events->push_back("menu"); }
    // Gives the position in the game's own units, not window pixels, rounded to avoid comparing
    // fractions.
    static std::string where(Touch* t)
    {
        Vec2 p = t->getLocation();
        return std::to_string(std::lround(p.x)) + "," + std::to_string(std::lround(p.y));
    }

private:
    std::vector<std::string>* m_events = nullptr;
};

// Keeps typing and erasing in one string, with "<" for each erase, so that their order can be
// checked as well.
class Typist : public TextInputDelegate {
public:
    void insertText(const std::string& s) override { typed += s; }
    void deleteBackward() override { typed += "<"; }
    std::string typed;
};

// SDL_PushEvent wants a pointer it may write to, so a copy lets callers pass temporaries. SDL
// copies the event into its queue, so the local may go away afterwards.
void push(const SDL_Event& e)
{
    SDL_Event copy = e;
    SDL_PushEvent(&copy);
}

SDL_Event key(SDL_Keycode k)
{
    // Zeroing the event leaves modifiers and the repeat flag clear, so it reads as a plain first
    // press.
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = k;
    return e;
}

SDL_Event keyUp(SDL_Keycode k)
{
    SDL_Event e = key(k);
    e.type = SDL_KEYUP;
    return e;
}

SDL_Event mouse(Uint32 type, int x, int y)
{
    SDL_Event e{};
    e.type = type;
    // Motion and button events keep their coordinates in different members of the union, so the
    // type decides which to fill. The button mask in a motion event marks it as a drag with the
    // left button held.
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
        e.motion.state = SDL_BUTTON_LMASK;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

SDL_Event window(Uint8 what)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

// Runs the real event loop on a script: pointer, keys and focus at 0.05 s, typing at 0.3 s, the
// end at 0.6 s. The gaps let each batch be handled before the next one changes the state it
// depends on.
TEST(DesktopHostTest, WindowEventsReachTheGame)
{
    // Set before the host exists. Naming the dummy driver is what allows a window here on a
    // machine with no display.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    Harness h;
    std::vector<std::string> events;
    bool built = false;
    Typist typist;
    std::vector<std::string> focus;
    // The factory runs inside host.run and captures this test's locals by reference, so it must
    // not be left in place once the test is over.
    DesktopHost::setFirstSceneFactory([&](const DesktopOptions& o) -> Scene* {
        EXPECT_EQ(o.level, 2);
        Scene* scene = Scene::create();
        scene->addChild(Recorder::create(&events));
        // A button the keys could press, were they not typing.
        ui::UILayer* buttons = ui::UILayer::create();
        ui::Button* ok = ui::Button::create("scence/mainscene/jia.png");
        ok->setPosition(Vec2(600, 400));
        ok->addTouchEventListener([&](ui::Widget*, ui::TouchEventType type) {
            if (type == ui::TouchEventType::Ended) events.push_back("pressed");
        });
        buttons->addWidget(ok);
        scene->addChild(buttons);
        built = true;
        // Feed the events from inside the loop, once the window exists.
        scene->scheduleOnce("feed", [&](float) {
            // The window is twice the game's 800 × 480 and its y runs down, where the game's runs
            // up. So (0, 960) becomes 0,0, then (800, 480) becomes 400,240, and (1600, 0) becomes
            // 800,480.
            push(mouse(SDL_MOUSEBUTTONDOWN, 0, 960));  // bottom-left pixel of a 1600 × 960 window
            push(mouse(SDL_MOUSEMOTION, 800, 480));
            push(mouse(SDL_MOUSEBUTTONUP, 1600, 0));
            // With no text entry open, Escape and Backspace both mean back, and F1 means menu.
            push(key(SDLK_ESCAPE));
            push(key(SDLK_F1));
            push(key(SDLK_BACKSPACE));
            push(window(SDL_WINDOWEVENT_FOCUS_LOST));
            push(window(SDL_WINDOWEVENT_FOCUS_LOST));  // reported once
            push(window(SDL_WINDOWEVENT_FOCUS_GAINED));
        }, 0.05f);
        scene->scheduleOnce("type", [&](float) {
            // Attached before anything is pushed: the queued events are handled after this
            // callback, and by then the entry has to be open for Backspace to erase.
            TextInput::getInstance().attach(&typist);
            SDL_Event text{};
            text.type = SDL_TEXTINPUT;
            // The two characters take four bytes in UTF-8 and arrive as one event, so they must
            // reach the typist whole. The size argument keeps the copy within SDL's fixed buffer.
            std::snprintf(text.text.text, sizeof text.text.text, "%s", "飞a");
            push(text);
            // Typing: the keys of the text (its letters, Space) neither move the focus nor press.
            for (SDL_Keycode k : {SDLK_SPACE, SDLK_a, SDLK_SPACE}) {
                // These bare key events carry no text, so they must not add to `typed` either;
                // just the text event above does.
                push(key(k));
                push(keyUp(k));
            }
            push(key(SDLK_BACKSPACE));  // erases instead of going back
            push(key(SDLK_RETURN));     // ends the entry
            push(key(SDLK_BACKSPACE));  // back again
        }, 0.3f);
        // Ending the director lets host.run return 0. It must fire later than the other two
        // callbacks, or their events would go unseen.
        scene->scheduleOnce("quit", [](float) { Director::getInstance()->end(); }, 0.6f);
        return scene;
    });
    DesktopOptions options;
    options.width = 1600;
    options.height = 960;
    options.level = 2;
    options.dataDir = h.writableDir();
    {
        DesktopHost host(options);
        // These two callbacks record in their own list, so focus changes are compared apart from
        // touches and keys.
        host.onEnterBackground = [&] { focus.push_back("background"); };
        host.onEnterForeground = [&] { focus.push_back("foreground"); };
        ASSERT_EQ(host.run(), 0);
    }
    ASSERT_TRUE(built);
    // The last two "back" entries are the Backspace before the entry opened and the one after
    // Return closed it. There is no "pressed", so Space did not reach the button while typing.
    const std::vector<std::string> want = {"began 0,0", "moved 400,240", "ended 800,480", "back", "menu", "back",
                                           "back"};
    EXPECT_EQ(events, want);
    EXPECT_EQ(focus, (std::vector<std::string>{"background", "foreground"}));
    EXPECT_EQ(typist.typed, "飞a<");
    EXPECT_FALSE(TextInput::getInstance().isAttached());
    // The launch options stay readable after the host itself has been destroyed at the end of the
    // block above.
    EXPECT_EQ(DesktopHost::launchOptions().level, 2);
    // Drops the factory, whose captured references would dangle once this test returns.
    DesktopHost::setFirstSceneFactory(nullptr);
}

// An application like the game's: it runs its own first scene and hears about focus changes.
class TestApp : public Application {
public:
    // `launches` chooses between an application that starts the game and one that declines.
    explicit TestApp(bool launches) : m_launches(launches) {}
    bool applicationDidFinishLaunching() override
    {
        // Noted before the decision, so a declined start still leaves a "launch" in the list.
        calls.push_back("launch");
        if (!m_launches) return false;
        Scene* scene = Scene::create();
        scene->scheduleOnce("feed", [](float) {
            push(window(SDL_WINDOWEVENT_FOCUS_LOST));
            push(window(SDL_WINDOWEVENT_FOCUS_GAINED));
        }, 0.05f);
        scene->scheduleOnce("quit", [](float) { Director::getInstance()->end(); }, 0.2f);
        // The application runs its own scene, so this path needs no first-scene factory. The scene
        // feeds itself a focus loss and gain, then quits.
        Director::getInstance()->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override { calls.push_back("background"); }
    void applicationWillEnterForeground() override { calls.push_back("foreground"); }
    std::vector<std::string> calls;

private:
    bool m_launches;
};

TEST(DesktopHostTest, AnApplicationStartsTheGameAndHearsFocusChanges)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    Harness h;
    DesktopOptions options;
    options.width = 320;
    options.height = 200;
    options.dataDir = h.writableDir();
    {
        // The application is not handed to the host: constructing it is enough for the host to
        // find it, and the null check at the end shows that it is unregistered again. Declared
        // first, it also outlives the host that calls it.
        TestApp app(true);
        DesktopHost host(options);
        EXPECT_EQ(host.run(), 0);
        EXPECT_EQ(app.calls, (std::vector<std::string>{"launch", "background", "foreground"}));
    }
    {
        // An application that declines to start ends the run with an error, in a window or not.
        TestApp app(false);
        // Log output is dropped while the two refused starts run, and the previous sink is put
        // back afterwards so that later tests log as before.
        auto old = setLogSink([](const std::string&) {});
        EXPECT_EQ(DesktopHost(options).run(), 1);
        // The same options with a picture path added cover the start that opens no window.
        options.screenshot = h.writableDir() + "x.png";
        EXPECT_EQ(DesktopHost(options).runScreenshot(), 1);
        setLogSink(old);
        // One application served two hosts, so it was asked to launch twice, and no focus change
        // reached it in between.
        EXPECT_EQ(app.calls, (std::vector<std::string>{"launch", "launch"}));
    }
    EXPECT_EQ(Application::getInstance(), nullptr);
}

} // namespace
} // namespace engine
