// The game UI's start and stop in the program: the table of what the UI
// calls of the program's other modules (the native alerts, the download
// module), UiStart on the start block, and the log of the first frame.
#pragma once

#include "qm/ui/ui.h"

// UiStart with the program's hooks installed; 0 after a failure that has
// already asked the event system to close.
int MainUiStart(const UiStartInfo* info);
// UiShutdown, when the start succeeded.
void MainUiStop();
