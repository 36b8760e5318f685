// The saves through real processes: killed at any moment, the folder synced after each rename, a
// run whose saves fail ending with an error, and the data folder as the game binary opens it.
#include "Classes/Data/Base64.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

/// A fresh folder under /tmp, removed afterwards.
class Scratch {
public:
    Scratch()
    {
        char tmpl[] = "/tmp/flyfeast-crash-XXXXXX";
        if (char* d = ::mkdtemp(tmpl)) m_dir = d;
    }
    ~Scratch()
    {
        if (!m_dir.empty()) ::nftw(m_dir.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
    const std::string& dir() const { return m_dir; }

private:
    std::string m_dir;
};

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> namesIn(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string name = e->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        ::closedir(d);
    }
    return names;
}

bool parse(const std::string& text, Json::Value& root)
{
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    return reader->parse(text.data(), text.data() + text.size(), &root, &errors);
}

/// A started program, its standard output and error read through pipes (a file-size limit would
/// cut a file short).
struct Child {
    pid_t pid = -1;
    int out = -1;
    int err = -1;

    // Waits for it to end; its wait status.
    int wait()
    {
        int status = 0;
        if (::waitpid(pid, &status, 0) != pid) return -1;
        return status;
    }
    std::string errors()
    {
        std::string text;
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(err, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
        return text;
    }
    ~Child()
    {
        if (out >= 0) ::close(out);
        if (err >= 0) ::close(err);
    }
};

// Starts `argv` (with `limitBytes` as its file-size limit when not 0, in folder `cwd` when given).
void start(Child& c, const std::vector<std::string>& argv, rlim_t limitBytes = 0, const std::string& cwd = "")
{
    int out[2], err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) return;
    c.pid = ::fork();
    if (c.pid == 0) {
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        ::close(out[0]);
        ::close(err[0]);
        if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(126);
        if (limitBytes > 0) {
            // As on a full disk: writes stop with an error instead of a signal.
            ::signal(SIGXFSZ, SIG_IGN);
            rlimit small{limitBytes, limitBytes};
            ::setrlimit(RLIMIT_FSIZE, &small);
        }
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    c.out = out[0];
    c.err = err[0];
}

// The coins of the profile in `dir`, or an explanation of why it is not a whole profile.
bool profileCoins(const std::string& dir, int& coins, std::string& problem)
{
    Json::Value root;
    if (!parse(ParseData(readAll(dir + "/data.json")), root) || !root.isArray() || !root[0u].isObject() ||
        !root[0u]["coinmoney"].isInt()) {
        problem = "data.json is not a whole profile: \"" + readAll(dir + "/data.json") + "\"";
        return false;
    }
    coins = root[0u]["coinmoney"].asInt();
    return true;
}

// Anything a killed save may not leave: broken files, lost ones, temporaries piling up.
std::string problemsIn(const std::string& dir, int& lastCoins)
{
    int temporaries = 0;
    bool hasProfile = false;
    for (const std::string& name : namesIn(dir)) {
        if (name.find(".corrupt-") != std::string::npos) return "a save file was found broken: " + name;
        if (std::regex_match(name, std::regex(R"(.*\.tmp[0-9]+)"))) ++temporaries;
        hasProfile = hasProfile || name == "data.json";
    }
    // The killed writer's own temporary may stay until the next start clears it.
    if (temporaries > 1) return std::to_string(temporaries) + " temporary files left behind";
    if (!hasProfile) return lastCoins == 0 ? "" : "data.json was lost";
    int coins = 0;
    std::string problem;
    if (!profileCoins(dir, coins, problem)) return problem;
    if (coins < lastCoins) return "the profile went back from " + std::to_string(lastCoins) + " to " + std::to_string(coins);
    lastCoins = coins;
    Json::Value task, settings;
    if (namesIn(dir).size() > 1) {
        std::string taskText = ParseData(readAll(dir + "/task.json"));
        if (::access((dir + "/task.json").c_str(), F_OK) == 0 && !parse(taskText, task)) return "task.json is broken";
        if (::access((dir + "/settings.json").c_str(), F_OK) == 0 &&
            (!parse(readAll(dir + "/settings.json"), settings) || !settings.isObject())) {
            return "settings.json is broken";
        }
    }
    return "";
}

TEST(SaveCrash, KilledAtRandomMomentsNeverLosesOrBreaksTheSaves)
{
    Scratch s;
    ASSERT_FALSE(s.dir().empty());
    const std::string dir = s.dir() + "/data";
    const unsigned seed = 20261224;
    std::mt19937 draw(seed);
    // Long enough to start and save a few rounds, short enough to land anywhere inside a save.
    std::uniform_int_distribution<int> wait(0, 12000);
    int lastCoins = 0;
    int saving = 0;
    for (int kill = 0; kill < 300; ++kill) {
        Child c;
        start(c, {SAVE_LOOP_DRIVER, dir});
        ASSERT_GT(c.pid, 0);
        // The driver says when its start (and the clean-up of the last kill's leftovers) is done.
        char ready = 0;
        ASSERT_EQ(::read(c.out, &ready, 1), 1) << c.errors();
        ::usleep(static_cast<useconds_t>(wait(draw)));
        ::kill(c.pid, SIGKILL);
        int status = c.wait();
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the driver stopped by itself after kill " << kill << ": " << c.errors();
        int before = lastCoins;
        std::string problem = problemsIn(dir, lastCoins);
        ASSERT_EQ(problem, "") << "after kill " << kill << " (seed " << seed << ")";
        if (lastCoins > before) ++saving;
    }
    // The kills must have hit runs that were saving, or the test proves nothing (a loaded machine
    // syncs slowly, so fewer runs get a save done before their kill).
    EXPECT_GE(saving, 30) << "runs that saved before their kill";

    // A clean start clears what the last kill left, and carries on from the last whole save.
    Child last;
    start(last, {SAVE_LOOP_DRIVER, dir, "1"});
    int status = last.wait();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << last.errors();
    for (const std::string& name : namesIn(dir)) {
        EXPECT_FALSE(std::regex_match(name, std::regex(R"(.*\.tmp[0-9]+)"))) << name << " was left behind";
    }
    int coins = 0;
    std::string problem;
    ASSERT_TRUE(profileCoins(dir, coins, problem)) << problem;
    EXPECT_EQ(coins, lastCoins + 1);
}

TEST(SaveCrash, FolderIsSyncedAfterEveryRename)
{
    // Until the folder is on disk a power cut can take the new name back; strace shows the order.
    Scratch s;
    const std::string dir = s.dir() + "/data";
    const std::string trace = s.dir() + "/trace";
    Child c;
    // LeakSanitizer cannot run under ptrace: a sanitizer build's driver goes without it here.
    start(c, {"strace", "-f", "-o", trace, "-e", "trace=openat,rename,fsync", "-E", "ASAN_OPTIONS=detect_leaks=0",
              SAVE_LOOP_DRIVER, dir, "1"});
    int status = c.wait();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "strace or the driver failed: " << c.errors();
    std::vector<std::string> lines;
    std::istringstream in(readAll(trace));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    int renames = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find("rename(") == std::string::npos || lines[i].find("= 0") == std::string::npos) continue;
        ++renames;
        // The next calls open the folder and sync that descriptor.
        std::smatch m;
        bool synced = false;
        if (i + 2 < lines.size() &&
            std::regex_search(lines[i + 1], m, std::regex("openat\\(AT_FDCWD, \"" + dir + "/?\", [^)]*O_DIRECTORY[^)]*\\) = ([0-9]+)"))) {
            synced = lines[i + 2].find("fsync(" + m[1].str() + ")") != std::string::npos &&
                     lines[i + 2].find("= 0") != std::string::npos;
        }
        EXPECT_TRUE(synced) << lines[i];
    }
    EXPECT_EQ(renames, 5) << "data.json and task.json made, then both and settings.json saved";
}

