// The day's three tasks: drawing them once a local day, their targets, texts and pictures, and collecting.
#pragma once

#include "Classes/Data/StructDef.h"

#include <ctime>

namespace DailyTasks {

/// Tasks a day: slot 0 easy, 1 medium, 2 hard.
constexpr int kSlots = 3;
/// Kinds a slot can be drawn from.
constexpr int kKinds = 10;

/// The progress at which a task of `kind` in `slot` is finished; 0 for a kind outside 0 to 9.
int target(int slot, int kind);
/// The task's text, or "" for an unknown kind.
const char* text(int slot, int kind);
/// The task's picture, or "" for an unknown kind.
const char* picture(int slot, int kind);

/// Progress of `slot`.
int progress(const StructDef::STASK& task, int slot);
/// The flag (kind and collected bit) of `slot`.
int flag(const StructDef::STASK& task, int slot);
/// Whether `slot` is finished and its reward not collected yet.
bool isWaiting(const StructDef::STASK& task, int slot);
/// Whether any slot of the saved tasks is waiting to be collected.
bool anyWaiting();

/// Draws new tasks when the saved ones are from another local date than `now`, and saves them;
/// true when it drew and saved them. A file without a year is compared by month and day, as it was written.
bool drawIfNewDay(std::time_t now);

/// Gems the reward of `slot` pays.
inline int reward(int slot) { return slot + 1; }
/// Marks `slot` collected and pays its gems into the saved profile, checked against the files so a
/// second delivery of the same press pays nothing; the gems paid, 0 when nothing was.
int collect(int slot);

} // namespace DailyTasks
