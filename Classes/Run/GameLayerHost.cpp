/*
 * Keeps one unowned host pointer that install overwrites and get returns as it is.
 */
#include "Classes/Run/GameLayerHost.h"

namespace {
GameLayerHost* g_host = nullptr;
}

void GameLayerHost::install(GameLayerHost* host) { g_host = host; }

GameLayerHost* GameLayerHost::get() { return g_host; }
