// Draw batches on the device: the pass loop over runs of one shader and the
// state, constants and draw call of each draw.
#include "engine/gr/dx9/dx9draw.h"

#include <cmath>
#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/rtl/endian.h"
#include "base/rtl/time.h"
#include "engine/gr/dx9/dx9texture.h"
#include "engine/gr/grddi.h"
#include "engine/gr/grperf.h"

namespace {

// Stands in for the first directional light when a draw has none.
const float ZERO[4] = {};
const float IDENTITY[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

// The two Bits functions reinterpret the 32 bits without converting the value: 1.0f and 0x3F800000
// turn into each other. Direct3D takes float states as DWORDs in this form, and memcpy avoids
// breaking the aliasing rules.
float Bits(uint32_t bits) {
    float value;
    memcpy(&value, &bits, 4);
    return value;
}
uint32_t Bits(float value) {
    uint32_t bits;
    memcpy(&bits, &value, 4);
    return bits;
}

// A matrix to its mapped registers, transposed: one register per column.
void SetMatrix(Dx9Context* context, const uint32_t map[], unsigned id, const float m[4][4]) {
    // A map entry holds the first register in its low half and the register count in its high
    // half: 0x0004000A is four registers from register 10. NODEF marks a constant that the shader
    // doesn't use.
    const uint32_t entry = map[id];
    if (entry == NODEF)
        return;
    float t[4][4];
    Dx9MatTranspose(m, t);
    // Compiled shaders may declare more rows than a matrix has.
    const uint32_t count = entry >> 16 < 4 ? entry >> 16 : 4;
    Dx9SetVsConstRange(context, (entry & 0xFFFF) | count << 16, &t[0][0]);
}

// Writes exactly one register and ignores the count half of the entry.
void SetMapped(Dx9Context* context, const uint32_t map[], unsigned id, const float value[4]) {
    if (map[id] != NODEF)
        Dx9SetVsConst(context, map[id] & 0xFFFF, value);
}

// Skips the device call when the value is already set. This holds only while `remembered` mirrors
// the device, so these states must not be changed behind its back, and Dx9DrawResetSelected has to
// run after a creation or reset.
void SetRenderState(Dx9Context* context, D3DRENDERSTATETYPE state, uint32_t value, uint32_t* remembered) {
    if (*remembered == value)
        return;
    *remembered = value;
    DX9_CHECK(context->device->SetRenderState(state, value));
}

// The lights of a lit draw whose vertices bring no colour of their own.
void GatherLights(Dx9DrawState* state, const Dx9DrawRecord& item, uint32_t shaderFlags, uint32_t fvf) {
    // Cleared ahead of the early return, so an unlit draw doesn't inherit the lights of the draw
    // before it.
    state->dirCount = state->omniCount = 0;
    if (!(shaderFlags & DX9_SHADER_LIT) || (fvf & D3DFVF_DIFFUSE))
        return;
    memset(state->lightSum, 0, sizeof(state->lightSum));
    memset(state->dirLights, 0xFF, sizeof(state->dirLights));
    memset(state->omniLights, 0xFF, sizeof(state->omniLights));
    // Walks the set bits from the highest slot down: mask 0b1010 gives slot 3, then slot 1. When
    // there are more lights of a kind than DX9_VS_MAX_LIGHTS, the ones in the lowest slots are
    // dropped. The loop condition also keeps zero away from __builtin_clz, whose result would be
    // undefined.
    for (uint32_t mask = item.lightMask; mask;) {
        const unsigned slot = 31 - __builtin_clz(mask);
        mask &= ~(1u << slot);
        ASSERT_TEXT(slot < DX9_LIGHT_SLOTS, "lightIndex < arrsize(context->lights)");
        const GrBackEndLight& light = state->lights[slot];
        // Every light in the mask adds its ambient part, even one that is then left out by the
        // limit or by DX9_DRAW_NO_DIRECTIONAL.
        for (unsigned c = 0; c < 4; ++c)
            state->lightSum[c] += light.ambient[c];
        if (light.type == GR_LIGHT_DIRECTIONAL) {
            if (state->dirCount < DX9_VS_MAX_LIGHTS && !(item.geometry.drawFlags & DX9_DRAW_NO_DIRECTIONAL))
                state->dirLights[state->dirCount++] = slot;
        } else {
            ASSERT_TEXT(light.type == GR_LIGHT_OMNI,
                        "(light.type == GR_LIGHT_DIRECTIONAL) || (light.type == GR_LIGHT_OMNI)");
            if (state->omniCount < DX9_VS_MAX_LIGHTS)
                state->omniLights[state->omniCount++] = slot;
        }
    }
}

// Relies on the lists that GatherLights has just filled, and on constMap belonging to the vertex
// shader now bound.
void SetLightConstants(Dx9Context* context, Dx9DrawState* state) {
    const uint32_t* map = state->constMap;
    SetMapped(context, map, DX9_VSC_LIGHT_AMBIENT, state->lightSum);
    for (unsigned i = 0; i < state->dirCount; ++i) {
        const GrBackEndLight& light = state->lights[state->dirLights[i]];
        // For a directional light the position field holds the direction.
        const float direction[4] = {light.position[0], light.position[1], light.position[2], 0};
        SetMapped(context, map, DX9_VSC_LIGHT_DIR_DIR0 + i, direction);
        SetMapped(context, map, DX9_VSC_LIGHT_DIR_DIFFUSE0 + i, light.color);
    }
    for (unsigned i = 0; i < state->omniCount; ++i) {
        const GrBackEndLight& light = state->lights[state->omniLights[i]];
        // The fourth components carry falloff data: the reciprocal of farScale goes with the
        // position and farDist with the colour, so the colour's own fourth component is not passed
        // on.
        const float position[4] = {light.position[0], light.position[1], light.position[2], 1 / light.farScale};
        const float color[4] = {light.color[0], light.color[1], light.color[2], light.farDist};
        SetMapped(context, map, DX9_VSC_LIGHT_PT_POS0 + i, position);
        SetMapped(context, map, DX9_VSC_LIGHT_PT_DIFFUSE0 + i, color);
    }
    // Constants keep their values between draws, so without these zeros a shader that reads the
    // first directional light would use the one of an earlier draw.
    if (!state->dirCount) {
        SetMapped(context, map, DX9_VSC_LIGHT_DIR_DIR0, ZERO);
        SetMapped(context, map, DX9_VSC_LIGHT_DIR_DIFFUSE0, ZERO);
    }
}

// Works out function, write and enable in steps where a later rule overrides an earlier one, then
// sends only what differs from the remembered state.
void SetDepthState(Dx9Context* context, Dx9DrawState* state, uint32_t shaderFlags, uint32_t drawFlags,
                   uint32_t passFlags) {
    const unsigned pass = state->pass;
    uint32_t func, write, enable = 1;
    if (context->depthDisabled) {
        func = D3DCMP_ALWAYS;
        write = 0;
    } else {
        // The first pass lays down depth with LESSEQUAL. Later passes default to EQUAL, so they
        // touch only the pixels where the same geometry is in front.
        func = !pass || (passFlags & DX9_PASS_LESSEQUAL) || (drawFlags & DX9_DRAW_DEPTH_LESSEQUAL) ? D3DCMP_LESSEQUAL
                                                                                                  : D3DCMP_EQUAL;
        // DX9_SHADER_WRITE_RULE_SORTED alone turns depth writes off. Together with
        // DX9_SHADER_WRITE_RULE it does so only for draws that have a bit of DX9_SORT_MASK set;
        // the others still write.
        const bool sortedWrite = (shaderFlags & DX9_SHADER_WRITE_RULE_SORTED) &&
                                 (!(shaderFlags & DX9_SHADER_WRITE_RULE) || (drawFlags & DX9_SORT_MASK));
        write = (shaderFlags & DX9_SHADER_NO_DEPTH_WRITES) || sortedWrite ? 0 : 1;
    }
    if ((shaderFlags & DX9_SHADER_NO_DEPTH_WRITE) || (passFlags & DX9_PASS_NO_DEPTH_WRITE))
        write = 0;
    if ((shaderFlags & DX9_SHADER_NO_DEPTH_TEST) || (passFlags & DX9_PASS_NO_DEPTH_TEST))
        enable = 0;
    // Comes last, so it wins even over the ALWAYS chosen when depth is disabled for the context.
    if (drawFlags & DX9_DRAW_DEPTH_EQUAL)
        func = D3DCMP_EQUAL;
    SetRenderState(context, D3DRS_ZFUNC, func, &state->depthFunc);
    SetRenderState(context, D3DRS_ZWRITEENABLE, write, &state->depthWrite);
    SetRenderState(context, D3DRS_ZENABLE, enable, &state->depthEnable);
    // Each later pass is pulled towards the viewer by one more step of a 16 bit depth range: pass
    // 2 gets -2 / 65535, about -0.00003. Pass 0 is never biased.
    const float bias = pass && (shaderFlags & DX9_SHADER_DEPTH_BIAS) ? -(float)pass / 65535 : 0.0f;
    SetRenderState(context, D3DRS_DEPTHBIAS, Bits(bias), &state->depthBias);
}

// The camera part is worked out once per camera and cached in the state, while the world part is
// fetched for each draw. Needs constMap of the bound vertex shader, so it runs after
// Dx9DrawBindVertexShader.
void SetTransforms(Dx9Context* context, Dx9DrawState* state, const Dx9DrawEntry& entry) {
    const Dx9DrawRecord& item = entry.item;
    // Dx9DrawBatch invalidates cameraId at its end, so matrices are never carried over from one
    // batch to the next.
    if (item.geometry.cameraId != state->cameraId) {
        state->cameraId = item.geometry.cameraId;
        float view[4][4], projection[4][4], eye[3];
        g_dx9Services.cameraGetMatrices(item.geometry.cameraId, view, projection, eye);
        state->eye[0] = eye[0];
        state->eye[1] = eye[1];
        state->eye[2] = eye[2];
        state->eye[3] = 1;
        const bool clipping = context->clipPlanesInUse != 0;
        if (clipping && (context->adapter.compatFlags & COMPAT_NO_CLIP_PLANES)) {
            // The one plane becomes the near plane of the projection; more are
            // never put in use on such an adapter.
            ASSERT_TEXT(context->clipPlanesInUse == 1, "context->clipPlanes == 1");
            float viewProj[4][4], m[4][4];
            // Planes transform by the inverse transpose, so m takes the world space plane to clip
            // space. Several calls here pass an input matrix as the output as well, which
            // Dx9MatMul and Dx9MatTranspose have to keep supporting.
            Dx9MatMul(view, projection, viewProj);
            Dx9MatInverse(viewProj, m);
            Dx9MatTranspose(m, m);
            const float* plane = context->clipPlanes[0].v;
            float t[4][4];
            memcpy(t, IDENTITY, sizeof(t));
            // Replaces the z column, so that after projection z is the point's signed distance
            // from the plane, up to scale. Direct3D clips where z is below 0, which cuts away the
            // far side of the plane; x, y and w are unaffected.
            for (unsigned j = 0; j < 4; ++j)
                t[j][2] = plane[0] * m[0][j] + plane[1] * m[1][j] + plane[2] * m[2][j] + plane[3] * m[3][j];
            Dx9MatMul(projection, t, projection);
        }
        memcpy(state->projection, projection, sizeof(projection));
        memcpy(state->view, view, sizeof(view));
        // Uses the projection after any clip plane was folded in, so the combined matrices agree
        // with the separate one.
        Dx9MatMul(view, projection, state->viewProj);
        // Adapters with real clip planes take this way instead. The inverse transpose is handed
        // over only when the frustum set last belongs to another camera.
        if (clipping && !(context->adapter.compatFlags & COMPAT_NO_CLIP_PLANES) &&
            context->frustumId != item.geometry.cameraId) {
            float m[4][4];
            Dx9MatInverse(state->viewProj, m);
            Dx9MatTranspose(m, m);
            Dx9SetFrustum(context, item.geometry.cameraId, m);
        }
    }
    const uint32_t* map = state->constMap;
    // Sent for each draw even if the camera is the same, because another vertex shader may map
    // these constants to other registers.
    SetMatrix(context, map, DX9_VSC_VIEW, state->view);
    SetMatrix(context, map, DX9_VSC_PROJECTION, state->projection);
    SetMatrix(context, map, DX9_VSC_VIEW_PROJ, state->viewProj);

    float world[4][4];
    // Such vertices are already in world space, so a model matrix would be applied twice.
    if (entry.buffers.preTransformed) {
        memcpy(world, IDENTITY, sizeof(world));
    } else {
        unsigned groups = 0;
        const float* matrices =
            g_dx9Services.modelGetSubmodelConstants(item.geometry.modelId, item.geometry.submodel, &groups);
        ASSERT_TEXT(groups, "groupCount");
        // The first group's matrix serves as the world matrix. It is copied before the bone loop
        // below moves the `matrices` pointer on.
        memcpy(world, matrices, sizeof(world));
        if (map[DX9_VSC_BONES] != NODEF) {
            // Per group the rows that give x, y and z: the columns of its 4 x 4 form.
            static TArray<float> s_rows;
            // Twelve floats per group fill three registers: 2 groups need 24 floats and are sent
            // as 6 registers. The array is static so that its storage can be reused from draw to
            // draw.
            s_rows.SetCount(groups * 12);
            float* rows = s_rows.Ptr();
            for (unsigned g = 0; g < groups; ++g, matrices += 16)
                for (unsigned r = 0; r < 3; ++r)
                    for (unsigned c = 0; c < 4; ++c)
                        *rows++ = matrices[4 * c + r];
            Dx9SetVsConstRange(context, (map[DX9_VSC_BONES] & 0xFFFF) | groups * 3 << 16, s_rows.Ptr());
        }
    }
    SetMapped(context, map, DX9_VSC_CAMERA_POSITION, state->eye);
    SetMatrix(context, map, DX9_VSC_WORLD, world);
    float m[4][4];
    // Built in two steps, with m holding world times view first and then the full product, so the
    // first result must be sent before m is overwritten.
    Dx9MatMul(world, state->view, m);
    SetMatrix(context, map, DX9_VSC_WORLD_VIEW, m);
    Dx9MatMul(m, state->projection, m);
    SetMatrix(context, map, DX9_VSC_WORLD_VIEW_PROJ, m);
}

void SetTexCoordMatrices(Dx9Context* context, Dx9DrawState* state, const Dx9DrawRecord& item,
                         const Dx9PassWords& words) {
    const unsigned count = state->texCoordCount;
    uint8_t threeD[SHADER_MAX_STAGES];
    // The sign is tested first because a negative code such as -1 also has bit 0x10000 set and
    // would pass for a three-dimensional coordinate.
    for (unsigned i = 0; i < count; ++i)
        threeD[i] = (words.coordCodes[i] >= 0 && (words.coordCodes[i] & 0x10000)) ? 1 : 0;
    float matrices[SHADER_MAX_STAGES][16];
    g_dx9Services.modelGetTexCoordMatrices(item.geometry.modelId, count, words.transforms, threeD, matrices);
    for (unsigned i = 0; i < count; ++i) {
        // A transform of -1 means the stage has none, and its constant is left alone.
        if (words.transforms[i] == -1)
            continue;
        SetMatrix(context, state->constMap, DX9_VSC_TEX_TRANS0 + i, (const float(*)[4])matrices[i]);
    }
}

// Sends the 2 x 2 matrices of bump stages as texture stage states rather than as shader constants,
// straight to the device without remembering them.
void SetBumpMatrices(Dx9Context* context, const Dx9DrawRecord& item, const Dx9PassWords& words, unsigned count) {
    float matrices[SHADER_MAX_STAGES][4];
    g_dx9Services.modelGetBumpMatrices(item.geometry.modelId, count, words.transforms, matrices);
    static const D3DTEXTURESTAGESTATETYPE STATES[4] = {D3DTSS_BUMPENVMAT00, D3DTSS_BUMPENVMAT01,
                                                       D3DTSS_BUMPENVMAT10, D3DTSS_BUMPENVMAT11};
    for (unsigned j = 0; j < count; ++j) {
        // -1 has every bit set, including 0x100, so it needs its own test.
        if (words.transforms[j] == -1 || !(words.transforms[j] & 0x100))
            continue;
        // Catches a matrix still filled with all one bits. That pattern is a NaN, which never
        // compares equal as a float, so the bits are compared.
        ASSERT_TEXT(Bits(matrices[j][0]) != 0xFFFFFFFF, "*(const dword *)&perturbMatrix[coord][0][0] != (dword)-1");
        ASSERT_TEXT(std::fabs(matrices[j][0]) <= 1.0f, "fabs(perturbMatrix[coord][0][0]) <= 1.0f");
        ASSERT_TEXT(std::fabs(matrices[j][1]) <= 1.0f, "fabs(perturbMatrix[coord][0][1]) <= 1.0f");
        ASSERT_TEXT(std::fabs(matrices[j][2]) <= 1.0f, "fabs(perturbMatrix[coord][1][0]) <= 1.0f");
        ASSERT_TEXT(std::fabs(matrices[j][3]) <= 1.0f, "fabs(perturbMatrix[coord][1][1]) <= 1.0f");
        for (unsigned e = 0; e < 4; ++e)
            DX9_CHECK(context->device->SetTextureStageState(j, STATES[e], Bits(matrices[j][e])));
    }
}

// Turns the layer numbers of the pass into texture ids of this material and binds them. A negative
// layer leaves its sampler with id -1.
void BindMaterial(Dx9Context* context, Dx9DrawState* state, const Dx9DrawEntry& entry, const Dx9PassWords& words,
                  unsigned* passes, unsigned* changes) {
    unsigned layerCount = 0;
    const int* layerTextures = nullptr;
    g_dx9Services.materialGetInfo((int)LeGet32(entry.material + 8), &layerCount, &layerTextures);
    int ids[SHADER_MAX_STAGES];
    for (unsigned i = 0; i < state->samplerCount; ++i) {
        const int layer = words.layers[i];
        if (layer < 0) {
            ids[i] = -1;
            continue;
        }
        ASSERT_TEXT((unsigned)layer < layerCount, "layer < layerCount");
        ids[i] = layerTextures[layer];
    }
    IDxTextureBind(context, state->samplerCount, ids, Bits(LeGet32(entry.material + 12)));
    state->material = entry.material;
    // Remembered together with the material, since another pass of the same material may use other
    // layers.
    state->materialPass = state->pass;
    // A bind counts as a material pass every time but as a material change only in pass 0: one
    // material drawn in three passes adds 3 and 1.
    ++*passes;
    if (!state->pass)
        ++*changes;
}

// One draw of the current pass; nothing when no vertex shader can be made for it.
void Draw(Dx9Context* context, Dx9DrawState* state, const Dx9DrawEntry& entry, const Dx9PassWords& words,
          const Dx9PassVertex& vertex, bool queried, unsigned counters[3]) {
    const Dx9DrawRecord& item = entry.item;
    const uint32_t shaderFlags = LeGet32(entry.shader + 12);
    const uint32_t drawFlags = item.geometry.drawFlags;
    // `queried` is true when the pass words have just been fetched; the textures then have to be
    // bound again even if the material is the same one as before.
    if (queried || entry.material != state->material || state->pass != state->materialPass)
        BindMaterial(context, state, entry, words, &counters[2], &counters[1]);
    const uint32_t fvf = IDxBufferGetFvf(entry.buffers.vertex);
    GatherLights(state, item, shaderFlags, fvf);
    // Everything below that uses constMap depends on this call. On failure the draw is dropped and
    // not counted, but the textures bound above stay bound.
    if (!Dx9DrawBindVertexShader(context, item, fvf, vertex))
        return;
    // The same condition as in GatherLights, so the lists are read only when they were filled for
    // this draw.
    if ((shaderFlags & DX9_SHADER_LIT) && !(fvf & D3DFVF_DIFFUSE))
        SetLightConstants(context, state);

    // 0xF enables red, green, blue and alpha. If both flags are set, the one that forbids colour
    // writes wins.
    const uint32_t colorWrites = (words.flags & DX9_PASS_NO_COLOR_WRITES)     ? 0
                                 : (words.flags & DX9_PASS_ALPHA_WRITES_ONLY) ? D3DCOLORWRITEENABLE_ALPHA
                                                                              : 0xF;
    if (colorWrites != state->colorWrites) {
        state->colorWrites = colorWrites;
        context->device->SetRenderState(D3DRS_COLORWRITEENABLE, colorWrites);
    }
    // A shader that wants a zero factor takes precedence over one that wants the draw's colour; a
    // shader with neither flag leaves the factor as it is.
    if (shaderFlags & DX9_SHADER_FACTOR_ZERO) {
        if (state->textureFactor) {
            state->textureFactor = 0;
            context->device->SetRenderState(D3DRS_TEXTUREFACTOR, 0);
        }
    } else if ((shaderFlags & DX9_SHADER_FACTOR_COLOR) && item.colour != state->textureFactor) {
        state->textureFactor = item.colour;
        context->device->SetRenderState(D3DRS_TEXTUREFACTOR, item.colour);
    }
    float colour[4];
    Dx9DrawColour(item.colour, colour);
    SetMapped(context, state->constMap, DX9_VSC_MODEL_COLOR, colour);

    // Fog switched off for the whole context is treated as if each draw had asked for no fog, so
    // one comparison covers both causes.
    const uint32_t effective = drawFlags | (context->fogEnabled ? 0 : DX9_DRAW_NO_FOG);
    const uint32_t changed = effective ^ state->drawFlags;
    if (changed & (DX9_DRAW_NO_FOG | DX9_DRAW_NO_ANTIALIAS)) {
        if (changed & DX9_DRAW_NO_FOG)
            DX9_CHECK(context->device->SetRenderState(D3DRS_FOGENABLE, (effective & DX9_DRAW_NO_FOG) ? 0 : 1));
        if ((changed & DX9_DRAW_NO_ANTIALIAS) && context->multisampleType != D3DMULTISAMPLE_NONE)
            DX9_CHECK(context->device->SetRenderState(D3DRS_MULTISAMPLEANTIALIAS,
                                                      (effective & DX9_DRAW_NO_ANTIALIAS) ? 0 : 1));
        // Stored only when one of the two bits changed. The other bits kept here can therefore be
        // out of date and must not be relied on.
        state->drawFlags = effective;
    }
    SetDepthState(context, state, shaderFlags, drawFlags, words.flags);
    SetMapped(context, state->constMap, DX9_VSC_HAZE_COLOR, context->fogColorVector);
    SetMapped(context, state->constMap, DX9_VSC_HAZE_HEIGHT, context->hazeParams);
    SetMapped(context, state->constMap, DX9_VSC_HAZE_PARAMS, context->fogParams);
    SetTransforms(context, state, entry);

    // The clock is read only for shaders that use the time, and all four components get the same
    // value.
    if (state->constMap[DX9_VSC_TIME] != NODEF) {
        const float seconds = Dx9DrawTimeSeconds(TimeGetFileTime());
        const float time[4] = {seconds, seconds, seconds, seconds};
        SetMapped(context, state->constMap, DX9_VSC_TIME, time);
    }
    if (words.pixelConstantCount)
        Dx9DrawSetPsConstants(context, words.pixelConstants, words.pixelConstantCount);
    if (words.flags & DX9_PASS_TRANSFORM)
        SetTexCoordMatrices(context, state, item, words);
    if (words.flags & DX9_PASS_BUMP_TRANSFORM)
        SetBumpMatrices(context, item, words, state->texCoordCount);

    IDxBufferSetStream(context, &context->selected, entry.buffers.vertex);
    unsigned first, count;
    IDxBufferGetRange(entry.buffers.vertex, &first, &count);
    HRESULT result;
    if (entry.buffers.index) {
        IDxBufferSetIndices(context, &context->selected, entry.buffers.index);
        unsigned firstIndex, indexCount;
        IDxBufferGetRange(entry.buffers.index, &firstIndex, &indexCount);
        // The vertex range start is passed as the base vertex, so the indices count from the start
        // of this buffer's range. Three indices make a triangle: 36 give 12.
        result = context->device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, (INT)first, 0, entry.buffers.vertexCount,
                                                       firstIndex, indexCount / 3);
    } else {
        result = context->device->DrawPrimitive(D3DPT_TRIANGLELIST, first, count / 3);
    }
    // Not acted on here: Dx9DrawBatch sees the flag right after this draw, leaves its loop and
    // reports it.
    if (result == D3DERR_DRIVERINTERNALERROR)
        context->recoveryPending = 1;
    ++counters[0];
}

}  // namespace

