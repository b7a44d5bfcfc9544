// The map core's start-up: the terrain's constant tables and the calls the
// parts below the map make into it (the environment's water, the cube maps
// of the props and the terrain), while the program initialises its statics
// (and by MapStartup for a program whose statics ran before).
#pragma once

// Installs the calls; fills the tables once, later calls leave them.
void MapStartup();
