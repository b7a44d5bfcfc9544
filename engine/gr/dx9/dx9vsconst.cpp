// Names of the well-known shader constants and the key of generated shaders.
#include <cstdio>
#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "engine/gr/dx9/dx9vshader.h"

namespace {

struct ConstNames {
    char names[DX9_VSC_COUNT][24];
    ConstNames() {
        static const char* const FIXED[] = {"grProjection", "grView", "grViewProj", "grWorld", "grWorldView",
                                            "grWorldViewProj", "grLightAmbient"};
        for (unsigned i = 0; i < 7; ++i)
            strcpy(names[i], FIXED[i]);
        static const char* const PER_LIGHT[] = {"grLightDirDiffuse", "grLightDirDir", "grLightPtDiffuse",
                                                "grLightPtPos", "grTexTrans"};
        for (unsigned group = 0; group < 5; ++group) {
            for (unsigned i = 0; i < 8; ++i)
                snprintf(names[DX9_VSC_LIGHT_DIR_DIFFUSE0 + 8 * group + i], sizeof(names[0]), "%s%u",
                         PER_LIGHT[group], i);
        }
        static const char* const TAIL[] = {"grCameraPosition", "grModelColor", "grTime", "grHazeColor",
                                           "grHazeHeight", "grHazeParams", "grBones"};
        for (unsigned i = 0; i < 7; ++i)
            strcpy(names[DX9_VSC_CAMERA_POSITION + i], TAIL[i]);
    }
};

const ConstNames& Names() {
    static const ConstNames names;
    return names;
}

}  // namespace

const char* Dx9VsConstName(unsigned id) {
    ASSERT(id < DX9_VSC_COUNT);
    return Names().names[id];
}

unsigned Dx9VsConstFind(const char name[]) {
    for (unsigned id = 0; id < DX9_VSC_COUNT; ++id) {
        if (!strcmp(Names().names[id], name))
            return id;
    }
    return (unsigned)-1;
}

uint32_t Dx9VsKeyMake(unsigned dirLights, unsigned omniLights, Dx9HazeMode haze, uint32_t keyFlagWord) {
    ASSERT(dirLights <= DX9_VS_MAX_LIGHTS && omniLights <= DX9_VS_MAX_LIGHTS);
    ASSERT(haze <= DX9_HAZE_NONE && keyFlagWord <= 0x1F);
    return dirLights << DX9_VSKEY_DIR_SHIFT | omniLights << DX9_VSKEY_OMNI_SHIFT | haze << DX9_VSKEY_HAZE_SHIFT |
           keyFlagWord << DX9_VSKEY_FLAGS_SHIFT;
}
