// The loading scene: first-launch settings and music, the server's sign-in and score upload, the
// leaderboard, and where the player goes next.
#include "Classes/Network/CLoadingScene.h"

#include "Classes/Audio/MusicManager.h"
#include "Classes/Data/CDataTools.h"
#include "Classes/Data/CPropertyItem.h"
#include "Classes/Data/Language.h"
#include "Classes/Data/SettingsKeys.h"
#include "Classes/Data/UtilTools.h"
#include "Classes/Run/RunDialogs.h"
#include "Classes/Network/scoreT.h"
#include "Classes/View/CWidgetHelper.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/platform/Clock.h"
#include "engine/platform/HttpResponse.h"
#include "engine/platform/Random.h"
#include "engine/platform/SettingsStore.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"

// loading() draws an index with % 9 and passes the text through Language::text, so a tip added or
// removed here needs that divisor and the size in the header changed too.
const char* const CLoadingScene::kTips[9] = {
    "在撒网蛛静止的时候， 你要万分小心， 因为那是它捕食的前奏。 ",
    "巡逻蛛不会编织蛛网， 但是它会毫不留情的冲向你并将你杀死。 ",
    "当你不小心碰到蜘蛛网的时候， 你就已经死了。 ",
    "没有虫虫能从青蛙的眼前飞过， 除非你不做任何动作。 ",
    "随时注意你的体力， 尽量吃掉每一份食物。 ",
    "每次游戏消耗一点行动力， 且有三次复活机会。 ",
    "每十分钟增加一点行动力， 你也可以使用美味奶酪砖来增加它。 ",
    "守护木偶可以为您抵挡一次致命伤害， 却无法为您增加体力。 ",
    "尽可能跟在同伴的后面， 小心使得万年船。 ",
};

namespace {

const char* const kMusic = "music/begin_bj.ogg";

// Held in a function-local static, built on the first call, so a factory can be set at any point
// of start-up, even from another file's static initialiser. The returned reference lets the setter
// assign the very object __leave() calls later; until then it is empty and tests false.
std::function<engine::Scene*()>& loginFactory()
{
    static std::function<engine::Scene*()> factory;
    return factory;
}

std::function<engine::Scene*()>& cutsceneFactory()
{
    static std::function<engine::Scene*()> factory;
    return factory;
}

} // namespace

void CLoadingScene::setLoginSceneFactory(std::function<engine::Scene*()> factory)
{
    loginFactory() = std::move(factory);
}

void CLoadingScene::setCutsceneFactory(std::function<engine::Scene*()> factory)
{
    cutsceneFactory() = std::move(factory);
}

engine::Scene* CLoadingScene::scene()
{
    CLoadingScene* layer = create();
    if (!layer) return nullptr;
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(layer);
    return scene;
}

