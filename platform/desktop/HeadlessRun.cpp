// The headless run: the director stepped like the test harness does, input replayed, a summary at the end.
#include "platform/desktop/HeadlessRun.h"

#include "Classes/Run/CGameLayer.h"
#include "Classes/Run/CGameManager.h"
#include "Classes/Run/CLevelLoadingScene.h"
#include "Classes/Run/CMainGameScene.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/base/AutoreleasePool.h"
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
#include "platform/desktop/Autopilot.h"
#include "platform/desktop/GameStart.h"
#include "platform/desktop/HeadlessSummary.h"
#include "platform/desktop/InputScript.h"
#include "platform/desktop/KeyControls.h"
#include "platform/desktop/MapResources.h"
#include "platform/desktop/WidgetTap.h"

#include <json/json.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ftw.h>
#include <memory>
#include <ostream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace flyfeast {

namespace {

// Three minutes of play and a margin for the panels, the loads and the fly's entrance.
const int kDefaultFrames = (180 + 20) * 60;
// The longest a "wait" line holds the input for its widget: a minute of play.
const int kLongestWait = 60 * 60;
// The date every headless run sees, so timed rewards and stamina come out the same.
const std::time_t kRunDate = 1767225600;

int removeEntry(const char* path, const struct stat*, int, struct FTW*)
{
    return ::remove(path);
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

// Touches and keys go in as a player's would; a tap presses a widget by name and fails when
// no such widget can be pressed on this frame. Keyboard keys and pad buttons go where the
// window's would.
bool deliver(const engine::InputEvent& e, engine::KeyControls& keys)
{
    using Pad = engine::KeyControls::PadButton;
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
    case engine::InputEvent::Kind::Tap:
        return tapWidget(e.widget);
    case engine::InputEvent::Kind::Wait:
        break;
    case engine::InputEvent::Kind::KeyDown:
    case engine::InputEvent::Kind::KeyUp:
        keys.key(e.code, e.kind == engine::InputEvent::Kind::KeyDown, e.shift);
        break;
    case engine::InputEvent::Kind::PadDown:
    case engine::InputEvent::Kind::PadUp:
        keys.padButton(static_cast<Pad>(e.code), e.kind == engine::InputEvent::Kind::PadDown);
        break;
    case engine::InputEvent::Kind::Stick:
        keys.stick(e.x, e.y);
        break;
    }
    return true;
}

// One headless run from its options to its exit code, in named steps.
class HeadlessRun {
public:
    HeadlessRun(const engine::DesktopOptions& options, std::ostream& out, std::ostream& err)
        : m_options(options), m_out(out), m_err(err)
    {
        m_steering.locateFly = playerFlyOnScreen;
    }

    int run()
    {
        if (!readInput() || !makeDataFolder()) return 1;
        prepareEngine();
        if (startLevel() && makeRenderer()) {
            play();
            if (m_code == 0) writeSummary();
        }
        return finish();
    }

private:
    bool fail(const std::string& why)
    {
        m_err << "headless: " << why << "\n";
        m_code = 1;
        return false;
    }

    bool readInput()
    {
        std::string error;
        if (!m_options.input.empty() && !engine::readInputScriptFile(m_options.input, m_events, error))
            return fail(error);
        if (!m_options.shots.empty() && !makeFolder(m_options.shots))
            return fail("cannot make the screenshot folder \"" + m_options.shots + "\"");
        return true;
    }

    // A run of its own: a fresh folder unless one was named.
    bool makeDataFolder()
    {
        m_dir = m_options.dataDir;
        m_ownDir = m_dir.empty();
        if (m_ownDir) {
            char tmpl[] = "/tmp/flyfeast-headless-XXXXXX";
            if (!::mkdtemp(tmpl)) return fail("cannot make a data folder");
            m_dir = tmpl;
        }
        // The same check a window start makes; the folder is then known by its absolute path.
        std::string error;
        if (!checkDataFolder(m_dir, error)) {
            if (m_ownDir) ::rmdir(m_dir.c_str());
            m_ownDir = false;
            return fail(error);
        }
        m_dir = engine::FileUtils::getInstance().getWritablePath();
        engine::FileUtils::getInstance().resetWriteFailures();
        return true;
    }

    // The harness's fixed step, a fixed date, no sound, and the run's seed under every reseed.
    void prepareEngine()
    {
        engine::Director* d = engine::Director::getInstance();
        d->reset();
        d->setFrameSize(static_cast<float>(m_options.width), static_cast<float>(m_options.height));
        d->setDesignResolutionSize(800, 480, engine::ResolutionPolicy::FixedHeight);
        d->setAnimationInterval(1.0 / 60);
        engine::SettingsStore::getInstance().reload();
        engine::Clock::setFake(kRunDate);
        engine::Random::clearScript();
        if (m_options.hasSeed) engine::Random::setRunSeed(m_options.seed);
        engine::AudioEngine::getInstance()->setBackend(std::make_unique<engine::SilentAudioBackend>());
    }

