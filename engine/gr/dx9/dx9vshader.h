// Vertex shaders of a device context: the cache of Direct3D shaders by key
// (generated or precompiled), the compiled shader data that materials bring,
// and the constant maps that say where each constant of a shader lives.
#pragma once

#include <d3d9.h>

#include <cstdint>

#include "base/rtl/array.h"

struct Dx9Context;
struct Dx9ShaderCache;

// Built-in shader constants: the ids the draw code, generated shaders and
// compiled shaders share. Ids from DX9_VSC_COUNT up are user constants
// (id - DX9_VSC_COUNT is a named constant's id).
enum Dx9VsConst : uint32_t {
    DX9_VSC_PROJECTION,
    DX9_VSC_VIEW,
    DX9_VSC_VIEW_PROJ,
    DX9_VSC_WORLD,
    DX9_VSC_WORLD_VIEW,
    DX9_VSC_WORLD_VIEW_PROJ,
    DX9_VSC_LIGHT_AMBIENT,
    DX9_VSC_LIGHT_DIR_DIFFUSE0,
    DX9_VSC_LIGHT_DIR_DIR0 = DX9_VSC_LIGHT_DIR_DIFFUSE0 + 8,
    DX9_VSC_LIGHT_PT_DIFFUSE0 = DX9_VSC_LIGHT_DIR_DIR0 + 8,
    DX9_VSC_LIGHT_PT_POS0 = DX9_VSC_LIGHT_PT_DIFFUSE0 + 8,
    DX9_VSC_TEX_TRANS0 = DX9_VSC_LIGHT_PT_POS0 + 8,
    DX9_VSC_CAMERA_POSITION = DX9_VSC_TEX_TRANS0 + 8,
    DX9_VSC_MODEL_COLOR,
    DX9_VSC_TIME,
    DX9_VSC_HAZE_COLOR,
    DX9_VSC_HAZE_HEIGHT,
    DX9_VSC_HAZE_PARAMS,
    DX9_VSC_BONES,
    DX9_VSC_COUNT
};
static_assert(DX9_VSC_COUNT == 54);

// Registers below this hold allocated constants; transform-group matrices start here.
const unsigned SHADER_MAX_VS_CONST = 53;

// The id of a built-in constant name, or -1.
int Dx9BuiltinConstantId(const char name[]);
const char* Dx9BuiltinConstantName(unsigned id);

// Key bits of a generated shader. Each light count holds 0-8: a draw gathers
// up to 8 lights of a type, and a 3-bit count would turn 8 into none.
const unsigned DX9_VS_MAX_LIGHTS = 8;
const uint32_t DX9_VSKEY_DIR_SHIFT = 0, DX9_VSKEY_DIR_MASK = 0xF;
const uint32_t DX9_VSKEY_OMNI_SHIFT = 4, DX9_VSKEY_OMNI_MASK = 0xF0;
const uint32_t DX9_VSKEY_HAZE_SHIFT = 8, DX9_VSKEY_HAZE_MASK = 0x300;
const uint32_t DX9_VSKEY_FLAGS_SHIFT = 10;  // the pass's key-flag word, bits 0x1-0x10
const uint32_t DX9_VSKEY_DIFFUSE = 0x400;   // lit colour into colour output 0
const uint32_t DX9_VSKEY_DUAL = 0x800;      // lit colour into colour output 1
const uint32_t DX9_VSKEY_NDOTE = 0x1000;    // each light's N.L times N.E
const uint32_t DX9_VSKEY_WRAPPED = 0x2000;  // wrapped directional lighting
const uint32_t DX9_VSKEY_HALVED = 0x4000;   // lit colours times 0.5
const uint32_t DX9_VSKEY_BITS = 0x7FFF;
enum Dx9HazeMode : uint32_t { DX9_HAZE_FOG, DX9_HAZE_HEIGHT, DX9_HAZE_NONE };

