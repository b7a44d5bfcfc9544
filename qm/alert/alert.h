// The native alert box: a modal 600 x 200 window for what the game's own UI
// cannot show (graphics driver and hardware problems at start-up): a
// message, a help page's address as a link, and "OK" or "Yes" and "No".
#pragma once

#include <windows.h>

// Shows the alert and returns once it is closed.
void AlertShow(const char message[], unsigned urlId);
// 1 for "Yes"; 0 for "No" or when the window went away.
int AlertAsk(const char message[], const char question[], unsigned urlId);

// The game window, minimised before the link opens the browser; null (the
// default) while there is no graphics device.
using FAlertGameWindow = HWND (*)();
void AlertSetGameWindowProc(FAlertGameWindow proc);
