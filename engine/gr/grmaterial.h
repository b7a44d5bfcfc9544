// Materials: how the textures of a surface combine with each other, with the
// vertex colour, a constant colour and the frame buffer; the sort group it is
// drawn in; and fixed render options. A material is a shared texture set and
// a shared material shader (its description as passes of texture stages).
#pragma once

#include <cstdint>

#include "base/rtl/handle.h"
#include "engine/gr/grtexture.h"

HANDLE_DECLARE(HGrMaterial);
HANDLE_DECLARE(HGrMaterialProgram);

// Texture operations: combine a new value N with the current value C.
enum EGrTexOp : int {
    GR_TEXOP_LOAD = 0,
    GR_TEXOP_LOAD_ALPHA_TEST = 1,
    GR_TEXOP_LOAD_ALPHA_TEST_INV = 2,
    GR_TEXOP_ADD = 3,
    GR_TEXOP_ADD_ALPHA = 4,
    GR_TEXOP_ADD_MODULATE_ALPHA = 5,
    GR_TEXOP_ADD_SMOOTH = 6,
    GR_TEXOP_BLEND_ALPHA = 7,
    GR_TEXOP_BLEND_INV_ALPHA = 8,
    GR_TEXOP_BLEND_COLOR = 9,
    GR_TEXOP_BLEND_INV_COLOR = 10,
    GR_TEXOP_BLEND_PREMULTIPLIED = 11,
    GR_TEXOP_ADD_INV_ALPHA = 12,
    GR_TEXOP_MODULATE = 13,
    GR_TEXOP_MODULATE_2X = 14,
    GR_TEXOP_MODULATE_INV = 15,
    GR_TEXOP_KEEP = 16,
    GR_TEXOP_FIRST_EFFECT = 16,  // not a layer operation from here
    GR_TEXOP_REV_LOAD_ALPHA_TEST_INV = 17,
    GR_TEXOP_REV_LOAD_ALPHA_TEST = 18,
    GR_TEXOP_REV_ADD_MODULATE_ALPHA = 19,
    GR_TEXOP_REV_ADD_ALPHA = 20,
    GR_TEXOP_REV_BLEND_INV_ALPHA = 21,
    GR_TEXOP_REV_BLEND_ALPHA = 22,
    GR_TEXOP_BUMP_ENV = 23,
    GR_TEXOPS = 24,  // also: no operation
};

// The operation with its operands swapped, GR_TEXOPS for none (layer operations only).
int GrTexOpReverse(int op);

// Texture-layer and stage flags.
const uint32_t GR_TEXFLAG_ADD_ARG = 0x1;
const uint32_t GR_TEXFLAG_MODULATE_ARG = 0x2;
const uint32_t GR_TEXFLAG_MODULATE_2X_ARG = 0x4;
const uint32_t GR_TEXFLAG_OP_ARG_MASK = 0x7;
const uint32_t GR_TEXFLAG_ARG_COLOR_CONSTANT = 0x8;
const uint32_t GR_TEXFLAG_ARG_ALPHA_CONSTANT = 0x10;
const uint32_t GR_TEXFLAG_ARG_COLOR_DIFFUSE = 0x20;
const uint32_t GR_TEXFLAG_ARG_ALPHA_DIFFUSE = 0x40;
const uint32_t GR_TEXFLAG_ARG_COLOR_MASK = 0x28;
const uint32_t GR_TEXFLAG_ARG_ALPHA_MASK = 0x50;
const uint32_t GR_TEXFLAG_CLAMP_U = 0x80;
const uint32_t GR_TEXFLAG_CLAMP_V = 0x100;
const uint32_t GR_TEXFLAG_TRANSFORM = 0x800;
const uint32_t GR_TEXFLAG_PROJECTED = 0x1000;
const uint32_t GR_TEXFLAG_ANISOTROPIC = 0x2000;
const uint32_t GR_TEXFLAG_LOD_BIAS_UP = 0x4000;
const uint32_t GR_TEXFLAG_LOD_BIAS_DOWN = 0x8000;
const uint32_t GR_TEXFLAG_MIP_POINT = 0x10000;
const uint32_t GR_TEXFLAG_MIP_LINEAR = 0x20000;
const uint32_t GR_TEXFLAG_ALPHA_CUTOUT = 0x40000;
const uint32_t GR_TEXFLAG_PASS_CARRY = 0x80000;  // internal: later stages of a pass inherit it
const uint32_t GR_TEXFLAG_DXTL = 0x100000;
const uint32_t GR_TEXFLAG_TEXTURE_IDENTITY = 0x200000;
const uint32_t GR_TEXFLAG_WIREFRAME = 0x400000;
const uint32_t GR_TEXFLAG_BUMP = 0x800000;            // internal
const uint32_t DDI_TEXFLAG_PROCEDURAL_3D = 0x1000000;  // internal: generated coordinates
// The bits a pass's stages hand on to its later stages and its terminator.
const uint32_t GR_TEXFLAG_PASS_BITS = GR_TEXFLAG_PASS_CARRY | GR_TEXFLAG_WIREFRAME;

