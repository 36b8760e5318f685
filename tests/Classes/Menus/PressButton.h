// Pressing a hub or dialog button by name, as its click handler receives a finger let go on it.
#pragma once

#include "engine/base/RefPtr.h"
#include "engine/ui/Widget.h"

namespace menustest {

/// A button named `name` handed to `handler`'s click handler as released.
template <typename Handler>
void press(Handler* handler, const char* name)
{
    engine::RefPtr<engine::ui::Widget> button(engine::ui::Widget::create());
    button->setName(name);
    handler->onClick(button.get(), engine::ui::TouchEventType::Ended);
}

/// The same for a button that carries `tag` (a shop row's item).
template <typename Handler>
void press(Handler* handler, const char* name, int tag)
{
    engine::RefPtr<engine::ui::Widget> button(engine::ui::Widget::create());
    button->setName(name);
    button->setTag(tag);
    handler->onClick(button.get(), engine::ui::TouchEventType::Ended);
}

} // namespace menustest
