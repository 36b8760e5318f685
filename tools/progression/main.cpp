// flyfeast-progression: a new player who flies every level in order with the autopilot, banks what
// the results and the day's tasks pay, spends it on level-ups, attribute points and props, and moves
// on as the unlocks allow. Each level is also flown on several seeds with the fly the player has on
// arrival, for its completion rates.
//   flyfeast-progression --game build/platform/desktop/flyfeast [--seeds N] [--jobs J] [--work DIR]
//                        [--tries N] [--easy-only]
#include "Classes/Data/AttributeSteps.h"
#include "Classes/Data/CDataTools.h"
#include "Classes/Data/CPropertyItem.h"
#include "Classes/Data/DailyTasks.h"
#include "Classes/Data/SettingsKeys.h"
#include "Classes/Data/StaminaClock.h"
#include "Classes/Data/UtilTools.h"
#include "Classes/Run/CMainGameScene.h"
#include "engine/base/RefPtr.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/SettingsStore.h"
#include "tools/progression/Path.h"
#include "tools/progression/Spending.h"

#include <json/json.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Four short sessions a day, each begun with the stamina points full.
constexpr int kSessionsPerDay = 4;
constexpr int kGamesPerDay = kSessionsPerDay * StaminaClock::kMaxPoints;
// Seeds of the player's own runs, apart from the seeds the rates are measured on.
constexpr int kPathSeedBase = 1000;
// Noon of the first day, so that whole days later never cross a date twice.
constexpr std::time_t kFirstDay = 1767268800; // 2026-01-01 12:00 UTC

using progression::Stop;

struct Run {
    int seed = 0;
    fs::path dir;
    bool ran = false;
    bool finished = false;
    bool resultsShown = false;
    int revives = 0;
    int score = 0;
};

struct Options {
    std::string game;
    fs::path work;
    int seeds = 10;
    int jobs = 6;
    int tries = 40;
    bool easyOnly = false;
};

// What the table shows of one level and difficulty.
struct Row {
    bool reached = false;
    bool passed = false;
    int day = 0;
    StructDef::SHERO arrival;
    int runs = 0;
    int clean = 0;
    int done = 0;
    int coinsIn = 0;
    int coinsOut = 0;
    int gemsIn = 0;
};

// The game's save files and settings are read from `dir` from now on.
void useDir(const fs::path& dir)
{
    engine::FileUtils::getInstance().setWritablePath(dir.string());
    engine::SettingsStore::getInstance().reload();
}

StructDef::SHERO readHero(const fs::path& dir)
{
    useDir(dir);
    engine::RefPtr<CPropertyItem> item(CPropertyItem::create());
    CDataTools::getRoleData(item.get());
    return *item->m_uProperty.pHero;
}

bool writeHero(const fs::path& dir, StructDef::SHERO hero)
{
    useDir(dir);
    engine::RefPtr<CPropertyItem> item(CPropertyItem::create());
    item->lendHero(&hero);
    return CDataTools::saveRoleDatas(item.get());
}

pid_t launch(const std::string& game, const Stop& stop, const Run& run)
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

void readSummary(int status, Run& r)
{
    std::ifstream in(r.dir / "summary.json");
    Json::Value s;
    Json::CharReaderBuilder b;
    std::string errs;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !in || !Json::parseFromStream(b, in, &s, &errs)) return;
    r.ran = true;
    r.finished = s["endReason"].asString() == "level completed";
    r.revives = s["autopilot"]["revives"].asInt();
    r.score = s["score"].asInt();
    r.resultsShown = !s["results"].isNull();
}

