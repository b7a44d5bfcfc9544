// The game UI's start and stop in the program: the table of what the UI
// calls of the program's other modules (the native alerts, the download
// module, the map's and the agent views' settings and lock, the screens and
// dialogs), UiStart on the start block, and the log of the first frame.
#pragma once

#include "qm/ui/pregame/uipregame.h"
#include "qm/ui/ui.h"
#include "qm/ui/uihooks.h"

// The table MainUiStart installs.
UiHooks MainUiHooks();
// The pre-game scene's screens in the program.
extern const UiPregameScreens MAIN_PREGAME_SCREENS;
// UiStart with the program's hooks installed; 0 after a failure that has
// already asked the event system to close.
int MainUiStart(const UiStartInfo* info);
// UiShutdown, when the start succeeded.
void MainUiStop();
