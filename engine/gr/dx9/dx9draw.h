// Draw batches: the draws of a batch reordered into a draw list, drawn run by
// run and pass by pass with every piece of device state sent only on change.
#pragma once

#include <cstdint>

#include "engine/gr/dx9/dx9buffer.h"
#include "engine/gr/dx9/dx9context.h"
#include "engine/gr/dx9/dx9shconst.h"
#include "engine/gr/dx9/dx9stageshader.h"
#include "engine/gr/dx9/dx9vshader.h"
#include "engine/gr/grlight.h"

// Shader flags (shader record).
const uint32_t DX9_SHADER_NO_DEPTH_TEST = 0x80;
const uint32_t DX9_SHADER_NO_DEPTH_WRITE = 0x100;
const uint32_t DX9_SHADER_FACTOR_COLOR = 0x20000;
const uint32_t DX9_SHADER_FACTOR_ZERO = 0x40000;
const uint32_t DX9_SHADER_WRITE_RULE = 0x400000, DX9_SHADER_WRITE_RULE_SORTED = 0x4000000;
const uint32_t DX9_SHADER_NO_DEPTH_WRITES = 0x3800000;
const uint32_t DX9_SHADER_DEPTH_BIAS = 0x40000000;
// Draw flags (draw record).
const uint32_t DX9_DRAW_DEPTH_EQUAL = 0x4;
const uint32_t DX9_DRAW_DEPTH_LESSEQUAL = 0x40;
const uint32_t DX9_DRAW_NO_FOG = 0x100;
const uint32_t DX9_DRAW_NO_ANTIALIAS = 0x200;
const uint32_t DX9_DRAW_WRAPPED_LIGHT = 0x800;
const uint32_t DX9_DRAW_NO_DIRECTIONAL = 0x1000;
// Pass flags beyond the stage shader's.
const uint32_t DX9_PASS_LESSEQUAL = 0x10, DX9_PASS_NO_DEPTH_TEST = 0x20, DX9_PASS_NO_DEPTH_WRITE = 0x40;

const unsigned DX9_LIGHT_SLOTS = 32;
const uint32_t DX9_NO_LIGHT = 0xFFFFFFFF;

// A draw record as read.
struct Dx9DrawRecord {
    Dx9DrawGeometry geometry;
    uint32_t colour;  // 0xAARRGGBB
    uint32_t reorderGroup;
    uint32_t lightMask;
    const uint8_t* constants;  // 20-byte records {u32 id, 4 floats}, by id ascending
    uint32_t constantCount;
    bool dynaset;
};

// What the draws of one device context remember between batches.
struct Dx9DrawState {
    GrBackEndLight lights[DX9_LIGHT_SLOTS];
    uint32_t ambient;  // last D3DRS_AMBIENT
    // Selected state beyond the buffers' (context->selected).
    float eye[4];
    const uint8_t* material;  // bound material record
    unsigned materialPass;
    uint32_t colorWrites;
    uint32_t textureFactor;
    uint32_t depthBias;  // float bits
    uint32_t depthFunc, depthWrite, depthEnable;
    int cameraId;
    const Dx9DrawRecord* item;
    float lightSum[4];
    uint32_t dirCount, dirLights[DX9_VS_MAX_LIGHTS];
    uint32_t omniCount, omniLights[DX9_VS_MAX_LIGHTS];
    uint32_t drawFlags;  // fog and anti-aliasing bits last applied
    float projection[4][4], view[4][4], viewProj[4][4];
    unsigned pass;
    const uint8_t* shader;  // shader record of the current run
    unsigned samplerCount, texCoordCount;
    IDirect3DVertexShader9* vertexShader;
    uint32_t constMap[DX9_VSC_COUNT];  // register | count << 16, or NODEF
    // What selected the vertex shader last, so that a run of equal draws looks it up once.
    const Dx9ConstMap* map;
    uint32_t mapKey, mapFvf;  // mapKey NODEF: a precompiled shader
    const int32_t* mapTexGen;
    unsigned mapTexGenCount;
    bool mapHasUserConstants;
};

// Made at first use; lives as long as the context.
Dx9DrawState* Dx9DrawStateOf(Dx9Context* context);
void Dx9DrawStateFree(Dx9Context* context);
// After device creation and reset: the defaults of what is bound.
void Dx9DrawResetSelected(Dx9Context* context);
// Command 29: one light slot.
int Dx9DrawSetLight(Dx9Context* context, const uint8_t* record);

int Dx9DrawBatch(Dx9Context* context, const uint8_t* batch);

// The draw list of the batch being drawn: by reorder group, then by vertex
// format in order of first appearance, then in arrival order.
struct Dx9DrawEntry {
    Dx9DrawRecord item;
    const uint8_t* material;
    const uint8_t* shader;
    Dx9DrawBuffers buffers;
    int next;
};
// Answers the head entry, -1 for an empty list.
int Dx9DrawBuildList(Dx9Context* context, const uint8_t* batch);
Dx9DrawEntry* Dx9DrawListEntries();

// The time constant: seconds of a file time (100 ns units), starting over every 8 hours.
float Dx9DrawTimeSeconds(uint64_t fileTime);
// The draw colour 0xAARRGGBB as (red, green, blue, alpha), each 0-1.
void Dx9DrawColour(uint32_t argb, float out[4]);
// A draw's user constant c: its override, else the device's global value,
// else zero (false).
bool Dx9DrawUserConstant(Dx9Context* context, const Dx9DrawRecord& item, unsigned c, float out[4]);
// Binds the vertex shader of a pass (its precompiled one, else one generated
// for the draw) and fills the draw state's constant map; false when no
// shader could be made.
bool Dx9DrawBindVertexShader(Dx9Context* context, const Dx9DrawRecord& item, uint32_t fvf,
                             const Dx9PassVertex& vertex);
// The pixel-shader constants of a pass: pairs (constant id, register | count << 16).
void Dx9DrawSetPsConstants(Dx9Context* context, const uint32_t* pairs, unsigned count);

// 4 x 4 row-vector matrices.
void Dx9MatMul(const float a[4][4], const float b[4][4], float out[4][4]);
void Dx9MatTranspose(const float a[4][4], float out[4][4]);
// All zero when the determinant is not above 1e-8.
void Dx9MatInverse(const float a[4][4], float out[4][4]);
