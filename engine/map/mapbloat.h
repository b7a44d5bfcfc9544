// Expansion of downloaded map content into the form the map loader reads.
// The download module calls these for files it has classified as a map or a
// terrain texture, before the archive writer stores them.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"

// A map container as it arrived. False when it cannot be used.
bool MapBloat(unsigned fileId, unsigned bytes, const void* data);
// A terrain texture ("ATTX"); the expanded form, when it differs from the
// input, goes to newData. False when the texture is damaged.
bool MapBloatTerrainTexture(unsigned bytes, const void* data, TArray<uint8_t>* newData);
