// The game killed with SIGKILL at random moments while it buys props and spins the wheel: the saved
// profile is always one the uninterrupted run passes through, so coins, gems, props and prizes
// always add up (a price is never taken without what it bought, nor a prize given without its price).
#include "engine/testing/Harness.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const char* const kFields[] = {"coinmoney", "jewel",        "xingdongliyao", "wudidaoju",         "shouhu",
                               "kuaidaowanli", "chihuozhengshu", "wudidaojutwo", "wudidaojutwoCount"};

std::string base64Decode(const std::string& in)
{
    std::string out;
    unsigned value = 0;
    int bits = -8;
    for (unsigned char c : in) {
        int d;
        if (c >= 'A' && c <= 'Z') d = c - 'A';
        else if (c >= 'a' && c <= 'z') d = c - 'a' + 26;
        else if (c >= '0' && c <= '9') d = c - '0' + 52;
        else if (c == '+') d = 62;
        else if (c == '/') d = 63;
        else continue;
        value = ((value << 6) | static_cast<unsigned>(d)) & 0xffffffu;
        bits += 6;
        if (bits >= 0) {
            out.push_back(static_cast<char>((value >> bits) & 0xff));
            bits -= 8;
        }
    }
    return out;
}

// What the profile holds of the shop's figures, or "" when it cannot be read.
std::string figures(const fs::path& dataDir)
{
    std::ifstream in(dataDir / "data.json");
    std::stringstream ss;
    ss << in.rdbuf();
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::istringstream decoded(base64Decode(ss.str()));
    if (!Json::parseFromStream(builder, decoded, &root, &errors) || !root.isArray() || !root[0].isObject())
        return "";
    std::string out;
    for (const char* field : kFields) out += std::string(field) + "=" + std::to_string(root[0][field].asInt()) + " ";
    return out;
}

struct ShopKillTest : ::testing::Test {
    engine::Harness harness; // for its private folder
    std::string input = FLOWS "shop-kill.txt";

    fs::path freshData(const std::string& name)
    {
        fs::path dir = fs::path(harness.writableDir()) / name;
        fs::remove_all(dir);
        fs::copy(FLOWS "shop-data", dir, fs::copy_options::recursive);
        return dir;
    }

    // Starts the headless game on `dataDir`; it plays `frames` frames.
    pid_t start(const fs::path& dataDir, int frames)
    {
        pid_t pid = fork();
        if (pid == 0) {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            std::string frameArg = std::to_string(frames), data = dataDir.string();
            std::string summary = (dataDir.parent_path() / (dataDir.filename().string() + ".json")).string();
            int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, 1);
            dup2(devnull, 2);
            execl(FLYFEAST_BINARY, FLYFEAST_BINARY, "--headless", "--input", input.c_str(), "--frames", frameArg.c_str(),
                  "--data-dir", data.c_str(), "--summary", summary.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        return pid;
    }
    static int finish(pid_t pid)
    {
        int status = 0;
        waitpid(pid, &status, 0);
        return status;
    }
};

TEST_F(ShopKillTest, AKillAtAnyMomentLeavesAProfileTheWholeRunPassesThrough)
{
    // Every state the uninterrupted run saves: the figures after each recorded event's frame.
    std::set<std::string> states;
    fs::path prepared = freshData("prepared");
    states.insert(figures(prepared));
    std::ifstream lines(input);
    std::set<int> eventFrames;
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0]))) eventFrames.insert(std::stoi(line));
    eventFrames.insert(3680);
    std::chrono::steady_clock::duration whole{};
    for (int frame : eventFrames) {
        fs::path dir = freshData("upto");
        auto begun = std::chrono::steady_clock::now();
        int status = finish(start(dir, frame + 1));
        // The whole run's time: the kills are spread over it.
        if (frame == 3680) whole = std::chrono::steady_clock::now() - begun;
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "frame " << frame;
        states.insert(figures(dir));
    }
    ASSERT_GE(states.size(), 10u) << "the run buys something at most of its events";

    std::mt19937 random(20260101);
    auto span = std::chrono::duration_cast<std::chrono::microseconds>(whole).count();
    std::uniform_int_distribution<long> when(0, span);
    int killed = 0;
    std::set<std::string> left;
    for (int i = 0; i < 300; ++i) {
        fs::path dir = freshData("killed");
        pid_t pid = start(dir, 3680);
        std::this_thread::sleep_for(std::chrono::microseconds(when(random)));
        kill(pid, SIGKILL);
        if (WIFSIGNALED(finish(pid))) ++killed;
        std::string got = figures(dir);
        ASSERT_EQ(states.count(got), 1u) << "kill " << i << " left " << got;
        left.insert(got);
    }
    // Many kills land while the game runs (a loaded machine stretches its time), at many points of
    // its purchases.
    EXPECT_GE(killed, 100);
    EXPECT_GE(left.size(), 5u);
    // And a killed write's leftovers never stop the next start.
    fs::path dir = freshData("killed");
    pid_t pid = start(dir, 3680);
    std::this_thread::sleep_for(whole / 2);
    kill(pid, SIGKILL);
    finish(pid);
    int status = finish(start(dir, 1));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

} // namespace
