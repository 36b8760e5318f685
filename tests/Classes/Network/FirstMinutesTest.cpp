// The first minutes against the real game server on 127.0.0.1: splash, loading, login, comic and
// hub for a new player online and offline, a later start, a name taken, the network lost at the
// login, and what the login accepts from the player and from the server.
#include "Classes/Data/SettingsKeys.h"
#include "Classes/Data/UtilTools.h"
#include "Classes/Menus/CMainMenuScene.h"
#include "Classes/Menus/MenusInstall.h"
#include "Classes/Network/CLoadingScene.h"
#include "Classes/Network/CLog.h"
#include "Classes/Network/CLoginScene.h"
#include "Classes/Network/NetConnect.h"
#include "Classes/Run/CCutscene.h"
#include "Classes/Run/CGameManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/RefPtr.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/SettingsStore.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Director.h"
#include "engine/testing/Harness.h"
#include "engine/ui/TextField.h"
#include "engine/ui/UILayer.h"

#include "ServerProcess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

using testserver::refusedUrl;
using testserver::ServerProcess;
using Clock = std::chrono::steady_clock;

// A loopback HTTP server that answers every request with one fixed body.
class ScriptedServer {
public:
    // bindLoopback reports the port through m_port, and 0 is taken to mean there is no socket to
    // serve: no thread starts then, and the destructor finds nothing to join. The thread is
    // started last because it reads m_fd and m_body without a lock, so both must have their final
    // values first.
    explicit ScriptedServer(std::string body) : m_body(std::move(body))
    {
        m_fd = testserver::bindLoopback(m_port, true);
        if (m_port == 0) return;
        m_thread = std::thread([this] {
            while (!m_stop) {
                pollfd p{m_fd, POLLIN, 0};
                // The 20 ms limit lets the thread look at m_stop again. A plain blocking accept
                // would keep the destructor's join waiting until somebody connected. A time-out
                // (0) and an error (-1) both go back to the loop's test.
                if (poll(&p, 1, 20) <= 0) continue;
                int c = accept(m_fd, nullptr, nullptr);
                if (c < 0) continue;
                std::string request;
                char buf[4096];
                // Headers, then the body by its length.
                while (request.find("\r\n\r\n") == std::string::npos) {
                    ssize_t n = read(c, buf, sizeof buf);
                    // read returns 0 once the peer has closed and a negative number on an error.
                    // Either ends the reading only; the fixed reply is still written.
                    if (n <= 0) break;
                    request.append(buf, static_cast<std::size_t>(n));
                }
                // Content-Length counts bytes, which is what size() gives: a body holding "佚名" is
                // 6 bytes longer for it, not 2. "Connection: close" fits the loop, which serves
                // one request per accepted connection.
                const std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                                          std::to_string(m_body.size()) + "\r\nConnection: close\r\n\r\n" + m_body;
                if (write(c, reply.data(), reply.size()) < 0) {
                }
                close(c);
            }
        });
    }
    ~ScriptedServer()
    {
        // The order matters. The flag ends the loop, the join waits for the poll or request in
        // hand, and only then is the listening socket closed, since the thread uses it until its
        // last pass. Destroying a std::thread that is still joinable would end the whole program.
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        if (m_fd >= 0) close(m_fd);
    }
    std::string url() const { return testserver::loopbackUrl(m_port); }

private:
    std::string m_body;
    int m_fd = -1;
    int m_port = 0;
    // Written by the test's thread and read by the serving thread, hence atomic.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// A screen is known by the type of the running scene's first child. The server's answers need both
// real time and stepped frames to arrive, so the tests alternate a player's action with
// waitForAnswers or stepUntil before they check the result.
struct FirstMinutesTest : ::testing::Test {
    engine::Harness harness;

    void SetUp() override
    {
        engine::AudioEngine::getInstance()->useRecordingBackend();
        // The cookies are static and outlive the harness, so what one test's server left there
        // would still be present in the next.
        NetConnect::myCookies.clear();
        installMenus();
    }
    void TearDown() override
    {
        // Requests still out are given up to 15 s to finish, so that their callbacks do not run
        // during the next test. Then an empty scene replaces the game's, and two frames let the
        // change take effect before the hero and the server's address are cleared.
        waitForAnswers(15);
        harness.runScene(engine::Scene::create());
        harness.step(2);
        CGameManager::getInstance()->setHeroMain(nullptr);
        NetConnect::setBaseUrl("");
    }

