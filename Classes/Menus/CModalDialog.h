// Modal dialogs over the running screen; for now only the counting of game events for the daily tasks.
#pragma once

#include "engine/scene/Layer.h"

/// A dialog layer. This version only counts game events into the daily tasks; the dialog kinds,
/// opening, stacking and touch claiming are still to come.
class CModalDialog : public engine::Layer {
public:
    /// Counts `amount` of game event `event` into the day's tasks that track it and saves them.
    static void updateTask(int event, int amount);
};
