/*
 * Serialises materials into little-endian byte images, either as a plain list of texture layers or
 * as full Direct3D 9 passes with sampler blocks, shaders and one technique. Both entry points fill
 * a CImageWriter, begin with the same signature and parameter chunk, and move the finished bytes
 * to the caller. Sizes and offsets are first written as 0 and patched once the data they describe
 * is in place, so the order of the write calls is the layout of the image. Offsets count from
 * their own field, not from the start.
 */
#include "engine/gr/grmatwrite.h"

#include "base/os/win32/core/ederror.h"
#include "base/rtl/endian.h"
#include "engine/gr/grmatfile.h"

namespace {

// Little-endian words with self-relative offsets patched in once their targets are known.
class CImageWriter {
public:
    unsigned Pos() const { return m_bytes.Count(); }
    // Returns the position of the word, not its value, so that the caller can patch it later.
    // Positions are kept rather than pointers because the array may move as it grows.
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
        // The terminating zero is written too, then padding up to a multiple of four from the
        // start of the image. "high" takes 5 bytes and is padded to 8.
        do
            U8((uint8_t)*s);
        while (*s++);
        while (Pos() % 4)
            U8(0);
    }
    // The field at fieldPos points here.
    void Target(unsigned fieldPos) { Set(fieldPos, Pos() - fieldPos); }
    // Overwrites a word already written and leaves the end where it is. Target uses it to store
    // the distance: a field at 20 with its data at 36 gets 16.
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
    // Register in the low half, count in the high half: register 4 with count 3 gives 0x00030004.
    // The register must fit in 16 bits or it would run into the count.
    for (unsigned i = 0; i < shader.constantCount; ++i)
        w.U32(shader.constants[i].reg | shader.constants[i].count << 16);
    w.Target(names);
    // All name offsets come first and the strings after them, so the offsets form an unbroken
    // table.
    unsigned nameFields[GR_MATIMAGE_MAX_CONSTANTS];
    for (unsigned i = 0; i < shader.constantCount; ++i)
        nameFields[i] = w.U32(0);
    for (unsigned i = 0; i < shader.constantCount; ++i) {
        w.Target(nameFields[i]);
        w.Text(shader.constants[i].name);
    }
    w.Set(size, w.Pos() - entry - 8);
}

// Writes a bit mask of the states present, then their values without numbers. States 7 and 2 in
// one word give the mask 0x84, then the value of 2, then that of 7. Each state may be listed once
// only, since a repeat would add a value but no bit. maskWords is at most 2.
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

// The signature and version, then the parameter chunk.
void WriteParams(CImageWriter& w, const GrMatImageParams& params, uint16_t flags = 0) {
    w.Id("AMAT");
    w.U32(GR_MATFILE_VERSION);
    w.Id("GRMT");
    // The bytes that follow: four single bytes, two 16-bit words and four 32-bit words, 4 + 4 +
    // 16.
    w.U32(24);
    w.U8(params.coordinateRange);
    w.U8(params.textureCount);
    w.U8(params.transformRange);
    w.U8(params.sortCode);
    w.U16(flags);
    w.U16(params.cubeTextures);
    for (unsigned level = 0; level < 4; ++level)
        w.U32(params.detail);
}

// An empty vertex token list means the pass brings no vertex shader. The shader count, the shader
// table, the vertex index and the coordinate codes all rely on this one test and have to agree.
bool GeneratesVertices(const GrMatImagePass& pass) {
    return !pass.vertex.tokens.Count();
}

