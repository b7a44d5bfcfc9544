// Expansion of downloaded map content into the form the map loader reads.
// The download module calls these for files it has classified as a map or a
// terrain texture, before the archive writer stores them.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"

// A map container as it arrived. False when it cannot be used.
bool MapBloat(unsigned fileId, unsigned bytes, const void* data);
// A terrain tile texture as it arrived (a 256 x 256 DXT3 image); its stored
// form, with the low-resolution image and the colour, goes to newData. False
// when the data is not such an image.
bool MapBloatTerrainTexture(unsigned bytes, const void* data, TArray<uint8_t>* newData);
