// The texture entries of the back-end service table, by DDI id.
#pragma once

#include <cstdint>

#include "engine/gr/img/imgblt.h"

void DdiTextureDiscardBits(int id);
// One whole level into back-end memory, converted to destFormat; the placeholder without texels.
void DdiTextureBlt(int id, void* destBits, EGrFormat destFormat, unsigned destPitch, unsigned level);
// sourceRect of the first `levels` levels to destPos of the back-end's levels. Nothing for a dead id.
void DdiTextureBltRect(int id, void* const destLevels[], EGrFormat destFormat, Coord2u destPos, Coord2u destDims,
                       const unsigned destPitches[], const ImgBltRect* sourceRect, unsigned levels);
void DdiTextureGetLevels(int id, Coord2u* dims, unsigned* levels, uint32_t* flags);
// The n-th format the back-end may try (0: the texture's own) and its bit count; 0 past the last.
unsigned DdiTextureChooseFormat(int id, unsigned n, EGrFormat* format, unsigned* bits);
unsigned DdiTextureGetType(int id);
unsigned DdiTextureExists(int id);

// The candidate list behind DdiTextureChooseFormat, for a texture of format f.
const unsigned GR_TEXTURE_MAX_CHOICES = 10;
unsigned IGrTextureFormatChoices(EGrFormat f, EGrFormat out[GR_TEXTURE_MAX_CHOICES]);
