// Loads UI files into touch groups and looks widgets up by name and type for the screens.
#pragma once

#include "engine/ui/ImageView.h"
#include "engine/ui/Label.h"
#include "engine/ui/LabelAtlas.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Panel.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UILayer.h"

/// A screen's handler of a widget's touch events.
using SEL_TouchEvent = void (engine::Ref::*)(engine::ui::Widget* sender, engine::ui::TouchEventType type);
/// A screen's handler of a scroll view's events.
using SEL_ScrollViewEvent = void (engine::Ref::*)(engine::ui::ScrollView* sender, engine::ui::ScrollEvent type);
#define toucheventselector(_SELECTOR) static_cast<SEL_TouchEvent>(&_SELECTOR)
#define scrollvieweventselector(_SELECTOR) static_cast<SEL_ScrollViewEvent>(&_SELECTOR)

/// Every lookup returns null when the name is missing or the widget is of another type.
class CWidgetHelper {
public:
    /// A new touch group holding the UI file's tree; an unreadable file gives an empty group
    /// (and a log line), so the screen's lookups find nothing rather than crash.
    static engine::ui::UILayer* LoadUIFromJson(const char* file);
    /// The widget `name`; with a handler, its touches are enabled and go to (target->*handler).
    static engine::ui::Widget* LoadWidget(engine::Ref* target, engine::ui::UILayer* group, const char* name,
                                          SEL_TouchEvent handler = nullptr);
    static engine::ui::Panel* LoadPanel(engine::Ref* target, engine::ui::UILayer* group, const char* name);
    static engine::ui::ImageView* LoadImageview(engine::Ref* target, engine::ui::UILayer* group, const char* name);
    /// The scroll view `name`; with a handler, its scroll events go to (target->*handler).
    static engine::ui::ScrollView* LoadScrollView(engine::Ref* target, engine::ui::UILayer* group, const char* name,
                                                  SEL_ScrollViewEvent handler = nullptr);
    static engine::ui::Label* LoadLabel(engine::ui::UILayer* group, const char* name);
    static engine::ui::LabelAtlas* LoadLabelAtlas(engine::ui::UILayer* group, const char* name);
    static engine::ui::LoadingBar* LoadLoadingBar(engine::ui::UILayer* group, const char* name);
};
