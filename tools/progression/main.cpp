// flyfeast-progression: a player who flies every level in order with the autopilot, banks what the
// results pay, spends it on level-ups and attribute points, and moves on. Each level is also flown
// on several seeds with the fly the player has on arrival, for its completion rates.
//   flyfeast-progression --game build/platform/desktop/flyfeast [--seeds N] [--jobs J] [--work DIR]
#include "Classes/Data/AttributeSteps.h"
#include "Classes/Data/CDataTools.h"
#include "Classes/Data/CPropertyItem.h"
#include "Classes/Data/StaminaClock.h"
#include "engine/platform/FileUtils.h"
#include "tools/progression/Spending.h"

#include <json/json.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Stop {
    std::string difficulty;
    int level;
};

struct Run {
    int seed = 0;
    fs::path dir;
    bool ran = false;
    bool finished = false;
    int revives = 0;
};

// The profile saved in `dir`, read by the game's own reader.
StructDef::SHERO readHero(const fs::path& dir)
{
    engine::FileUtils::getInstance().setWritablePath(dir.string());
    CPropertyItem* item = CPropertyItem::create();
    CDataTools::getRoleData(item);
    return *item->m_uProperty.pHero;
}

bool writeHero(const fs::path& dir, StructDef::SHERO hero)
{
    engine::FileUtils::getInstance().setWritablePath(dir.string());
    CPropertyItem* item = CPropertyItem::create();
    item->lendHero(&hero);
    return CDataTools::saveRoleDatas(item);
}

pid_t launch(const std::string& game, const Stop& stop, Run& run)
{
    std::string seed = std::to_string(run.seed), level = std::to_string(stop.level);
    std::string summary = (run.dir / "summary.json").string(), err = (run.dir / "stderr.txt").string();
    std::string data = run.dir.string();
    pid_t pid = fork();
    if (pid != 0) return pid;
    int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        dup2(fd, 1);
        dup2(fd, 2);
    }
    std::vector<const char*> argv = {game.c_str(), "--headless", "--level", level.c_str(), "--difficulty",
                                     stop.difficulty.c_str(), "--autopilot", "--revive", "--seed", seed.c_str(),
                                     "--summary", summary.c_str(), "--data-dir", data.c_str(), nullptr};
    execv(game.c_str(), const_cast<char* const*>(argv.data()));
    _exit(127);
}

// Flies every run, at most `jobs` at a time; each in a copy of `player`.
void flyAll(const std::string& game, const Stop& stop, const fs::path& player, std::vector<Run>& runs, int jobs)
{
    std::size_t next = 0, running = 0;
    std::vector<std::pair<pid_t, Run*>> live;
    while (next < runs.size() || running > 0) {
        while (next < runs.size() && static_cast<int>(running) < jobs) {
            Run& r = runs[next++];
            fs::remove_all(r.dir);
            fs::copy(player, r.dir, fs::copy_options::recursive);
            fs::remove(r.dir / "summary.json");
            pid_t pid = launch(game, stop, r);
            if (pid < 0) continue;
            live.emplace_back(pid, &r);
            ++running;
        }
        int status = 0;
        pid_t done = wait(&status);
        if (done < 0) break;
        for (auto& [pid, r] : live) {
            if (pid != done) continue;
            --running;
            std::ifstream in(r->dir / "summary.json");
            Json::Value s;
            Json::CharReaderBuilder b;
            std::string errs;
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && in && Json::parseFromStream(b, in, &s, &errs)) {
                r->ran = true;
                r->finished = s["endReason"].asString() == "level completed";
                r->revives = s["autopilot"]["revives"].asInt();
            }
        }
    }
}

int usage()
{
    std::fprintf(stderr, "usage: flyfeast-progression --game FLYFEAST [--seeds N] [--jobs J] [--work DIR] [--easy-only]\n");
    return 2;
}

std::string steps(const StructDef::SHERO& h)
{
    char b[64];
    std::snprintf(b, sizeof b, "%d/%d/%d/%d/%d/%d", AttributeSteps::step(h, EATTR_QUALITY),
                  AttributeSteps::step(h, EATTR_MAX_LEFE), AttributeSteps::step(h, EATTR_RECOVER),
                  AttributeSteps::step(h, EATTR_KEEP), AttributeSteps::step(h, EATTR_CONTROL),
                  AttributeSteps::step(h, EATTR_EAT_SPEED));
    return b;
}

} // namespace

