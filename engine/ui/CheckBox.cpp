// Check boxes.
#include "engine/ui/CheckBox.h"

#include "engine/base/RefPtr.h"
#include "engine/input/Touch.h"

namespace engine::ui {

// Draws a check box from five picture nodes of one size: three boxes, of which one is visible, and
// two ticks, of which at most one is. A touch released on the widget flips m_selected through
// setSelectedState, which refreshes the pictures, and then reports the change to the callback.
// Setting the state from code takes the same path without the report.
CheckBox* CheckBox::create() { return createAutoreleased<CheckBox>(); }

bool CheckBox::init()
{
    if (!Widget::init()) return false;
    m_box = PictureNode::create();
    m_boxPressed = PictureNode::create();
    m_boxDisabled = PictureNode::create();
    m_tick = PictureNode::create();
    m_tickDisabled = PictureNode::create();
    for (PictureNode* n : {m_box, m_boxPressed, m_boxDisabled}) addChild(n, kRendererZ);
    // One step above the boxes, so the tick is drawn over whichever box is showing.
    for (PictureNode* n : {m_tick, m_tickDisabled}) addChild(n, kRendererZ + 1);
    setTouchEnabled(true);
    onStateChanged();
    return true;
}

bool CheckBox::loadTextures(const std::string& box, const std::string& boxPressed, const std::string& boxDisabled,
                            const std::string& tick, const std::string& tickDisabled, TextureResType type)
{
    bool ok = m_box->load(Picture{box, type});
    ok = m_boxPressed->load(Picture{boxPressed, type}) && ok;
    ok = m_boxDisabled->load(Picture{boxDisabled, type}) && ok;
    ok = m_tick->load(Picture{tick, type}) && ok;
    ok = m_tickDisabled->load(Picture{tickDisabled, type}) && ok;
    for (PictureNode* n : {m_box, m_boxPressed, m_boxDisabled, m_tick, m_tickDisabled}) n->setColor(getColor());
    // The normal box alone decides the widget's size; ticks and other boxes are given that size,
    // not their own.
    adoptPictureSize(m_box->getPictureSize());
    onStateChanged();
    return ok;
}

void CheckBox::setSelectedState(bool selected)
{
    m_selected = selected;
    onStateChanged();
}

void CheckBox::onSizeChanged()
{
    if (!m_box) return;
    const Size s = getContentSize();
    for (PictureNode* n : {m_box, m_boxPressed, m_boxDisabled, m_tick, m_tickDisabled}) {
        n->setContentSize(s);
        n->setPosition(s.width / 2, s.height / 2);
    }
}

void CheckBox::onStateChanged()
{
    if (!m_box) return;
    PictureNode* box = m_box;
    if (showsDisabled() && m_boxDisabled->hasPicture()) box = m_boxDisabled;
    else if (isHighlighted() && m_boxPressed->hasPicture()) box = m_boxPressed;
    for (PictureNode* n : {m_box, m_boxPressed, m_boxDisabled}) n->setVisible(n == box);
    // Without a disabled tick picture the normal tick is used, so a disabled box still shows that
    // it is selected.
    bool disabledTick = showsDisabled() && m_tickDisabled->hasPicture();
    m_tick->setVisible(m_selected && !disabledTick);
    m_tickDisabled->setVisible(m_selected && disabledTick);
}

void CheckBox::onTouchEnded(Touch* touch)
{
    Vec2 p = touch->getLocation();
    // A release outside the widget, or on a part hidden by clipping, does not toggle it.
    bool inside = hitTest(p) && !isClippedOut(p);
    // The callback may drop the last other reference to this box; this one keeps it alive until
    // the base handler has returned.
    RefPtr<CheckBox> keep(this);
    if (inside) {
        // The state changes first, so a callback that asks getSelectedState gets the new value.
        setSelectedState(!m_selected);
        if (m_callback) {
            // Calling a copy lets the callback replace m_callback without destroying the function
            // that is running.
            CheckBoxCallback callback = m_callback;
            callback(this, m_selected ? CheckBoxEvent::Selected : CheckBoxEvent::Unselected);
        }
    }
    Widget::onTouchEnded(touch);
}

Widget* CheckBox::createCloneInstance() const { return CheckBox::create(); }

void CheckBox::copySpecialProperties(const Widget* source)
{
    auto* c = static_cast<const CheckBox*>(source);
    // One type serves all five names, since loadTextures gives every picture the same type.
    loadTextures(c->m_box->getPicture().name, c->m_boxPressed->getPicture().name,
                 c->m_boxDisabled->getPicture().name, c->m_tick->getPicture().name,
                 c->m_tickDisabled->getPicture().name, c->m_box->getPicture().type);
    // Copies the tick without reporting it; m_callback is not copied here.
    setSelectedState(c->m_selected);
}

} // namespace engine::ui
