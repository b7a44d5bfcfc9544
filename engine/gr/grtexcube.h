// Cube textures: six square faces of one format and level count, face n
// being Direct3D cube face n (+X, -X, +Y, -Y, +Z, -Z). Never modifiable.
#pragma once

#include "engine/gr/grtexture.h"

HANDLE_DECLARE(HGrTextureCube);

// faces is a cube block of the image library.
HGrTextureCube GrTextureCubeCreate(void** const faces[], EGrFormat format, Coord2u dims, unsigned levels,
                                   uint32_t flags);
// Every level of every face one block of the colour, as for GrTextureCreateSolid.
HGrTextureCube GrTextureCubeCreateSolid(uint32_t color, uint32_t flags);
// A DDS cube map by disk path or archive pseudo path, shared by name and mip setting.
HGrTextureCube GrTextureCubeCreateFromFile(const wchar_t fileName[], uint32_t flags);
// The same handle where a texture of either kind is taken (material layers, slots).
inline HGrTexture GrTextureCubeAsTexture(HGrTextureCube cube) {
    return HandleFromRec<HGrTexture>(HandleToRec(cube));
}

// Service slot 33: one level of one face into back-end memory; the placeholder without texels.
void DdiTextureCubeBlt(int id, unsigned face, void* destBits, EGrFormat destFormat, unsigned destPitch,
                       unsigned level);