TEST(SaveCrash, RunWhoseSavesFailEndsWithAnError)
{
    // Room for the start's one-byte write check but not for a profile: a disk that fills up.
    Scratch s;
    Child run;
    start(run, {FLYFEAST_BINARY, "--headless", "--frames", "3", "--data-dir", s.dir() + "/data"}, 64);
    int status = run.wait();
    std::string errors = run.errors();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << errors;
    EXPECT_NE(errors.find("failed"), std::string::npos) << errors;

    // The driver's saves report the same failure to their caller.
    Child driver;
    start(driver, {SAVE_LOOP_DRIVER, s.dir() + "/driver", "1"}, 64);
    status = driver.wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << driver.errors();
}

TEST(DataFolder, RelativeDataDirKeepsThePlayersProfileAndSettings)
{
    // Headless and through the window build's start (a screenshot needs no display).
    for (const char* mode : {"--headless", "--screenshot"}) {
        SCOPED_TRACE(mode);
        Scratch s;
        ASSERT_EQ(::mkdir((s.dir() + "/rel").c_str(), 0755), 0);
        const std::string profile = SaveData("[{\"coinmoney\":55555,\"jewel\":77,\"level\":6,\"maxLefe\":200}]\n");
        std::ofstream(s.dir() + "/rel/data.json") << profile;
        std::ofstream(s.dir() + "/rel/settings.json") << "{\"sdfdfdfds\":\"" << SaveData("33") << "\"}\n";
        std::vector<std::string> args{FLYFEAST_BINARY, mode};
        if (std::string(mode) == "--headless") args.insert(args.end(), {"--frames", "3"});
        else args.insert(args.end(), {s.dir() + "/shot.png", "--size", "320x192"});
        args.insert(args.end(), {"--data-dir", "rel"});
        Child run;
        start(run, args, 0, s.dir());
        int status = run.wait();
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << run.errors();

        Json::Value root, settings;
        ASSERT_TRUE(parse(ParseData(readAll(s.dir() + "/rel/data.json")), root));
        EXPECT_EQ(root[0u]["coinmoney"].asInt(), 55555);
        EXPECT_EQ(root[0u]["jewel"].asInt(), 77);
        EXPECT_EQ(root[0u]["level"].asInt(), 6);
        ASSERT_TRUE(parse(readAll(s.dir() + "/rel/settings.json"), settings));
        EXPECT_EQ(ParseData(settings["sdfdfdfds"].asString()), "33");
    }
}

TEST(DataFolder, UnusableFolderIsRefusedBeforeTheGameStarts)
{
    Scratch s;
    std::ofstream(s.dir() + "/plain") << "a file";
    const struct {
        std::string dir;
        const char* reason;
    } cases[] = {
        {"/proc/self", "cannot write"},
        {s.dir() + "/plain", "not a folder"},
    };
    for (const auto& c : cases) {
        for (const char* mode : {"--headless", "--screenshot"}) {
            std::vector<std::string> args{FLYFEAST_BINARY, mode};
            if (std::string(mode) == "--screenshot") args.push_back(s.dir() + "/shot.png");
            args.insert(args.end(), {"--data-dir", c.dir});
            Child run;
            start(run, args);
            int status = run.wait();
            std::string errors = run.errors();
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << mode << " " << c.dir << ": " << errors;
            EXPECT_NE(errors.find(c.reason), std::string::npos) << mode << " " << c.dir << ": " << errors;
        }
    }
    EXPECT_EQ(::access((s.dir() + "/shot.png").c_str(), F_OK), -1) << "nothing ran";
}

} // namespace
