// Maps travel in the form the map loader reads already: its own stages run
// when a map is loaded, so nothing is expanded here yet. Terrain textures are
// checked as textures so that a damaged one is fetched again.
#include "engine/map/mapbloat.h"

#include <cstring>

#include "engine/gr/img/imgfile.h"

bool MapBloat(unsigned, unsigned bytes, const void* data) {
    return bytes && data;
}

bool MapBloatTerrainTexture(unsigned bytes, const void* data, TArray<uint8_t>*) {
    EGrFormat format;
    Coord2u dims;
    unsigned levels;
    return bytes >= 4 && !memcmp(data, "ATTX", 4) && ImgAtexIdentify(data, bytes, &format, &dims, &levels);
}