// Wraps every 8 hours, so results stay below 28800, where a float still resolves about 2 ms. The
// remainder is taken on integers, before precision is lost: 288010000000 gives 1.0.
float Dx9DrawTimeSeconds(uint64_t fileTime) {
    const uint64_t period = 288000000000ull;  // 8 hours of 100 ns
    return (float)((double)(fileTime % period) / 10000000.0);
}

// Creates the state on first use, zeroed and then set to its starting values.
Dx9DrawState* Dx9DrawStateOf(Dx9Context* context) {
    if (!context->draw) {
        // The pointer is stored before the reset below, which calls back into this function; the
        // state is then found and no second one is allocated.
        context->draw = (Dx9DrawState*)ALLOCZERO(sizeof(Dx9DrawState));
        Dx9DrawResetSelected(context);
    }
    return context->draw;
}

// Does nothing if there is no state. The lights set so far are lost with it, and the next
// Dx9DrawStateOf starts afresh.
void Dx9DrawStateFree(Dx9Context* context) {
    if (context->draw)
        FREE(context->draw);
    context->draw = nullptr;
}

// Brings the remembered values in line with a device in its default state. The lights are left
// alone, so they survive a device reset.
void Dx9DrawResetSelected(Dx9Context* context) {
    Dx9DrawState* state = Dx9DrawStateOf(context);
    state->eye[0] = state->eye[1] = state->eye[2] = 0;
    state->eye[3] = 1;
    state->material = nullptr;
    // No colour write mask equals NODEF, so the first draw is sure to send its own.
    state->colorWrites = NODEF;
    state->textureFactor = NODEF;
    state->depthBias = 0;
    state->depthFunc = D3DCMP_LESSEQUAL;
    state->depthWrite = 1;
    state->depthEnable = 1;
    state->cameraId = DDI_INVALID_ID;
    state->item = nullptr;
    // A new device starts with fog off: remembering "fog on" would keep the
    // first fogged draw from turning it on.
    state->drawFlags = DX9_DRAW_NO_FOG;
    state->shader = nullptr;
    state->vertexShader = nullptr;
    state->map = nullptr;
    state->ambient = 0;
}

