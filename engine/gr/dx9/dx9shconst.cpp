#include "engine/gr/dx9/dx9shconst.h"

#include <algorithm>
#include <cstring>

#include "base/os/win32/core/ederror.h"

namespace {

// Sorted by name (byte order) for the binary search; the ids are fixed.
struct Builtin {
    const char* name;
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
static_assert(sizeof(BUILTINS) / sizeof(BUILTINS[0]) == DX9_BUILTIN_CONSTANTS);

}  // namespace

int Dx9BuiltinConstantId(const char name[]) {
    if (strncmp(name, "gr", 2))
        return -1;
    const Builtin* end = BUILTINS + DX9_BUILTIN_CONSTANTS;
    const Builtin* at = std::lower_bound(BUILTINS, end, name,
                                         [](const Builtin& b, const char* n) { return strcmp(b.name, n) < 0; });
    return at != end && !strcmp(at->name, name) ? at->id : -1;
}

const char* Dx9BuiltinConstantName(unsigned id) {
    for (const Builtin& b : BUILTINS)
        if (b.id == id)
            return b.name;
    return nullptr;
}

unsigned Dx9ShaderConstantId(const char name[], unsigned registerCount) {
    const int id = Dx9BuiltinConstantId(name);
    if (id >= 0)
        return (unsigned)id;
    return DX9_BUILTIN_CONSTANTS + g_dx9Services.matConstRegister(name, registerCount);
}

void Dx9SortConstantPairs(TArray<uint32_t>* pairs) {
    struct Pair {
        uint32_t id, reg;
    };
    static_assert(sizeof(Pair) == 8);
    Pair* p = (Pair*)pairs->Ptr();
    std::stable_sort(p, p + pairs->Count() / 2, [](const Pair& a, const Pair& b) { return a.id < b.id; });
}

void Dx9SetVsConst(Dx9Context* context, unsigned reg, const float value[4]) {
    Dx9SetVsConstRange(context, reg | 1u << 16, value);
}

void Dx9SetVsConstRange(Dx9Context* context, uint32_t packed, const float* values) {
    const unsigned reg = packed & 0xFFFF, count = packed >> 16;
    if (!count)
        return;
    float(*shadow)[4] = context->stateCache.vsConstants;
    // The part of the range that the shadow holds; what lies past it is
    // always sent, so the range is sent whole.
    const unsigned shadowed = reg >= SHADER_VS_REGISTERS ? 0 : std::min(count, SHADER_VS_REGISTERS - reg);
    const size_t shadowBytes = (size_t)shadowed * sizeof(shadow[0]);
    if (shadowed == count && !memcmp(shadow[reg], values, shadowBytes))
        return;
    DX9_CHECK(context->device->SetVertexShaderConstantF(reg, values, count));
    if (shadowed)
        memcpy(shadow[reg], values, shadowBytes);
}

void Dx9SetPsConst(Dx9Context* context, unsigned reg, const float value[4]) {
    if (reg < SHADER_PS_REGISTERS) {
        float* shadow = context->stateCache.psConstants[reg];
        if (shadow[0] == value[0] && shadow[1] == value[1] && shadow[2] == value[2] && shadow[3] == value[3])
            return;
        memcpy(shadow, value, sizeof(float) * 4);
    }
    DX9_CHECK(context->device->SetPixelShaderConstantF(reg, value, 1));
}
