// Textures: images in one pixel format with their mip levels, kept in system
// memory and read by the back-end through the service table by DDI id.
// Callers hold them by HGrTexture; files load asynchronously and show a
// transparent placeholder until their texels arrive.
#pragma once

#include <cstdint>

#include "base/rtl/handle.h"
#include "engine/gr/img/imgblt.h"
#include "engine/gr/img/imgcalc.h"
#include "engine/gr/img/imgfmt.h"

class CGrIdObject;

HANDLE_DECLARE(HGrTexture);

// Texture flags. GR_ bits are the callers'; DDI_ bits also matter to the back-end.
const uint32_t GR_TEXTURE_TRANSFER_OWNERSHIP = 0x1;  // adopt the caller's image block
const uint32_t GR_TEXTURE_BLIT_SOURCE = 0x2;         // the system copy is never discarded
const uint32_t GR_TEXTURE_CURSOR = 0x4;              // 32 x 32 only
const uint32_t GR_TEXTURE_KEEP_DETAIL = 0x8;         // one level fewer dropped for detail
const uint32_t GR_TEXTURE_NO_LOD_REDUCTION = 0x10;
const uint32_t GR_TEXTURE_NO_MIPMAPS = 0x20;
const uint32_t GR_TEXTURE_ENABLE_MODIFICATION = 0x40;  // modifiable, shared copy-on-write
const uint32_t GR_TEXTURE_AVOID_DXT1 = 0x80;
const uint32_t GR_TEXTURE_FORCE_MIP_LEVELS = 0x100;
const uint32_t GR_TEXTURE_HIGH_PRIORITY = 0x200;
const uint32_t DDI_TEXTURE_RENDER_TARGET = 0x10000;
const uint32_t DDI_TEXTURE_TRANSFER_DEVICE = 0x20000;  // file texels may be dropped once uploaded

// Texture kinds.
const unsigned DDI_TEXTURE_2D = 0;
const unsigned DDI_TEXTURE_CUBE = 2;

// The image is a block of the image library (level pointers, then the levels).
// Sides are powers of two, at least 4; levels counts what bits holds.
HGrTexture GrTextureCreate(const void* const bits[], EGrFormat format, Coord2u dims, unsigned levels,
                           uint32_t flags);
// Whether GrTextureCreate takes an image of these sides.
bool GrTextureDimsValid(Coord2u dims);
// Modifiable, ready at once, without texels. levels only with GR_TEXTURE_FORCE_MIP_LEVELS.
HGrTexture GrTextureCreateEmpty(EGrFormat format, Coord2u dims, unsigned levels, uint32_t flags);
HGrTexture GrTextureCreateRenderTarget(Coord2u dims, unsigned alpha);
HGrTexture GrTextureCreateRenderTargetEx(Coord2u dims, EGrFormat format, unsigned highPriority);
// The back-end makes the target anew at its next use.
void GrTextureSetRenderTargetDesc(HGrTexture texture, Coord2u dims, EGrFormat format);
// A disk path or an archive pseudo path. Textures of one name and mip setting are shared.
HGrTexture GrTextureCreateFromFile(const wchar_t fileName[], uint32_t flags);
// 4 x 4 of one colour (0xAARRGGBB) with three levels: DXT5 for partial alpha, else DXT1.
HGrTexture GrTextureCreateSolid(uint32_t color);
HGrTexture GrTextureCreateSolidEx(uint32_t color, uint32_t flags);
// A modifiable texture gets its own reference to the shared object; others a second handle.
HGrTexture GrTextureClone(HGrTexture texture);
// Whether the modifying calls below take the texture: a 2D texture made with GR_TEXTURE_ENABLE_MODIFICATION.
bool GrTextureIsModifiable(HGrTexture texture);
// Alpha 0 to 255 at uv (0..1) of a level (clamped to the last) of a DXT5 texture; waits for its data.
unsigned GrTextureSampleAlpha(HGrTexture texture, const float uv[2], unsigned level);
// 0 for a texture without a system copy or an unknown extension.
unsigned GrTextureSave(HGrTexture texture, const wchar_t fileName[]);
// Modifications of textures made with GR_TEXTURE_ENABLE_MODIFICATION: applied
// at once when the texture is free and the frame's budget allows, else queued.
void GrTextureAdjustColor(HGrTexture texture, float brightness, float contrast, float hue, float saturation,
                          float value);
// flags: 1 blend, 2 keep the destination's alpha, 4 keep its colour.
void GrTextureBlt(HGrTexture dest, Coord2u destPos, HGrTexture source, const ImgBltRect& sourceRect,
                  unsigned sourceLevel, unsigned flags);
void GrTextureCopy(HGrTexture dest, Coord2u destPos, HGrTexture source, unsigned flags);
void GrTextureRemoveLevel(HGrTexture texture, unsigned notify);
void GrTextureUnpack(HGrTexture texture, unsigned key);
// Limited: 60 units of modification work per frame; else unlimited.
void GrTextureLimitModifications(unsigned limited);

// The texture behind a handle (a DDI object of the texture kind), or null for a null handle.
CGrIdObject* IGrTextureFromHandle(HGrTexture texture);
// Raised whenever a handle's texture object is replaced (its DDI id changes).
unsigned IGrTextureGetIdGeneration();
// Before the back-end uses the texture out of turn (as the cursor): its pending changes.
void IGrTextureApplyPending(CGrIdObject* texture);

// At each flush: changed texture rectangles go to the devices holding the texture.
void IGrTextureFlushRegions();
// End of a frame: the texture modification budget restarts.
void IGrTextureResetBudget();
// End of a frame: finished texture files are applied to their textures.
void IGrTextureUpdate();
// End of a frame: the same for cube textures.
void IGrTextureCubeUpdate();
