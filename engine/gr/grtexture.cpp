#include "engine/gr/grtexture.h"

#include "engine/gr/grid.h"

CGrIdObject* IGrTextureFromHandle(HGrTexture texture) {
    CGrIdObject* ptr = (CGrIdObject*)HandleGetObject(HandleToRec(texture), HANDLE_KEY_GRTEXTURE);
    if (ptr)
        GrIdCheckType(ptr, DDI_TEXTURE);
    return ptr;
}

unsigned IGrTextureGetIdGeneration() {
    return 0;
}

// No texture changes or loads until textures exist.
void IGrTextureApplyPending(CGrIdObject*) {}

void IGrTextureFlushRegions() {}

void IGrTextureResetBudget() {}

void IGrTextureUpdate() {}

void IGrTextureCubeUpdate() {}
