// Solid textures: 4 x 4 with three levels that all show one block of one colour.
#include <cstring>

#include "engine/gr/grimage.h"
#include "engine/gr/grtexcube.h"
#include "engine/gr/grtexturei.h"
#include "engine/gr/img/imgdxt.h"
#include "engine/gr/img/imgmem.h"

const unsigned SOLID_LEVELS = 3;  // 4 x 4, 2 x 2, 1 x 1: one block each
const unsigned CUBE_FACES = 6;

// The block of a colour (0xAARRGGBB): DXT5 for partial alpha, else DXT1; none at all is the placeholder.
static EGrFormat SolidBlock(uint32_t color, uint8_t block[16]) {
    const unsigned alpha = color >> 24;
    if (alpha == 0) {
        memcpy(block, GR_TEXTURE_PLACEHOLDER, 8);
        return GR_FORMAT_DXT1;
    }
    uint32_t words[2];
    if (alpha == 255) {
        ImgDxtEncodeSolidColor(words, color, 1);
        memcpy(block, words, 8);
        return GR_FORMAT_DXT1;
    }
    ImgDxtEncodeSolidAlpha(words, alpha);
    memcpy(block, words, 8);
    ImgDxtEncodeSolidColor(words, color, 0);
    memcpy(block + 8, words, 8);
    return GR_FORMAT_DXT5;
}

static void FillLevels(void* const levels[], const uint8_t block[16], EGrFormat format) {
    const unsigned bytes = format == GR_FORMAT_DXT1 ? 8 : 16;
    for (unsigned level = 0; level < SOLID_LEVELS; ++level)
        memcpy(levels[level], block, bytes);
}

HGrTexture GrTextureCreateSolidEx(uint32_t color, uint32_t flags) {
    uint8_t block[16];
    const EGrFormat format = SolidBlock(color, block);
    void** bits = GrImageAlloc(format, Coord2u(4, 4), SOLID_LEVELS, nullptr);
    FillLevels(bits, block, format);
    HGrTexture texture = GrTextureCreate(bits, format, Coord2u(4, 4), SOLID_LEVELS, flags & ~GR_TEXTURE_TRANSFER_OWNERSHIP);
    GrImageFree(bits);
    return texture;
}

HGrTexture GrTextureCreateSolid(uint32_t color) {
    return GrTextureCreateSolidEx(color, 0);
}

HGrTextureCube GrTextureCubeCreateSolid(uint32_t color, uint32_t flags) {
    uint8_t block[16];
    const EGrFormat format = SolidBlock(color, block);
    void*** faces = ImgMemAllocCube(format, Coord2u(4, 4), SOLID_LEVELS);
    for (unsigned face = 0; face < CUBE_FACES; ++face)
        FillLevels(faces[face], block, format);
    HGrTextureCube cube =
        GrTextureCubeCreate(faces, format, Coord2u(4, 4), SOLID_LEVELS, flags & ~GR_TEXTURE_TRANSFER_OWNERSHIP);
    GrImageFree((void**)faces);
    return cube;
}
