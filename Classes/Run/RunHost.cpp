/*
 * Keeps a single unowned host pointer; the latest install wins, null included.
 */
#include "Classes/Run/RunHost.h"

namespace {
RunHost* g_host = nullptr;
}

void RunHost::install(RunHost* host) { g_host = host; }

RunHost* RunHost::get() { return g_host; }
