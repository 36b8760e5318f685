// The loading scene and the hub's leaderboard against the real game server process on 127.0.0.1:
// first starts offline and online, uploads moving a player up, the server dying mid-session, a
// server that never answers, and the screens drawn to look at.
#include "Classes/Data/CDataTools.h"
#include "Classes/Data/CPropertyItem.h"
#include "Classes/Data/SettingsKeys.h"
#include "Classes/Data/UtilTools.h"
#include "Classes/Menus/CMainMenuScene.h"
#include "Classes/Network/CLoadingScene.h"
#include "Classes/Network/NetConnect.h"
#include "Classes/Network/scoreT.h"
#include "Classes/Network/userT.h"
#include "Classes/Run/CGameManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/RefPtr.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/HttpResponse.h"
#include "engine/platform/SettingsStore.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Director.h"
#include "engine/testing/Harness.h"
#include "engine/ui/Label.h"
#include "engine/ui/LabelAtlas.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UILayer.h"

#include "ServerProcess.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <regex>
#include <thread>

extern char** environ;

namespace {
using testserver::ServerProcess;
using testserver::refusedUrl;

using Clock = std::chrono::steady_clock;

// A loopback listener that takes connections and never says a word.
class SilentListener {
public:
    SilentListener()
    {
        m_fd = testserver::bindLoopback(m_port, true);
        if (m_port == 0) return;
        m_thread = std::thread([this] {
            while (!m_stop) {
                pollfd p{m_fd, POLLIN, 0};
                // Waking at least every 50 ms lets the loop see m_stop; a blocking accept would
                // hold up the destructor until a client came.
                if (poll(&p, 1, 50) > 0) {
                    int c = accept(m_fd, nullptr, nullptr);
                    // The connection is kept open on purpose. Closing it would end the client's
                    // request at once, where the test needs one that runs into its time-out.
                    if (c >= 0) m_accepted.push_back(c);
                }
            }
        });
    }
    ~SilentListener()
    {
        // The thread is joined before m_accepted is read, because it fills that list without a
        // lock. Closing the kept connections comes after that, and the listening socket, which the
        // thread polls, goes last.
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        for (int c : m_accepted) close(c);
        if (m_fd >= 0) close(m_fd);
    }
    std::string url() const { return testserver::loopbackUrl(m_port); }

private:
    int m_fd = -1;
    int m_port = 0;
    bool volatile m_stop = false;
    std::vector<int> m_accepted;
    std::thread m_thread;
};

// A bare layer that stands for the login or the cutscene. Its name is all it has: runningName()
// returns it, which shows a test which factory the loading scene used.
struct Marker : engine::Layer {
    static engine::Scene* scene(const char* name)
    {
        engine::Scene* s = engine::Scene::create();
        auto* m = new Marker();
        m->init();
        m->setName(name);
        // Gives up the reference that came with `new`, so that the scene, as the parent, is what
        // keeps the layer.
        m->autorelease();
        s->addChild(m);
        return s;
    }
};

// Here the loading scene is run directly, without the splash. A test chooses what can follow it by
// setting factories, and reads the result from the running scene, the stored settings and the
// hub's own widgets.
struct LoadingSceneTest : ::testing::Test {
    engine::Harness harness;

    void SetUp() override
    {
        engine::AudioEngine::getInstance()->useRecordingBackend();
        // The leaderboard, the cookies and the factories are static and would carry over from test
        // to test. An old leaderboard matters most, since the hub goes on showing the last one
        // received.
        CMainMenuScene::sm_pScoreTArray.reset();
        NetConnect::myCookies.clear();
        // With no factory set, the loading scene goes to the hub in place of the login or the
        // cutscene. Each test that wants one of them sets it itself.
        CLoadingScene::setLoginSceneFactory(nullptr);
        CLoadingScene::setCutsceneFactory(nullptr);
    }
    void TearDown() override
    {
        // Up to 15 s, because a request to a server that stays silent takes between 9 and 14 s to
        // fail. Only with nothing left to call back are the scene, the factories and the
        // leaderboard taken away.
        waitForAnswers(15);
        harness.runScene(engine::Scene::create());
        harness.step(2);
        CGameManager::getInstance()->setHeroMain(nullptr);
        CLoadingScene::setLoginSceneFactory(nullptr);
        CLoadingScene::setCutsceneFactory(nullptr);
        NetConnect::setBaseUrl("");
        CMainMenuScene::sm_pScoreTArray.reset();
    }

