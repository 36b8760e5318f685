// Hands the dialogs and the hub to the run below them; the hosts call this once at start-up.
#pragma once

/// Installs the menus' dialogs for the run to open (idempotent).
void installMenus();
