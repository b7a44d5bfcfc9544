/*
 * Sends vertex and pixel shader constants to the device, and skips a call whose values the
 * context's shadow copy already holds.
 */
#include "engine/gr/dx9/dx9shconst.h"

#include <algorithm>
#include <cstring>

#include "base/os/win32/core/ederror.h"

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
    // Registers 50 to 54 against a shadow of 53 give shadowed = 3, which is not count = 5, so the
    // range is sent without a compare.
    if (shadowed == count && !memcmp(shadow[reg], values, shadowBytes))
        return;
    DX9_CHECK(context->device->SetVertexShaderConstantF(reg, values, count));
    if (shadowed)
        memcpy(shadow[reg], values, shadowBytes);
}

void Dx9SetPsConst(Dx9Context* context, unsigned reg, const float value[4]) {
    if (reg < SHADER_PS_REGISTERS) {
        float* shadow = context->stateCache.psConstants[reg];
        // Compared as floats, not as bytes like the vertex range: a NaN never equals itself and is
        // sent each time, while -0 counts as equal to 0.
        if (shadow[0] == value[0] && shadow[1] == value[1] && shadow[2] == value[2] && shadow[3] == value[3])
            return;
        memcpy(shadow, value, sizeof(float) * 4);
    }
    DX9_CHECK(context->device->SetPixelShaderConstantF(reg, value, 1));
}
