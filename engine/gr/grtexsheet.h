// Texture sheets: one 2D texture handed out in rectangles, each as a texture
// reference of its own that shares the sheet's texture; closing it gives the
// rectangle back.
#pragma once

#include "engine/gr/grtexture.h"

HANDLE_DECLARE(HGrTextureSheet);

class CIGrTextureRef;
class CIGrTextureSheet;

// A render-target sheet of ARGB 8888 the caller draws into.
HGrTextureSheet GrTextureSheetCreate(Coord2u dims);
// Null when no free rectangle of dims fits; rect receives (x0, y0, x1, y1).
HGrTexture GrTextureSheetAlloc(HGrTextureSheet sheet, Coord2u dims, uint32_t rect[4]);
unsigned GrTextureSheetCanFit(HGrTextureSheet sheet, Coord2u dims);
HGrTexture GrTextureSheetGetTexture(HGrTextureSheet sheet);
unsigned GrTextureSheetIsFull(HGrTextureSheet sheet);

CIGrTextureSheet* IGrTextureSheetCreate(Coord2u dims, EGrFormat format, uint32_t flags);
void IGrTextureSheetDestroy(CIGrTextureSheet* sheet);
// A handle on a reference (a sheet's rectangle), holding a reference of its own.
HGrTexture IGrTextureMakeHandle(CIGrTextureRef* ref);
// Reserves dataDims and copies the image into it; the reference carries one reference for the caller.
CIGrTextureRef* IGrTextureSheetAllocBits(CIGrTextureSheet* sheet, Coord2u dataDims, const void* const bits[],
                                         EGrFormat format, Coord2u dims, unsigned levels, uint32_t rect[4]);