void WriteDx9s(CImageWriter& w, const GrMatImagePass passes[], unsigned passCount) {
    // Counted ahead, because the offset tables are laid out in full before the first block or
    // shader.
    unsigned blockCount = 0, shaderCount = 0;
    for (unsigned p = 0; p < passCount; ++p) {
        const GrMatImagePass& d = passes[p];
        ASSERT(d.samplerCount <= GR_MATIMAGE_MAX_SAMPLERS);
        ASSERT(d.renderStateCount <= GR_MATIMAGE_MAX_STATES);
        blockCount += d.samplerCount;
        shaderCount += GeneratesVertices(d) ? 1 : 2;
    }
    const unsigned chunk = w.Pos();
    w.Id("DX9S");
    const unsigned size = w.U32(0);
    w.U32(blockCount);
    const unsigned blockTable = w.U32(0);
    w.U32(shaderCount);
    const unsigned shaderTable = w.U32(0);
    w.U32(1);
    const unsigned techTable = w.U32(0);

    w.Target(blockTable);
    unsigned blockFields[GR_MATIMAGE_MAX_PASSES * GR_MATIMAGE_MAX_SAMPLERS];
    ASSERT(blockCount <= sizeof(blockFields) / sizeof(blockFields[0]));
    for (unsigned i = 0; i < blockCount; ++i)
        blockFields[i] = w.U32(0);
    unsigned block = 0;
    for (unsigned p = 0; p < passCount; ++p) {
        for (unsigned i = 0; i < passes[p].samplerCount; ++i) {
            const GrMatImageSampler& sampler = passes[p].samplers[i];
            ASSERT(sampler.stateCount <= GR_MATIMAGE_MAX_STATES);
            w.Target(blockFields[block++]);
            w.U32((uint32_t)sampler.texture);
            // The length in words of the state data: one mask word and one word per value.
            w.U32(1 + sampler.stateCount);
            // The data starts right behind its own offset field, so the offset is 4.
            w.Target(w.U32(0));
            WriteStates(w, sampler.states, sampler.stateCount, 1);
        }
    }

    // Each pass's pixel shader, then its vertex shader when it has one.
    w.Target(shaderTable);
    unsigned shaderFields[2 * GR_MATIMAGE_MAX_PASSES];
    for (unsigned i = 0; i < shaderCount; ++i)
        shaderFields[i] = w.U32(0);
    unsigned pixelIndex[GR_MATIMAGE_MAX_PASSES], vertexIndex[GR_MATIMAGE_MAX_PASSES];
    unsigned shader = 0;
    for (unsigned p = 0; p < passCount; ++p) {
        pixelIndex[p] = shader;
        w.Target(shaderFields[shader++]);
        WriteShader(w, passes[p].pixel);
        vertexIndex[p] = 0xFFFFFFFF;
        if (!GeneratesVertices(passes[p])) {
            vertexIndex[p] = shader;
            w.Target(shaderFields[shader++]);
            WriteShader(w, passes[p].vertex);
        }
    }

    w.Target(techTable);
    const unsigned techField = w.U32(0);
    w.Target(techField);
    const unsigned tech = w.Pos();
    w.Id("TECH");
    const unsigned techSize = w.U32(0);
    const unsigned techName = w.U32(0);
    w.U32(0);
    w.U32(passCount);
    const unsigned passTable = w.U32(0);
    w.U16(0x0101);
    w.U16(0x0101);
    w.Target(techName);
    w.Text("high");
    w.Target(passTable);
    unsigned passFields[GR_MATIMAGE_MAX_PASSES];
    for (unsigned p = 0; p < passCount; ++p)
        passFields[p] = w.U32(0);
    // Closed before the passes are written: they lie outside the technique's size but inside that
    // of the whole chunk.
    w.Set(techSize, w.Pos() - tech - 8);

    block = 0;
    for (unsigned p = 0; p < passCount; ++p) {
        const GrMatImagePass& d = passes[p];
        w.Target(passFields[p]);
        const unsigned pass = w.Pos();
        w.Id("PASS");
        const unsigned passSize = w.U32(0);
        // Two mask words and the values, matching the two words asked of WriteStates below.
        w.U32(2 + d.renderStateCount);
        const unsigned renderStates = w.U32(0);
        w.U32(d.samplerCount);
        const unsigned samplerList = w.U32(0);
        w.U32(pixelIndex[p]);
        w.U32(vertexIndex[p]);
        w.U32(d.samplerCount);
        const unsigned codes = w.U32(0);
        const unsigned transforms = w.U32(0);
        w.U32(0);
        w.U32(d.passFlags);
        w.Target(renderStates);
        WriteStates(w, d.renderStates, d.renderStateCount, 2);
        w.Target(samplerList);
        // Sampler blocks are numbered across all passes in the order written above. If pass 0 has
        // three samplers and pass 1 two, pass 1 lists 3 and 4.
        for (unsigned i = 0; i < d.samplerCount; ++i)
            w.U32(block + i);
        block += d.samplerCount;
        w.Target(codes);
        // Coordinate sets matter only for generated vertices; a pass with its own vertex shader
        // gets all ones.
        for (unsigned i = 0; i < d.samplerCount; ++i)
            w.U32(GeneratesVertices(d) ? (uint32_t)d.coordSets[i] : 0xFFFFFFFF);
        w.Target(transforms);
        for (unsigned i = 0; i < d.samplerCount; ++i)
            w.U32(0xFFFFFFFF);
        w.Set(passSize, w.Pos() - pass - 8);
    }
    w.Set(size, w.Pos() - chunk - 8);
}

}  // namespace

