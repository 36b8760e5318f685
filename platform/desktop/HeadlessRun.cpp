// The headless run: the director stepped like the test harness does, input replayed, a summary at the end.
#include "platform/desktop/HeadlessRun.h"

#include "Classes/Data/Base64.h"
#include "Classes/Data/CDataTools.h"
#include "Classes/Data/UtilTools.h"
#include "Classes/Flies/CHeroMain.h"
#include "Classes/Run/CGameLayer.h"
#include "Classes/Run/CGameManager.h"
#include "Classes/Run/CLevelLoadingScene.h"
#include "Classes/Run/CMainGameScene.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Random.h"
#include "engine/platform/SettingsStore.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/testing/Harness.h"
#include "engine/tilemap/TMXTiledMap.h"
#include "platform/desktop/GameStart.h"
#include "platform/desktop/Autopilot.h"
#include "platform/desktop/InputScript.h"

#include <json/json.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <fstream>
#include <ftw.h>
#include <memory>
#include <ostream>
#include <sys/stat.h>
#include <thread>
#include <typeinfo>
#include <unistd.h>

namespace flyfeast {

namespace {

// Three minutes of play and a margin for the panels, the loads and the fly's entrance.
const int kDefaultFrames = (180 + 20) * 60;
// The date every headless run sees, so timed rewards and stamina come out the same.
const std::time_t kRunDate = 1767225600;

int removeEntry(const char* path, const struct stat*, int, struct FTW*)
{
    return ::remove(path);
}

std::string demangled(const std::type_info& type)
{
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : type.name();
    std::free(name);
    return out;
}

// The scene's own layer (scenes hold one), else the scene itself.
engine::Node* mainNodeOf(engine::Scene* scene)
{
    if (!scene) return nullptr;
    const auto& children = scene->getChildren();
    return children.empty() ? static_cast<engine::Node*>(scene) : children.front();
}


void deliver(const engine::InputEvent& e)
{
    engine::Director* d = engine::Director::getInstance();
    engine::Vec2 p(e.x, e.y);
    switch (e.kind) {
    case engine::InputEvent::Kind::Down:
        d->dispatchTouch(engine::TouchPhase::Began, 0, p);
        break;
    case engine::InputEvent::Kind::Move:
        d->dispatchTouch(engine::TouchPhase::Moved, 0, p);
        break;
    case engine::InputEvent::Kind::Up:
        d->dispatchTouch(engine::TouchPhase::Ended, 0, p);
        break;
    case engine::InputEvent::Kind::Back:
        d->dispatchKey(engine::KeypadKey::Back);
        break;
    case engine::InputEvent::Kind::Menu:
        d->dispatchKey(engine::KeypadKey::Menu);
        break;
    }
}

} // namespace

CLevelLoadingScene* runningLevelLoadingScene()
{
    return dynamic_cast<CLevelLoadingScene*>(mainNodeOf(engine::Director::getInstance()->getRunningScene()));
}

void finishLevelLoads(CLevelLoadingScene* loading)
{
    if (!loading || !loading->getIsLoading() || loading->getIsDone()) return;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!loading->getIsDone() && std::chrono::steady_clock::now() < deadline) {
        engine::TextureCache::getInstance()->processAsyncCompletions();
        if (!loading->getIsDone()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

namespace {

Json::Value decodedProfile(const std::string& dir)
{
    std::ifstream in(dir + "data.json");
    if (!in) return Json::Value();
    std::string stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string text = ParseData(stored);
    std::string errors;
    if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors)) return Json::Value(text);
    return root;
}

Json::Value decodedSettings(const std::string& path)
{
    std::ifstream in(path);
    if (!in) return Json::Value(Json::objectValue);
    Json::Value stored;
    Json::CharReaderBuilder builder;
    std::string errors;
    if (!Json::parseFromStream(builder, in, &stored, &errors) || !stored.isObject()) return Json::Value();
    Json::Value out(Json::objectValue);
    for (const std::string& key : stored.getMemberNames()) {
        std::string value = UtilTools::getStringForKey(key);
        char* end = nullptr;
        long n = std::strtol(value.c_str(), &end, 10);
        if (!value.empty() && *end == 0)
            out[key] = static_cast<Json::Int64>(n);
        else
            out[key] = value;
    }
    return out;
}

bool makeFolder(const std::string& dir)
{
    std::string path;
    for (std::size_t i = 0; i <= dir.size(); ++i) {
        if (i == dir.size() || dir[i] == '/') {
            if (!path.empty()) ::mkdir(path.c_str(), 0755);
        }
        if (i < dir.size()) path += dir[i];
    }
    struct stat st {};
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

const char* difficultyName(int d)
{
    return d == 2 ? "hard" : d == 1 ? "normal" : "easy";
}

} // namespace

int runHeadless(const engine::DesktopOptions& options, std::ostream& out, std::ostream& err)
{
    std::vector<engine::InputEvent> events;
    std::string error;
    if (!options.input.empty() && !engine::readInputScriptFile(options.input, events, error)) {
        err << "headless: " << error << "\n";
        return 1;
    }
    if (!options.shots.empty() && !makeFolder(options.shots)) {
        err << "headless: cannot make the screenshot folder \"" << options.shots << "\"\n";
        return 1;
    }

    // A run of its own: a fresh folder unless one was named, a fixed date, no sound.
    std::string dir = options.dataDir;
    bool ownDir = dir.empty();
    if (ownDir) {
        char tmpl[] = "/tmp/flyfeast-headless-XXXXXX";
        if (!::mkdtemp(tmpl)) {
            err << "headless: cannot make a data folder\n";
            return 1;
        }
        dir = tmpl;
    }
    std::string folderError;
    if (!engine::FileUtils::getInstance().openWritableFolder(dir, folderError)) {
        err << "headless: " << folderError << "\n";
        if (ownDir) ::rmdir(dir.c_str());
        return 1;
    }
    dir = engine::FileUtils::getInstance().getWritablePath();
    engine::FileUtils::getInstance().resetWriteFailures();
    engine::Director* d = engine::Director::getInstance();
    d->reset();
    d->setFrameSize(static_cast<float>(options.width), static_cast<float>(options.height));
    d->setDesignResolutionSize(800, 480, engine::ResolutionPolicy::FixedHeight);
    d->setAnimationInterval(1.0 / 60);
    engine::SettingsStore::getInstance().reload();
    engine::Clock::setFake(kRunDate);
    engine::Random::clearScript();
    if (options.hasSeed) engine::Random::srand48(options.seed);
    engine::AudioEngine::getInstance()->setBackend(std::make_unique<engine::SilentAudioBackend>());

    int code = 0;
    Json::Value summary(Json::objectValue);
    auto finish = [&]() {
        shutDownGame();
        // A save that failed means the data folder could not be used after all.
        if (int failed = engine::FileUtils::getInstance().failedWrites(); failed > 0 && code == 0) {
            err << "headless: " << failed << (failed == 1 ? " save" : " saves") << " failed; the first: "
                << engine::FileUtils::getInstance().firstWriteFailure() << "\n";
            code = 1;
        }
        engine::AudioEngine::getInstance()->setBackend(nullptr);
        engine::Clock::useReal();
        if (ownDir && std::getenv("FLYFEAST_KEEP_TEST_DIRS") == nullptr) {
            ::nftw(dir.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
        }
        return code;
    };

    const std::string map = resolveMapFile(options.map);
    if (!map.empty()) {
        if (!engine::FileUtils::getInstance().getFileData(map)) {
            err << "headless: cannot read the map \"" << options.map << "\"\n";
            code = 1;
            return finish();
        }
        bool readable = engine::TMXTiledMap::create(map) != nullptr;
        engine::AutoreleasePool::current().drain();
        if (!readable) {
            err << "headless: \"" << options.map << "\" is not a map the game can read\n";
            code = 1;
            return finish();
        }
    }
    if (!prepareGame(options, error)) {
        err << "headless: " << error << "\n";
        code = 1;
        return finish();
    }
    CLevelLoadingScene::setMapFileOverride(map);
    engine::Scene* first = levelLoadingSceneFor(options);
    if (!first) {
        err << "headless: the level loading scene cannot be built\n";
        code = 1;
        return finish();
    }
    d->runWithScene(first);

    std::unique_ptr<engine::SdlRenderer> renderer;
    if (!options.shots.empty()) {
        renderer = engine::SdlRenderer::createOffscreen(options.width, options.height);
        if (!renderer) {
            err << "headless: no offscreen renderer for screenshots\n";
            code = 1;
            return finish();
        }
    }

    CGameManager* gm = CGameManager::getInstance();
    const int limit = options.frames > 0 ? options.frames : kDefaultFrames;
    std::size_t next = 0;
    int played = 0;
    int shots = 0;
    bool seeded = false;
    std::string endReason = options.frames > 0 ? "frames" : "time limit";
    int loadsTotal = 0;
    int loadsFailed = 0;
    std::unique_ptr<Autopilot> pilot;
    if (options.autopilot) {
        pilot = std::make_unique<Autopilot>();
        pilot->setRevives(options.revive);
    }
    for (int frame = 0; frame < limit; ++frame) {
        while (next < events.size() && events[next].frame <= frame) deliver(events[next++]);
        if (pilot) pilot->step();
        d->mainLoop(engine::Harness::kFrame, nullptr);
        ++played;
        if (CLevelLoadingScene* loading = runningLevelLoadingScene()) {
            finishLevelLoads(loading);
            loadsTotal = loading->getTotal();
            loadsFailed = loading->getFailed();
            if (loading->getIsDone() && !d->getNextScene()) {
                err << "headless: the level's map cannot be read (" << CGameLayer::mapFileForMode() << ")\n";
                code = 1;
                return finish();
            }
        }
        CMainGameScene* game = gm->getMainGameScene();
        // The game layer draws from a clock seed; the player's seed takes over once the level is built.
        if (game && !seeded) {
            seeded = true;
            if (options.hasSeed) engine::Random::srand48(options.seed);
        }
        if (renderer && options.shotEvery > 0 && (frame + 1) % options.shotEvery == 0) {
            renderer->beginFrame(engine::Color4B(0, 0, 0, 255));
            d->drawScene(*renderer);
            renderer->flush();
            char name[32];
            std::snprintf(name, sizeof name, "frame-%06d.png", frame + 1);
            std::string path = options.shots + "/" + name;
            if (!renderer->saveImage(path)) {
                err << "headless: cannot save \"" << path << "\"\n";
                code = 1;
                return finish();
            }
            ++shots;
        }
        if (game && game->getOverSuccessCount() > 0) {
            endReason = "level completed";
            break;
        }
        // A revived run goes on; it is over at the results, or at the first death when nobody revives.
        if (game && game->getOverCount() > 0 && (!options.revive || game->getAccountsPanel())) {
            endReason = "run over";
            break;
        }
        if (d->isEnded()) {
            endReason = "director ended";
            break;
        }
    }

    CMainGameScene* game = gm->getMainGameScene();
    CGameLayer* layer = gm->getGameLayer();
    CHeroMain* hero = gm->getHeroMain();
    engine::Node* reached = mainNodeOf(d->getNextScene() ? d->getNextScene() : d->getRunningScene());
    summary["frames"] = played;
    summary["scene"] = reached ? demangled(typeid(*reached)) : "";
    summary["difficulty"] = difficultyName(options.difficulty);
    summary["challenge"] = gm->getIsChanllengeLevel() ? Json::Value(gm->getNowChanllengeLevel()) : Json::Value();
    summary["level"] = UtilTools::getIntegerForKey("nl");
    summary["map"] = map.empty() ? CGameLayer::mapFileForMode() : map;
    summary["direction"] = gm->getDiection();
    summary["specialLevel"] = gm->getIsSpecailLevel();
    summary["score"] = hero ? hero->getScore() : 0;
    summary["distance"] = hero ? hero->getFlyDistance() : 0;
    summary["runPercent"] = layer ? static_cast<double>(layer->getRunPercent()) * 100.0 : 0.0;
    summary["endReason"] = endReason;
    summary["overReason"] = game ? game->getOverReason() : 0;
    summary["loads"]["total"] = loadsTotal;
    summary["loads"]["failed"] = loadsFailed;
    summary["screenshots"] = shots;
    if (pilot) {
        summary["autopilot"]["foodsFinished"] = pilot->foodsFinished();
        summary["autopilot"]["revives"] = pilot->revivesTaken();
        summary["autopilot"]["staminaKnocks"] = pilot->staminaKnocks();
    }
    CPropertyItem item;
    CDataTools::getRoleData(&item, ROLES_HERO);
    summary["coins"] = item.m_uProperty.pHero ? item.m_uProperty.pHero->coinmoney.getValue() : 0;
    summary["profile"] = decodedProfile(dir);
    summary["settings"] = decodedSettings(engine::SettingsStore::getInstance().filePath());
    summary["dataDir"] = ownDir ? Json::Value() : Json::Value(dir);

    Json::StreamWriterBuilder builder;
    builder["indentation"] = "  ";
    std::string text = Json::writeString(builder, summary) + "\n";
    if (options.summary.empty()) {
        out << text;
    } else {
        std::ofstream file(options.summary);
        file << text;
        if (!file) {
            err << "headless: cannot write the summary \"" << options.summary << "\"\n";
            code = 1;
        }
    }
    return finish();
}

} // namespace flyfeast
