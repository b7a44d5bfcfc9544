// The map core's start-up: the terrain's constant tables and the calls the
// environment makes into the map (its water), while the program initialises
// its statics (and by MapStartup for a program whose statics ran before).
#pragma once

// Installs the calls; fills the tables once, later calls leave them.
void MapStartup();