void GrMatImageWriteLayers(const GrMatImageParams& params, unsigned count, const GrMatImageLayer layers[],
                           TArray<uint8_t>* out) {
    ASSERT(count && layers);
    CImageWriter w;
    WriteParams(w, params);
    w.Id("GRSN");
    const unsigned size = w.U32(0);
    w.U32(count);
    // Five arrays of a word a layer: operations, coordinate sources, transform
    // slots, flags and texture indices, each found from its own field.
    const unsigned ARRAYS = 5;
    unsigned fields[ARRAYS];
    for (unsigned& field : fields)
        field = w.U32(0);
    for (unsigned a = 0; a < ARRAYS; ++a) {
        w.Target(fields[a]);
        for (unsigned i = 0; i < count; ++i) {
            const GrMatImageLayer& l = layers[i];
            // Turns the layer structs into one array per member. The order of the words here fixes
            // the order of the arrays.
            const uint32_t words[ARRAYS] = {l.op, (uint32_t)l.coordinates, (uint32_t)l.transform, l.flags, l.texture};
            w.U32(words[a]);
        }
    }
    // Counts what follows the size field: 24 bytes for the count and five offsets, and 20 per
    // layer, so 64 for two layers.
    w.Set(size, w.Pos() - size - 4);
    *out = static_cast<TArray<uint8_t>&&>(w.Bytes());
}

void GrMatImageWrite(const GrMatImagePass passes[], unsigned passCount, TArray<uint8_t>* out) {
    // WriteDx9s keeps its indices and offsets in fixed arrays of this many passes.
    ASSERT(passCount && passCount <= GR_MATIMAGE_MAX_PASSES);
    // The coordinate sets the generated vertex shaders read.
    unsigned coordRange = 0;
    // One past the highest set in use: sets 0, 2 and -1 give 3. Passes with their own vertex
    // shader are left out.
    for (unsigned p = 0; p < passCount; ++p)
        if (GeneratesVertices(passes[p]))
            for (unsigned i = 0; i < passes[p].samplerCount; ++i)
                if (passes[p].coordSets[i] >= 0 && (unsigned)passes[p].coordSets[i] + 1 > coordRange)
                    coordRange = (unsigned)passes[p].coordSets[i] + 1;
    CImageWriter w;
    // The parameter chunk describes the whole material but is taken from pass 0; the same members
    // of later passes are not read.
    WriteParams(w, GrMatImageParams{(uint8_t)coordRange, passes[0].textureCount, 0, passes[0].sortCode, 0,
                                    passes[0].cubeTextures},
                passes[0].paramFlags);
    WriteDx9s(w, passes, passCount);
    *out = static_cast<TArray<uint8_t>&&>(w.Bytes());
}
