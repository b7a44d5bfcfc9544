// The generator's frame: register allocation, literals, input declarations,
// the transforms every shader shares, and the order of the program.
//
// Values an instruction depends on are computed before its own temporary,
// constants and literals are taken, and those in operand order.
#include "engine/gr/dx9/dx9vsgen.h"

#include <bit>
#include <cstring>

#include "base/os/win32/core/ederror.h"

namespace {

// The values are those of D3DDECLUSAGE, as a dcl token stores them.
enum Usage : uint32_t { USAGE_POSITION = 0, USAGE_BLENDINDICES = 2, USAGE_NORMAL = 3, USAGE_TEXCOORD = 5,
                        USAGE_TANGENT = 6, USAGE_BINORMAL = 7, USAGE_COLOR = 10 };

// The matrix instructions are macros that expand to one dot product per row, and the slot limit
// counts the expanded form.
unsigned OpSlots(uint32_t opcode) {
    switch (opcode) {
    case VS_M4X4:
        return 4;
    case VS_M4X3:
    case VS_M3X3:
        return 3;
    default:
        return 1;
    }
}

// Decides whether PositionOutput keeps the clip position in a temporary.
bool UsesDepth(unsigned count, const uint32_t words[]) {
    for (unsigned i = 0; i < count; ++i) {
        if (words[i] != DX9_TEXGEN_NONE && (words[i] & 0xF) == 13)
            return true;
    }
    return false;
}

}  // namespace

