// Map flags: up to AV_FLAGS marker models the UI plants at map points, each
// the ghost of a fixed model file. Game thread only.
#pragma once

#include <cstdint>

struct AvGhost;

// The model files of the flags (archive file ids): flag 0, flags 1 and 4-7,
// flag 2 and flag 3 each have their own.
const unsigned AV_FLAG_FILE_0 = 0x00FFFD01, AV_FLAG_FILE_SHARED = 0x00FFFD02;
const unsigned AV_FLAG_FILE_2 = 0x00FFFD03, AV_FLAG_FILE_3 = 0x00FFFD04;
unsigned AvFlagFile(unsigned flag);

// The ghost of the flag, or null.
AvGhost* AvFlagGetGhost(unsigned flag);
// The flags' array goes (their ghosts go with the ghosts').
void AvFlagDestroyAll();