// Flies every run, at most `jobs` at a time; each in its own copy of `player`.
void flyAll(const std::string& game, const Stop& stop, const fs::path& player, std::vector<Run>& runs, int jobs)
{
    std::size_t next = 0, running = 0;
    std::map<pid_t, Run*> live;
    while (next < runs.size() || running > 0) {
        while (next < runs.size() && static_cast<int>(running) < jobs) {
            Run& r = runs[next++];
            fs::remove_all(r.dir);
            fs::copy(player, r.dir, fs::copy_options::recursive);
            fs::remove(r.dir / "summary.json");
            pid_t pid = launch(game, stop, r);
            if (pid < 0) continue;
            live[pid] = &r;
            ++running;
        }
        int status = 0;
        pid_t done = wait(&status);
        if (done < 0) break;
        auto it = live.find(done);
        if (it == live.end()) continue;
        --running;
        readSummary(status, *it->second);
        live.erase(it);
    }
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

std::string props(const StructDef::SHERO& h)
{
    std::string out;
    const std::pair<PROP, const char*> names[] = {
        {PROP_SHOUHU, "guardian"}, {PROP_CHIHUOZHENGSHU, "foodie"}, {PROP_KUAIDAOWANLI, "magnet"},
        {PROP_WUDIDAOJU, "invincible"}};
    for (const auto& [prop, name] : names)
        if (progression::held(h, prop) > 0) out += (out.empty() ? "" : ", ") + std::string(name);
    return out.empty() ? "–" : out;
}

// The shop's offers in the order the player buys them: the guardian (a second life) for gems, which
// buy nothing else this early; the coin props only before a retry, when a level has just been lost.
std::vector<progression::PropOffer> offers(bool retry)
{
    std::vector<progression::PropOffer> out;
    std::vector<PROP> order = {PROP_SHOUHU};
    if (retry) order.insert(order.end(), {PROP_CHIHUOZHENGSHU, PROP_KUAIDAOWANLI, PROP_WUDIDAOJU});
    for (PROP p : order) {
        engine::RefPtr<CPropertyItem> item(CPropertyItem::create());
        if (!CDataTools::GetPropData(item.get(), p)) continue;
        const StructDef::SPROP& price = *item->m_uProperty.pProp;
        out.push_back({p, price.valueCoin, price.isCoin});
    }
    return out;
}

// The player's wallet between runs.
class Player {
public:
    Player(Options o, std::vector<Stop> stops) : m_o(std::move(o)), m_stops(std::move(stops)), m_rows(m_stops.size())
    {
        m_dir = m_o.work / "player";
    }

    bool start()
    {
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        // A new player: the game writes the new profile on the first read.
        readHero(m_dir);
        return newDay();
    }

    bool walk();
    void print() const;

private:
    bool newDay();
    bool shop(bool retry, Row& row);
    bool measure(std::size_t at, Row& row);
    bool flyOnce(std::size_t at, Row& row, bool& finished);

    Options m_o;
    std::vector<Stop> m_stops;
    std::vector<Row> m_rows;
    fs::path m_dir;
    int m_day = 0;
    int m_gamesToday = 0;
    int m_games = 0;
    int m_runs = 0;
    std::map<std::string, int> m_gamesTo;
};

bool Player::newDay()
{
    useDir(m_dir);
    DailyTasks::drawIfNewDay(kFirstDay + static_cast<std::time_t>(m_day) * 86400);
    m_gamesToday = 0;
    return true;
}

// Collects the finished tasks, then spends: level-ups, attribute points, props.
bool Player::shop(bool retry, Row& row)
{
    useDir(m_dir);
    for (int slot = 0; slot < DailyTasks::kSlots; ++slot) row.gemsIn += DailyTasks::collect(slot);
    StructDef::SHERO hero = readHero(m_dir);
    progression::Spent spent = progression::spend(hero);
    progression::Spent bought = progression::buyProps(hero, offers(retry));
    row.coinsOut += spent.coins + bought.coins;
    // Stamina points are counted as games instead.
    hero.xingdongli = StaminaClock::kMaxPoints;
    if (!writeHero(m_dir, hero)) {
        std::fprintf(stderr, "flyfeast-progression: cannot save the profile in %s\n", m_dir.c_str());
        return false;
    }
    return true;
}

// The level's rates, flown on every seed with the fly the player has on arrival.
bool Player::measure(std::size_t at, Row& row)
{
    const Stop& stop = m_stops[at];
    std::vector<Run> runs(static_cast<std::size_t>(m_o.seeds));
    for (int s = 0; s < m_o.seeds; ++s) {
        runs[s].seed = s + 1;
        runs[s].dir = m_o.work / (stop.difficulty + "-" + std::to_string(stop.level) + "-seed" + std::to_string(s + 1));
    }
    flyAll(m_o.game, stop, m_dir, runs, m_o.jobs);
    for (const Run& r : runs) {
        if (!r.ran) {
            std::fprintf(stderr, "flyfeast-progression: a run of %s %d did not play; see %s\n", stop.difficulty.c_str(),
                         stop.level, r.dir.c_str());
            return false;
        }
        row.done += r.finished;
        row.clean += r.finished && r.revives == 0;
        fs::remove_all(r.dir);
    }
    return true;
}

// One run of the player's own, whose save files become the player's.
bool Player::flyOnce(std::size_t at, Row& row, bool& finished)
{
    const Stop& stop = m_stops[at];
    std::vector<Run> one(1);
    one[0].seed = kPathSeedBase + (++m_runs);
    one[0].dir = m_o.work / "run";
    StructDef::SHERO before = readHero(m_dir);
    flyAll(m_o.game, stop, m_dir, one, 1);
    const Run& r = one[0];
    if (!r.ran) {
        std::fprintf(stderr, "flyfeast-progression: the player's run of %s %d did not play; see %s\n",
                     stop.difficulty.c_str(), stop.level, r.dir.c_str());
        return false;
    }
    fs::remove(r.dir / "summary.json");
    fs::remove(r.dir / "stderr.txt");
    fs::remove_all(m_dir);
    fs::rename(r.dir, m_dir);
    StructDef::SHERO after = readHero(m_dir);
    // A finished level leads straight into the next one; its score is paid with the game's results.
    if (r.finished && !r.resultsShown) {
        after.coinmoney = after.coinmoney.getValue() + CMainGameScene::coinsFor(r.score, after.level);
        if (!writeHero(m_dir, after)) return false;
    }
    row.coinsIn += after.coinmoney.getValue() - before.coinmoney.getValue();
    row.gemsIn += after.jewel.getValue() - before.jewel.getValue();
    row.runs += 1;
    finished = r.finished;
    return true;
}

bool Player::walk()
{
    std::vector<int> tries(m_stops.size());
    std::size_t at = 0;
    bool inGame = false, retry = false;
    while (at < m_stops.size()) {
        const Stop& stop = m_stops[at];
        Row& row = m_rows[at];
        if (!inGame) {
            // Every game but the tutorial costs one stamina point; a day gives kGamesPerDay of them.
            if (stop.level != 0 && m_gamesToday >= kGamesPerDay) {
                ++m_day;
                if (!newDay()) return false;
            }
            if (stop.level != 0) {
                ++m_gamesToday;
                ++m_games;
            }
        }
        if (!shop(retry, row)) return false;
        if (!row.reached) {
            row.reached = true;
            row.day = m_day + 1;
            row.arrival = readHero(m_dir);
            if (!measure(at, row)) return false;
        }
        bool finished = false;
        if (!flyOnce(at, row, finished)) return false;
        ++tries[at];
        retry = !finished;
        bool wasPassed = row.passed;
        row.passed = row.passed || finished;
        if (wasPassed) row.runs -= 1; // runs needed counts only up to the first finish
        if (stop.difficulty == "easy" && stop.level == 9 && finished) m_gamesTo["easy"] = m_games;
        std::size_t next = at + 1;
        if (!finished && tries[at] < m_o.tries) next = progression::chapterStart(m_stops, at);
        // A game goes on from level to level until it is lost or the last level's results end it.
        inGame = finished && stop.level != 9;
        if (next < m_stops.size() && m_stops[next].difficulty != stop.difficulty) {
            inGame = false;
            useDir(m_dir);
            int code = UtilTools::getIntegerForKey(SettingsKeys::kUnlocks);
            int needed = m_stops[next].difficulty == "normal" ? 16 : 32;
            if (code < needed) {
                std::printf("%s stays locked (unlock code %d).\n", m_stops[next].difficulty.c_str(), code);
                break;
            }
        }
        at = next;
    }
    return true;
}

void Player::print() const
{
    std::printf("| level | day | fly level | steps on arrival | props on arrival | runs needed | "
                "finished without a revive | finished with the revives left | coins in | coins out | gems in |\n"
                "|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (std::size_t i = 0; i < m_stops.size(); ++i) {
        const Row& r = m_rows[i];
        std::string name = m_stops[i].difficulty + "-" + std::to_string(m_stops[i].level);
        if (!r.reached) {
            std::printf("| %s | not reached | | | | | | | | | |\n", name.c_str());
            continue;
        }
        std::string runs = r.passed ? std::to_string(r.runs) : "not finished in " + std::to_string(r.runs);
        int n = m_o.seeds;
        std::printf("| %s | %d | %d | %s | %s | %s | %d %% | %d %% | %d | %d | %d |\n", name.c_str(), r.day,
                    r.arrival.level, steps(r.arrival).c_str(), props(r.arrival).c_str(), runs.c_str(),
                    (100 * r.clean + n / 2) / n, (100 * r.done + n / 2) / n, r.coinsIn, r.coinsOut, r.gemsIn);
    }
    auto easy = m_gamesTo.find("easy");
    if (easy != m_gamesTo.end())
        std::printf("\nEasy took the tutorial's game (free) and %d more at one stamina point each; a day of %d short "
                    "sessions gives %d.\n",
                    easy->second, kSessionsPerDay, kGamesPerDay);
    std::printf("All of it took %d games at a stamina point each and %d runs over %d days.\n", m_games, m_runs,
                m_day + 1);
}

int usage()
{
    std::fprintf(stderr, "usage: flyfeast-progression --game FLYFEAST [--seeds N] [--jobs J] [--work DIR] [--tries N] "
                         "[--easy-only]\n");
    return 2;
}

bool parse(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i], v;
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        auto positive = [&](int& out) { return value(v) && (out = std::atoi(v.c_str())) > 0; };
        if (a == "--game" && value(o.game)) continue;
        if (a == "--seeds" && positive(o.seeds)) continue;
        if (a == "--jobs" && positive(o.jobs)) continue;
        if (a == "--tries" && positive(o.tries)) continue;
        if (a == "--work" && value(v)) {
            o.work = v;
            continue;
        }
        if (a == "--easy-only") {
            o.easyOnly = true;
            continue;
        }
        return false;
    }
    return !o.game.empty() && access(o.game.c_str(), X_OK) == 0;
}