Dx9ShaderGen::Dx9ShaderGen(TArray<uint32_t>* tokens, Dx9ConstMap* map, uint32_t keyBits, uint32_t fvf,
                           unsigned boneMatrices)
    : m_map(map), m_boneMatrices(boneMatrices), m_tokens(tokens),
      m_transformGroups((fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZB1), m_fvf(fvf), m_keyBits(keyBits) {
    // Filling with 0xFF makes each 32-bit field equal to UNSET.
    memset(m_constMap, 0xFF, sizeof(m_constMap));
    memset(&m_temp, 0xFF, sizeof(m_temp));
}

// The first request for an id fixes its register and count; later ones get the same register and
// their count is ignored, so callers must agree on it. If four registers are asked for first, they
// are c0 to c3, the map gets the id and 0x40000, and the next constant starts at c4.
uint32_t Dx9ShaderGen::AllocConst(unsigned id, unsigned count) {
    ASSERT(id < DX9_VSC_COUNT);
    if (m_constMap[id] != UNSET)
        return m_constMap[id];
    uint32_t reg;
    // The bone matrices have a fixed place above the other constants and do not advance
    // m_constRegIndex.
    if (id == DX9_VSC_BONES) {
        reg = SHADER_MAX_VS_CONST;
    } else {
        reg = m_constRegIndex;
        m_constRegIndex += count;
        // A key may ask for more constants than fit below the transform
        // groups: the cache then asks again with a smaller key.
        if (m_constRegIndex > SHADER_MAX_VS_CONST)
            m_tooComplex = true;
    }
    m_map->Add(id);
    m_map->Add(reg | count << 16);
    m_constMap[id] = reg | VS_CONST;
    return m_constMap[id];
}

VsSrc Dx9ShaderGen::Const(unsigned id, unsigned count, unsigned offset) {
    return Src(AllocConst(id, count) + offset);
}

VsSrc Dx9ShaderGen::AllocLiteral(float value) {
    unsigned index = 0;
    // Comparing bits rather than values keeps 0.0 and -0.0 apart.
    while (index < m_literals.Count() && memcmp(&m_literals[index], &value, sizeof(value)))
        ++index;
    if (index == m_literals.Count())
        m_literals.Add(value);
    return Src(VS_CONST | (CONST_FLOAT_OFFSET + index));
}

uint32_t Dx9ShaderGen::AllocTemp() {
    ASSERT_TEXT(m_tempRegisters != (unsigned)-1, "m_tempRegisters != (unsigned)-1");
    // Takes the lowest free register: with r0, r1 and r3 in use the mask is 1011 and the result is
    // r2. Past r11 generation carries on, and Generate reports the failure at the end.
    const unsigned reg = std::countr_one(m_tempRegisters);
    m_tempRegisters |= 1u << reg;
    if (reg >= VS11_TEMPS)
        m_tooComplex = true;
    return VS_TEMP | reg;
}

// A register remembered in m_temp must not be freed while its field is set, or later users would
// read whatever replaced it.
void Dx9ShaderGen::FreeTemp(uint32_t reg) {
    ASSERT((reg & VS_TYPE_MASK) == VS_TEMP);
    const uint32_t bit = 1u << (reg & 0x7FF);
    ASSERT_TEXT(bit & m_tempRegisters, "bit & m_tempRegisters");
    m_tempRegisters &= ~bit;
}

void Dx9ShaderGen::Slots(unsigned n) {
    m_slots += n;
    if (m_slots > VS11_SLOTS)
        m_tooComplex = true;
}

void Dx9ShaderGen::Op(uint32_t opcode, uint32_t dst, uint32_t mask, VsSrc a) {
    Slots(OpSlots(opcode));
    const uint32_t op[] = {opcode, VS_PARAM | dst | mask, a.token};
    m_tokens->Append(op, 3);
}

void Dx9ShaderGen::Op(uint32_t opcode, uint32_t dst, uint32_t mask, VsSrc a, VsSrc b) {
    Slots(OpSlots(opcode));
    const uint32_t op[] = {opcode, VS_PARAM | dst | mask, a.token, b.token};
    m_tokens->Append(op, 4);
}

void Dx9ShaderGen::Op(uint32_t opcode, uint32_t dst, uint32_t mask, VsSrc a, VsSrc b, VsSrc c) {
    Slots(OpSlots(opcode));
    const uint32_t op[] = {opcode, VS_PARAM | dst | mask, a.token, b.token, c.token};
    m_tokens->Append(op, 5);
}

// The squared length and then its inverse root pass through .w, so the old .w is lost. For (3, 4,
// 0), .w becomes 25, then 0.2, and .xyz ends as (0.6, 0.8, 0).
void Dx9ShaderGen::Normalize(uint32_t reg) {
    Op(VS_DP3, reg, VS_W, Src(reg), Src(reg));
    Op(VS_RSQ, reg, VS_W, Src(reg, VS_SWZ_WWWW));
    Op(VS_MUL, reg, VS_XYZ, Src(reg), Src(reg, VS_SWZ_WWWW));
}

VsSrc Dx9ShaderGen::WorldRow(unsigned row) {
    if (!m_transformGroups)
        return Const(DX9_VSC_WORLD, 3, row);
    AllocConst(DX9_VSC_BONES, 3 * m_boneMatrices);
    return Src(VS_CONST | VS_RELATIVE | (SHADER_MAX_VS_CONST + row));
}

uint32_t Dx9ShaderGen::WorldPosition() {
    if (m_temp.positionWorld != UNSET)
        return m_temp.positionWorld;
    const uint32_t p = m_temp.positionWorld = AllocTemp();
    Op(VS_M4X3, p, VS_XYZ, Src(VS_INPUT | 0), WorldRow(0));
    // The matrix instruction writes only .xyz. Later transforms need .w at one for their
    // translation to count.
    Op(VS_MOV, p, VS_W, AllocLiteral(1.0f));
    return p;
}

uint32_t Dx9ShaderGen::WorldNormal() {
    if (m_temp.normalWorld != UNSET)
        return m_temp.normalWorld;
    const uint32_t w = m_temp.normalWorld = AllocTemp();
    Op(VS_M3X3, w, VS_XYZ, Src(m_temp.normal), WorldRow(0));
    Normalize(w);
    return w;
}

uint32_t Dx9ShaderGen::ViewPosition() {
    if (m_temp.positionView != UNSET)
        return m_temp.positionView;
    // A transform group's world matrix is chosen per vertex, so no combined world-view constant
    // can serve it and the position goes through world space first.
    if (m_transformGroups) {
        const uint32_t p = WorldPosition();
        const uint32_t v = m_temp.positionView = AllocTemp();
        Op(VS_M4X3, v, VS_XYZ, Src(p), Const(DX9_VSC_VIEW, 3));
    } else {
        const uint32_t v = m_temp.positionView = AllocTemp();
        Op(VS_M4X3, v, VS_XYZ, Src(VS_INPUT | 0), Const(DX9_VSC_WORLD_VIEW, 3));
    }
    Op(VS_MOV, m_temp.positionView, VS_W, AllocLiteral(1.0f));
    return m_temp.positionView;
}

uint32_t Dx9ShaderGen::ViewDepth(bool* scratch) {
    *scratch = m_temp.positionView == UNSET;
    if (!*scratch)
        return m_temp.positionView;
    // Only the third row is evaluated, one slot instead of the full transform. With transform
    // groups the world position already exists, because PositionOutput makes it first, so the
    // object-space branch is not reached for them.
    const uint32_t t = AllocTemp();
    if (m_temp.positionWorld != UNSET)
        Op(VS_DP4, t, VS_Z, Src(m_temp.positionWorld), Const(DX9_VSC_VIEW, 3, 2));
    else
        Op(VS_DP4, t, VS_Z, Src(VS_INPUT | 0), Const(DX9_VSC_WORLD_VIEW, 3, 2));
    return t;
}

// Sums the rows weighted by a.x, a.y and a.z, which undoes the matrix when it is a pure rotation.
// The rows' translation parts end up in .w, so only .xyz is a direction.
uint32_t Dx9ShaderGen::WorldToObject(VsSrc a) {
    const uint32_t d = AllocTemp();
    Op(VS_MUL, d, VS_XYZW, Swz(a, VS_SWZ_XXXX), WorldRow(0));
    Op(VS_MAD, d, VS_XYZW, Swz(a, VS_SWZ_YYYY), WorldRow(1), Src(d));
    Op(VS_MAD, d, VS_XYZW, Swz(a, VS_SWZ_ZZZZ), WorldRow(2), Src(d));
    return d;
}

// The register numbers are a fixed contract with the code that reads the inputs: position is v0,
// normal v2, tangent v3, binormal v4, and texture set i is v7 + i.
void Dx9ShaderGen::Declarations() {
    auto dcl = [this](uint32_t usage, uint32_t index, uint32_t reg) {
        const uint32_t op[] = {VS_DCL, VS_PARAM | index << 16 | usage, VS_PARAM | VS_INPUT | VS_XYZW | reg};
        m_tokens->Append(op, 3);
    };
    dcl(USAGE_POSITION, 0, 0);
    if (m_transformGroups)
        dcl(USAGE_BLENDINDICES, 0, 1);
    if (m_fvf & (D3DFVF_NORMAL | FVF_TANGENT_FRAME))
        dcl(USAGE_NORMAL, 0, 2);
    if (m_fvf & (FVF_TANGENT | FVF_TANGENT_FRAME))
        dcl(USAGE_TANGENT, 0, 3);
    if (m_fvf & (FVF_BITANGENT | FVF_TANGENT_FRAME))
        dcl(USAGE_BINORMAL, 0, 4);
    if (m_fvf & D3DFVF_DIFFUSE)
        dcl(USAGE_COLOR, 0, 5);
    const unsigned sets = (m_fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    ASSERT(sets <= 8);
    for (unsigned i = 0; i < sets; ++i)
        dcl(USAGE_TEXCOORD, i, 7 + i);
}

void Dx9ShaderGen::PositionOutput(bool depthWanted) {
    const uint32_t p = m_transformGroups ? WorldPosition() : UNSET;
    // Output registers cannot be read back, so when a texture word needs the depth, the position
    // is computed in a temporary and copied to the output.
    const uint32_t target = depthWanted ? (m_temp.oPos = AllocTemp()) : VS_OPOS;
    if (m_transformGroups)
        Op(VS_M4X4, target, VS_XYZW, Src(p), Const(DX9_VSC_VIEW_PROJ, 4));
    else
        Op(VS_M4X4, target, VS_XYZW, Src(VS_INPUT | 0), Const(DX9_VSC_WORLD_VIEW_PROJ, 4));
    if (depthWanted)
        Op(VS_MOV, VS_OPOS, VS_XYZW, Src(target));
}

// Must run after the whole program is written, since only then is the first free constant register
// known.
bool Dx9ShaderGen::PlaceLiterals() {
    while (m_literals.Count() & 3)
        m_literals.Add(0.0f);
    const unsigned first = m_constRegIndex;
    const unsigned registers = m_literals.Count() / 4;
    m_constRegIndex += registers;
    // Literals stay below the transform-group matrices, which start right
    // after the last register an allocated constant may take.
    if (m_constRegIndex > SHADER_MAX_VS_CONST)
        return false;
    static const uint32_t REPLICATE[4] = {VS_SWZ_XXXX, VS_SWZ_YYYY, VS_SWZ_ZZZZ, VS_SWZ_WWWW};
    for (uint32_t& token : *m_tokens) {
        const unsigned n = token & 0x7FF;
        if ((token & VS_PARAM) && (token & VS_TYPE_MASK) == VS_CONST && !(token & VS_RELATIVE) &&
            n >= CONST_FLOAT_OFFSET) {
            const unsigned index = n - CONST_FLOAT_OFFSET;
            // With first at 10, literal 5 becomes c11.y: 10 + 5 / 4 and component 5 % 4.
            token = VS_PARAM | VS_CONST | (first + index / 4) | REPLICATE[index % 4];
        }
    }
    if (!registers)
        return true;
    // Built after the loop above, which would otherwise scan raw float words, and those of
    // negative values have bit 31 set just as parameter tokens do.
    TArray<uint32_t> defs;
    for (unsigned r = 0; r < registers; ++r) {
        defs.Add(VS_DEF);
        defs.Add(VS_PARAM | VS_CONST | VS_XYZW | (first + r));
        for (unsigned c = 0; c < 4; ++c)
            defs.Add(std::bit_cast<uint32_t>(m_literals[4 * r + c]));
    }
    // The version token must stay first, so the definitions go between it and the rest of the
    // program.
    const unsigned body = m_tokens->Count() - 1;
    m_tokens->SetCount(1 + defs.Count() + body);
    // Fetched after SetCount, because growing the array may move it.
    uint32_t* tokens = m_tokens->Ptr();
    memmove(tokens + 1 + defs.Count(), tokens + 1, body * sizeof(uint32_t));
    memcpy(tokens + 1, defs.Ptr(), defs.Bytes());
    return true;
}

bool Dx9ShaderGen::Generate(unsigned texGenCount, const uint32_t texGen[]) {
    m_tokens->SetCount(0);
    m_tokens->ReserveExtra(512);
    Emit(VS_VERSION_11);
    Declarations();
    if (m_transformGroups) {
        // The group index arrives as a colour byte (.z = index / 255) and
        // becomes the offset of its three registers.
        const uint32_t t = AllocTemp();
        // The factor is a little over 3 * 255 = 765, so that rounding down to an integer address
        // does not lose one: index 10 gives 30.1 and thus 30. This holds through index 84; 85
        // would give 256 instead of 255.
        Op(VS_MUL, t, VS_X, Src(VS_INPUT | 1, VS_SWZ_ZZZZ), AllocLiteral(768.0f));
        Op(VS_MOV, VS_ADDR | 0, VS_X, Src(t, VS_SWZ_XXXX));
        FreeTemp(t);
    }
    if (m_fvf & FVF_TANGENT_FRAME) {
        // Tangent, binormal and normal arrive as colours in 0..1.
        uint32_t* sources[3] = {&m_temp.tangent, &m_temp.binormal, &m_temp.normal};
        const uint32_t inputs[3] = {3, 4, 2};
        for (unsigned i = 0; i < 3; ++i) {
            const uint32_t r = *sources[i] = AllocTemp();
            // These two literals are numbers 0 and 1, or 1 and 2 after the 768 above, so they
            // share one constant register. A vs_1_1 instruction may read only one.
            const VsSrc two = AllocLiteral(2.0f);
            Op(VS_MAD, r, VS_XYZ, Src(VS_INPUT | inputs[i]), two, AllocLiteral(-1.0f));
        }
    } else {
        m_temp.tangent = VS_INPUT | 3;
        m_temp.binormal = VS_INPUT | 4;
        m_temp.normal = VS_INPUT | 2;
    }
    // Comes before the other parts, which can then reuse the world position it makes for transform
    // groups.
    PositionOutput(UsesDepth(texGenCount, texGen));
    Lighting();
    if (texGenCount)
        TexCoords(texGenCount, texGen);
    Haze();
    Emit(VS_END);
    // Exceeding a limit does not stop generation midway; the finished program is refused here and
    // the cache retries with a smaller key.
    return PlaceLiterals() && !m_tooComplex;
}

bool Dx9ShaderGenerate(TArray<uint32_t>* tokens, Dx9ConstMap* map, uint32_t keyBits, uint32_t fvf,
                       unsigned texGenCount, const uint32_t texGen[], unsigned boneMatrices) {
    ASSERT_TEXT(texGenCount < DX9_VS_TEXGEN_WORDS, "texGenCount < arrsize(key.texGen)");
    // One generator serves one program, since its registers, literals and derived values are not
    // reset. The map is appended to and should come in empty.
    Dx9ShaderGen gen(tokens, map, keyBits, fvf, boneMatrices);
    return gen.Generate(texGenCount, texGen);
}
