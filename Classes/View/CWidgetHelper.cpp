// Widget lookup for the screens.
#include "Classes/View/CWidgetHelper.h"

#include "engine/base/Log.h"
#include "engine/ui/UIReader.h"

using namespace engine::ui;

// A null file skips the reader and still yields an empty group; null comes back only when the
// group itself cannot be created.
UILayer* CWidgetHelper::LoadUIFromJson(const char* file)
{
    UILayer* group = UILayer::create();
    if (!group) return nullptr;
    if (Widget* root = file ? UIReader::widgetFromFile(file) : nullptr) {
        group->addWidget(root);
    } else {
        engine::log("ui file %s not loaded: %s", file ? file : "(none)", UIReader::lastError().c_str());
    }
    return group;
}

// The typed loaders below all look up through here and narrow the result with dynamic_cast, which
// passes null through, so a missing name and a wrong type look the same to the caller.
Widget* CWidgetHelper::LoadWidget(engine::Ref* target, UILayer* group, const char* name, SEL_TouchEvent handler)
{
    if (!group || !name) return nullptr;
    Widget* widget = group->getWidgetByName(name);
    // Without both a target and a handler, the widget keeps the touch setting it was loaded with.
    if (widget && target && handler) {
        widget->setTouchEnabled(true);
        // The lambda captures the raw target and does not retain it, so the target must stay alive
        // as long as the widget can send touches.
        widget->addTouchEventListener([target, handler](Widget* sender, TouchEventType type) {
            (target->*handler)(sender, type);
        });
    }
    return widget;
}

// No handler is passed on, so the target has no effect here.
Panel* CWidgetHelper::LoadPanel(engine::Ref* target, UILayer* group, const char* name)
{
    return dynamic_cast<Panel*>(LoadWidget(target, group, name));
}

ImageView* CWidgetHelper::LoadImageview(engine::Ref* target, UILayer* group, const char* name)
{
    return dynamic_cast<ImageView*>(LoadWidget(target, group, name));
}

ScrollView* CWidgetHelper::LoadScrollView(engine::Ref* target, UILayer* group, const char* name,
                                          SEL_ScrollViewEvent handler)
{
    // The handler is kept back from LoadWidget because it takes scroll events, not touches; touch
    // is therefore not switched on here.
    auto* view = dynamic_cast<ScrollView*>(LoadWidget(target, group, name));
    if (view && target && handler) {
        view->setScrollCallback([target, handler](ScrollView* sender, ScrollEvent type) {
            (target->*handler)(sender, type);
        });
    }
    return view;
}

Label* CWidgetHelper::LoadLabel(UILayer* group, const char* name)
{
    return dynamic_cast<Label*>(LoadWidget(nullptr, group, name));
}

LabelAtlas* CWidgetHelper::LoadLabelAtlas(UILayer* group, const char* name)
{
    return dynamic_cast<LabelAtlas*>(LoadWidget(nullptr, group, name));
}

LoadingBar* CWidgetHelper::LoadLoadingBar(UILayer* group, const char* name)
{
    return dynamic_cast<LoadingBar*>(LoadWidget(nullptr, group, name));
}
