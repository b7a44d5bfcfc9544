#include "engine/gr/grmatwrite.h"

#include "base/os/win32/core/ederror.h"
#include "base/rtl/endian.h"

namespace {

// Little-endian words with self-relative offsets patched in once their targets are known.
class CImageWriter {
public:
    unsigned Pos() const { return m_bytes.Count(); }
    unsigned U32(uint32_t v) {
        const unsigned at = Pos();
        m_bytes.SetCount(at + 4);
        LePut32(m_bytes.Ptr() + at, v);
        return at;
    }
    void U16(uint16_t v) {
        const unsigned at = Pos();
        m_bytes.SetCount(at + 2);
        LePut16(m_bytes.Ptr() + at, v);
    }
    void U8(uint8_t v) { m_bytes.Add(v); }
    void Id(const char id[4]) {
        for (unsigned i = 0; i < 4; ++i)
            U8((uint8_t)id[i]);
    }
    void Text(const char* s) {
        do
            U8((uint8_t)*s);
        while (*s++);
        while (Pos() % 4)
            U8(0);
    }
    // The field at fieldPos points here.
    void Target(unsigned fieldPos) { Set(fieldPos, Pos() - fieldPos); }
    void Set(unsigned at, uint32_t v) { LePut32(m_bytes.Ptr() + at, v); }
    TArray<uint8_t>& Bytes() { return m_bytes; }

private:
    TArray<uint8_t> m_bytes{1024};
};

// Its size field counts everything after the first 8 bytes: tokens, constants and names.
void WriteShader(CImageWriter& w, const GrMatImageShader& shader) {
    ASSERT(shader.constantCount <= GR_MATIMAGE_MAX_CONSTANTS);
    const unsigned entry = w.Pos();
    w.Id("SHAD");
    const unsigned size = w.U32(0);
    w.U32(shader.tokens.Count());
    const unsigned tokens = w.U32(0);
    w.U32(shader.constantCount);
    const unsigned descriptors = w.U32(0);
    const unsigned names = w.U32(0);
    w.Target(tokens);
    for (uint32_t token : shader.tokens)
        w.U32(token);
    w.Target(descriptors);
    for (unsigned i = 0; i < shader.constantCount; ++i)
        w.U32(shader.constants[i].reg | shader.constants[i].count << 16);
    w.Target(names);
    unsigned nameFields[GR_MATIMAGE_MAX_CONSTANTS];
    for (unsigned i = 0; i < shader.constantCount; ++i)
        nameFields[i] = w.U32(0);
    for (unsigned i = 0; i < shader.constantCount; ++i) {
        w.Target(nameFields[i]);
        w.Text(shader.constants[i].name);
    }
    w.Set(size, w.Pos() - entry - 8);
}

void WriteStates(CImageWriter& w, const GrMatImageState* states, unsigned count, unsigned maskWords) {
    uint32_t masks[2] = {};
    for (unsigned i = 0; i < count; ++i) {
        ASSERT(states[i].state < 32 * maskWords);
        masks[states[i].state / 32] |= 1u << (states[i].state % 32);
    }
    for (unsigned m = 0; m < maskWords; ++m)
        w.U32(masks[m]);
    // Values in ascending state order.
    for (unsigned state = 0; state < 32 * maskWords; ++state)
        for (unsigned i = 0; i < count; ++i)
            if (states[i].state == state)
                w.U32(states[i].value);
}

void WriteDx9s(CImageWriter& w, const GrMatImagePass& d) {
    ASSERT(d.samplerCount <= GR_MATIMAGE_MAX_SAMPLERS);
    ASSERT(d.renderStateCount <= GR_MATIMAGE_MAX_STATES);
    const unsigned chunk = w.Pos();
    w.Id("DX9S");
    const unsigned size = w.U32(0);
    w.U32(d.samplerCount);
    const unsigned blockTable = w.U32(0);
    w.U32(2);
    const unsigned shaderTable = w.U32(0);
    w.U32(1);
    const unsigned techTable = w.U32(0);

    w.Target(blockTable);
    unsigned blockFields[GR_MATIMAGE_MAX_SAMPLERS];
    for (unsigned i = 0; i < d.samplerCount; ++i)
        blockFields[i] = w.U32(0);
    for (unsigned i = 0; i < d.samplerCount; ++i) {
        const GrMatImageSampler& sampler = d.samplers[i];
        ASSERT(sampler.stateCount <= GR_MATIMAGE_MAX_STATES);
        w.Target(blockFields[i]);
        w.U32((uint32_t)sampler.texture);
        w.U32(1 + sampler.stateCount);
        w.Target(w.U32(0));
        WriteStates(w, sampler.states, sampler.stateCount, 1);
    }

    w.Target(shaderTable);
    const unsigned pixelField = w.U32(0), vertexField = w.U32(0);
    w.Target(pixelField);
    WriteShader(w, d.pixel);
    w.Target(vertexField);
    WriteShader(w, d.vertex);

    w.Target(techTable);
    const unsigned techField = w.U32(0);
    w.Target(techField);
    const unsigned tech = w.Pos();
    w.Id("TECH");
    const unsigned techSize = w.U32(0);
    const unsigned techName = w.U32(0);
    w.U32(0);
    w.U32(1);
    const unsigned passTable = w.U32(0);
    w.U16(0x0101);
    w.U16(0x0101);
    w.Target(techName);
    w.Text("high");
    w.Target(passTable);
    const unsigned passField = w.U32(0);
    w.Set(techSize, w.Pos() - tech - 8);

    w.Target(passField);
    const unsigned pass = w.Pos();
    w.Id("PASS");
    const unsigned passSize = w.U32(0);
    w.U32(2 + d.renderStateCount);
    const unsigned renderStates = w.U32(0);
    w.U32(d.samplerCount);
    const unsigned samplerList = w.U32(0);
    w.U32(0);  // pixel shader
    w.U32(1);  // vertex shader
    w.U32(d.samplerCount);
    const unsigned codes = w.U32(0);
    const unsigned transforms = w.U32(0);
    w.U32(0);
    w.U32(d.passFlags);
    w.Target(renderStates);
    WriteStates(w, d.renderStates, d.renderStateCount, 2);
    w.Target(samplerList);
    for (unsigned i = 0; i < d.samplerCount; ++i)
        w.U32(i);
    // No coordinate set of the vertices: the vertex shader makes every coordinate.
    w.Target(codes);
    for (unsigned i = 0; i < d.samplerCount; ++i)
        w.U32(0xFFFFFFFF);
    w.Target(transforms);
    for (unsigned i = 0; i < d.samplerCount; ++i)
        w.U32(0xFFFFFFFF);
    w.Set(passSize, w.Pos() - pass - 8);
    w.Set(size, w.Pos() - chunk - 8);
}

}  // namespace

void GrMatImageWrite(const GrMatImagePass& pass, TArray<uint8_t>* out) {
    CImageWriter w;
    w.Id("AMAT");
    w.U32(4);
    w.Id("GRMT");
    w.U32(24);
    w.U8(0);  // coordinates come from the vertex shader
    w.U8(pass.textureCount);
    w.U8(0);
    w.U8(pass.sortCode);
    w.U16(pass.paramFlags);
    w.U16(0);
    for (unsigned i = 0; i < 4; ++i)
        w.U32(0);
    WriteDx9s(w, pass);
    *out = static_cast<TArray<uint8_t>&&>(w.Bytes());
}
