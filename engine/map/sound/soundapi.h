// A map's placed sounds: sources on the ground, each a point with an inner,
// a middle and an outer radius and up to two sound files. Every frame the
// listener's ground position decides what plays: the blended sounds of every
// source in range mix by weight (four at most, with the map's default
// blended sound filling up to full weight), and of the sources with a
// selected sound the nearest class wins and plays alone, the map's default
// selected sound rising as the listener leaves it. Plain 2D sounds: the
// distance sets only their volume. Game thread only.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"

struct MapSound;

// Sound types of the two lists.
const unsigned MAP_SOUND_TYPE_BLENDED = 0;
const unsigned MAP_SOUND_TYPE_SELECTED = 3;

// An empty set: no defaults, no sources.
MapSound* MapSoundCreateDefault();
// The part's chunk with its file-name list (names ending with an empty one);
// null when the chunk is damaged.
MapSound* MapSoundImport(unsigned dataLength, const void* data, const wchar_t* filenames);
void MapSoundDestroy(MapSound* sound);
// Either list off stops its sounds (a 500 ms fade) and ignores requests until on.
void MapSoundEnable(MapSound* sound, bool selectedOn, bool blendedOn);
// Once a frame with the point the camera looks at; only x and y count.
void MapSoundUpdate(MapSound* sound, const float listener[3]);

// Turns a version 1 chunk of the raw stage (records without a middle radius)
// into version 2, the middle radius halfway between inner and outer. False
// for anything else; out may then hold part of the chunk.
bool MapSoundUpgrade(unsigned dataLength, const void* data, TArray<uint8_t>* out);