    static std::size_t pending() { return engine::HttpClient::getInstance()->pendingCount(); }

    // Steps frames in real time until every message has its answer.
    void waitForAnswers(double seconds = 5) { testserver::stepUntilAnswered(harness, seconds); }

    // Steps frames until the scene's timer has ticked `ticks` times (a 0.08 s timer ticks every
    // fifth frame at 60 frames a second), and no further.
    void stepToTick(CLoadingScene& loading, int ticks)
    {
        // Ten frames are allowed for each of kTicks, twice the five that a tick takes, so a timer
        // that stands still ends in a failed expectation rather than a hang. The count is the
        // scene's own, so ticks that passed during waitForAnswers are not stepped again.
        for (int frame = 0; frame < 10 * CLoadingScene::kTicks && loading.getTickCount() < ticks; ++frame)
            harness.step();
    }

    CLoadingScene* start()
    {
        engine::Scene* scene = CLoadingScene::scene();
        EXPECT_NE(scene, nullptr);
        harness.runScene(scene);
        // The running scene owns this layer. A test that steps past the last tick holds it in a
        // RefPtr, or the pointer may outlive the object.
        return dynamic_cast<CLoadingScene*>(scene->getChildren().front());
    }

    // The loading scene from its start to the scene after it, with the server's answers in.
    std::string runThrough(bool waitForServer = true)
    {
        CLoadingScene* loading = start();
        if (waitForServer) waitForAnswers();
        // The last tick replaces the scene; this reference keeps the layer alive so that hasLeft()
        // can still be asked afterwards.
        engine::RefPtr<CLoadingScene> held(loading);
        stepToTick(*held, CLoadingScene::kTicks);
        EXPECT_TRUE(held->hasLeft());
        // Two frames let the next scene become the running one before its name is read.
        harness.step(2);
        return runningName();
    }

    // The hub and the loading scene are known by their type. Anything else answers with its node
    // name, which for a Marker is the "login" or "cutscene" given by the factory.
    static std::string runningName()
    {
        engine::Scene* s = engine::Director::getInstance()->getRunningScene();
        if (!s || s->getChildren().empty()) return "";
        engine::Node* top = s->getChildren().front();
        if (dynamic_cast<CMainMenuScene*>(top)) return "hub";
        if (dynamic_cast<CLoadingScene*>(top)) return "loading";
        return top->getName();
    }

    // Sends one message with the game's client and returns the answer's body.
    std::string send(const char* operation, const std::string& body)
    {
        std::string answer;
        bool done = false;
        EXPECT_TRUE(NetConnect::__postData(operation, body, "test", nullptr, [&](engine::HttpResponse* r) {
            done = true;
            answer = NetConnect::getData(r);
        }));
        const auto end = Clock::now() + std::chrono::seconds(5);
        // The limit is real time, not frames, because the server is a process of its own: the
        // sleep gives it time to work, and the step lets the answer be delivered. If none comes,
        // the result is an empty string.
        while (!done && Clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            harness.step();
        }
        return answer;
    }

