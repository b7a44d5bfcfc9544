// The way from a chosen character to the game server while the mission
// client is not in the tree: the Game frame's redirect asks the
// authentication service for a game server, and its answer starts the
// loading screen and the transfer to that server (or comes back as the
// connection's error); the game connection's close is the game's end, but
// for the one a transfer lets go of.
// Character creation goes the same way to a creation session of its own on
// the game server, without the loading screen: the server's session raises
// creation. Game thread.
#pragma once

#include "qm/ui/uihooks.h"

void MainRedirectStart();
void MainRedirectStop();
// The Game frame's redirect hook.
void MainRedirect(const UiGameRequest* request);
// The Game frame's home redirect: a game server for a new character (target:
// a PvP-only one).
void MainRedirectHome(const void* target);
// The map kind of a creation session's request and transfer (the map kinds
// the services name go up to 11; the district flag is not set).
const unsigned MAIN_MAP_KIND_CREATE = 12;