    bool startLevel()
    {
        std::string error;
        if (!checkAssetFolder(error)) return fail(error);
        startLanguage(m_options);
        if (startsAtHub(m_options)) {
            engine::Scene* hub = desktopFirstScene(m_options);
            if (!hub) return fail("the hub cannot be built");
            engine::Director::getInstance()->runWithScene(hub);
            return true;
        }
        m_map = resolveMapFile(m_options.map);
        if (!prepareGame(m_options, error) || !checkRunMap(m_options, m_map, error)) return fail(error);
        if (!m_map.empty() && !loadMapAnimations(error)) return fail(error);
        CLevelLoadingScene::setMapFileOverride(m_map);
        engine::Scene* first = levelLoadingSceneFor(m_options);
        if (!first) return fail("the level loading scene cannot be built");
        engine::Director::getInstance()->runWithScene(first);
        if (m_options.autopilot) {
            m_pilot = std::make_unique<Autopilot>();
            m_pilot->setRevives(m_options.revive);
            if (!m_options.record.empty() && !startRecording()) return false;
        }
        return true;
    }

    // The pilot's touches as input lines on the input's clock, exact to the last bit of a float, so
    // the same command with --input plays the same run.
    bool startRecording()
    {
        m_recording.open(m_options.record);
        if (!m_recording) return fail("cannot write the recording \"" + m_options.record + "\"");
        m_recording << "# The autopilot's touches, recorded by flyfeast --headless --record\n";
        m_pilot->setTouchObserver([this](engine::TouchPhase phase, engine::Vec2 at) {
            const char* kind = phase == engine::TouchPhase::Began   ? "down"
                               : phase == engine::TouchPhase::Moved ? "move"
                                                                    : "up";
            char line[96];
            std::snprintf(line, sizeof line, "%d %s %.9g %.9g\n", m_counted, kind, static_cast<double>(at.x),
                          static_cast<double>(at.y));
            m_recording << line;
        });
        return true;
    }

    // A map played in place of the level's own brings the animations its objects need.
    bool loadMapAnimations(std::string& error)
    {
        engine::TMXTiledMap* map = engine::TMXTiledMap::create(m_map);
        bool ok = map && loadAnimationsForMap(*map, error);
        engine::AutoreleasePool::current().drain();
        return ok;
    }

    bool makeRenderer()
    {
        if (m_options.shots.empty()) return true;
        m_renderer = engine::SdlRenderer::createOffscreen(m_options.width, m_options.height);
        return m_renderer ? true : fail("no offscreen renderer for screenshots");
    }

    // The input's clock stands still while a wait holds it, and so does the frame limit: a flow
    // keeps its timing however long the screens before it take.
    void play()
    {
        const int limit = m_options.frames > 0 ? m_options.frames : kDefaultFrames;
        m_record.endReason = m_options.frames > 0 ? "frames" : "time limit";
        for (int frame = 0; m_counted < limit; ++frame) {
            if (!deliverInput(m_counted)) return;
            if (m_pilot) m_pilot->step();
            m_keys.step(engine::Harness::kFrame);
            engine::Director::getInstance()->mainLoop(engine::Harness::kFrame, nullptr);
            ++m_record.frames;
            if (!m_holding) ++m_counted;
            if (!followLoading() || !saveShot(frame)) return;
            m_record.watchFrame(m_map);
            if (runEnded()) return;
        }
    }

    bool deliverInput(int frame)
    {
        m_holding = false;
        while (m_next < m_events.size() && m_events[m_next].frame <= frame) {
            const engine::InputEvent& e = m_events[m_next];
            if (e.kind == engine::InputEvent::Kind::Wait && !findTappableWidget(e.widget)) {
                if (++m_held > kLongestWait)
                    return fail(m_options.input + ": line " + std::to_string(e.line) + ": waited " +
                                std::to_string(kLongestWait) + " frames for a visible, enabled widget \"" + e.widget +
                                "\" that never came");
                m_holding = true;
                return true;
            }
            m_held = 0;
            ++m_next;
            if (!deliver(e, m_keys)) {
                return fail(m_options.input + ": line " + std::to_string(e.line) + ": frame " + std::to_string(frame) +
                            ": no visible, enabled widget \"" + e.widget + "\" to tap on screen");
            }
            if (m_next == m_events.size()) {
                CMainGameScene* game = CGameManager::getInstance()->getMainGameScene();
                m_overAtLastInput = game ? game->getOverCount() : 0;
            }
        }
        return true;
    }

