// Counting what happens in a run into the day's tasks, for everything from the flies to the dialogs.
#pragma once

/// The game events a daily task can track; the numbers are the kinds stored in the task slots.
enum ETaskEvent : int {
    ETASK_STAMINA_DRINK = 0,  ///< a stamina drink taken at the start of a run
    ETASK_DISTANCE = 1,       ///< distance flown in a run
    ETASK_FOOD = 2,           ///< food eaten in a run
    ETASK_PATROL_SPIDER = 3,  ///< carried off by the patrol spider
    ETASK_WEB = 4,            ///< caught in a web
    ETASK_NET_SPIDER = 5,     ///< carried off by the net-casting spider
    ETASK_EXHAUST = 6,        ///< killed by exhaust
    ETASK_SEWAGE = 7,         ///< killed by sewage
    ETASK_COMPANION_DIZZY = 8, ///< a companion knocked dizzy by the player's fly
    ETASK_SCORE = 9,          ///< the score of a finished run
    ETASK_FROG = 10,          ///< eaten by a frog
};

/// Counts `amount` of `event` into the day's tasks that track it and saves them.
void countTaskEvent(ETaskEvent event, int amount);