// Stage argument bits.
const int32_t GR_STAGEARG_COLOR1_TEXTURE = 0x1;
const int32_t GR_STAGEARG_ALPHA1_TEXTURE = 0x2;
const int32_t GR_STAGEARG_COLOR1_CONSTANT = 0x4;
const int32_t GR_STAGEARG_ALPHA1_CONSTANT = 0x8;
const int32_t GR_STAGEARG_COLOR1_DIFFUSE = 0x10;
const int32_t GR_STAGEARG_ALPHA1_DIFFUSE = 0x20;
const int32_t GR_STAGEARG_COLOR1_COMPLEMENT = 0x40;
const int32_t GR_STAGEARG_ALPHA1_COMPLEMENT = 0x80;
const int32_t GR_STAGEARG_COLOR2_CONSTANT = 0x100;
const int32_t GR_STAGEARG_ALPHA2_CONSTANT = 0x200;
const int32_t GR_STAGEARG_COLOR2_DIFFUSE = 0x400;
const int32_t GR_STAGEARG_ALPHA2_DIFFUSE = 0x800;
const int32_t GR_STAGEARG_COLOR2_COMPLEMENT = 0x1000;
const int32_t GR_STAGEARG_ALPHA2_COMPLEMENT = 0x2000;

// One texture stage of a pass; a pass of n stages is n definitions and a
// terminator (alpha operation GR_TEXOPS, colour operation the pass's
// frame-buffer operation).
struct GrStageDef {
    int32_t args;
    int32_t colorOp;
    int32_t alphaOp;
    int32_t flags;
    int32_t texLayer;      // index into the texture set, -1 for none
    int32_t texArray;      // vertex coordinate set, or -1, -2, -3 for generated coordinates
    int32_t texTransform;  // -1 for none
    int32_t program[2];    // DDI ids of a program pass's material programs, else -1
};
static_assert(sizeof(GrStageDef) == 36);

// Sort groups.
const unsigned GR_SORT_DEFAULT = 0;
const unsigned GR_SORTS = 17;

// Material flags.
const uint32_t GR_MATERIAL_WAIT_FOR_TEXTURES = 0x2;
const uint32_t GR_MATERIAL_NO_COLOR_WRITES = 0x8;
const uint32_t GR_MATERIAL_ALPHA_WRITES_ONLY = 0x10;
const uint32_t GR_MATERIAL_NO_DEPTH_TEST = 0x20;
const uint32_t GR_MATERIAL_NO_DEPTH_WRITES = 0x40;
const uint32_t GR_MATERIAL_DISABLE_CULLING = 0x80;
const uint32_t GR_MATERIAL_STENCIL_INCREMENT = 0x100000;
const uint32_t GR_MATERIAL_STENCIL_DECREMENT = 0x200000;
const uint32_t GR_MATERIAL_STENCIL_TEST = 0x400000;
// Not allowed on materials described by a material file.
const uint32_t GR_MATERIAL_FILE_INVALID_FLAGS = 0x718418;