// Lights are kept in the draw state, not on the device, so they can be set before any batch; the
// light mask of each draw picks from them.
int Dx9DrawSetLight(Dx9Context* context, const uint8_t* record) {
    DdiLightFromRecord(record, Dx9DrawStateOf(context)->lights);
    return DDI_OK;
}

// Draws a sorted list in runs of one shader, going over a run once per pass. Once the loop has
// started, each way out of it leads through the cleanup at the end, which unbinds everything and
// forgets the selection.
int Dx9DrawBatch(Dx9Context* context, const uint8_t* batch) {
    ASSERT_TEXT(context->device, "context->device");
    if (!context->inScene) {
        const int result = Dx9BeginScene(context);
        if (result)
            return result;
    }
    if (context->devLost)
        return DDI_DEVICE_LOST;
    Dx9DrawState* state = Dx9DrawStateOf(context);
    const uint32_t ambient = LeGet32(batch + 8);
    if (ambient != state->ambient) {
        state->ambient = ambient;
        DX9_CHECK(context->device->SetRenderState(D3DRS_AMBIENT, ambient));
    }
    const int head = Dx9DrawBuildList(context, batch);
    // A negative head means there is nothing to draw, which counts as success.
    if (head < 0)
        return DDI_OK;
    if (context->recoveryPending)
        return DDI_RECOVERY_REQUESTED;

    context->drawInBatch = 1;
    unsigned counters[3] = {};  // draws, material changes, material passes
    const Dx9DrawEntry* entries = Dx9DrawListEntries();
    Dx9PassWords words = {};
    Dx9PassVertex vertex = {};
    // Entries are linked by index in `next`, with a negative value at the end. runStart marks
    // where the current run begins, so that its next pass can go back there.
    int curr = head, runStart = head;
    bool advance = true;
    // With two entries of a two-pass shader A and then one of B: pass 0 draws both A entries,
    // reaching B finds `advance` false and returns to the first A for pass 1, and reaching B again
    // starts its run. The end of the list counts as a change of shader, so the last run gets its
    // remaining passes too.
    for (;;) {
        const Dx9DrawEntry* entry = curr >= 0 ? &entries[curr] : nullptr;
        state->item = entry ? &entry->item : nullptr;
        bool queried = false;
        if (!entry || entry->shader != state->shader) {
            if (!advance) {
                ++state->pass;
                curr = runStart;
                entry = &entries[curr];
                state->item = &entry->item;
            } else {
                if (!entry)
                    break;
                state->shader = entry->shader;
                state->pass = 0;
                runStart = curr;
            }
            CDxShader* shader = IDxShaderGet(context, (int)LeGet32(entry->shader + 8));
            if (!shader->IsValid()) {
                // The shader is forgotten, so the next entry starts a new run even if it names the
                // same shader; the unusable entries are thus passed over one at a time.
                advance = true;
                state->shader = nullptr;
                curr = entry->next;
                continue;
            }
            // True on the last pass, which lets the loop move on at the end of the run instead of
            // repeating it.
            advance = shader->PassCount() == state->pass + 1;
            // The words and vertex data fetched here stay valid for all entries of the run in this
            // pass.
            shader->Apply(context, state->pass, &words);
            shader->GetPassTextures(state->pass, &vertex);
            state->samplerCount = words.samplerCount;
            state->texCoordCount = words.stageCount;
            ASSERT_TEXT(state->texCoordCount <= SHADER_MAX_STAGES, "selected->texCoordCount <= arrsize(sourceCoords3d)");
            queried = true;
        }
        if (entry->buffers.vertex)
            Draw(context, state, *entry, words, vertex, queried, counters);
        if (context->devLost || context->recoveryPending)
            break;
        curr = entry->next;
    }

    // The device holds references to whatever is bound, so buffers, textures and shaders are let
    // go here and can be released between batches.
    DX9_CHECK(context->device->SetStreamSource(0, nullptr, 0, 0));
    DX9_CHECK(context->device->SetIndices(nullptr));
    context->drawInBatch = 0;
    IDxTextureUnbindAll(context);
    context->device->SetPixelShader(nullptr);
    // The cached values change together with the device call above; if they stayed, the next
    // request for the same pixel shader could be skipped.
    context->stateCache.pixelShaderBound = 0;
    context->stateCache.pixelShader = nullptr;
    context->device->SetVertexShader(nullptr);
    // The bindings are gone and cameras may move before the next batch, so the selection is
    // dropped and the first draw sets everything again.
    state->material = nullptr;
    state->cameraId = DDI_INVALID_ID;
    state->shader = nullptr;
    state->vertexShader = nullptr;
    state->map = nullptr;
    context->selected.indexBuffer = nullptr;
    context->selected.streamSource = nullptr;
    g_dx9Services.perfAddCounter(GR_COUNTER_DRAW_CALLS, counters[0]);
    g_dx9Services.perfAddCounter(GR_COUNTER_MATERIALS, counters[1]);
    g_dx9Services.perfAddCounter(GR_COUNTER_MATERIAL_PASSES, counters[2]);
    // Only a recovery request changes the result; a device lost during the loop still gives
    // DDI_OK, and the next batch reports it through the devLost test above.
    return context->recoveryPending ? DDI_RECOVERY_REQUESTED : DDI_OK;
}
