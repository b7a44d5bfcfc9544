// The adaptive-music add-on: an optional library, installed by its own setup,
// that generates the game's music as PCM instead of the music files. Found
// through the registry when the decode thread starts; game thread only,
// except ArtistryReadStream, which the decode thread calls for the add-on's
// stream task.
#pragma once

#include <cstdint>

struct tWAVEFORMATEX;

// ArtistryGetStatus.
const int ARTISTRY_NOT_INSTALLED = 0;
const int ARTISTRY_FOUND = 1;  // named in the registry but not loaded
const int ARTISTRY_LOADED = 2;
const int ARTISTRY_STREAMING = 3;

// The library's file name in the folder the registry names.
#define ARTISTRY_LIBRARY_NAME L"ds_Quillmoor.dll"

// The parameter block of a stream: [0] 1, [1] music state, [2] music mood,
// [3]..[5] script parameters.
const unsigned ARTISTRY_PARAM_WORDS = 6;

// 1 when the add-on is loaded and initialised.
int ArtistryLoad();
void ArtistryUnload();
int ArtistryGetStatus();

// Streams: id 0, or an id other than the current stream's, does nothing and reads 0.
uint32_t ArtistryStartStream(const uint32_t params[ARTISTRY_PARAM_WORDS]);
int ArtistryGetStreamFormat(uint32_t id, tWAVEFORMATEX* format);
unsigned ArtistryReadStream(uint32_t id, void* dest, unsigned bytes);  // the bytes delivered
int ArtistryGetStreamVolume(uint32_t id);                             // millibels
void ArtistryStopStream(uint32_t id);