uint32_t Dx9VsKeyMake(unsigned dirLights, unsigned omniLights, Dx9HazeMode haze, uint32_t keyFlagWord);
inline unsigned Dx9VsKeyDirLights(uint32_t key) {
    return (key & DX9_VSKEY_DIR_MASK) >> DX9_VSKEY_DIR_SHIFT;
}
inline unsigned Dx9VsKeyOmniLights(uint32_t key) {
    return (key & DX9_VSKEY_OMNI_MASK) >> DX9_VSKEY_OMNI_SHIFT;
}
inline unsigned Dx9VsKeyHaze(uint32_t key) {
    return (key & DX9_VSKEY_HAZE_MASK) >> DX9_VSKEY_HAZE_SHIFT;
}

// Texture-coordinate generation: at most this many words per shader.
const unsigned DX9_VS_TEXGEN_WORDS = 8;
const uint32_t DX9_TEXGEN_NONE = 0xFFFFFFFF;

// The constant map of a shader: pairs (constant id, register | count << 16).
using Dx9ConstMap = TArray<uint32_t>;

// Compiled shader data as materials hand it in (little-endian u32 fields;
// each offset is relative to its own field):
//   0 not read, 4 byte size after the first 8 bytes, 8 token count,
//   12 offset of the tokens, 16 constant count n, 20 offset of n entries
//   {u16 first register, u16 register count}, 24 offset of n u32 offsets
//   (each from its entry) of zero-terminated constant names.
const unsigned DX9_SHADER_DATA_HEADER = 28;

// Whether Direct3D would read the count tokens (version token first) up to
// their end token and meet it at the last one. Model 1 instructions are
// walked by their opcodes' operand counts, later models by their lengths.
bool Dx9ShaderTokensEnd(const uint8_t* tokens, unsigned count);

// Whether everything compiled data locates lies inside its size + 8 bytes,
// those within bytes, and Direct3D would read its tokens to the last one;
// when it is sound, its version token and constant entries.
bool Dx9ShaderDataRead(const void* data, unsigned bytes, uint32_t* version, TArray<uint32_t>* constants);

// The context's cache, made at first use; it goes with the device objects.
Dx9ShaderCache* Dx9ShaderCacheOf(Dx9Context* context);

Dx9ShaderCache* Dx9ShaderCacheCreate(IDirect3DDevice9* device);
void Dx9ShaderCacheDestroy(Dx9ShaderCache* cache);

// An id shared by equal data, with one more reference; -1 when the data of
// bytes bytes is malformed (it comes from material files).
int Dx9ShaderCacheAddShader(Dx9ShaderCache* cache, const void* data, unsigned bytes);
void Dx9ShaderCacheReleaseShader(Dx9ShaderCache* cache, int id);

// The shader for a key, made on first use, and its constant map. A generated
// shader (vertexShaderId -1) that the device refuses is made again with
// fewer lights, then without lights and haze; the key keeps what was made.
// Null when nothing could be made.
IDirect3DVertexShader9* Dx9ShaderCacheGetVertexShader(Dx9ShaderCache* cache, const Dx9ConstMap** map,
                                                      int vertexShaderId, uint32_t keyBits, uint32_t fvf,
                                                      unsigned texGenCount, const uint32_t texGen[],
                                                      unsigned boneMatrices);
IDirect3DPixelShader9* Dx9ShaderCacheGetPixelShader(Dx9ShaderCache* cache, const Dx9ConstMap** map,
                                                    int pixelShaderId);

// Writes the vs_1_1 tokens of a generated shader into tokens and appends its
// constants to map. False when the key needs more registers or instructions
// than vs_1_1 has.
bool Dx9ShaderGenerate(TArray<uint32_t>* tokens, Dx9ConstMap* map, uint32_t keyBits, uint32_t fvf,
                       unsigned texGenCount, const uint32_t texGen[], unsigned boneMatrices);
