// Textures: what the device and materials need of them, and the per-flush and
// per-frame housekeeping the device calls.
#pragma once

#include "base/rtl/handle.h"
#include "engine/gr/grid.h"

HANDLE_DECLARE(HGrTexture);

const unsigned DDI_TEXTURE_2D = 0;
const unsigned DDI_TEXTURE_CUBE = 2;

// The texture object as far as materials see it: its kind and whether its
// texels are in. The texture module's objects derive from it.
class CGrTexture : public CGrIdObject {
public:
    CGrTexture() : CGrIdObject(DDI_TEXTURE) {}
    unsigned m_textureType = DDI_TEXTURE_2D;
    bool m_loaded = true;
};

// The texture behind a handle (a DDI object of the texture kind), or null for a null handle.
CGrIdObject* IGrTextureFromHandle(HGrTexture texture);
// Raised whenever a texture object is rebuilt under its handles (its DDI id changes).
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
