// The world in the program: the character channel registered with the
// network client, the map's entry loading the mission's map from the
// archive, the agent views living from the map's load to its leave, the
// player's agent's ready report making the game view, and the leave
// unloading it all. Game thread.
#pragma once

#include "qm/ui/uihooks.h"

// After the network client's start (its channel is new each time).
void MainWorldStart();
void MainWorldStop();
// The Game frame's hooks of the world.
unsigned MainWorldLoadMap(const UiLoadMapMsg* msg);
void MainWorldLeave();
bool MainWorldIsMapCreated();