int main(int argc, char** argv)
{
    std::string game;
    int seeds = 5, jobs = 6;
    bool easyOnly = false;
    fs::path work;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--game" && value(game)) continue;
        if (a == "--seeds" && value(v) && (seeds = std::atoi(v.c_str())) > 0) continue;
        if (a == "--jobs" && value(v) && (jobs = std::atoi(v.c_str())) > 0) continue;
        if (a == "--work" && value(v)) {
            work = v;
            continue;
        }
        if (a == "--easy-only") {
            easyOnly = true;
            continue;
        }
        return usage();
    }
    if (game.empty() || access(game.c_str(), X_OK) != 0) return usage();
    game = fs::absolute(game).string();
    bool ownWork = work.empty();
    if (ownWork) {
        char tmpl[] = "/tmp/flyfeast-progression-XXXXXX";
        if (!mkdtemp(tmpl)) {
            std::perror("flyfeast-progression: mkdtemp");
            return 1;
        }
        work = tmpl;
    }
    fs::create_directories(work / "player");
    work = fs::absolute(work);
    fs::path player = work / "player";

    std::vector<Stop> stops;
    for (int l = 0; l <= 9; ++l) stops.push_back({"easy", l});
    if (!easyOnly)
        for (const char* d : {"normal", "hard"})
            for (int l = 1; l <= 9; ++l) stops.push_back({d, l});

    std::printf("Fly steps: quality/max stamina/recovery/keep/control/eating speed. Spending: every "
                "level-up the coins pay for, then points on the lowest attribute.\n\n");
    std::printf("| level | fly level | steps on arrival | runs needed | finished without a revive | "
                "finished with the free revives | coins in | coins out |\n|---|---|---|---|---|---|---|---|\n");
    int easyRuns = 0;
    bool easyAll = true;
    for (const Stop& stop : stops) {
        StructDef::SHERO arrival = readHero(player);
        // Spend what the last level paid before flying this one.
        progression::Spent spent = progression::spend(arrival);
        // Stamina points are counted as runs instead: the player comes back rested to each level.
        arrival.xingdongli = StaminaClock::kMaxPoints;
        if (!writeHero(player, arrival)) {
            std::fprintf(stderr, "flyfeast-progression: cannot save the profile in %s\n", player.c_str());
            return 1;
        }
        std::vector<Run> runs(static_cast<std::size_t>(seeds));
        for (int s = 0; s < seeds; ++s) {
            runs[s].seed = s + 1;
            runs[s].dir = work / (stop.difficulty + "-" + std::to_string(stop.level) + "-seed" + std::to_string(s + 1));
        }
        flyAll(game, stop, player, runs, jobs);
        int clean = 0, done = 0, failed = 0;
        for (const Run& r : runs) {
            failed += !r.ran;
            done += r.finished;
            clean += r.finished && r.revives == 0;
        }
        if (failed > 0) {
            std::fprintf(stderr, "flyfeast-progression: %d run(s) of %s %d did not play; see %s\n", failed,
                         stop.difficulty.c_str(), stop.level, runs[0].dir.c_str());
            return 1;
        }
        // The player flies the seeds in order until one finishes, banking every run's pay.
        int coinsIn = 0, needed = 0;
        const Run* passed = nullptr;
        for (const Run& r : runs) {
            ++needed;
            coinsIn += readHero(r.dir).coinmoney.getValue() - arrival.coinmoney.getValue();
            if (r.finished) {
                passed = &r;
                break;
            }
        }
        const Run& last = passed ? *passed : runs.back();
        StructDef::SHERO after = readHero(last.dir);
        after.coinmoney = arrival.coinmoney.getValue() + coinsIn;
        fs::remove_all(player);
        fs::copy(last.dir, player, fs::copy_options::recursive);
        fs::remove(player / "summary.json");
        fs::remove(player / "stderr.txt");
        if (!writeHero(player, after)) return 1;
        if (stop.difficulty == "easy") {
            easyRuns += needed;
            easyAll = easyAll && passed;
        }
        std::string neededText = passed ? std::to_string(needed) : "none of " + std::to_string(seeds);
        std::printf("| %s-%d | %d | %s | %s | %d %% | %d %% | %d | %d |\n", stop.difficulty.c_str(), stop.level,
                    arrival.level, steps(arrival).c_str(), neededText.c_str(), (100 * clean + seeds / 2) / seeds,
                    (100 * done + seeds / 2) / seeds, coinsIn, spent.coins);
        std::fflush(stdout);
    }
    std::printf("\nEasy flown in %d runs (one stamina point each)%s.\n", easyRuns,
                easyAll ? "" : "; some easy level was finished on no seed");
    if (ownWork) fs::remove_all(work);
    return 0;
}