    // Registers `name` as the login screen will, and returns the issued code.
    std::string registerName(const std::string& name)
    {
        std::string status, payload;
        EXPECT_TRUE(NetConnect::readEnvelope(send("userOperate", NetConnect::userOperateBody(name)), status, payload));
        EXPECT_EQ(status, "1") << name;
        userT* user = userT::fromJson(payload);
        // Empty when the payload holds no user or the user has no code, so a caller never has to
        // deal with null.
        return user && user->getUserCode() ? *user->getUserCode() : std::string();
    }
    void upload(const std::string& name, const std::string& code, int score)
    {
        std::string status, payload;
        // The level sent is fixed at 1, which is why the rows expected from the hub end in "lv.1".
        EXPECT_TRUE(NetConnect::readEnvelope(send("userUPScore", NetConnect::scoreBody(name, 1, score, code)), status,
                                             payload));
        EXPECT_EQ(status, "1");
    }
    // Writes to the settings what a login and a game would have left there. Nothing is sent; the
    // next runThrough() signs in as this player and uploads `best`.
    static void becomePlayer(const std::string& name, const std::string& code, int best)
    {
        UtilTools::setStringForKey(SettingsKeys::kName, name);
        UtilTools::setStringForKey(SettingsKeys::kCode, code);
        UtilTools::setIntegerForKey(SettingsKeys::kBestScore, best);
    }

    // A second server started on this path in the same test takes up the players of the first,
    // which the restart after a killed server depends on.
    std::string dbPath() const { return harness.writableDir() + "scores.sqlite"; }

    // The hub's leaderboard rows as "rank name score level".
    static std::vector<std::string> hubRows()
    {
        // Read from the widgets and not from sm_pScoreTArray, so the way the hub fills its rows is
        // tested too. Without a hub or a list the result is empty. A record without a name leaves
        // two spaces in a row, as in "1  9 lv.4".
        std::vector<std::string> rows;
        CMainMenuScene* hub = CGameManager::getInstance()->getMainMenuScene();
        if (!hub) return rows;
        auto* list = dynamic_cast<engine::ui::ScrollView*>(hub->getMainUI()->getWidgetByName("ScrollView_paihang"));
        if (!list) return rows;
        for (engine::Node* child : list->getInnerContainer()->getChildren()) {
            auto* row = dynamic_cast<engine::ui::Widget*>(child);
            if (!row) continue;
            rows.push_back(engine::ui::findWidget<engine::ui::LabelAtlas>(row, "LabelAtlas_xuhao")->getStringValue() +
                           " " + engine::ui::findWidget<engine::ui::Label>(row, "Label_name")->getStringValue() + " " +
                           engine::ui::findWidget<engine::ui::LabelAtlas>(row, "LabelAtlas_gold")->getStringValue() +
                           " " + engine::ui::findWidget<engine::ui::Label>(row, "Label_level")->getStringValue());
        }
        return rows;
    }
    // Without a hub or its label this is an empty string, which cannot be mistaken for a rank.
    static std::string hubRank()
    {
        CMainMenuScene* hub = CGameManager::getInstance()->getMainMenuScene();
        auto* rank = hub ? engine::ui::findWidget<engine::ui::LabelAtlas>(hub->getMainUI()->getRootWidget(),
                                                                          "LabelAtlas_top_paiming")
                         : nullptr;
        return rank ? rank->getStringValue() : "";
    }

