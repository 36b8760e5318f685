/*
 * Lets a player register a name or go on as the anonymous player. onEnter() flies the decorations
 * in, and callbackND() then builds the name card and connects its buttons. Dice and OK each post a
 * message whose answer comes back to httpCallback(), told apart by tag. A successful registration,
 * the offline button and the back key all end in __leave(), which acts once; answers that come
 * after it are dropped.
 */
#include "Classes/Network/CLoginScene.h"

#include "Classes/Audio/MusicManager.h"
#include "Classes/Data/Language.h"
#include "Classes/Data/SettingsKeys.h"
#include "Classes/Data/UtilTools.h"
#include "Classes/Network/CLoadingScene.h"
#include "Classes/Network/userT.h"
#include "Classes/View/CWidgetHelper.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/ActionComposite.h"
#include "engine/base/Log.h"
#include "engine/platform/HttpResponse.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/TextField.h"
#include "engine/ui/UILayer.h"

namespace {
const char* const kClick = "music/anniu.ogg";

engine::ui::Widget* findIn(engine::ui::UILayer* ui, const char* name)
{
    return ui ? ui->getWidgetByName(name) : nullptr;
}
} // namespace

engine::Scene* CLoginScene::scene()
{
    CLoginScene* layer = create();
    if (!layer) return nullptr;
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(layer);
    return scene;
}

