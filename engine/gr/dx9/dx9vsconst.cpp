// Names of the built-in shader constants and the key of generated shaders.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "engine/gr/dx9/dx9vshader.h"

namespace {

// Sorted by name (byte order) for the binary search; the ids are fixed.
struct Builtin {
    const char* name;
    // Not the position in the table: the first row has id 53.
    uint8_t id;
};
const Builtin BUILTINS[] = {
    {"grBones", 53},
    {"grCameraPosition", 47},
    {"grHazeColor", 50},
    {"grHazeHeight", 51},
    {"grHazeParams", 52},
    {"grLightAmbient", 6},
    {"grLightDirDiffuse0", 7},
    {"grLightDirDiffuse1", 8},
    {"grLightDirDiffuse2", 9},
    {"grLightDirDiffuse3", 10},
    {"grLightDirDiffuse4", 11},
    {"grLightDirDiffuse5", 12},
    {"grLightDirDiffuse6", 13},
    {"grLightDirDiffuse7", 14},
    {"grLightDirDir0", 15},
    {"grLightDirDir1", 16},
    {"grLightDirDir2", 17},
    {"grLightDirDir3", 18},
    {"grLightDirDir4", 19},
    {"grLightDirDir5", 20},
    {"grLightDirDir6", 21},
    {"grLightDirDir7", 22},
    {"grLightPtDiffuse0", 23},
    {"grLightPtDiffuse1", 24},
    {"grLightPtDiffuse2", 25},
    {"grLightPtDiffuse3", 26},
    {"grLightPtDiffuse4", 27},
    {"grLightPtDiffuse5", 28},
    {"grLightPtDiffuse6", 29},
    {"grLightPtDiffuse7", 30},
    {"grLightPtPos0", 31},
    {"grLightPtPos1", 32},
    {"grLightPtPos2", 33},
    {"grLightPtPos3", 34},
    {"grLightPtPos4", 35},
    {"grLightPtPos5", 36},
    {"grLightPtPos6", 37},
    {"grLightPtPos7", 38},
    {"grModelColor", 48},
    {"grProjection", 0},
    {"grTexTrans0", 39},
    {"grTexTrans1", 40},
    {"grTexTrans2", 41},
    {"grTexTrans3", 42},
    {"grTexTrans4", 43},
    {"grTexTrans5", 44},
    {"grTexTrans6", 45},
    {"grTexTrans7", 46},
    {"grTime", 49},
    {"grView", 1},
    {"grViewProj", 2},
    {"grWorld", 3},
    {"grWorldView", 4},
    {"grWorldViewProj", 5},
};
// Catches a missing or surplus row, but not a wrong order or a repeated id.
static_assert(std::size(BUILTINS) == DX9_VSC_COUNT);

}  // namespace

int Dx9BuiltinConstantId(const char name[]) {
    // Names without the prefix, such as those of material constants, skip the search.
    if (strncmp(name, "gr", 2))
        return -1;
    const Builtin* end = std::end(BUILTINS);
    // The search stops at the first name not less than the wanted one, so the result needs an
    // exact comparison. "grLight" stops at "grLightAmbient" and yields -1, while a name beyond
    // "grWorldViewProj" reaches end, which must not be read.
    const Builtin* at = std::lower_bound(BUILTINS, end, name,
                                         [](const Builtin& b, const char* n) { return strcmp(b.name, n) < 0; });
    return at != end && !strcmp(at->name, name) ? at->id : -1;
}

// The table is sorted by name, so finding an id takes a linear scan. An id from DX9_VSC_COUNT up,
// as material constants have in a map, yields null.
const char* Dx9BuiltinConstantName(unsigned id) {
    for (const Builtin& b : BUILTINS)
        if (b.id == id)
            return b.name;
    return nullptr;
}

uint32_t Dx9VsKeyMake(unsigned dirLights, unsigned omniLights, Dx9HazeMode haze, uint32_t keyFlagWord) {
    // The fields are shifted and joined without masks, so a value over its limit would spill into
    // other bits of the key. The flag word has five bits.
    ASSERT(dirLights <= DX9_VS_MAX_LIGHTS && omniLights <= DX9_VS_MAX_LIGHTS);
    ASSERT(haze <= DX9_HAZE_NONE && keyFlagWord <= 0x1F);
    return dirLights << DX9_VSKEY_DIR_SHIFT | omniLights << DX9_VSKEY_OMNI_SHIFT | haze << DX9_VSKEY_HAZE_SHIFT |
           keyFlagWord << DX9_VSKEY_FLAGS_SHIFT;
}