    // The harness lets go of the renderer before it is returned, so the caller may keep it or drop
    // it.
    std::unique_ptr<engine::SdlRenderer> draw(int width, const std::string& name)
    {
        auto renderer = engine::SdlRenderer::createOffscreen(width, 480);
        renderer->beginFrame();
        harness.setRenderer(renderer.get());
        harness.step(1);
        harness.setRenderer(nullptr);
        if (const char* dir = std::getenv("NETWORK_SHOTS")) renderer->saveImage(std::string(dir) + "/" + name + ".png");
        return renderer;
    }
};

TEST_F(LoadingSceneTest, AFirstStartOfflineWritesTheDefaultsAndGoesOnAsTheAnonymousPlayer)
{
    NetConnect::setBaseUrl(refusedUrl());
    CLoadingScene::setCutsceneFactory([] { return Marker::scene("cutscene"); });
    CLoadingScene::setLoginSceneFactory([] { return Marker::scene("login"); });
    EXPECT_EQ(runThrough(), "cutscene");
    engine::SettingsStore& store = engine::SettingsStore::getInstance();
    EXPECT_EQ(store.getIntegerForKey(SettingsKeys::kFirstLaunchDone), 1);
    EXPECT_EQ(store.getIntegerForKey(SettingsKeys::kCutsceneShown), 1);
    EXPECT_EQ(UtilTools::getIntegerForKey(SettingsKeys::kMusicOn), 1);
    EXPECT_EQ(UtilTools::getIntegerForKey(SettingsKeys::kEffectsOn), 1);
    EXPECT_EQ(UtilTools::getIntegerForKey(SettingsKeys::kLevel), 1);
    EXPECT_EQ(UtilTools::getIntegerForKey(SettingsKeys::kLastLevel), 9);
    EXPECT_EQ(UtilTools::getStringForKey(SettingsKeys::kName), "佚名");
    // No request got through, so there is no leaderboard at all, not an empty one.
    EXPECT_EQ(CMainMenuScene::sm_pScoreTArray, nullptr);
    EXPECT_TRUE(engine::FileUtils::getInstance().isFileExist(harness.writableDir() + "data.json"));
    // The whole recording is searched because other sounds may be recorded around the music; the
    // entry must have the right path and be looped as well.
    bool music = false;
    for (const auto& e : engine::AudioEngine::getInstance()->recorded())
        music = music || (e.action == std::string("playMusic") && e.path == "music/begin_bj.ogg" && e.loop);
    EXPECT_TRUE(music);

    // The cutscene was shown: the next start goes to the hub; and until there is a cutscene, so
    // does the first.
    EXPECT_EQ(runThrough(), "hub");
    CLoadingScene::setCutsceneFactory(nullptr);
    // The mark is cleared so that the missing factory is the only reason for going to the hub. It
    // must still be 0 afterwards, or a cutscene that was not shown would count as seen.
    store.setIntegerForKey(SettingsKeys::kCutsceneShown, 0);
    EXPECT_EQ(runThrough(), "hub");
    EXPECT_EQ(store.getIntegerForKey(SettingsKeys::kCutsceneShown), 0);
}

// The bar follows the ticks one for one up to 100, then stays full for ten more. The tip appears
// at tick 50 and the scene leaves at tick 110, so both sides of each step are checked: 49 and 50,
// 109 and 110.
TEST_F(LoadingSceneTest, TheBarFillsByTickAndTheSceneMovesOnAtTheLast)
{
    NetConnect::setBaseUrl("");
    CLoadingScene* loading = start();
    engine::RefPtr<CLoadingScene> held(loading);
    stepToTick(*loading, 49);
    EXPECT_EQ(loading->getTipText(), "");
    EXPECT_EQ(loading->getProgressPercent(), 49);
    stepToTick(*loading, 50);
    const std::string tip = loading->getTipText();
    // Which tip is shown is left open; it only has to be one from kTips.
    EXPECT_NE(std::find(std::begin(CLoadingScene::kTips), std::end(CLoadingScene::kTips), tip),
              std::end(CLoadingScene::kTips))
        << tip;
    stepToTick(*loading, 100);
    EXPECT_EQ(loading->getProgressPercent(), 100);
    stepToTick(*loading, 109);
    EXPECT_FALSE(loading->hasLeft());
    EXPECT_EQ(loading->getProgressPercent(), 100);
    stepToTick(*loading, 110);
    EXPECT_TRUE(loading->hasLeft());
    harness.step(2);
    EXPECT_EQ(runningName(), "hub");
}

TEST_F(LoadingSceneTest, MusicSwitchedOffStaysOff)
{
    NetConnect::setBaseUrl("");
    // Needed beside the music setting: a first launch writes the defaults, and those switch the
    // music on.
    engine::SettingsStore::getInstance().setIntegerForKey(SettingsKeys::kFirstLaunchDone, 1);
    UtilTools::setIntegerForKey(SettingsKeys::kMusicOn, 0);
    // Leaves only what this start plays, so one playMusic entry is enough to fail the test.
    engine::AudioEngine::getInstance()->clearRecorded();
    start();
    harness.step(2);
    for (const auto& e : engine::AudioEngine::getInstance()->recorded())
        EXPECT_NE(e.action, std::string("playMusic")) << e.path;
    EXPECT_EQ(UtilTools::getIntegerForKey(SettingsKeys::kMusicOn), 0);
}

TEST_F(LoadingSceneTest, AFirstStartOnlineGoesToTheLoginAndWithoutOneToTheHubAsTheAnonymousPlayer)
{
    ServerProcess server(dbPath());
    ASSERT_GT(server.port(), 0);
    NetConnect::setBaseUrl(server.url());
    CLoadingScene::setLoginSceneFactory([] { return Marker::scene("login"); });
    EXPECT_EQ(runThrough(), "login");
    // Only the sign-in went out for a player without a code: no leaderboard.
    EXPECT_EQ(CMainMenuScene::sm_pScoreTArray, nullptr);
    // The server is still up and the player still has no code, so the missing factory alone turns
    // the login into the hub.
    CLoadingScene::setLoginSceneFactory(nullptr);
    EXPECT_EQ(runThrough(), "hub");
    EXPECT_EQ(UtilTools::getStringForKey(SettingsKeys::kName), "佚名");
}

TEST_F(LoadingSceneTest, AnUploadMovesThePlayerUpAndTheHubShowsTheListAndTheRank)
{
    ServerProcess server(dbPath());
    ASSERT_GT(server.port(), 0);
    NetConnect::setBaseUrl(server.url());
    const std::string a = registerName("阿飞"), b = registerName("小蜂"), me = registerName("小飞");
    upload("阿飞", a, 5000);
    upload("小蜂", b, 3000);
    // "小飞" is registered but has uploaded nothing so far. The 1000 reaches the server through the
    // loading scene's own upload, which puts him third behind 5000 and 3000.
    becomePlayer("小飞", me, 1000);
    EXPECT_EQ(runThrough(), "hub");
    EXPECT_EQ(hubRank(), "3");
    EXPECT_EQ(UtilTools::getIntegerForKey(SettingsKeys::kRank), 3);
    EXPECT_EQ(hubRows(), (std::vector<std::string>{"1 阿飞 5000 lv.1", "2 小蜂 3000 lv.1", "3 小飞 1000 lv.1"}));
    draw(800, "hub-leaderboard");

    // A better game: the next start uploads it and the player leads.
    UtilTools::setIntegerForKey(SettingsKeys::kBestScore, 8000);
    EXPECT_EQ(runThrough(), "hub");
    EXPECT_EQ(hubRank(), "1");
    EXPECT_EQ(hubRows(), (std::vector<std::string>{"1 小飞 8000 lv.1", "2 阿飞 5000 lv.1", "3 小蜂 3000 lv.1"}));

    // The server gone mid-session: the game plays on offline and keeps everything it had.
    server.kill();
    EXPECT_EQ(runThrough(), "hub");
    EXPECT_EQ(UtilTools::getStringForKey(SettingsKeys::kName), "小飞");
    EXPECT_EQ(UtilTools::getStringForKey(SettingsKeys::kCode), me);
    EXPECT_EQ(UtilTools::getIntegerForKey(SettingsKeys::kBestScore), 8000);
    EXPECT_EQ(hubRank(), "1") << "the last leaderboard received stays";
    EXPECT_EQ(hubRows().size(), 3u);

    // Back on the same database: the player is known and still leads.
    ServerProcess again(dbPath());
    ASSERT_GT(again.port(), 0);
    // The new process need not have the old port, so the address is set again.
    NetConnect::setBaseUrl(again.url());
    EXPECT_EQ(runThrough(), "hub");
    EXPECT_EQ(hubRank(), "1");
}

TEST_F(LoadingSceneTest, TheHubShowsAtMostFiftyRows)
{
    // The server is told to list 60, more than the hub shows, so that the limit of fifty is seen
    // to be the hub's own.
    ServerProcess server(dbPath(), {"--top", "60"});
    ASSERT_GT(server.port(), 0);
    NetConnect::setBaseUrl(server.url());
    std::string code;
    // Names and scores rise together, from p0 with 100 to p59 with 159. `code` is overwritten on
    // each pass and ends as that of p59, the player the test then becomes.
    for (int i = 0; i < 60; ++i) {
        const std::string name = "p" + std::to_string(i);
        code = registerName(name);
        upload(name, code, 100 + i);
    }
    becomePlayer("p59", code, 159);
    EXPECT_EQ(runThrough(), "hub");
    ASSERT_NE(CMainMenuScene::sm_pScoreTArray, nullptr);
    // The 60 ranked players and, in front of them, the player's own record, which gets no row.
    EXPECT_EQ(CMainMenuScene::sm_pScoreTArray->size(), 61u);
    std::vector<std::string> rows = hubRows();
    ASSERT_EQ(rows.size(), 50u);
    EXPECT_EQ(rows.front(), "1 p59 159 lv.1");
    // The fiftieth from the top: 159 less 49 is 110, the score of p10.
    EXPECT_EQ(rows.back(), "50 p10 110 lv.1");
}

TEST_F(LoadingSceneTest, ARecordWithoutANameShowsAnEmptyName)
{
    NetConnect::setBaseUrl("");
    // The first record is the player's own: its topLevel of 2 becomes the hub's rank and it makes
    // no row. The other two are the rows, numbered from 1. A missing name shows as empty and a
    // missing level as 0.
    CMainMenuScene::sm_pScoreTArray = scoreT::fromJsonArray(
        R"([{"userScore":7,"topLevel":2},{"userScore":9,"userLevel":4},{"userName":"小飞","userScore":7}])");
    ASSERT_NE(CMainMenuScene::sm_pScoreTArray, nullptr);
    harness.runScene(CMainMenuScene::scene());
    EXPECT_EQ(hubRows(), (std::vector<std::string>{"1  9 lv.4", "2 小飞 7 lv.0"}));
    EXPECT_EQ(hubRank(), "2");
}

TEST_F(LoadingSceneTest, AServerThatNeverAnswersIsOfflineAndItsLateFailureChangesNothing)
{
    SilentListener silent;
    NetConnect::setBaseUrl(silent.url());
    CLoadingScene::setLoginSceneFactory([] { return Marker::scene("login"); });
    // Emptied so that the "佚名" found after the run is known to have been written by this start.
    UtilTools::setStringForKey(SettingsKeys::kName, "");
    const auto began = Clock::now();
    // With false the server is not waited for. The harness steps through all the ticks in far less
    // real time than the time-out takes, so the scene leaves with its request still out, which the
    // check of pending() confirms.
    EXPECT_EQ(runThrough(false), "hub") << "no answer yet is not online";
    EXPECT_EQ(UtilTools::getStringForKey(SettingsKeys::kName), "佚名");
    EXPECT_GT(pending(), 0u);
    // The player renames meanwhile (as the login would); the late failure must not undo it.
    UtilTools::setStringForKey(SettingsKeys::kName, "小飞");
    waitForAnswers(15);
    const double waited = std::chrono::duration<double>(Clock::now() - began).count();
    EXPECT_EQ(pending(), 0u) << "the time-outs end the request";
    // At least 9 s shows that a time-out ended the request and not a refused connection, which
    // would fail at once. The upper bound of 14 s lies inside the 15 s allowed to the wait, so it
    // can still be exceeded and noticed.
    EXPECT_GE(waited, 9.0);
    EXPECT_LT(waited, 14.0);
    EXPECT_EQ(UtilTools::getStringForKey(SettingsKeys::kName), "小飞");
    EXPECT_EQ(runningName(), "hub");
}

TEST_F(LoadingSceneTest, TheLoadingScreenIsDrawn)
{
    NetConnect::setBaseUrl("");
    CLoadingScene* loading = start();
    engine::RefPtr<CLoadingScene> held(loading);
    // Tick 60 is past the fiftieth, so the picture has the tip as well as a partly filled bar.
    // draw() steps one more frame, and as a tick takes five, the bar is still at 60 afterwards.
    stepToTick(*loading, 60);
    auto renderer = draw(800, "loading");
    EXPECT_EQ(loading->getProgressPercent(), 60);
}

} // namespace
