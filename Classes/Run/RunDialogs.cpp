/*
 * Holds the one installed dialogs pointer; each get without one logs again and returns null.
 */
#include "Classes/Run/RunDialogs.h"

#include "engine/base/Log.h"

namespace {
RunDialogs* g_dialogs = nullptr;
}

void RunDialogs::install(RunDialogs* dialogs) { g_dialogs = dialogs; }

RunDialogs* RunDialogs::get()
{
    if (!g_dialogs) engine::log("run: no dialogs installed; the run opens none");
    return g_dialogs;
}
