// Textures: what the device needs of them, and the per-flush and per-frame
// housekeeping the device calls.
#pragma once

#include "base/rtl/handle.h"

class CGrIdObject;

HANDLE_DECLARE(HGrTexture);

// The texture behind a handle (a DDI object of the texture kind), or null for a null handle.
CGrIdObject* IGrTextureFromHandle(HGrTexture texture);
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
