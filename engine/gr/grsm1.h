// A small assembler of Direct3D 9 shader tokens for shader model 1.1, enough
// for the built-in shaders of the post-processing passes, the sky, the terrain
// and the map's water.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "base/rtl/array.h"

namespace sm1 {

// The values are those of the Direct3D 9 token format and go into the tokens unchanged, so they
// must not be renumbered.
enum ERegType : uint32_t { TEMP = 0, INPUT = 1, CONST = 2, TEXTURE = 3, RASTOUT = 4, ATTROUT = 5, TEXCRDOUT = 6 };
enum EOpcode : uint32_t {
    MOV = 1, ADD = 2, MAD = 4, MUL = 5, RCP = 6, RSQ = 7, DP3 = 8, DP4 = 9, MIN = 10, MAX = 11, SGE = 13,
    LRP = 18, FRC = 19, M4X4 = 20, DCL = 31, TEX = 66, TEXBEM = 67, TEXM3X3PAD = 73, TEXM3X3VSPEC = 77, EXPP = 78,
    DEF = 81, END = 0xFFFF,
};
enum ESrcMod : uint32_t { NONE = 0, NEG = 1, BX2 = 4, COMP = 6 };
// Vertex input usages of dcl.
enum EUsage : uint32_t { USAGE_POSITION = 0, USAGE_NORMAL = 3, USAGE_TEXCOORD = 5, USAGE_TANGENT = 6, USAGE_COLOR = 10 };

const uint32_t X = 1, Y = 2, Z = 4, W = 8, XY = 3, XYZ = 7, ALL = 15;
const uint32_t SHIFT_X2 = 1;
// The shift is a signed four-bit field: 0xF is -1, which halves the result.
const uint32_t SHIFT_D2 = 0xF;  // -1

// Two bits per component, x lowest: Swizzle(0, 1, 2, 3) is 0xE4 and Rep(3) is 0xFF.
constexpr uint32_t Swizzle(unsigned a, unsigned b, unsigned c, unsigned d) {
    return a | b << 2 | c << 4 | d << 6;
}
const uint32_t NOSWIZ = Swizzle(0, 1, 2, 3);
constexpr uint32_t Rep(unsigned c) {
    return Swizzle(c, c, c, c);
}

// swizzle and mod matter only to Src; Dst ignores them and takes a write mask instead.
struct Reg {
    ERegType type;
    uint32_t num;
    uint32_t swizzle = NOSWIZ;
    uint32_t mod = NONE;
};

// The type is split in the token: its low three bits go to bits 28 to 30, the next two to bits 11
// and 12.
inline uint32_t TypeBits(ERegType type) {
    return (type & 7) << 28 | (type & 0x18) << 8;
}
inline uint32_t Dst(Reg r, uint32_t mask, uint32_t shift = 0) {
    return 0x80000000u | TypeBits(r.type) | r.num | mask << 16 | shift << 24;
}
// Bit 31 marks a parameter token. C(0) gives 0xA0E40000, and Neg(C(0)) gives 0xA1E40000.
inline uint32_t Src(Reg r) {
    return 0x80000000u | TypeBits(r.type) | r.num | r.swizzle << 16 | r.mod << 24;
}

inline Reg R(uint32_t n) { return {TEMP, n}; }
inline Reg V(uint32_t n) { return {INPUT, n}; }
inline Reg C(uint32_t n) { return {CONST, n}; }
inline Reg T(uint32_t n) { return {TEXTURE, n}; }
inline Reg OPos() { return {RASTOUT, 0}; }
inline Reg OFog() { return {RASTOUT, 1}; }
inline Reg OD(uint32_t n) { return {ATTROUT, n}; }
inline Reg OT(uint32_t n) { return {TEXCRDOUT, n}; }
inline Reg Sw(Reg r, uint32_t swizzle) { r.swizzle = swizzle; return r; }
inline Reg Neg(Reg r) { r.mod = NEG; return r; }
inline Reg Comp(Reg r) { r.mod = COMP; return r; }
inline Reg Bx2(Reg r) { r.mod = BX2; return r; }  // 2 x - 1

class CShader {
public:
    explicit CShader(uint32_t version) { m_tokens.Add(version); }
    // The opcode token carries no instruction length, which shader model 1 does not use but model
    // 2 and later require.
    CShader& Op(EOpcode op, Reg dst, uint32_t mask, std::initializer_list<Reg> srcs, uint32_t shift = 0) {
        m_tokens.Add(op);
        m_tokens.Add(Dst(dst, mask, shift));
        for (Reg s : srcs)
            m_tokens.Add(Src(s));
        return *this;
    }
    CShader& Def(uint32_t reg, float x, float y, float z, float w) {
        m_tokens.Add(DEF);
        m_tokens.Add(Dst(C(reg), ALL));
        for (float f : {x, y, z, w}) {
            uint32_t bits;
            memcpy(&bits, &f, 4);
            m_tokens.Add(bits);
        }
        return *this;
    }
    // Dcl(USAGE_TEXCOORD, 2, 1) adds 0x80010005 for the usage and 0x900F0002 for register v2.
    CShader& Dcl(EUsage usage, uint32_t reg, uint32_t usageIndex = 0) {
        m_tokens.Add(DCL);
        m_tokens.Add(0x80000000u | usage | usageIndex << 16);
        m_tokens.Add(Dst(V(reg), ALL));
        return *this;
    }
    CShader& DclPosition() { return Dcl(USAGE_POSITION, 0); }
    CShader& Tex(uint32_t n) {
        m_tokens.Add(TEX);
        m_tokens.Add(Dst(T(n), ALL));
        return *this;
    }
    // Call it once and last, since each call appends another end token. The reference lives only
    // as long as the shader.
    const TArray<uint32_t>& Finish() {
        m_tokens.Add(END);
        return m_tokens;
    }

private:
    TArray<uint32_t> m_tokens{64};
};

// The high word tells vertex from pixel shaders, the low word holds the major and minor version.
const uint32_t VS_1_1 = 0xFFFE0101;
const uint32_t PS_1_1 = 0xFFFF0101;

}  // namespace sm1