    // The loads are waited for, so the loader thread's speed never moves the level's first frame.
    bool followLoading()
    {
        CLevelLoadingScene* loading = runningLevelLoadingScene();
        if (!loading) return true;
        finishLevelLoads(loading);
        m_record.loadsTotal = loading->getTotal();
        m_record.loadsFailed = loading->getFailed();
        if (loading->getIsDone() && !engine::Director::getInstance()->getNextScene())
            return fail("the level's map cannot be read (" + CGameLayer::mapFileForMode() + ")");
        return true;
    }

    bool saveShot(int frame)
    {
        if (!m_renderer || m_options.shotEvery <= 0 || (frame + 1) % m_options.shotEvery != 0) return true;
        m_renderer->beginFrame(engine::Color4B(0, 0, 0, 255));
        engine::Director::getInstance()->drawScene(*m_renderer);
        m_renderer->flush();
        char name[32];
        std::snprintf(name, sizeof name, "frame-%06d.png", frame + 1);
        std::string path = m_options.shots + "/" + name;
        if (!m_renderer->saveImage(path)) return fail("cannot save \"" + path + "\"");
        ++m_record.screenshots;
        return true;
    }

    bool runEnded()
    {
        CMainGameScene* game = CGameManager::getInstance()->getMainGameScene();
        // Recorded input still to come goes on through the results and the next scenes.
        if (m_next < m_events.size()) game = nullptr;
        if (game && game->getOverSuccessCount() > 0) {
            m_record.endReason = "level completed";
            return true;
        }
        // A revived run goes on; it is over at the results, or at a death nobody can revive from.
        if (game && game->getOverCount() > 0 && (game->getAccountsPanel() || game->getOverCount() > deathsAllowed())) {
            m_record.endReason = "run over";
            return true;
        }
        if (engine::Director::getInstance()->isEnded()) {
            m_record.endReason = "director ended";
            return true;
        }
        return false;
    }

    // The deaths the run may meet and go on: any while the autopilot revives or recorded input is
    // still to come (it may tap the revive offer), else those already met when the input ran out.
    int deathsAllowed() const
    {
        if (m_options.revive || m_next < m_events.size()) return INT_MAX;
        return m_overAtLastInput;
    }

    void writeSummary()
    {
        SummarySources from;
        from.options = &m_options;
        from.record = &m_record;
        from.pilot = m_pilot.get();
        from.dataDir = m_dir;
        from.ownDataDir = m_ownDir;
        Json::StreamWriterBuilder builder;
        builder["indentation"] = "  ";
        std::string text = Json::writeString(builder, runSummary(from)) + "\n";
        if (m_options.summary.empty()) {
            m_out << text;
            return;
        }
        std::ofstream file(m_options.summary);
        file << text;
        if (!file) fail("cannot write the summary \"" + m_options.summary + "\"");
    }

    int finish()
    {
        if (m_recording.is_open()) {
            m_recording.close();
            if (!m_recording && m_code == 0) {
                m_err << "headless: cannot write the recording \"" << m_options.record << "\"\n";
                m_code = 1;
            }
        }
        m_renderer.reset();
        // The focused button goes with its scene, not after the last drain.
        m_keys.focus().clear();
        shutDownGame();
        // A save that failed means the data folder could not be used after all.
        engine::FileUtils& files = engine::FileUtils::getInstance();
        if (int failed = files.failedWrites(); failed > 0 && m_code == 0) {
            m_err << "headless: " << failed << (failed == 1 ? " save" : " saves")
                  << " failed; the first: " << files.firstWriteFailure() << "\n";
            m_code = 1;
        }
        engine::AudioEngine::getInstance()->setBackend(nullptr);
        engine::Clock::useReal();
        engine::Random::clearRunSeed();
        if (m_ownDir && !m_dir.empty() && std::getenv("FLYFEAST_KEEP_TEST_DIRS") == nullptr)
            ::nftw(m_dir.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
        return m_code;
    }

    const engine::DesktopOptions& m_options;
    std::ostream& m_out;
    std::ostream& m_err;
    int m_code = 0;
    std::vector<engine::InputEvent> m_events;
    std::size_t m_next = 0;
    // A wait line holds this frame, and has held the input that many frames in a row.
    bool m_holding = false;
    int m_held = 0;
    // Frames on the input's clock so far.
    int m_counted = 0;
    std::ofstream m_recording;
    int m_overAtLastInput = 0;
    std::string m_dir;
    bool m_ownDir = true;
    std::string m_map;
    std::unique_ptr<engine::SdlRenderer> m_renderer;
    std::unique_ptr<Autopilot> m_pilot;
    engine::KeySteering m_steering;
    engine::KeyControls m_keys{m_steering};
    RunRecord m_record;
};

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

int runHeadless(const engine::DesktopOptions& options, std::ostream& out, std::ostream& err)
{
    return HeadlessRun(options, out, err).run();
}

} // namespace flyfeast