// The shop's prices come from the game's assets, found as the game finds them (FLYFEAST_ASSETS or
// beside the program).
bool findAssets()
{
    if (engine::FileUtils::getInstance().isFileExist("props.json")) return true;
    std::fprintf(stderr, "flyfeast-progression: the game's assets were not found; set FLYFEAST_ASSETS\n");
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    Options o;
    if (!parse(argc, argv, o)) return usage();
    o.game = fs::absolute(o.game).string();
    if (!findAssets()) return 1;
    bool ownWork = o.work.empty();
    if (ownWork) {
        char tmpl[] = "/tmp/flyfeast-progression-XXXXXX";
        if (!mkdtemp(tmpl)) {
            std::perror("flyfeast-progression: mkdtemp");
            return 1;
        }
        o.work = tmpl;
    }
    o.work = fs::absolute(o.work);
    fs::create_directories(o.work);

    std::vector<Stop> stops = progression::levelOrder(o.easyOnly);

    std::printf("Fly steps: quality/max stamina/recovery/keep/control/eating speed. Rates over %d seeds.\n\n", o.seeds);
    Player player(o, std::move(stops));
    bool ok = player.start() && player.walk();
    player.print();
    if (ownWork) fs::remove_all(o.work);
    return ok ? 0 : 1;
}