CLoginScene* CLoginScene::create()
{
    auto* layer = new CLoginScene();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// Applied to typed, suggested and confirmed names alike. isSafeName() must come first, since
// front() and back() are undefined on an empty string. Blanks are refused only at the ends: " Tom"
// fails here, while "To m" passes the blank tests.
bool CLoginScene::isRegistrableName(const std::string& name)
{
    if (!isSafeName(name) || name == kAnonymousName) return false;
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    // "\xe3\x80\x80" is the wide space.
    if (blank(name.front()) || blank(name.back())) return false;
    if (name.rfind("\xe3\x80\x80", 0) == 0) return false;
    // The wide space takes three bytes in UTF-8; without the length test, size() - 3 would wrap
    // around for a shorter name and compare() would throw.
    if (name.size() >= 3 && name.compare(name.size() - 3, 3, "\xe3\x80\x80") == 0) return false;
    return true;
}

bool CLoginScene::init()
{
    if (!engine::Layer::init()) return false;
    engine::Size view = engine::Director::getInstance()->getVisibleSize();
    if (engine::Sprite* background = engine::Sprite::create("scence/mainscene/beijing_start.jpg")) {
        background->setPosition(view.width / 2, view.height / 2);
        addChild(background, 0);
    }
    // The same layout file as the loading scene's, so its bar is shown full and its tip hidden, as
    // if loading had just ended.
    m_pUI = CWidgetHelper::LoadUIFromJson("scence/mainscene/loadingscene.json");
    addChild(m_pUI, 2);
    engine::ui::Widget* tree = nullptr;
    if (engine::ui::Widget* root = m_pUI->getRootWidget())
        if (!root->getChildren().empty()) tree = dynamic_cast<engine::ui::Widget*>(root->getChildren().front());
    // The file keeps to its right-hand 640 points, as the hub does.
    const float shift = view.width - 400;
    if (tree) tree->setPosition(engine::Vec2(shift, view.height / 2));
    if (engine::ui::Widget* tip = findIn(m_pUI, "Label_exp")) tip->setVisible(false);
    if (engine::ui::LoadingBar* bar = CWidgetHelper::LoadLoadingBar(m_pUI, "LoadingBar_jindutiao")) bar->setPercent(100);
    if (engine::ui::Widget* card = findIn(m_pUI, "ImageView_loginscene")) card->setVisible(false);
    // Only looked up here; the listeners are added in callbackND(), so a tap during the fly-in
    // does nothing.
    m_pOk = findIn(m_pUI, "Button_name_ok");
    m_pDice = findIn(m_pUI, "Button_name_shaizi");
    setKeypadEnabled(true);
    return true;
}

void CLoginScene::onEnter()
{
    engine::Layer::onEnter();
    if (m_bEntered) return;
    m_bEntered = true;
    // Anonymous until the server confirms a name.
    UtilTools::setStringForKey(SettingsKeys::kName, kAnonymousName);
    engine::Size view = engine::Director::getInstance()->getVisibleSize();
    const char* pieces[] = {"ImageView_di", "ImageView_shang", "ImageView_qingwa"};
    engine::Node* last = nullptr;
    for (const char* name : pieces) {
        engine::ui::Widget* piece = findIn(m_pUI, name);
        if (!piece) continue;
        piece->setVisible(true);
        // The layout's position is the default landing point, so it is read before the piece is
        // moved off screen.
        engine::Vec2 target = piece->getPosition();
        const bool strip = std::string(name) != "ImageView_qingwa";
        // The strips span the screen, so they sit on its middle whatever its width.
        if (strip && piece->getParent())
            target.x = piece->getParent()->convertToNodeSpace(engine::Vec2(view.width / 2, 0)).x;
        // The width test guards the division. A 960-point strip on a 1136-point view is scaled by
        // 1140 / 960 = 1.1875, 4 points wider than the screen.
        if (strip && piece->getContentSize().width > 0)
            piece->setScaleX((view.width + 4) / piece->getContentSize().width);
        // The frog sits in the screen's bottom-left corner, clear of the name card, whatever the width.
        if (!strip && piece->getParent()) {
            // Half the picture's size plus 8 points to the right: for a 200 by 300 picture the
            // target is (108, 150) on screen, then converted to the parent's space.
            const engine::Size size = piece->getContentSize();
            target = piece->getParent()->convertToNodeSpace(engine::Vec2(size.width / 2 + 8, size.height / 2));
        }
        // The top strip drops from above the screen; the bottom strip and the frog rise from below it.
        const bool top = std::string(name) == "ImageView_shang";
        piece->setPosition(engine::Vec2(target.x, top ? target.y + view.height : target.y - view.height));
        // The pieces all take the same time, so one delay of kFlyInSeconds on the layer marks the
        // landing of them all. With no piece found there is nothing to wait for and the card comes
        // at once.
        piece->runAction(engine::EaseBounceOut::create(engine::MoveTo::create(kFlyInSeconds, target)));
        last = piece;
    }
    if (last)
        runAction(engine::Sequence::create({engine::DelayTime::create(kFlyInSeconds),
                                           engine::CallFunc::create([this] { callbackND(); })}));
    else
        callbackND();
}

void CLoginScene::callbackND()
{
    // The back key can leave during the fly-in; the delayed call must then not build a card on a
    // scene that is going.
    if (m_bCardShown || m_bLeft) return;
    m_bCardShown = true;
    engine::ui::Widget* card = findIn(m_pUI, "ImageView_loginscene");
    if (card) card->setVisible(true);
    if (m_pDice)
        m_pDice->addTouchEventListener([this](engine::ui::Widget*, engine::ui::TouchEventType type) {
            if (type == engine::ui::TouchEventType::Ended) onDice();
        });
    if (m_pOk)
        m_pOk->addTouchEventListener([this](engine::ui::Widget*, engine::ui::TouchEventType type) {
            if (type == engine::ui::TouchEventType::Ended) onOk();
        });
    engine::ui::Widget* box = findIn(m_pUI, "ImageView_zhanghao");
    // Guides a player who has cleared the box.
    m_pNameField = engine::ui::TextField::create(Language::text("最多6个字"), "Arial", 28);
    m_pNameField->setName(kNameField);
    m_pNameField->setMaxLength(kMaxNameLength);
    // isRegistrableName() refuses this name, so OK on an untouched box gives the kNameUnusable
    // warning and sends nothing.
    m_pNameField->setText(kAnonymousName);
    m_pNameField->setColor(engine::Color3B{60, 40, 20});
    if (box) {
        m_pNameField->setSize(box->getContentSize());
        m_pNameField->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        m_pNameField->setPosition(engine::Vec2(box->getContentSize().width / 2, box->getContentSize().height / 2));
        box->addChild(m_pNameField, 1);
    } else if (card) {
        card->addChild(m_pNameField, 1);
    }
    m_pWarning = engine::ui::Label::create("", "Arial", 22);
    m_pWarning->setName(kWarningLabel);
    m_pWarning->setColor(engine::Color3B{230, 50, 40});
    m_pWarning->setVisible(false);
    m_pOffline = engine::ui::Button::create("scence/mainscene/anniu_cheng.png", "scence/mainscene/anniu_cheng_an.png");
    m_pOffline->setName(kOfflineButton);
    m_pOffline->setTitleText(Language::text("以佚名进入"));
    m_pOffline->setTitleFontSize(22);
    m_pOffline->setTitleColor(engine::Color3B{255, 255, 255});
    m_pOffline->setScale(0.8f);
    m_pOffline->setVisible(false);
    m_pOffline->setEnabled(false);
    m_pOffline->addTouchEventListener([this](engine::ui::Widget*, engine::ui::TouchEventType type) {
        if (type == engine::ui::TouchEventType::Ended) continueAnonymous();
    });
    if (card) {
        // Between the name box and OK, clear of the dice; the way on stays inside the card's frame.
        m_pWarning->setPosition(engine::Vec2(card->getContentSize().width / 2, 98));
        m_pOffline->setPosition(engine::Vec2(card->getContentSize().width - 100, 46));
        card->addChild(m_pWarning, 2);
        card->addChild(m_pOffline, 2);
    } else {
        m_pUI->addWidget(m_pWarning);
        m_pUI->addWidget(m_pOffline);
    }
}

// When nothing is sent no answer will come, so the state onOk() set is undone here and not in
// httpCallback(). The tag is compared as a string because comparing two char pointers would
// compare addresses.
void CLoginScene::__postData(const char* operation, const std::string& body, const char* tag)
{
    const bool sent = NetConnect::__postData(operation, body, tag, this,
                                             [this](engine::HttpResponse* response) { httpCallback(response); });
    // No server configured is the same as no network.
    if (!sent) {
        if (std::string(tag) == kTagRegister) {
            m_bRegistering = false;
            if (m_pOk) m_pOk->setEnabled(true);
        }
        __warn(kNetworkFailed, true);
    }
}

void CLoginScene::onDice()
{
    if (m_bLeft || !m_bCardShown) return;
    MusicManager::playEffect(kClick);
    __postData("getNameBaseT", nameBody(), kTagName);
}

bool CLoginScene::onOk()
{
    if (m_bLeft || !m_bCardShown || m_bRegistering || !m_pNameField) return false;
    MusicManager::playEffect(kClick);
    const std::string name = m_pNameField->getStringValue();
    if (!isRegistrableName(name)) {
        __warn(kNameUnusable, false);
        return false;
    }
    // Kept apart from the field, whose text may change, by typing or by the dice, before the
    // answer comes.
    m_sentName = name;
    // The flag and the disabled button have to be set before the post: if the send fails at once,
    // __postData() resets both, and the return below then gives false.
    m_bRegistering = true;
    if (m_pOk) m_pOk->setEnabled(false);
    __postData("userOperate", userOperateBody(name), kTagRegister);
    return m_bRegistering;
}

// With offerOffline false the offline button is left as it is, so once offered it stays through
// later warnings.
void CLoginScene::__warn(const char* text, bool offerOffline)
{
    if (m_pWarning) {
        m_pWarning->setText(Language::text(text));
        m_pWarning->setVisible(true);
    }
    if (offerOffline && m_pOffline) {
        m_pOffline->setVisible(true);
        m_pOffline->setEnabled(true);
    }
}

std::string CLoginScene::getWarning() const
{
    return m_pWarning && m_pWarning->isVisible() ? m_pWarning->getStringValue() : std::string();
}

// Frees the OK button before looking at the result, so a failed registration can be tried again. A
// failed transfer or an unreadable envelope is handled next, the same way for either message; past
// that, only status "1" counts as success.
void CLoginScene::httpCallback(engine::HttpResponse* response)
{
    // The scene has gone on: its answers change nothing any more.
    if (!response || m_bLeft || !isRunning()) return;
    const std::string tag = response->getTag();
    const bool registration = tag == kTagRegister;
    if (registration) {
        m_bRegistering = false;
        if (m_pOk) m_pOk->setEnabled(true);
    }
    std::string status;
    std::string payload;
    if (!response->isSucceeded() || !readEnvelope(getData(response), status, payload)) {
        UtilTools::setStringForKey(SettingsKeys::kName, kAnonymousName);
        __warn(kNetworkFailed, true);
        return;
    }
    if (registration) {
        userT* user = status == "1" ? userT::fromJson(payload) : nullptr;
        if (!user) {
            __warn(kNameTaken, false);
            return;
        }
        const std::string code = user->getUserCode() ? *user->getUserCode() : std::string();
        // A record without a code counts as an empty one and passes; a code isSafeCode() refuses
        // ends here, before name or code is stored.
        if (!code.empty() && !isSafeCode(code)) {
            engine::log("CLoginScene: the issued code cannot be stored");
            __warn(kNetworkFailed, true);
            return;
        }
        // The confirmed name, when the record has one that can be sent back; else the one typed.
        const std::optional<std::string>& confirmed = user->getUserName();
        const std::string name = confirmed && isRegistrableName(*confirmed) ? *confirmed : m_sentName;
        // Both are stored before __leave() builds the next scene. A non-empty code is what makes
        // CLoadingScene treat the player as registered and pass over the login on later starts.
        UtilTools::setStringForKey(SettingsKeys::kName, name);
        UtilTools::setStringForKey(SettingsKeys::kCode, code);
        __leave();
        return;
    }
    if (tag == kTagName && status == "1") {
        // The same test as in onOk(), so the dice cannot put in a name that OK would refuse.
        if (isRegistrableName(payload) && m_pNameField)
            m_pNameField->setText(payload);
        else
            engine::log("CLoginScene: the suggested name cannot be used");
    }
}

// Reached from the offline button and the back key. A registration still under way is not waited
// for: its answer finds m_bLeft set and is ignored, so it does not overwrite the anonymous name.
void CLoginScene::continueAnonymous()
{
    if (m_bLeft) return;
    UtilTools::setStringForKey(SettingsKeys::kName, kAnonymousName);
    __leave();
}

void CLoginScene::keyBackClicked()
{
    continueAnonymous();
}

void CLoginScene::__leave()
{
    if (m_bLeft) return;
    // Raised before the next scene is built, so a second tap or a late answer cannot start another
    // change of scene.
    m_bLeft = true;
    if (m_pOk) m_pOk->setEnabled(false);
    if (m_pOffline) m_pOffline->setEnabled(false);
    if (engine::Scene* next = CLoadingScene::createCutsceneOrHub()) engine::Director::getInstance()->replaceScene(next);
}
