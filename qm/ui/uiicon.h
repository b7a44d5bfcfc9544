// Icons: 56 x 56 images in two-layer image lists (the picture, and the
// overlay drawn over it), the shared skill overlays, four bounded caches of
// icon textures (items, PvP items, PvP unlocks, skills), and the loader of the
// user-interface picture of a model file, which the composites' pictures use.
// Game thread only.
#pragma once

#include <cstdint>

#include "engine/frame/frmimglist.h"
#include "engine/gr/grtexture.h"

const unsigned UI_ICON_SIZE = 56;

// UiIconDrawOverlay flags.
const unsigned UI_ICON_GREYED = 0x1;
const unsigned UI_ICON_SUBSTITUTE = 0x4;
const unsigned UI_ICON_MARKER_3 = 0x8;
const unsigned UI_ICON_MARKER_4 = 0x10;

// Broadcast when an item's icon must be built again; the payload pointer is
// the item id itself, with a byte count of 0.
const unsigned UI_MSG_ITEM_ICON_CHANGED = 0x10000172;

HFrameImageList UiIconImageListCreate(unsigned countHint, unsigned flags);
HFrameImageList UiIconOverlaysCreate();
void UiIconDrawOverlay(HFrameImageList imgList, unsigned index, unsigned skillId, unsigned flags);
void UiIconSetImageFile(HFrameImageList imgList, unsigned index, const wchar_t filename[]);

// A new handle to the cached texture; the caller closes it.
HGrTexture UiIconGetItemTexture(unsigned itemId);
HGrTexture UiIconGetPvpItemTexture(unsigned pvpIndex, unsigned colour);
HGrTexture UiIconGetUnlockTexture(unsigned unlockIndex);

void UiIconCacheRemove(unsigned itemId);
void UiIconItemChanged(unsigned itemId);
// Closes the overlays and the substitute picture and empties the caches.
void UiIconShutdown();

// The picture (stream 1 of an archive model, or chunk 4003 of a model file
// on disk) and, for archive models, its mask (stream 12). Either output may
// be null; what cannot be loaded stays null.
void UiLoadTexture(const wchar_t path[], HGrTexture* outTexture, uint32_t textureFlags, HGrTexture* outMask,
                   uint32_t maskFlags);
