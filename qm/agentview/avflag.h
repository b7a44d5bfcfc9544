// Map flags: up to AV_FLAGS marker models the UI plants at map points, each
// the ghost of a fixed model file. Game thread only.
#pragma once

#include <cstdint>

struct AvGhost;

// The model file of the flag (an archive file id): flag 0, flags 1 and 4-7,
// flag 2 and flag 3 each have their own.
unsigned AvFlagFile(unsigned flag);

// The ghost of the flag, or null.
AvGhost* AvFlagGetGhost(unsigned flag);
// The flags' array goes (their ghosts go with the ghosts').
void AvFlagDestroyAll();
