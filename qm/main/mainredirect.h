// The way from a chosen character to the game server while the mission
// client is not in the tree: the Game frame's redirect asks the
// authentication service for a game server, and its answer starts the
// loading screen and the transfer to that server (or comes back as the
// connection's error); the game connection's close is the game's end.
// Game thread.
#pragma once

#include "qm/ui/uihooks.h"

void MainRedirectStart();
void MainRedirectStop();
// The Game frame's redirect hook.
void MainRedirect(const UiGameRequest* request);
