// A check box: a tap ticks or unticks it.
#pragma once

#include "engine/ui/PictureNode.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

/// What a check box reports.
enum class CheckBoxEvent { Selected, Unselected };

/// A box with a tick shown while selected; it takes touches from creation.
class CheckBox : public Widget {
public:
    using CheckBoxCallback = std::function<void(CheckBox* sender, CheckBoxEvent event)>;

    /// A check box with no pictures yet (autoreleased).
    static CheckBox* create();
    bool init() override;
    const char* getTypeName() const override { return "checkbox"; }

    /// The box, pressed box, disabled box, tick and disabled tick (empty names: none, or for
    /// the pressed and disabled looks, the normal one).
    bool loadTextures(const std::string& box, const std::string& boxPressed, const std::string& boxDisabled,
                      const std::string& tick, const std::string& tickDisabled,
                      TextureResType type = TextureResType::Local);
    const Picture& getBoxPicture() const { return m_box->getPicture(); }
    const Picture& getTickPicture() const { return m_tick->getPicture(); }

    /// Changes the state without reporting it.
    void setSelectedState(bool selected);
    bool getSelectedState() const { return m_selected; }
    /// Called when a tap changes the state.
    void setSelectedCallback(CheckBoxCallback callback) { m_callback = std::move(callback); }

    void onTouchEnded(Touch* touch) override;

    CheckBox() = default;

protected:
    Widget* createCloneInstance() const override;
    void copySpecialProperties(const Widget* source) override;
    void onSizeChanged() override;
    void onStateChanged() override;

private:
    PictureNode* m_box = nullptr;
    PictureNode* m_boxPressed = nullptr;
    PictureNode* m_boxDisabled = nullptr;
    PictureNode* m_tick = nullptr;
    PictureNode* m_tickDisabled = nullptr;
    bool m_selected = false;
    CheckBoxCallback m_callback;
};

} // namespace engine::ui