CLoadingScene* CLoadingScene::create()
{
    auto* layer = new CLoadingScene();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// The messages go out before the widgets exist, which works because httpCallback() touches no
// widget. The timer then runs 110 ticks of 0.08 s, about 8.8 s; an answer that comes later no
// longer affects where the player goes.
bool CLoadingScene::init()
{
    if (!engine::Layer::init()) return false;
    tickCount = 0;
    __connectServer();
    __initResources();
    schedule(schedule_selector(CLoadingScene::loading), kTickSeconds);
    engine::Random::srand48(static_cast<long>(engine::Clock::now()));
    LHBDemo();
    return true;
}

void CLoadingScene::__initResources()
{
    engine::Size view = engine::Director::getInstance()->getVisibleSize();
    // The hub's backdrop, so the start leads into the hub without a change of scenery.
    if (engine::Sprite* background = engine::Sprite::create("scence/mainscene/beijing_start.jpg")) {
        background->setPosition(view.width / 2, view.height / 2);
        addChild(background, 0);
    }
    m_pUI = CWidgetHelper::LoadUIFromJson("scence/mainscene/loadingscene.json");
    // The layout's tree is the root's first child, placed from the right edge: x = 880 on a view
    // 1280 wide. With an empty root, or a child that is no widget, nothing is moved.
    if (engine::ui::Widget* root = m_pUI->getRootWidget()) {
        if (!root->getChildren().empty())
            if (auto* tree = dynamic_cast<engine::ui::Widget*>(root->getChildren().front()))
                tree->setPosition(engine::Vec2(view.width - 400, view.height / 2));
    }
    addChild(m_pUI, 2);
    tipLabel = CWidgetHelper::LoadLabel(m_pUI, "Label_exp");
    progressBar = CWidgetHelper::LoadLoadingBar(m_pUI, "LoadingBar_jindutiao");
    if (progressBar) progressBar->setPercent(0);
    // The login's own widgets share the file; they wait hidden for the login screen.
    if (engine::ui::Widget* login = m_pUI->getWidgetByName("ImageView_loginscene")) login->setVisible(false);
}

void CLoadingScene::LHBDemo()
{
    engine::RefPtr<CPropertyItem> item(CPropertyItem::create());
    CDataTools::getRoleData(item.get());
    CDataTools::saveRoleDatas(item.get());
}

// The mark alone decides: once it is nonzero nothing below is written, so the player's later
// choices for music, effects and level survive further starts.
bool CLoadingScene::applyFirstLaunchSettings()
{
    engine::SettingsStore& store = engine::SettingsStore::getInstance();
    if (store.getIntegerForKey(SettingsKeys::kFirstLaunchDone) != 0) return false;
    store.setIntegerForKey(SettingsKeys::kFirstLaunchDone, 1);
    store.flush();
    UtilTools::setIntegerForKey(SettingsKeys::kMusicOn, 1);
    UtilTools::setIntegerForKey(SettingsKeys::kEffectsOn, 1);
    UtilTools::setIntegerForKey(SettingsKeys::kLevel, 1);
    UtilTools::setIntegerForKey(SettingsKeys::kLastLevel, 9);
    return true;
}

void CLoadingScene::onEnter()
{
    engine::Layer::onEnter();
    // Entering again, as when a scene pushed on top is popped, must not restart the music.
    if (m_bEntered) return;
    m_bEntered = true;
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    audio->preloadBackgroundMusic(kMusic);
    // applyFirstLaunchSettings() has to stand on the left of ||: on the right, a stored 1 for the
    // music would skip it and the first-launch values would not be written.
    if (applyFirstLaunchSettings() || UtilTools::getIntegerForKey(SettingsKeys::kMusicOn) == 1) {
        __playMusic();
        return;
    }
    audio->stopBackgroundMusic();
    UtilTools::setIntegerForKey(SettingsKeys::kMusicOn, 0);
}

void CLoadingScene::__playMusic()
{
    engine::AudioEngine::getInstance()->playBackgroundMusic(kMusic, true);
    MusicManager::m_cCurMusic = kMusic;
    UtilTools::setIntegerForKey(SettingsKeys::kMusicOn, 1);
}

// A player with a stored code sends the score upload and then the sign-in; one without sends only
// the sign-in. The sign-in carries the anonymous name in both cases. httpCallback() tells the
// answers apart by their tag.
void CLoadingScene::__connectServer()
{
    const std::string code = UtilTools::getStringForKey(SettingsKeys::kCode);
    if (!code.empty()) {
        engine::RefPtr<CPropertyItem> item(CPropertyItem::create());
        CDataTools::getRoleData(item.get());
        const std::string body =
            scoreBody(UtilTools::getStringForKey(SettingsKeys::kName), item->m_uProperty.pHero->level,
                      UtilTools::getIntegerForKey(SettingsKeys::kBestScore), code);
        if (body.empty())
            engine::log("CLoadingScene: the stored name or code cannot be sent; no score upload");
        else
            __postData("userUPScore", body, kTagScore);
    }
    __postData("userOperate", userOperateBody(kAnonymousName), kTagSignIn);
}

// The base's function has to be called with its class name: this member hides it, and an
// unqualified call with five arguments would not compile.
void CLoadingScene::__postData(const char* operation, const std::string& body, const char* tag)
{
    NetConnect::__postData(operation, body, tag, this,
                           [this](engine::HttpResponse* response) { httpCallback(this, response); });
}

void CLoadingScene::httpCallback(engine::Node*, engine::HttpResponse* response)
{
    if (!response) return;
    std::string status;
    std::string payload;
    // Only an answer of the game server counts: a page of some other server is a failure too.
    const bool answered = response->isSucceeded() && readEnvelope(getData(response), status, payload);
    // The old leaderboard is replaced only once a new one has been parsed, so another status or an
    // unreadable payload leaves it in place.
    if (answered && response->getTag() == kTagScore && status == "1") {
        // The leaderboard is process-wide: it is taken even after this scene has gone.
        if (std::unique_ptr<ScoreTArray> board = scoreT::fromJsonArray(payload))
            scoreT::sm_leaderboard = std::move(board);
        else
            engine::log("CLoadingScene: the score answer holds no leaderboard");
    }
    // The rest belongs to this scene's decision; once it has moved on it must not change what
    // the next screen stands on.
    if (m_bLeft || !isRunning()) return;
    // The latest answer wins: a good sign-in sets offline to false, and a failed score upload
    // after it sets it back to true.
    offline = !answered;
    if (offline && UtilTools::getStringForKey(SettingsKeys::kCode).empty())
        UtilTools::setStringForKey(SettingsKeys::kName, kAnonymousName);
}

void CLoadingScene::loading(float)
{
    if (m_bLeft) return;
    ++tickCount;
    // In 110 ticks a tip is drawn twice, at tick 50 (4 s) and tick 100 (8 s). The bar is full at
    // tick 100 and the cap holds it there for the last ten.
    if (tickCount % 50 == 0 && tipLabel) tipLabel->setText(Language::text(kTips[engine::Random::lrand48() % 9]));
    if (progressBar) progressBar->setPercent(std::min(tickCount, 100));
    if (tickCount >= kTicks) {
        unschedule(schedule_selector(CLoadingScene::loading));
        __leave();
    }
}

// The flag goes up first, so no later answer can change the decision. The login is taken only when
// the server has answered, no code is stored and a login factory is set. Otherwise, or when that
// factory returns null, the cutscene or the hub follows.
void CLoadingScene::__leave()
{
    m_bLeft = true;
    const bool registered = !UtilTools::getStringForKey(SettingsKeys::kCode).empty();
    engine::Scene* next = nullptr;
    if (!offline && !registered && loginFactory()) next = loginFactory()();
    if (!next) {
        // Not on to the login: a player without a code plays as the anonymous player.
        if (!registered) UtilTools::setStringForKey(SettingsKeys::kName, kAnonymousName);
        next = createCutsceneOrHub();
    }
    if (!next) return;
    engine::Director::getInstance()->replaceScene(next);
}

// CLoginScene leaves through here too. The cutscene's mark is written only after its factory has
// given a scene; on null the mark stays 0, so the player gets the hub now and a later call tries
// the cutscene again.
engine::Scene* CLoadingScene::createCutsceneOrHub()
{
    engine::SettingsStore& store = engine::SettingsStore::getInstance();
    engine::Scene* next = nullptr;
    if (store.getIntegerForKey(SettingsKeys::kCutsceneShown) == 0 && cutsceneFactory()) {
        next = cutsceneFactory()();
        if (next) {
            store.setIntegerForKey(SettingsKeys::kCutsceneShown, 1);
            store.flush();
        }
    }
    if (!next) {
        RunDialogs* above = RunDialogs::get();
        next = above ? above->createHubScene() : nullptr;
    }
    if (!next) engine::log("CLoadingScene: no scene to go on to");
    return next;
}

std::string CLoadingScene::getTipText() const
{
    return tipLabel ? tipLabel->getStringValue() : std::string();
}

int CLoadingScene::getProgressPercent() const
{
    return progressBar ? progressBar->getPercent() : 0;
}