// Shader flags.
const uint32_t GR_SHADER_CULL_CCW = 0x4;
const uint32_t GR_SHADER_CULL_CW = 0x8;
const uint32_t GR_SHADER_CULL_NONE = 0x10;
const uint32_t GR_SHADER_SORT_ONE = 0x2000;
const uint32_t GR_SHADER_BUMP = 0x4000;
const uint32_t GR_SHADER_CONSTANT_COLOR = 0x20000;
const uint32_t GR_SHADER_DXTL = 0x40000;
const uint32_t GR_SHADER_LIT = 0x80000;
const uint32_t GR_SHADER_GENERATED_COORDS = 0x100000;
const uint32_t GR_SHADER_ORDER_DEPENDENT = 0x400000;
const uint32_t GR_SHADER_TRANSLUCENT = 0x4000000;
const uint32_t GR_SHADER_BLENDS_ONTO_FRAME = 0x8000000;
const uint32_t GR_SHADER_PROGRAMS = 0x10000000;
const uint32_t GR_SHADER_SECOND_PROGRAMS = 0x20000000;
const uint32_t GR_SHADER_WIREFRAME = 0x40000000;
// What creation flags may set; the rest is derived from the description.
const uint32_t GR_SHADER_CREATION_MASK = 0x3381b9fe;

// By layers: one texture, operation (below GR_TEXOP_FIRST_EFFECT) and
// optional flags, coordinate set and transform index per layer; missing arrays are zeros.
HGrMaterial GrMaterialCreate(unsigned layerCount, const HGrTexture textures[], const int texOps[],
                             const uint32_t texFlags[], const int texArrays[], const int texTransforms[],
                             uint32_t materialFlags, unsigned sortOrder);
// By explicit passes: stageCount[p] stages in pass p, each with its argument
// bits, texture (null for none), operations, flags, coordinate set and transform.
HGrMaterial GrMaterialCreateStaged(unsigned passCount, const int bufferOp[], const unsigned stageCount[],
                                   unsigned stageTotalCount, const int texArgs[], const HGrTexture textures[],
                                   const int texColorOp[], const int texAlphaOp[], const uint32_t texFlags[],
                                   const int texArrays[], const int texTransforms[], uint32_t materialFlags,
                                   unsigned sortOrder);
// One pass per material program, textureCount[i] textures for pass i taken in
// order from textures[], and the pass's frame-buffer operation frameBlend[i].
HGrMaterial GrMaterialCreateFromProgram(unsigned count, const HGrMaterialProgram pixelProgram[],
                                        const HGrMaterialProgram secondProgram[], const unsigned textureCount[],
                                        const HGrTexture textures[], const uint32_t texFlags[],
                                        const int texArrays[], const int texTransforms[], const int frameBlend[],
                                        uint32_t materialFlags, unsigned sortOrder);
// Described by a material file (a path or an archive pseudo path) that loads
// in the background, or by a material image in memory (copied).
HGrMaterial GrMaterialCreateFromFile(const wchar_t fileName[], unsigned textureCount, const HGrTexture textures[],
                                     unsigned texTransformCount, const int texTransforms[], uint32_t materialFlags);
HGrMaterial GrMaterialCreateFromData(unsigned bytes, const void* data, unsigned textureCount,
                                     const HGrTexture textures[], unsigned texTransformCount,
                                     const int texTransforms[], uint32_t materialFlags);
HGrMaterial GrMaterialDuplicate(HGrMaterial material);
void GrMaterialClose(HGrMaterial material);

// What a model copies into each of its submodels.
struct GrMaterialRenderInfo {
    int shaderId;
    uint32_t shaderFlags;
    int textureSetId;
    uint32_t materialFlags;
    unsigned sortOrder;
};
void GrMaterialGetRenderInfo(HGrMaterial material, GrMaterialRenderInfo* info);
bool GrMaterialIsReady(HGrMaterial material);
bool GrMaterialIsValid(HGrMaterial material);
unsigned GrMaterialGetTexArrayRange(HGrMaterial material);
unsigned GrMaterialGetTexTransformRange(HGrMaterial material);
void GrMaterialPreloadTextures(HGrMaterial material, int deviceIndex, unsigned detailLevel, float depth);

// End of a frame: material files still loading are polled.
void IGrMaterialEndFrame();

// Back-end services.
void DdiMaterialGetInfo(int textureSetId, unsigned* count, const int** textureIds);
// The stage definitions of one pass into stages[] (capacity stageCount[pass]
// on entry, the definition count on return). 0 when the shader cannot
// deliver the pass: the default pass, opaque vertex colour, is written instead.
unsigned DdiProgramGetPass(int shaderId, unsigned pass, uint32_t* shaderFlags, unsigned stageCount[],
                           GrStageDef stages[], bool* isLast);
unsigned DdiProgramIsBinary(int shaderId);
