// The login of a player online without a code: a name typed or suggested by the server, registered
// with it; without a network the player goes on as the anonymous player.
#pragma once

#include "Classes/Network/NetConnect.h"
#include "engine/scene/Layer.h"

#include <string>

namespace engine {
class HttpResponse;
class Scene;
namespace ui {
class Button;
class Label;
class TextField;
class UILayer;
class Widget;
} // namespace ui
} // namespace engine

class CLoginScene : public engine::Layer, public NetConnect {
public:
    /// Seconds the three pieces take to fly in.
    static constexpr float kFlyInSeconds = 2.0f;
    static constexpr int kMaxNameLength = 6;
    static constexpr const char* kNetworkFailed = "联网失败";
    static constexpr const char* kNameTaken = "重名， 请重新输入！ ";
    /// Shown when OK is pressed on a name that cannot be registered, so the press is not lost on the player.
    static constexpr const char* kNameUnusable = "请换一个名字";
    /// The button that goes on without registering, shown after a failure.
    static constexpr const char* kOfflineButton = "Button_offline";
    static constexpr const char* kNameField = "TextField_name";
    static constexpr const char* kWarningLabel = "Label_warning";

    static engine::Scene* scene();
    static CLoginScene* create();
    bool init() override;
    void onEnter() override;

    /// A name the player may register: one that can stand bare in a body, without spaces at its
    /// ends, and not the anonymous player's.
    static bool isRegistrableName(const std::string& name);

    /// The pieces have arrived: the name card, its box and buttons.
    void callbackND();
    /// Asks the server for a name.
    void onDice();
    /// Registers the name in the box; false when nothing was sent.
    bool onOk();
    /// Goes on unregistered, as the anonymous player.
    void continueAnonymous();
    void keyBackClicked() override;
    void httpCallback(engine::HttpResponse* response);

    bool isCardShown() const { return m_bCardShown; }
    bool isRegistering() const { return m_bRegistering; }
    bool hasLeft() const { return m_bLeft; }
    engine::ui::TextField* getNameField() const { return m_pNameField; }
    engine::ui::UILayer* getUI() const { return m_pUI; }
    /// The warning shown, empty when none.
    std::string getWarning() const;

private:
    CLoginScene() = default;
    void __postData(const char* operation, const std::string& body, const char* tag);
    void __warn(const char* text, bool offerOffline);
    void __leave();

    engine::ui::UILayer* m_pUI = nullptr;
    engine::ui::TextField* m_pNameField = nullptr;
    engine::ui::Widget* m_pOk = nullptr;
    engine::ui::Widget* m_pDice = nullptr;
    engine::ui::Label* m_pWarning = nullptr;
    engine::ui::Button* m_pOffline = nullptr;
    std::string m_sentName;
    bool m_bCardShown = false;
    bool m_bRegistering = false;
    bool m_bLeft = false;
    bool m_bEntered = false;
};
