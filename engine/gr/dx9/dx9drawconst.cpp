// Shader constants of a draw: the register shadows, user constants and the
// vertex shader of a pass with its constant map.
#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/endian.h"
#include "engine/gr/dx9/dx9draw.h"
#include "engine/gr/grdevicei.h"

void Dx9SetVsConst(Dx9Context* context, unsigned reg, const float value[4]) {
    if (reg >= SHADER_VS_REGISTERS) {
        context->device->SetVertexShaderConstantF(reg, value, 1);
        return;
    }
    float* shadow = context->stateCache.vsConstants[reg];
    if (!memcmp(shadow, value, 4 * sizeof(float)))
        return;
    memcpy(shadow, value, 4 * sizeof(float));
    context->device->SetVertexShaderConstantF(reg, value, 1);
}

void Dx9SetVsConstRange(Dx9Context* context, uint32_t regAndCount, const float* values) {
    const unsigned reg = regAndCount & 0xFFFF, count = regAndCount >> 16;
    if (reg < SHADER_VS_REGISTERS) {
        // Registers past the shadow cannot be known equal: such a range always goes.
        const unsigned shadowed = count < SHADER_VS_REGISTERS - reg ? count : SHADER_VS_REGISTERS - reg;
        float* shadow = context->stateCache.vsConstants[reg];
        const size_t bytes = 4 * sizeof(float) * shadowed;
        if (shadowed == count && !memcmp(shadow, values, bytes))
            return;
        memcpy(shadow, values, bytes);
    }
    context->device->SetVertexShaderConstantF(reg, values, count);
}

void Dx9SetPsConst(Dx9Context* context, unsigned reg, const float value[4]) {
    if (reg < SHADER_PS_REGISTERS) {
        float* shadow = context->stateCache.psConstants[reg];
        if (shadow[0] == value[0] && shadow[1] == value[1] && shadow[2] == value[2] && shadow[3] == value[3])
            return;
        memcpy(shadow, value, 4 * sizeof(float));
    }
    context->device->SetPixelShaderConstantF(reg, value, 1);
}

bool Dx9DrawUserConstant(Dx9Context* context, const Dx9DrawRecord& item, unsigned c, float out[4]) {
    unsigned low = 0, high = item.constantCount;
    while (low < high) {
        const unsigned mid = (low + high) / 2;
        const uint8_t* record = item.constants + 20 * mid;
        const uint32_t id = LeGet32(record);
        if (id == c) {
            memcpy(out, record + 4, 4 * sizeof(float));
            return true;
        }
        if (id < c)
            low = mid + 1;
        else
            high = mid;
    }
    unsigned count = 0;
    const GrShaderConstant* values = nullptr;
    g_dx9Services.deviceGetShaderConstants(context->deviceIndex, &count, &values);
    if (c < count) {
        memcpy(out, values[c].value, 4 * sizeof(float));
        return true;
    }
    out[0] = out[1] = out[2] = out[3] = 0;
    return false;
}

bool Dx9DrawBindVertexShader(Dx9Context* context, const Dx9DrawRecord& item, uint32_t fvf, uint32_t keyFlagWord,
                             unsigned texGenCount, const int32_t texGen[]) {
    Dx9DrawState* state = Dx9DrawStateOf(context);
    const uint32_t drawFlags = item.geometry.drawFlags;
    const Dx9HazeMode haze = !context->fogEnabled || (drawFlags & DX9_DRAW_NO_FOG) ? DX9_HAZE_NONE
                             : context->hazeEnabled                                  ? DX9_HAZE_HEIGHT
                                                                                     : DX9_HAZE_FOG;
    if (drawFlags & DX9_DRAW_WRAPPED_LIGHT)
        keyFlagWord |= 0x8;
    const uint32_t key = Dx9VsKeyMake(state->dirCount, state->omniCount, haze, keyFlagWord);
    const bool same = state->vertexShader && state->map && key == state->mapKey && fvf == state->mapFvf &&
                      texGen == state->mapTexGen && texGenCount == state->mapTexGenCount;
    if (!same) {
        const Dx9ConstMap* map = nullptr;
        IDirect3DVertexShader9* shader =
            Dx9ShaderCacheGetVertexShader(Dx9ShaderCacheOf(context), &map, -1, key, fvf, texGenCount,
                                          (const uint32_t*)texGen, context->boneMatrices);
        if (!shader)
            return false;
        if (shader != state->vertexShader) {
            context->device->SetVertexShader(shader);
            state->vertexShader = shader;
        }
        if (fvf != context->selected.vertexFormat) {
            Dx9SetVertexFormat(context, fvf);
            context->selected.vertexFormat = fvf;
        }
        state->map = map;
        state->mapKey = key;
        state->mapFvf = fvf;
        state->mapTexGen = texGen;
        state->mapTexGenCount = texGenCount;
        state->mapHasUserConstants = false;
        for (uint32_t& entry : state->constMap)
            entry = NODEF;
        const uint32_t* pairs = map->Ptr();
        for (unsigned i = 0; i + 1 < map->Count(); i += 2) {
            if (pairs[i] < DX9_VSC_COUNT)
                state->constMap[pairs[i]] = pairs[i + 1];
            else
                state->mapHasUserConstants = true;
        }
    }
    if (state->mapHasUserConstants) {
        // Their values are the draw's own.
        const uint32_t* pairs = state->map->Ptr();
        for (unsigned i = 0; i + 1 < state->map->Count(); i += 2) {
            if (pairs[i] < DX9_VSC_COUNT)
                continue;
            float value[4];
            Dx9DrawUserConstant(context, item, pairs[i] - DX9_VSC_COUNT, value);
            Dx9SetVsConst(context, pairs[i + 1] & 0xFFFF, value);
        }
    }
    return true;
}

void Dx9DrawSetPsConstants(Dx9Context* context, const uint32_t* pairs, unsigned count) {
    static const float ZERO[4] = {};
    Dx9DrawState* state = Dx9DrawStateOf(context);
    const Dx9DrawRecord& item = *state->item;
    for (unsigned i = 0; i < count; ++i) {
        const uint32_t id = pairs[2 * i], reg = pairs[2 * i + 1];
        const GrBackEndLight* first = state->dirCount ? &state->lights[state->dirLights[0]] : nullptr;
        float value[4];
        switch (id) {
        case DX9_VSC_LIGHT_AMBIENT:
            Dx9SetPsConst(context, reg, state->lightSum);
            break;
        case DX9_VSC_LIGHT_DIR_DIFFUSE0:
            Dx9SetPsConst(context, reg,
                          first && !(item.geometry.drawFlags & DX9_DRAW_NO_DIRECTIONAL) ? first->color : ZERO);
            break;
        case DX9_VSC_LIGHT_DIR_DIR0:
            if (first) {
                const float direction[4] = {first->position[0], first->position[1], first->position[2], 0};
                Dx9SetPsConst(context, reg, direction);
            } else {
                Dx9SetPsConst(context, reg, ZERO);
            }
            break;
        case DX9_VSC_MODEL_COLOR:
            for (unsigned c = 0; c < 4; ++c)
                value[c] = (float)((item.colour >> (c == 3 ? 24 : 16 - 8 * c)) & 0xFF) * (1.0f / 255);
            Dx9SetPsConst(context, reg, value);
            break;
        case DX9_VSC_HAZE_COLOR:
            Dx9SetPsConst(context, reg, context->fogColorVector);
            break;
        default:
            if (id < DX9_VSC_COUNT)
                break;
            Dx9DrawUserConstant(context, item, id - DX9_VSC_COUNT, value);
            Dx9SetPsConst(context, reg, value);
        }
    }
}