    static std::size_t pending() { return engine::HttpClient::getInstance()->pendingCount(); }
    void waitForAnswers(double seconds = 5) { testserver::stepUntilAnswered(harness, seconds); }

    // Gives null when no scene is running or the scene is empty. screen() needs no check of its
    // own for that: a dynamic_cast of null is null, so it falls through to "?".
    static engine::Node* top()
    {
        engine::Scene* s = engine::Director::getInstance()->getRunningScene();
        return s && !s->getChildren().empty() ? s->getChildren().front() : nullptr;
    }
    static std::string screen()
    {
        engine::Node* t = top();
        if (dynamic_cast<CLog*>(t)) return "splash";
        if (dynamic_cast<CLoadingScene*>(t)) return "loading";
        if (dynamic_cast<CLoginScene*>(t)) return "login";
        if (dynamic_cast<CCutscene*>(t)) return "comic";
        if (dynamic_cast<CMainMenuScene*>(t)) return "hub";
        return "?";
    }

    // Steps frames, a little real time each so the server's answers come in, and records each
    // new screen until `until` shows (or a minute of game time has passed).
    std::vector<std::string> stepUntil(const std::string& until, std::vector<std::string> seen = {})
    {
        // The bound of 3600 frames makes a missing screen a failed comparison in the caller, with
        // the screens that did show, rather than a hang.
        for (int frame = 0; frame < 60 * 60; ++frame) {
            const std::string now = screen();
            // Only a change is recorded, so a screen that stands for hundreds of frames gives one
            // entry. A caller passes in the screen it came from, so that the result is {"login",
            // "comic"} whether the change comes in this loop or had already come during
            // waitForAnswers.
            if (seen.empty() || seen.back() != now) seen.push_back(now);
            if (now == until) break;
            // One millisecond for each four frames: the full 3600 frames give the server at least
            // 900 ms of real time, while a short wait costs next to nothing.
            if (frame % 4 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            harness.step();
        }
        return seen;
    }
    std::vector<std::string> startGame(const std::string& until)
    {
        // Running a new splash scene plays the part of restarting the program. The settings store
        // is left alone, so a second call in the same test is a later start of the same player.
        harness.runScene(CLog::scene());
        return stepUntil(until);
    }

    CLoginScene* login() { return dynamic_cast<CLoginScene*>(top()); }

    // The login after its pieces have arrived.
    CLoginScene* cardShown()
    {
        CLoginScene* l = login();
        if (!l) return nullptr;
        // The extra 0.1 s is about six frames at 60 a second, enough to be past the end of the
        // fly-in and not just on it.
        harness.stepSeconds(CLoginScene::kFlyInSeconds + 0.1f);
        EXPECT_TRUE(l->isCardShown());
        return l;
    }

    // The box usually holds something already, the anonymous name or an earlier try, so it is
    // emptied before the new text goes in; an empty `name` therefore leaves it cleared. An ASSERT
    // that fails in here leaves this helper only, and the calling test goes on.
    void typeName(CLoginScene* l, const std::string& name)
    {
        engine::ui::TextField* field = l->getNameField();
        ASSERT_TRUE(field);
        tapWidget(l, CLoginScene::kNameField);
        while (!field->getStringValue().empty()) field->deleteBackward();
        field->insertText(name);
    }
    void tapWidget(CLoginScene* l, const char* name)
    {
        engine::ui::Widget* w = l->getUI()->getWidgetByName(name);
        ASSERT_TRUE(w) << name;
        // A widget's position is given in its parent's coordinates, so it is the parent that
        // converts it to the world point to tap.
        harness.tap(w->getParent()->convertToWorldSpace(w->getPosition()));
    }
    // A widget that is not found counts as unusable, so an EXPECT_FALSE alone would also pass on a
    // misspelt name. The tests for the OK and go-on buttons check for both answers.
    bool widgetUsable(CLoginScene* l, const char* name)
    {
        engine::ui::Widget* w = l->getUI()->getWidgetByName(name);
        return w && w->isVisible() && w->isEnabled();
    }

    // The stored name, not the text in the box. The tests compare the two to tell a name merely
    // typed or suggested from one that has become the player's.
    static std::string name() { return UtilTools::getStringForKey(SettingsKeys::kName); }
    static std::string code() { return UtilTools::getStringForKey(SettingsKeys::kCode); }
    // The comic mark is written and read through SettingsStore in these tests, while the name and
    // the code go through UtilTools. Keep each key to the one route.
    static int comicShown() { return engine::SettingsStore::getInstance().getIntegerForKey(SettingsKeys::kCutsceneShown); }

    void draw(const std::string& shot)
    {
        // The renderer lives only as long as this call, so the harness must be given null again
        // before the return, or it would be left with a pointer to a destroyed object.
        auto renderer = engine::SdlRenderer::createOffscreen(800, 480);
        renderer->beginFrame();
        harness.setRenderer(renderer.get());
        harness.step(1);
        harness.setRenderer(nullptr);
        // The frame is drawn with or without NETWORK_SHOTS, so the drawing code runs in each test
        // that calls this; the variable, a directory, only decides whether a picture is kept.
        if (const char* dir = std::getenv("NETWORK_SHOTS")) renderer->saveImage(std::string(dir) + "/" + shot + ".png");
    }
    void skipComic()
    {
        auto* comic = dynamic_cast<CCutscene*>(top());
        ASSERT_TRUE(comic);
        comic->skip();
        // Two frames let the scene after the comic take over. `comic` is not touched again, since
        // its scene may be gone by then.
        harness.step(2);
    }

    std::string dbPath() const { return harness.writableDir() + "scores.sqlite"; }
};

using Screens = std::vector<std::string>;

// One player from the splash to the hub, then a second start on the same settings. The stored code
// is what spares that start the login, and the comic mark is what spares it the comic.
TEST_F(FirstMinutesTest, AFirstStartOnlineRegistersAndPlaysTheComicThenALaterStartGoesStraightToTheHub)
{
    ServerProcess server(dbPath());
    // Port 0 means there is no server to talk to. ASSERT stops the test here, because each later
    // expectation would fail for that one reason.
    ASSERT_GT(server.port(), 0);
    NetConnect::setBaseUrl(server.url());
    EXPECT_EQ(startGame("login"), (Screens{"splash", "loading", "login"}));
    // Drawn before cardShown() steps through the fly-in, so this picture has the pieces still on
    // their way.
    draw("login-arriving");
    CLoginScene* l = cardShown();
    ASSERT_TRUE(l);
    EXPECT_EQ(l->getNameField()->getStringValue(), "佚名");
    draw("login");

    // The dice asks the server; its name goes into the box but is not the player's yet.
    tapWidget(l, "Button_name_shaizi");
    waitForAnswers();
    const std::string suggested = l->getNameField()->getStringValue();
    EXPECT_NE(suggested, "佚名");
    EXPECT_TRUE(CLoginScene::isRegistrableName(suggested)) << suggested;
    EXPECT_EQ(name(), "佚名");

    typeName(l, "小飞侠");
    tapWidget(l, "Button_name_ok");
    EXPECT_TRUE(l->isRegistering());
    EXPECT_FALSE(widgetUsable(l, "Button_name_ok")) << "one registration at a time";
    // Called directly, past the disabled button, to show that onOk() itself turns down a second
    // registration while one is out.
    EXPECT_FALSE(l->onOk());
    EXPECT_EQ(stepUntil("comic", {"login"}), (Screens{"login", "comic"}));
    EXPECT_EQ(name(), "小飞侠");
    EXPECT_TRUE(NetConnect::isSafeCode(code())) << code();
    EXPECT_EQ(comicShown(), 1);
    harness.stepSeconds(1);
    draw("comic");
    skipComic();
    EXPECT_EQ(screen(), "hub");
    draw("hub-after-comic");

    // The next start: registered, comic seen.
    const std::string issued = code();
    // The server is still running, so the login is missing here because a code is stored and not
    // because the game is offline.
    EXPECT_EQ(startGame("hub"), (Screens{"splash", "loading", "hub"}));
    EXPECT_EQ(name(), "小飞侠");
    EXPECT_EQ(code(), issued);
}

TEST_F(FirstMinutesTest, AFirstStartOfflinePlaysTheComicAndGoesOnAsTheAnonymousPlayer)
{
    NetConnect::setBaseUrl(refusedUrl());
    EXPECT_EQ(startGame("comic"), (Screens{"splash", "loading", "comic"}));
    EXPECT_EQ(comicShown(), 1);
    // Nothing is tapped or skipped, so the comic has to end by itself within stepUntil's minute of
    // game time; a longer one would give just {"comic"}.
    EXPECT_EQ(stepUntil("hub", {"comic"}), (Screens{"comic", "hub"})) << "the whole comic plays to the hub";
    EXPECT_EQ(name(), "佚名");
    EXPECT_EQ(code(), "");
    // Still offline and still without a code: the comic mark set by the first start is all that
    // changes the path.
    EXPECT_EQ(startGame("hub"), (Screens{"splash", "loading", "hub"}));
}

TEST_F(FirstMinutesTest, ATakenNameIsRefusedAndTheBoxStaysUsable)
{
    ServerProcess server(dbPath());
    ASSERT_GT(server.port(), 0);
    NetConnect::setBaseUrl(server.url());
    EXPECT_EQ(startGame("login"), (Screens{"splash", "loading", "login"}));
    CLoginScene* l = cardShown();
    ASSERT_TRUE(l);
    typeName(l, "阿飞");
    tapWidget(l, "Button_name_ok");
    waitForAnswers();
    ASSERT_EQ(stepUntil("comic", {"login"}).back(), "comic");
    // Kept to show at the end that the second player was issued a code of his own.
    const std::string first = code();
    skipComic();

    // A second player on the same server, with the same name.
    UtilTools::setStringForKey(SettingsKeys::kCode, "");
    // With the code emptied as well, the same store passes for a new player's, while the server
    // still knows the first one. The stored name is left at "阿飞", so the check for "佚名" further
    // down also covers its being put back on the way.
    engine::SettingsStore::getInstance().setIntegerForKey(SettingsKeys::kCutsceneShown, 0);
    EXPECT_EQ(startGame("login"), (Screens{"splash", "loading", "login"}));
    // The login has to be fetched again: the old pointer belongs to the scene of the first start,
    // which has been replaced.
    l = cardShown();
    ASSERT_TRUE(l);
    typeName(l, "阿飞");
    tapWidget(l, "Button_name_ok");
    waitForAnswers();
    EXPECT_EQ(l->getWarning(), "重名， 请重新输入！ ");
    draw("login-name-taken");
    EXPECT_EQ(screen(), "login");
    EXPECT_EQ(name(), "佚名") << "a refused name is not the player's";
    EXPECT_EQ(code(), "");
    EXPECT_TRUE(widgetUsable(l, "Button_name_ok"));
    EXPECT_TRUE(l->getNameField()->isEnabled());

    // Typed into the same scene, with no new start in between: a refusal must leave the login
    // ready for another try.
    typeName(l, "阿飞二");
    tapWidget(l, "Button_name_ok");
    waitForAnswers();
    EXPECT_EQ(stepUntil("comic", {"login"}), (Screens{"login", "comic"}));
    EXPECT_EQ(name(), "阿飞二");
    EXPECT_NE(code(), first);
}

TEST_F(FirstMinutesTest, TheNetworkLostAtTheLoginOffersToGoOnAndKeepsTheBoxUsable)
{
    // There are two ways to leave the login without a network, and both must end alike, so the
    // whole start is played once for each.
    struct Case {
        const char* what;
        bool backKey;
    };
    for (const Case& c : {Case{"the go-on button", false}, Case{"the back key", true}}) {
        SCOPED_TRACE(c.what);
        // The first case leaves the comic marked as seen; without this the second would have no
        // comic to arrive at.
        engine::SettingsStore::getInstance().setIntegerForKey(SettingsKeys::kCutsceneShown, 0);
        ServerProcess server(dbPath());
        ASSERT_GT(server.port(), 0);
        NetConnect::setBaseUrl(server.url());
        EXPECT_EQ(startGame("login"), (Screens{"splash", "loading", "login"}));
        CLoginScene* l = cardShown();
        ASSERT_TRUE(l);
        EXPECT_FALSE(widgetUsable(l, CLoginScene::kOfflineButton)) << "online, there is no need";
        // Killed only now, because the loading scene must still find the server: a start that is
        // offline from the beginning goes past the login altogether.
        server.kill();
        typeName(l, "小蜂");
        tapWidget(l, "Button_name_ok");
        waitForAnswers();
        EXPECT_EQ(l->getWarning(), "联网失败");
        EXPECT_EQ(name(), "佚名");
        EXPECT_EQ(code(), "");
        EXPECT_TRUE(widgetUsable(l, CLoginScene::kOfflineButton));
        EXPECT_TRUE(widgetUsable(l, "Button_name_ok"));
        EXPECT_TRUE(l->getNameField()->isEnabled());
        typeName(l, "小蜂蜂");
        EXPECT_EQ(l->getNameField()->getStringValue(), "小蜂蜂") << "the box still takes a name";
        if (!c.backKey) draw("login-offline");
        if (c.backKey)
            harness.pressBack();
        else
            tapWidget(l, CLoginScene::kOfflineButton);
        EXPECT_EQ(stepUntil("comic", {"login"}), (Screens{"login", "comic"}));
        EXPECT_EQ(name(), "佚名");
        skipComic();
        EXPECT_EQ(screen(), "hub");
    }
}

TEST_F(FirstMinutesTest, AnAnswerAfterTheLoginHasGoneChangesNothing)
{
    ServerProcess server(dbPath());
    ASSERT_GT(server.port(), 0);
    NetConnect::setBaseUrl(server.url());
    EXPECT_EQ(startGame("login"), (Screens{"splash", "loading", "login"}));
    CLoginScene* l = cardShown();
    ASSERT_TRUE(l);
    typeName(l, "小甜");
    tapWidget(l, "Button_name_ok");
    ASSERT_TRUE(l->isRegistering());
    // The back key leaves the login while its registration is still out, so the answer waited for
    // next arrives when that screen has already been replaced. It must write neither the name nor
    // the code.
    harness.pressBack();
    waitForAnswers();
    harness.step(2);
    EXPECT_EQ(screen(), "comic");
    EXPECT_EQ(name(), "佚名");
    EXPECT_EQ(code(), "");
    // Ten more frames give a late scene change the time to show itself.
    harness.step(10);
    EXPECT_EQ(screen(), "comic") << "no second replacement";
}

TEST_F(FirstMinutesTest, NamesThePlayerMayRegister)
{
    struct Case {
        const char* name;
        bool ok;
    };
    // The limit is six characters, not bytes: "abcdef" passes and "abcdefg" does not. A space
    // inside is fine but not at either end, and \xe3\x80\x80, the UTF-8 form of the full-width
    // space U+3000, is treated alike. A hex escape swallows any hex digits after it, so a new row
    // must not put a letter from a to f straight behind one.
    const Case cases[] = {
        {"小飞", true},           {"abcdef", true},       {"a b", true},         {"佚名", false},
        {"", false},              {"abcdefg", false},     {" 小飞", false},      {"小飞 ", false},
        {"\xe3\x80\x80小飞", false}, {"小飞\xe3\x80\x80", false}, {"a,b", false},      {"a\"b", false},
        {"a\tb", false},          {"a\nb", false},        {"a+b", false},        {"{}", false},
    };
    for (const Case& c : cases) EXPECT_EQ(CLoginScene::isRegistrableName(c.name), c.ok) << '"' << c.name << '"';
}

// OK on a name that cannot be registered sends nothing, but says why, so the press is not lost on
// the player; the box keeps the name to be mended.
TEST_F(FirstMinutesTest, OkOnAnUnusableNameSendsNothingAndSaysSo)
{
    // Anything sent would be answered with a registration and the scene would leave.
    ScriptedServer scripted(R"({"1":"1","3":"{\"userName\":\"x\",\"userCode\":\"abc123\"}"})");
    NetConnect::setBaseUrl(scripted.url());
    // No code, and the comic already seen: a registration that got through would lead to the hub,
    // so finding "login" below means none did.
    UtilTools::setStringForKey(SettingsKeys::kCode, "");
    engine::SettingsStore::getInstance().setIntegerForKey(SettingsKeys::kCutsceneShown, 1);
    harness.runScene(CLoginScene::scene());
    CLoginScene* l = cardShown();
    ASSERT_TRUE(l);
    EXPECT_EQ(l->getWarning(), "");
    for (const char* typed : {"佚名", "a,b", "", " 小飞"}) {
        SCOPED_TRACE(typed);
        // The box opens with the anonymous name, so the first case presses OK on it untouched.
        if (std::string(typed) != "佚名") typeName(l, typed);
        tapWidget(l, "Button_name_ok");
        EXPECT_FALSE(l->isRegistering());
        waitForAnswers();
        harness.step(2);
        EXPECT_EQ(screen(), "login");
        EXPECT_EQ(l->getWarning(), CLoginScene::kNameUnusable);
        EXPECT_EQ(l->getNameField()->getStringValue(), typed);
        // With no text the field displays its hint, while getStringValue() stays empty; hence the
        // separate check of what is displayed.
        if (!*typed) {
            EXPECT_EQ(l->getNameField()->getDisplayedText(), "最多6个字") << "a cleared box says what it wants";
        }
        EXPECT_TRUE(widgetUsable(l, "Button_name_ok"));
        EXPECT_EQ(code(), "");
    }
}

TEST_F(FirstMinutesTest, WhatTheServerSuppliesMustPassTheFilterToo)
{
    struct Case {
        const char* what;
        const char* body;
        // True presses the dice and gets a suggestion; false registers "小飞" and gets a record.
        bool dice;
        const char* box;   // the box's text after the answer
        const char* name;  // "nm" after it
        bool leaves;
    };
    // In each body "1" is the status and "3" the payload: a bare name for the dice, a JSON object
    // packed in a string for a registration, hence the doubled escapes. A name that is unsafe or
    // missing falls back to the typed one, so x"y ends as "小飞", and a good one replaces it, as
    // "小飞1" does. An unsafe code voids the whole record, so name and code stay as they were.
    const Case cases[] = {
        {"a suggestion with a comma", R"({"1":"1","3":"a,b"})", true, "佚名", "佚名", false},
        {"a suggestion too long", R"({"1":"1","3":"abcdefgh"})", true, "佚名", "佚名", false},
        {"the anonymous name suggested", R"({"1":"1","3":"佚名"})", true, "佚名", "佚名", false},
        {"a good suggestion", R"({"1":"1","3":"嗡嗡12"})", true, "嗡嗡12", "佚名", false},
        {"a record naming someone unsafe", R"({"1":"1","3":"{\"userName\":\"x\\\"y\",\"userCode\":\"abc123\"}"})",
         false, "小飞", "小飞", true},
        {"a record without a name", R"({"1":"1","3":"{\"userCode\":\"abc123\"}"})", false, "小飞", "小飞", true},
        {"a record with its own name", R"({"1":"1","3":"{\"userName\":\"小飞1\",\"userCode\":\"abc123\"}"})", false,
         "小飞", "小飞1", true},
        {"a record with an unsafe code", R"({"1":"1","3":"{\"userName\":\"小飞\",\"userCode\":\"a b\"}"})", false,
         "小飞", "佚名", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has its own server, gone at the end of the pass; the wait for answers below
        // comes before that, so no request is left to a closed port.
        ScriptedServer scripted(c.body);
        NetConnect::setBaseUrl(scripted.url());
        UtilTools::setStringForKey(SettingsKeys::kCode, "");
        engine::SettingsStore::getInstance().setIntegerForKey(SettingsKeys::kCutsceneShown, 1);
        harness.runScene(CLoginScene::scene());
        CLoginScene* l = cardShown();
        ASSERT_TRUE(l);
        if (c.dice) {
            tapWidget(l, "Button_name_shaizi");
        } else {
            typeName(l, "小飞");
            tapWidget(l, "Button_name_ok");
        }
        waitForAnswers();
        harness.step(2);
        EXPECT_EQ(screen(), c.leaves ? "hub" : "login");
        // Once the login has left, `l` points into a replaced scene, so the box is read only while
        // the login is still up.
        if (!c.leaves) {
            EXPECT_EQ(l->getNameField()->getStringValue(), c.box);
        }
        EXPECT_EQ(name(), c.name);
        EXPECT_EQ(code(), c.leaves ? "abc123" : "");
    }
}

} // namespace
