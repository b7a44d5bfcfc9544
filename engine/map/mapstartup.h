// The map core's start-up: the terrain's constant tables, filled while the
// program initialises its statics (and by MapStartup for a program whose
// statics ran before).
#pragma once

// Fills the tables once; later calls do nothing.
void MapStartup();
