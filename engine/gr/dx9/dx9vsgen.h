// The vertex-shader generator's state and instruction writer, shared by its
// frame (registers, declarations, transforms, literals) and its lighting, haze
// and texture-coordinate parts.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/gr/dx9/dx9vshader.h"

// Register tokens without bit 31, swizzle or mask: the type in bits 28-30,
// the number in bits 0-10, bit 13 relative to a0.x.
const uint32_t VS_TEMP = 0x00000000, VS_INPUT = 0x10000000, VS_CONST = 0x20000000, VS_ADDR = 0x30000000;
const uint32_t VS_RASTOUT = 0x40000000, VS_ATTROUT = 0x50000000, VS_TEXOUT = 0x60000000;
const uint32_t VS_TYPE_MASK = 0x70001800, VS_RELATIVE = 0x2000;
const uint32_t VS_OPOS = VS_RASTOUT | 0, VS_OFOG = VS_RASTOUT | 1;
const uint32_t VS_PARAM = 0x80000000;
const uint32_t VS_NEGATE = 0x01000000;

// Write masks and swizzles as they sit in parameter tokens.
const uint32_t VS_X = 0x10000, VS_Y = 0x20000, VS_Z = 0x40000, VS_W = 0x80000;
const uint32_t VS_XY = VS_X | VS_Y, VS_XYZ = VS_XY | VS_Z, VS_ZW = VS_Z | VS_W, VS_XYZW = VS_XYZ | VS_W;
const uint32_t VS_SWZ_XYZW = 0xE40000, VS_SWZ_XXXX = 0, VS_SWZ_YYYY = 0x550000, VS_SWZ_ZZZZ = 0xAA0000,
               VS_SWZ_WWWW = 0xFF0000, VS_SWZ_WYZX = 0x270000;
const uint32_t VS_SWZ_MASK = 0xFF0000, VS_SRCMOD_MASK = 0x0F000000;

// Opcodes and framing tokens.
enum : uint32_t {
    VS_MOV = 1, VS_ADD = 2, VS_MAD = 4, VS_MUL = 5, VS_RCP = 6, VS_RSQ = 7, VS_DP3 = 8, VS_DP4 = 9,
    VS_MIN = 10, VS_MAX = 11, VS_SLT = 12, VS_M4X4 = 20, VS_M4X3 = 21, VS_M3X3 = 23, VS_DCL = 31, VS_DEF = 81
};
const uint32_t VS_VERSION_11 = 0xFFFE0101, VS_END = 0x0000FFFF;
// Literal placeholders are constants numbered from here until they are placed.
const uint32_t CONST_FLOAT_OFFSET = 512;
// vs_1_1 limits: temporaries r0-r11 and 128 instruction slots.
const unsigned VS11_TEMPS = 12, VS11_SLOTS = 128;

const uint32_t UNSET = 0xFFFFFFFF;

// The program's own vertex-format bits beside the Direct3D ones.
const uint32_t FVF_TANGENT = 0x10000, FVF_BITANGENT = 0x20000, FVF_TANGENT_FRAME = 0x40000;

// A source: register token (with relative bit), swizzle and modifier.
struct VsSrc {
    uint32_t token;
};
inline VsSrc Src(uint32_t reg, uint32_t swizzle = VS_SWZ_XYZW) {
    return {VS_PARAM | reg | swizzle};
}
inline VsSrc Neg(VsSrc s) {
    return {s.token ^ VS_NEGATE};
}
inline VsSrc Swz(VsSrc s, uint32_t swizzle) {
    return {(s.token & ~VS_SWZ_MASK) | swizzle};
}

class Dx9ShaderGen {
public:
    Dx9ShaderGen(TArray<uint32_t>* tokens, Dx9ConstMap* map, uint32_t keyBits, uint32_t fvf, unsigned boneMatrices);
    bool Generate(unsigned texGenCount, const uint32_t texGen[]);

    // Frame (dx9vsgen.cpp).
    uint32_t AllocConst(unsigned id, unsigned count);
    VsSrc Const(unsigned id, unsigned count, unsigned offset = 0);
    VsSrc AllocLiteral(float value);
    uint32_t AllocTemp();
    void FreeTemp(uint32_t reg);
    void Op(uint32_t opcode, uint32_t dst, uint32_t mask, VsSrc a);
    void Op(uint32_t opcode, uint32_t dst, uint32_t mask, VsSrc a, VsSrc b);
    void Op(uint32_t opcode, uint32_t dst, uint32_t mask, VsSrc a, VsSrc b, VsSrc c);
    void Normalize(uint32_t reg);
    bool TransformGroups() const { return m_transformGroups != 0; }
    // The three registers of the world rotation, relative for transform groups.
    VsSrc WorldRow(unsigned row);

    uint32_t WorldPosition();
    uint32_t WorldNormal();
    uint32_t ViewPosition();
    // A register whose .z is the view depth, and whether it is a scratch to release.
    uint32_t ViewDepth(bool* scratch);
    // The transpose of the world rotation applied to a (rows 0-2 as columns).
    uint32_t WorldToObject(VsSrc a);
    uint32_t TangentSource() const { return m_temp.tangent; }
    uint32_t BinormalSource() const { return m_temp.binormal; }
    uint32_t NormalSource() const { return m_temp.normal; }

    // Lighting, haze, derived vectors and texture coordinates (dx9vsgenlight.cpp).
    void Lighting();
    void Haze();
    void TexCoords(unsigned count, const uint32_t words[]);
    uint32_t EyeDirWorld();
    uint32_t NdotE();

private:
    void Declarations();
    void PositionOutput(bool depthWanted);
    bool PlaceLiterals();
    void DirectionalLights(unsigned n);
    void OmniLights(unsigned m);
    void LightOutputs();
    uint32_t TangentSpace(uint32_t world, bool negate);
    uint32_t EyeDirTangent();
    uint32_t EyeDirView();
    uint32_t HalfAngleTangent();
    uint32_t HalfAngleView();
    uint32_t HalfAngleWorld();
    uint32_t LightDirObject();
    uint32_t LightDirTangent();
    uint32_t LightDirWorld();
    uint32_t NormalTangent();
    uint32_t NormalView();
    VsSrc Unhandled(unsigned source, unsigned space);
    VsSrc Derived(unsigned source, unsigned space);
    VsSrc SpaceNormal(unsigned space);
    void Emit(uint32_t token) { m_tokens->Add(token); }
    void Slots(unsigned n);

    uint32_t m_constMap[DX9_VSC_COUNT];
    TArray<float> m_literals;
    uint32_t m_constRegIndex = 0;
    Dx9ConstMap* m_map;
    unsigned m_boneMatrices;
    TArray<uint32_t>* m_tokens;
    uint32_t m_transformGroups;
    uint32_t m_tempRegisters = 0;
    uint32_t m_fvf;
    uint32_t m_keyBits;
    unsigned m_slots = 0;
    bool m_tooComplex = false;
    // Derived values, each made once per program.
    struct {
        uint32_t binormal, nDotE;
        uint32_t eyeDirTangent, eyeDirView, eyeDirWorld;
        uint32_t halfAngleTangent, halfAngleView, halfAngleWorld;
        uint32_t lightAccum, lightAccumDual;
        uint32_t lightDirObject, lightDirTangent, lightDirWorld;
        uint32_t normal, normalTangent, normalView, normalWorld;
        uint32_t oPos, positionView, positionWorld, tangent;
    } m_temp;
};
