// Shader constants of a draw: user constants, the vertex shader of a pass
// with its constant map, and the pass's pixel-shader constants.
#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/endian.h"
#include "engine/gr/dx9/dx9draw.h"
#include "engine/gr/grservices.h"

// Supplies the shader constants of a draw and binds the vertex shader of a pass.
// Dx9DrawBindVertexShader takes the pass's own shader or has one generated, sends it only when it
// differs from the bound one and spreads its constant map into the draw state.
// Dx9DrawSetPsConstants sends the values named by the pixel shader's pairs, and both take user
// constants from Dx9DrawUserConstant. The light counts, light sum and current item must be in the
// draw state beforehand, as the shader key and constants are made from them. Colour 0x80FF0000
// becomes (1, 0, 0, 0.502).
void Dx9DrawColour(uint32_t argb, float out[4]) {
    out[0] = (float)(argb >> 16 & 0xFF) * (1.0f / 255);
    out[1] = (float)(argb >> 8 & 0xFF) * (1.0f / 255);
    out[2] = (float)(argb & 0xFF) * (1.0f / 255);
    out[3] = (float)(argb >> 24) * (1.0f / 255);
}

// The ids must ascend, or the binary search misses overrides. With no overrides the loop is
// skipped and the constants pointer is not read. out is filled either way; the answer only tells
// whether a value was found.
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

bool Dx9DrawBindVertexShader(Dx9Context* context, const Dx9DrawRecord& item, uint32_t fvf,
                             const Dx9PassVertex& vertex) {
    Dx9DrawState* state = Dx9DrawStateOf(context);
    IDirect3DVertexShader9* shader = vertex.shader;
    const Dx9ConstMap* map = vertex.constants;
    uint32_t key = NODEF;
    bool same;
    if (shader) {
        // A pass whose map is null never counts as the same, so it is set up again each time.
        same = state->map && shader == state->vertexShader && map == state->map;
    } else {
        const uint32_t drawFlags = item.geometry.drawFlags;
        // Disabled fog and the draw's no-fog flag both win over haze, which counts only while fog
        // is on.
        const Dx9HazeMode haze = !context->fogEnabled || (drawFlags & DX9_DRAW_NO_FOG) ? DX9_HAZE_NONE
                                 : context->hazeEnabled                                  ? DX9_HAZE_HEIGHT
                                                                                         : DX9_HAZE_FOG;
        const uint32_t keyFlags = vertex.keyFlags | (drawFlags & DX9_DRAW_WRAPPED_LIGHT ? 0x8 : 0);
        key = Dx9VsKeyMake(state->dirCount, state->omniCount, haze, keyFlags);
        // coordCodes is compared by address, not by content, so the codes behind a remembered
        // address must not change. On a match shader stays null and is not used below.
        same = state->vertexShader && state->map && key == state->mapKey && fvf == state->mapFvf &&
               vertex.coordCodes == state->mapTexGen && vertex.texCount == state->mapTexGenCount;
        if (!same) {
            shader = Dx9ShaderCacheGetVertexShader(Dx9ShaderCacheOf(context), &map, -1, key, fvf, vertex.texCount,
                                                   (const uint32_t*)vertex.coordCodes, context->boneMatrices);
            // Leaves before any state is touched: the previous shader, vertex format and map stay
            // in force.
            if (!shader)
                return false;
        }
    }
    if (fvf != context->selected.vertexFormat) {
        Dx9SetVertexFormat(context, fvf);
        context->selected.vertexFormat = fvf;
    }
    if (!same) {
        if (shader != state->vertexShader) {
            context->device->SetVertexShader(shader);
            state->vertexShader = shader;
        }
        state->map = map;
        state->mapKey = key;
        state->mapFvf = fvf;
        state->mapTexGen = vertex.coordCodes;
        state->mapTexGenCount = vertex.texCount;
        state->mapHasUserConstants = false;
        // Cleared first, or constants this shader lacks would still point at the previous shader's
        // registers.
        for (uint32_t& entry : state->constMap)
            entry = NODEF;
        const uint32_t* pairs = map ? map->Ptr() : nullptr;
        const unsigned count = map ? map->Count() : 0;
        // Count() is in words, two to a pair: 0x0004000A as the second word means four registers
        // from register 10. User constant ids start at DX9_VSC_COUNT, beyond the end of constMap,
        // so they only raise the flag.
        for (unsigned i = 0; i + 1 < count; i += 2) {
            if (pairs[i] < DX9_VSC_COUNT)
                state->constMap[pairs[i]] = pairs[i + 1];
            else
                state->mapHasUserConstants = true;
        }
    }
    // Stands outside the check above because a second draw with the same shader still needs its
    // own values sent.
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

// count is a number of pairs here, not of words as in a constant map. state->item must be set, as
// it is read without a check.
void Dx9DrawSetPsConstants(Dx9Context* context, const uint32_t* pairs, unsigned count) {
    static const float ZERO[4] = {};
    Dx9DrawState* state = Dx9DrawStateOf(context);
    const Dx9DrawRecord& item = *state->item;
    for (unsigned i = 0; i < count; ++i) {
        const uint32_t id = pairs[2 * i], reg = pairs[2 * i + 1] & 0xFFFF;
        const GrBackEndLight* first = state->dirCount ? &state->lights[state->dirLights[0]] : nullptr;
        float value[4];
        switch (id) {
        case DX9_VSC_LIGHT_AMBIENT:
            Dx9SetPsConst(context, reg, state->lightSum);
            break;
        case DX9_VSC_LIGHT_DIR_DIFFUSE0:
            // The draw flag blacks out the colour only; the direction is sent regardless.
            Dx9SetPsConst(context, reg,
                          first && !(item.geometry.drawFlags & DX9_DRAW_NO_DIRECTIONAL) ? first->color : ZERO);
            break;
        case DX9_VSC_LIGHT_DIR_DIR0:
            if (first) {
                // For a directional light, position holds the direction.
                const float direction[4] = {first->position[0], first->position[1], first->position[2], 0};
                Dx9SetPsConst(context, reg, direction);
            } else {
                Dx9SetPsConst(context, reg, ZERO);
            }
            break;
        case DX9_VSC_MODEL_COLOR:
            Dx9DrawColour(item.colour, value);
            Dx9SetPsConst(context, reg, value);
            break;
        case DX9_VSC_HAZE_COLOR:
            Dx9SetPsConst(context, reg, context->fogColorVector);
            break;
        default:
            // Built-in ids without a case above are skipped and their register keeps its value. Id
            // DX9_VSC_COUNT + 3 is user constant 3, sent as zero when neither draw nor device
            // defines it.
            if (id < DX9_VSC_COUNT)
                break;
            Dx9DrawUserConstant(context, item, id - DX9_VSC_COUNT, value);
            Dx9SetPsConst(context, reg, value);
        }
    }
}
