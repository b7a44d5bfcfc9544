// Precompiled material shaders on a real device: chunks written here with
// real shader tokens, the technique chosen by shader versions and level, the
// pass states they apply, the fixed-function fallback, and damaged chunks
// (read from memory that ends at a no-access page) refused with a message.
// Also the shader-constant shadows.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/rtl/endian.h"
#include "base/rtl/log.h"
#include "engine/gr/dx9/dx9.h"
#include "engine/gr/dx9/dx9precomp.h"
#include "engine/gr/dx9/dx9shconst.h"
#include "engine/gr/dx9/dx9state.h"
#include "engine/gr/dx9/dx9test.h"
#include "engine/gr/dx9/dx9vshader.h"
#include "engine/gr/dx9/tests/dx9proxy.h"
#include "engine/gr/dx9/tests/dx9testdevice.h"
#include "engine/gr/grdevice.h"
#include "engine/gr/grdevicei.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grmaterial.h"
#include "engine/gr/grmatfile.h"
#include "engine/gr/grmatprog.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grtexture.h"
#include "engine/gr/grxform.h"
#include "engine/gr/grxformtest.h"
#include "engine/gr/img/tests/imgtest_guard.h"
#include "engine/gr/tests/grtexlog.h"

namespace {

// mov oC0, c0 / mov r0, c1 / dcl_position v0; mov oPos, v0
const std::vector<uint32_t> PS_20 = {0xFFFF0200, 0x02000001, 0x800F0800, 0xA0E40000, 0x0000FFFF};
// A model 1 instruction token carries no length, so mov is a bare 1 here, where the 2.0 stream
// above has its operand count 2 in bits 24 to 27 (0x02000001). A ps_1_1 shader returns its colour
// in r0, which is why this stream writes r0 and the other oC0.
const std::vector<uint32_t> PS_11 = {0xFFFF0101, 0x00000001, 0x800F0000, 0xA0E40001, 0x0000FFFF};
// The dcl takes two operand tokens, the usage (position 0) and the register v0; the mov then
// copies v0 to oPos untransformed, so vertices drawn with this shader must already be in clip
// space.
const std::vector<uint32_t> VS_11 = {0xFFFE0101, 0x0000001F, 0x80000000, 0x900F0000,
                                     0x00000001, 0xC00F0000, 0x90E40000, 0x0000FFFF};

// One named constant of a shader. The descriptor 3 | 1u << 16 means one register starting at c3; a
// count of 0 is refused by the validator.
struct Constant {
    uint32_t descriptor;  // register | count << 16
    std::string name;
};
struct ShaderDesc {
    std::vector<uint32_t> tokens;
    std::vector<Constant> constants;
};
// A sampler state block: the layer whose texture the sampler takes (0xFFFFFFFF for none) and the
// states. The first word is a mask with one bit per sampler state, followed by one value for each
// bit set, as in {1u << D3DSAMP_MAGFILTER, D3DTEXF_LINEAR}.
struct BlockDesc {
    uint32_t layer;
    std::vector<uint32_t> words;
};
// One pass. The render block starts with two mask words and then has a value per set bit, so {1u
// << D3DRS_ALPHABLENDENABLE, 0, 1} turns blending on. Codes and slots run in parallel: BuildChunk
// writes a single count, taken from the codes, so both lists must have the same length. A vertex
// index of 0xFFFFFFFF means the pass brings no vertex shader of its own.
struct PassDesc {
    std::vector<uint32_t> renderBlock;
    std::vector<uint32_t> samplers;  // state-block indexes
    uint32_t pixel = 0;
    uint32_t vertex = 0xFFFFFFFF;
    std::vector<int32_t> codes;
    std::vector<int32_t> slots;
    uint32_t keyFlags = 0;
    uint32_t flags = 0;
};
// The versions are the lowest shader models the technique runs on, with the major number in the
// high byte: 0x0101 is 1.1 and 0x0200 is 2.0.
struct TechDesc {
    std::string name;
    uint16_t ps = 0x0101, vs = 0x0101;
    std::vector<PassDesc> passes;
};
struct ChunkDesc {
    std::vector<BlockDesc> blocks;
    std::vector<ShaderDesc> shaders;
    std::vector<TechDesc> techniques;
};

// Lays records out one after another; each offset counts from its own field.
class Writer {
public:
    // Appends a word and returns its offset, not a pointer, because any later append may move the
    // buffer. Callers write 0 first and fill the word in through Point or Set once the target is
    // known.
    size_t U32(uint32_t v) {
        const size_t at = m_bytes.size();
        m_bytes.resize(at + 4);
        LePut32(m_bytes.data() + at, v);
        return at;
    }
    size_t Here() const { return m_bytes.size(); }
    // A table field at byte 12 whose table starts at byte 32 gets the value 20. Both arguments are
    // offsets into the buffer, and the target must already be fixed when this is called.
    void Point(size_t field, size_t target) { LePut32(m_bytes.data() + field, (uint32_t)(target - field)); }
    void Set(size_t at, uint32_t v) { LePut32(m_bytes.data() + at, v); }
    // An empty list appends nothing and returns the current end, so a field pointed at it holds a
    // valid offset to whatever is written next; its count of 0 keeps that from being read as list
    // data.
    size_t Words(const std::vector<uint32_t>& words) {
        const size_t at = Here();
        for (uint32_t w : words)
            U32(w);
        return at;
    }
    // Text is padded with zeros to a multiple of four, which keeps each following record on a word
    // boundary: "high" takes 4 + 1 bytes and is padded to 8.
    size_t Text(const std::string& s) {
        const size_t at = Here();
        m_bytes.insert(m_bytes.end(), s.begin(), s.end());
        m_bytes.push_back(0);
        while (m_bytes.size() % 4)
            m_bytes.push_back(0);
        return at;
    }
    std::vector<uint8_t>& Bytes() { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

// Where the records of a built chunk start, for damaging them.
struct Layout {
    // Each entry is the offset of a record's first word. Passes are numbered through all
    // techniques in order, so with one pass per technique passes[2] belongs to techniques[2].
    std::vector<size_t> blocks, shaders, techniques, passes;
};

// Writes the header with zero placeholders, then the three offset tables, then the records, and
// patches each offset and size as its target becomes known. It checks nothing, so a bad
// description gives a bad chunk, which the tests of refused chunks depend on. The layout is
// optional and holds the offsets for changing bytes afterwards.
std::vector<uint8_t> BuildChunk(const ChunkDesc& d, Layout* layout = nullptr) {
    Writer w;
    Layout l;
    // The header is eight words: id, size, then a count and a table offset each for blocks,
    // shaders and techniques. The technique table's offset therefore sits at byte 28, where one of
    // the damage cases overwrites it.
    w.U32(DX9_CHUNK_SHADERS);
    const size_t size = w.U32(0);
    w.U32((uint32_t)d.blocks.size());
    const size_t blockTable = w.U32(0);
    w.U32((uint32_t)d.shaders.size());
    const size_t shaderTable = w.U32(0);
    w.U32((uint32_t)d.techniques.size());
    const size_t techTable = w.U32(0);
    // Points the field at the current end, reserves one zero word per record there and returns the
    // offsets of those words, so that each can be pointed at its record when that is written.
    auto table = [&](size_t field, size_t count) {
        w.Point(field, w.Here());
        std::vector<size_t> entries;
        for (size_t i = 0; i < count; ++i)
            entries.push_back(w.U32(0));
        return entries;
    };
    const std::vector<size_t> blockEntries = table(blockTable, d.blocks.size());
    const std::vector<size_t> shaderEntries = table(shaderTable, d.shaders.size());
    const std::vector<size_t> techEntries = table(techTable, d.techniques.size());
    for (size_t i = 0; i < d.blocks.size(); ++i) {
        w.Point(blockEntries[i], w.Here());
        l.blocks.push_back(w.Here());
        w.U32(d.blocks[i].layer);
        w.U32((uint32_t)d.blocks[i].words.size());
        const size_t words = w.U32(0);
        w.Point(words, w.Words(d.blocks[i].words));
    }
    for (size_t i = 0; i < d.shaders.size(); ++i) {
        const ShaderDesc& s = d.shaders[i];
        const size_t at = w.Here();
        w.Point(shaderEntries[i], at);
        l.shaders.push_back(at);
        // The record's header is seven words, so its tokens start 28 bytes in. The damage tests
        // rely on this layout: the size is at +4, the token offset at +12 and the tokens at +28.
        // Adding a word here means changing them too.
        w.U32(AMAT_DATA_CHUNK_SHADER);
        const size_t shaderSize = w.U32(0);
        w.U32((uint32_t)s.tokens.size());
        const size_t tokens = w.U32(0);
        w.U32((uint32_t)s.constants.size());
        const size_t descs = w.U32(0);
        const size_t names = w.U32(0);
        w.Point(tokens, w.Words(s.tokens));
        w.Point(descs, w.Here());
        for (const Constant& c : s.constants)
            w.U32(c.descriptor);
        w.Point(names, w.Here());
        // The name offsets must lie next to each other as a table, so all of them are reserved
        // before the first text is written.
        std::vector<size_t> nameFields;
        for (size_t k = 0; k < s.constants.size(); ++k)
            nameFields.push_back(w.U32(0));
        for (size_t k = 0; k < s.constants.size(); ++k)
            w.Point(nameFields[k], w.Text(s.constants[k].name));
        // A size leaves out the id and the size word themselves, hence the 8.
        w.Set(shaderSize, (uint32_t)(w.Here() - at - 8));
    }
    for (size_t i = 0; i < d.techniques.size(); ++i) {
        const TechDesc& t = d.techniques[i];
        w.Point(techEntries[i], w.Here());
        l.techniques.push_back(w.Here());
        const size_t at = w.U32(AMAT_DATA_CHUNK_TECHNIQUE);
        const size_t techSize = w.U32(0);
        const size_t name = w.U32(0);
        w.U32(0);
        w.U32((uint32_t)t.passes.size());
        const size_t passTable = w.U32(0);
        w.U32(t.ps | (uint32_t)t.vs << 16);
        w.Point(name, w.Text(t.name));
        // The size is set before the pass table is written, so it covers only the technique's own
        // words and its name; the table and the passes lie after it and are reached by offset.
        w.Set(techSize, (uint32_t)(w.Here() - at - 8));
        const std::vector<size_t> passEntries = table(passTable, t.passes.size());
        for (size_t p = 0; p < t.passes.size(); ++p) {
            const PassDesc& pd = t.passes[p];
            w.Point(passEntries[p], w.Here());
            l.passes.push_back(w.Here());
            const size_t passAt = w.U32(AMAT_DATA_CHUNK_PASS);
            const size_t passSize = w.U32(0);
            w.U32((uint32_t)pd.renderBlock.size());
            const size_t rs = w.U32(0);
            w.U32((uint32_t)pd.samplers.size());
            const size_t samplers = w.U32(0);
            w.U32(pd.pixel);
            w.U32(pd.vertex);
            w.U32((uint32_t)pd.codes.size());
            const size_t codes = w.U32(0);
            const size_t slots = w.U32(0);
            w.U32(pd.keyFlags);
            w.U32(pd.flags);
            w.Point(rs, w.Words(pd.renderBlock));
            w.Point(samplers, w.Words(pd.samplers));
            // The conversion to unsigned keeps the bit pattern, so a slot of -1 is stored as
            // 0xFFFFFFFF.
            w.Point(codes, w.Words(std::vector<uint32_t>(pd.codes.begin(), pd.codes.end())));
            w.Point(slots, w.Words(std::vector<uint32_t>(pd.slots.begin(), pd.slots.end())));
            w.Set(passSize, (uint32_t)(w.Here() - passAt - 8));
        }
    }
    // Set last, since only now is the end of the chunk known; like the record sizes it does not
    // count the first 8 bytes.
    w.Set(size, (uint32_t)(w.Here() - 8));
    if (layout)
        *layout = l;
    return w.Bytes();
}

// Makes a pass with no states, samplers or texture codes, which tests then fill in as they need.
// Without a second argument the pass has no vertex shader of its own.
PassDesc Pass(uint32_t pixel, uint32_t vertex = 0xFFFFFFFF) {
    PassDesc p;
    p.pixel = pixel;
    p.vertex = vertex;
    return p;
}

// Shaders: 0 ps_2_0 with constants, 1 ps_1_1, 2 vs_1_1.
ChunkDesc ThreeLevels(uint16_t highPs = 0x0200) {
    // A good chunk that tests change in one place. "high" draws with shaders 0 and 2, "medium"
    // with 1 and 2, and "low" with pixel shader 1 alone, so the three cover both pixel shader
    // models and both ways of getting a vertex shader.
    ChunkDesc d;
    d.blocks = {{1, {}}};
    d.shaders = {{PS_20, {{3 | 1u << 16, "grModelColor"}, {1 | 1u << 16, "precompTint"}}}, {PS_11, {}}, {VS_11, {}}};
    d.techniques = {{"high", highPs, 0x0101, {Pass(0, 2)}},
                    {"medium", 0x0101, 0x0101, {Pass(1, 2)}},
                    {"low", 0x0101, 0x0101, {Pass(1)}}};
    return d;
}

// The textures of the test materials: sampler blocks may name layers 0 to 2.
const unsigned TEXTURES = 3;

// The tests share one device but not its settings: they overwrite the adapter's shader versions,
// the shader level, fog and the service table directly in the context, and SetUp and TearDown save
// those values and put them back around each test.
class Dx9Precomp : public testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dev = Dx9TestOpenDevice(160, 120);
        ASSERT_EQ(GrDeviceValidate(s_dev), 1u);
    }
    static void TearDownTestSuite() { Dx9TestCloseDevice(&s_dev); }
    void SetUp() override {
        ASSERT_TRUE(C()->device);
        // Both the cached states and the proxy's call counts start afresh, so that a test can
        // expect exact numbers of calls whatever ran before it.
        Dx9ResetStateDefaults(C());
        Dx9Proxy::Reset();
        m_services = g_dx9Services;
        m_adapter = C()->adapter;
        m_level = C()->shaderLevel;
        for (HGrTexture& t : m_tex)
            t = GrTextureCreateEmpty(GR_FORMAT_ARGB8888, Coord2u(4, 4), 0, 0);
        // Called for its side effect: messages logged so far are dropped, and the test then sees
        // only its own.
        m_log.Errors();
    }
    void TearDown() override {
        // The shader under test goes first, while the context still has the values it was made
        // under. Materials are closed and the device flushed before the textures they were made
        // with are closed.
        m_shader.reset();
        g_dx9Services = m_services;
        C()->adapter = m_adapter;
        C()->shaderLevel = m_level;
        C()->fogEnabled = 0;
        for (HGrMaterial m : m_materials)
            GrMaterialClose(m);
        GrDeviceFlush(s_dev);
        for (HGrTexture t : m_tex)
            HandleClose(HandleToRec(t));
        Dx9ResetStateDefaults(C());
        Dx9Proxy::Reset();
    }

    static Dx9Context* C() { return Dx9TestGetContext(IGrDeviceFromHandle(s_dev)->GetId()); }

    // A material image with one loading layer and the chunk, if any.
    int FileShader(const std::vector<uint8_t>& chunk, std::vector<int> transforms = {}) {
        // Builds the smallest image the tests need: an 8-byte head, the shader chunk if there is
        // one, then a GRMT and a GRSN chunk. It returns the shader id of the new material, the
        // same id that IDxPrecompCreate and IDxShaderGet take and that the log messages name.
        std::vector<uint8_t> image = {'A', 'M', 'A', 'T', 4, 0, 0, 0};
        auto put = [&image](uint32_t v) {
            for (int i = 0; i < 4; ++i)
                image.push_back((uint8_t)(v >> 8 * i));
        };
        // A chunk is a four-character id, the size of its data as a little-endian word, and the
        // data.
        auto add = [&](const char* id, const std::vector<uint8_t>& data) {
            image.insert(image.end(), id, id + 4);
            put((uint32_t)data.size());
            image.insert(image.end(), data.begin(), data.end());
        };
        if (!chunk.empty()) {
            // The built chunk carries its own id and size.
            image.insert(image.end(), chunk.begin(), chunk.end());
        }
        std::vector<uint8_t> grmt(24, 0);
        // These two counts agree with the texture and transform arrays handed to
        // GrMaterialCreateFromData below.
        grmt[1] = TEXTURES;
        grmt[2] = (uint8_t)transforms.size();
        add("GRMT", grmt);
        std::vector<uint8_t> grsn;
        const uint32_t layer[] = {1, 20, 20, 20, 20, 20, 0, 0, 0xFFFFFFFF, 0, 0};  // one loading layer
        for (uint32_t v : layer)
            for (int i = 0; i < 4; ++i)
                grsn.push_back((uint8_t)(v >> 8 * i));
        add("GRSN", grsn);
        HGrMaterial m = GrMaterialCreateFromData((unsigned)image.size(), image.data(), TEXTURES, m_tex,
                                                 (unsigned)transforms.size(), transforms.data(), 0);
        EXPECT_TRUE(m);
        m_materials.push_back(m);
        GrMaterialRenderInfo info;
        GrMaterialGetRenderInfo(m, &info);
        // Confirms that the material's shader id stands for a program made from this image; the
        // tests below would otherwise look at a different kind of shader.
        EXPECT_TRUE(DdiProgramIsBinary(info.shaderId));
        return info.shaderId;
    }
    HGrMaterial LastMaterial() const { return m_materials.back(); }
    // The precompiled shader of a chunk, or null.
    CDxShader* Precompiled(const std::vector<uint8_t>& chunk, std::vector<int> transforms = {}) {
        // The new shader is made before the old one is deleted, so for a moment both exist and can
        // share cached Direct3D shaders. The returned pointer is owned by the fixture and is valid
        // only until the next call or the end of the test.
        m_shader.reset(IDxPrecompCreate(C(), FileShader(chunk, transforms)));
        return m_shader.get();
    }

    static HGrDevice s_dev;
    DdiServices m_services;
    Dx9Adapter m_adapter;
    uint32_t m_level = 3;
    HGrTexture m_tex[TEXTURES] = {};
    std::vector<HGrMaterial> m_materials;
    std::unique_ptr<CDxShader> m_shader;
    GrTexLog m_log;
};
HGrDevice Dx9Precomp::s_dev;

// A triangle over the device in a material, drawn a frame at a time as the
// game draws: the back-end takes the material's shader from its shader array,
// binds its textures by the passes' sampler layers and makes the vertex
// shader of passes that bring none.
class CTriangle {
public:
    CTriangle(HGrDevice dev, HGrMaterial material) : m_dev(dev) {
        // x and y one to one onto the device's coordinates, depth 0 to 100.
        GrTransformTestReset();
        GrTransformLookAt(GR_TRANSFORM_VIEW, {0, 0, 0}, {0, 0, 1}, {0, 1, 0});
        GrTransformOrtho(GR_TRANSFORM_PROJECTION, GrRect{-1, -1, 1, 1}, 100);
        GrTransformIdentity(GR_TRANSFORM_WORLD);
        // Each vertex is a position at depth 10, inside the projection's range, followed by one
        // texture coordinate pair, matching the vertex format given to GrGeosetCreate.
        const float vertices[3][5] = {{-1, -1, 10, 0, 0}, {0, 1, 10, 0.5f, 1}, {1, -1, 10, 1, 0}};
        const uint16_t indices[3] = {0, 1, 2};
        m_geometry = GrGeometry(GrGeosetCreate(3, GR_FVF_POSITION | GR_FVF_TEXCOORDS(1), vertices, 3, indices, 0));
        m_model = GrModelCreate(1, &m_geometry, &material, nullptr, nullptr);
        GrModelSetWorldTransform(m_model, 0);
        GrModelSetCamera(m_model);
    }
    ~CTriangle() {
        // The model refers to the geometry, so it is closed first; the flush then lets the device
        // finish with both before the transforms are reset for the next user.
        GrModelClose(m_model);
        HandleClose(HandleToRec(m_geometry));
        GrDeviceFlush(m_dev);
        GrTransformTestReset();
    }
    // Drawn into the frame under way; the caller ends it.
    void Draw() {
        GrDeviceRender(m_dev, 1, &m_model, 0);
        // Flushed at once, so the draw's effects, the shader it has made and the calls it has
        // counted, can be checked when this returns.
        GrDeviceFlush(m_dev);
    }

private:
    HGrDevice m_dev;
    HGrGeometry m_geometry;
    HGrModel m_model;
};

TEST_F(Dx9Precomp, TechniqueByShaderLevel) {
    ChunkDesc d = ThreeLevels();
    // Comments inside the streams are stepped over.
    d.shaders[0].tokens.insert(d.shaders[0].tokens.begin() + 1, {0x0002FFFE, 0x0000FFFF, 0x12345678});
    // 0x0001FFFE is a comment of one word, its length being held in the high half. That word
    // equals the end token, so a reader that did not step by the length would stop too early.
    d.shaders[1].tokens.insert(d.shaders[1].tokens.begin() + 1, {0x0001FFFE, 0x0000FFFF});
    const std::vector<uint8_t> chunk = BuildChunk(d);
    ASSERT_TRUE(Dx9PrecompValidate(chunk.data(), (unsigned)chunk.size(), 96, TEXTURES));
    // With both versions at 2.0 every technique can run, which leaves the shader level alone to
    // decide.
    C()->adapter.psVersion = D3DPS_VERSION(2, 0);
    C()->adapter.vsVersion = D3DVS_VERSION(2, 0);
    for (unsigned level : {3u, 2u, 1u}) {
        SCOPED_TRACE(level);
        C()->shaderLevel = level;
        CDxShader* shader = Precompiled(chunk);
        ASSERT_TRUE(shader);
        EXPECT_TRUE(shader->IsValid());
        // The techniques stand in falling order: level 3 takes index 0 ("high"), level 2 index 1
        // ("medium") and level 1 index 2 ("low").
        EXPECT_EQ(IDxPrecompTechnique(shader), 3 - level);
        EXPECT_EQ(shader->PassCount(), 1u);
    }
    // Level 0 asks for fixed function. The null result is a choice here and not a failure, so
    // nothing may be logged.
    C()->shaderLevel = 0;
    EXPECT_FALSE(Precompiled(chunk));
    EXPECT_TRUE(m_log.Errors().empty());
}

// A model 1 literal whose low word reads as a comment, or whole as the end
// token, is an operand of its def.
TEST_F(Dx9Precomp, Model1LiteralsAreOperands) {
    ChunkDesc d = ThreeLevels();
    // 81 is the def opcode, followed by its destination c5 and four literals. Read as a token,
    // 0x3F80FFFE would be a comment of 0x3F80 = 16256 words, far past the stream, and 0x0000FFFF
    // would end it. Model 1 tokens give no length, so the reader has to know that def takes five
    // operands.
    const std::vector<uint32_t> def = {81, 0xA00F0005, 0x3F80FFFE, 0x0000FFFF, 0, 0x3F800000};
    for (unsigned shader : {1u, 2u})
        d.shaders[shader].tokens.insert(d.shaders[shader].tokens.begin() + 1, def.begin(), def.end());
    const std::vector<uint8_t> chunk = BuildChunk(d);
    ASSERT_TRUE(Dx9PrecompValidate(chunk.data(), (unsigned)chunk.size(), 96, TEXTURES));
    // Level 2 picks "medium", the technique that uses both changed streams, so the runtime has to
    // accept the pixel and the vertex shader with the def inside.
    C()->shaderLevel = 2;
    CDxShader* shader = Precompiled(chunk);
    ASSERT_TRUE(shader);
    EXPECT_EQ(IDxPrecompTechnique(shader), 1u);
    Dx9PassVertex vertex;
    shader->GetPassTextures(0, &vertex);
    EXPECT_TRUE(vertex.shader);
    EXPECT_TRUE(m_log.Errors().empty());
}

// The chosen technique's shaders draw: the model 2 pixel shader writes c0
// (red), the model 1.1 one c1 (green).
TEST_F(Dx9Precomp, TheChosenTechniqueDraws) {
    const std::vector<uint8_t> chunk = BuildChunk(ThreeLevels());
    C()->adapter.psVersion = D3DPS_VERSION(2, 0);
    const struct {
        unsigned level;
        uint32_t color;
    } CASES[] = {{3, 0xFF0000}, {1, 0x00FF00}};
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.level);
        C()->shaderLevel = c.level;
        CDxShader* shader = Precompiled(chunk);
        ASSERT_TRUE(shader);
        const uint32_t black = 0xFF000000;
        GrDeviceClear(s_dev, GR_CLEAR_TARGET | GR_CLEAR_DEPTH, &black);
        GrDeviceFlush(s_dev);
        // The test draws on the device directly instead of through a model, so it has to open the
        // scene itself before applying the pass.
        ASSERT_EQ(Dx9BeginScene(C()), DDI_OK);
        IDirect3DDevice9* device = C()->device;
        Dx9PassWords words;
        shader->Apply(C(), 0, &words);
        Dx9PassVertex vertex;
        shader->GetPassTextures(0, &vertex);
        const float red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1};
        // Both registers are set in both cases; which colour appears therefore depends only on the
        // register the chosen pixel shader reads.
        Dx9SetPsConst(C(), 0, red);
        Dx9SetPsConst(C(), 1, green);
        if (vertex.shader) {
            // Positions pass through to clip space: one triangle over the whole target.
            const float clip[3][3] = {{-1, -1, 0.5f}, {-1, 3, 0.5f}, {3, -1, 0.5f}};
            device->SetVertexShader(vertex.shader);
            device->SetFVF(D3DFVF_XYZ);
            device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, clip, sizeof clip[0]);
        } else {
            // "low" has no vertex shader, so the vertices are given in screen coordinates. The
            // triangle's long edge is x + y = 400, and the target's far corner is at 160 + 120 =
            // 280, so the whole target is covered.
            const float screen[3][4] = {{0, 0, 0.5f, 1}, {400, 0, 0.5f, 1}, {0, 400, 0.5f, 1}};
            device->SetVertexShader(nullptr);
            device->SetFVF(D3DFVF_XYZRHW);
            device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, screen, sizeof screen[0]);
        }
        device->SetVertexShader(nullptr);
        std::vector<uint32_t> pixels(160 * 120);
        const unsigned size[2] = {160, 120};
        ASSERT_EQ(GrDeviceCapture(s_dev, GR_FORMAT_ARGB8888, size, pixels.data()), 1u);
        GrDeviceEndFrame(s_dev);
        // The first pixel, the centre (80, 60) at index 9680, and the last pixel at index 19199.
        // Alpha is masked off before comparing.
        for (unsigned at : {0u, 60u * 160 + 80, 160u * 120 - 1})
            EXPECT_EQ(pixels[at] & 0xFFFFFF, c.color) << at;
    }
}

TEST_F(Dx9Precomp, ShaderVersionsSkipTechniques) {
    const std::vector<uint8_t> chunk = BuildChunk(ThreeLevels());
    // Pixel shaders 1.4: "high" needs 2.0 and is passed over.
    C()->adapter.psVersion = D3DPS_VERSION(1, 4);
    CDxShader* shader = Precompiled(chunk);
    ASSERT_TRUE(shader);
    EXPECT_EQ(IDxPrecompTechnique(shader), 1u);
    // No technique fits: fixed function.
    C()->adapter.psVersion = D3DPS_VERSION(1, 0);
    // Each technique asks for at least 1.1, so none can run. As with level 0, this is not bad
    // content and logs nothing.
    EXPECT_FALSE(Precompiled(chunk));
    EXPECT_TRUE(m_log.Errors().empty());
    // Through the shader array: the stage passes of the same material.
    const int id = FileShader(chunk);
    // The array returns a usable shader in either case; the dynamic_cast tells the fixed-function
    // kind from the precompiled one.
    CDxShader* fallback = IDxShaderGet(C(), id);
    EXPECT_TRUE(dynamic_cast<CDxStageShader*>(fallback));
    EXPECT_TRUE(fallback->IsValid());
    // The release makes the array forget its shader. Without it the next IDxShaderGet would return
    // the fallback again, and the raised pixel shader version would have no effect.
    IDxShaderRelease(C(), id);
    C()->adapter.psVersion = D3DPS_VERSION(2, 0);
    EXPECT_FALSE(dynamic_cast<CDxStageShader*>(IDxShaderGet(C(), id)));
    IDxShaderRelease(C(), id);
}

TEST_F(Dx9Precomp, LastRunnableTechniqueWhenNoneMatchesTheLevel) {
    ChunkDesc d = ThreeLevels();
    // No name now fits level 1. Pixel shaders 1.1 rule out technique 0 and leave 1 and 2 runnable;
    // the last of these, 2, is taken instead of dropping to fixed function.
    d.techniques[2].name = "high2";
    C()->shaderLevel = 1;
    C()->adapter.psVersion = D3DPS_VERSION(1, 1);
    CDxShader* shader = Precompiled(BuildChunk(d));
    ASSERT_TRUE(shader);
    EXPECT_EQ(IDxPrecompTechnique(shader), 2u);
}

TEST_F(Dx9Precomp, AnUnknownTechniqueNameIsChosenAtOnceAndLogged) {
    ChunkDesc d = ThreeLevels();
    d.techniques[1].name = "x";
    C()->shaderLevel = 1;
    C()->adapter.psVersion = D3DPS_VERSION(1, 1);
    const int id = FileShader(BuildChunk(d));
    m_shader.reset(IDxPrecompCreate(C(), id));
    ASSERT_TRUE(m_shader);
    // "low" at index 2 would fit level 1, but the search ends at the unknown name before reaching
    // it.
    EXPECT_EQ(IDxPrecompTechnique(m_shader.get()), 1u);
    EXPECT_EQ(m_log.Errors(), std::vector<std::wstring>{L"Invalid shader technique name for " + std::to_wstring(id) + L"."});
}

TEST_F(Dx9Precomp, APassAppliesItsStatesShaderAndConstants) {
    ChunkDesc d = ThreeLevels();
    // The samplers take their layers from these blocks: sampler 0 gets layer 2 and a linear
    // magnification filter, sampler 1 gets layer 0 and no states.
    d.blocks = {{2, {1u << D3DSAMP_MAGFILTER, D3DTEXF_LINEAR}}, {0, {}}};
    PassDesc& pass = d.techniques[0].passes[0];
    pass.renderBlock = {1u << D3DRS_ALPHABLENDENABLE, 0, 1};
    pass.samplers = {0, 1};
    pass.codes = {0x100, 0};
    // The low part of a slot is an index into the material's transforms and 0x100 is a mark that
    // is carried along. With the transforms {7, 9}, slot 0x101 gives 9 + 0x100 = 265, while slot 5
    // has no transform and gives -1.
    pass.slots = {0x101, 5};
    pass.keyFlags = 0x3;
    pass.flags = DX9_PASS_CULL_CW | DX9_PASS_FOG_GREY;
    C()->adapter.psVersion = D3DPS_VERSION(2, 0);
    // Fog has to be on for the pass's grey fog flag to reach the device as a fog colour.
    C()->fogEnabled = 1;
    CDxShader* shader = Precompiled(BuildChunk(d), {7, 9});
    ASSERT_TRUE(shader);
    ASSERT_EQ(IDxPrecompTechnique(shader), 0u);
    Dx9PassWords words;
    shader->Apply(C(), 0, &words);
    IDirect3DDevice9* device = C()->device;
    DWORD v = 0;
    device->GetRenderState(D3DRS_ALPHABLENDENABLE, &v);
    EXPECT_EQ(v, 1u);
    device->GetRenderState(D3DRS_CULLMODE, &v);
    EXPECT_EQ(v, (DWORD)D3DCULL_CW);
    device->GetRenderState(D3DRS_FOGCOLOR, &v);
    EXPECT_EQ(v, 0xFF7F7F7Fu);
    device->GetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, &v);
    EXPECT_EQ(v, (DWORD)D3DTTFF_PROJECTED);
    device->GetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, &v);
    EXPECT_EQ(v, 0u);
    device->GetSamplerState(0, D3DSAMP_MAGFILTER, &v);
    EXPECT_EQ(v, (DWORD)D3DTEXF_LINEAR);
    IDirect3DPixelShader9* bound = nullptr;
    // GetPixelShader adds a reference to the shader it returns, which has to be released or the
    // shader would outlive the test.
    device->GetPixelShader(&bound);
    EXPECT_TRUE(bound);
    if (bound)
        bound->Release();

    EXPECT_EQ(words.samplerCount, 2u);
    EXPECT_EQ(words.layers[0], 2);
    EXPECT_EQ(words.layers[1], 0);
    EXPECT_EQ(words.stageCount, 2u);
    // Slot 1 of the transforms, as a bump transform; slot 5 is past the two given.
    EXPECT_EQ(words.transforms[0], 9 + 0x100);
    EXPECT_EQ(words.transforms[1], -1);
    EXPECT_EQ(words.flags, pass.flags);
    // Pairs in id order: the built-in colour, then the registered name.
    ASSERT_EQ(words.pixelConstantCount, 2u);
    EXPECT_EQ(words.pixelConstants[0], 48u);
    // The second word of each pair is the chunk's descriptor unchanged: one register starting at
    // c3.
    EXPECT_EQ(words.pixelConstants[1], 3u | 1u << 16);
    EXPECT_EQ(words.pixelConstants[2], DX9_VSC_COUNT + GrMatConstRegister("precompTint", 1));
    EXPECT_EQ(words.pixelConstants[3], 1u | 1u << 16);

    Dx9PassVertex vertex;
    shader->GetPassTextures(0, &vertex);
    EXPECT_TRUE(vertex.shader);
    EXPECT_EQ(vertex.keyFlags, 0x3u);
    EXPECT_EQ(vertex.texCount, 2u);

    // The same pass again sends nothing (without fog, whose colour is set apart).
    C()->fogEnabled = 0;
    // This first call settles the states after the change of fog. Only the call after the counters
    // are reset is measured.
    shader->Apply(C(), 0, &words);
    Dx9Proxy::Reset();
    shader->Apply(C(), 0, &words);
    EXPECT_EQ(Dx9Proxy::Calls(Dx9Proxy::SET_RENDER_STATE), 0u);
    EXPECT_EQ(Dx9Proxy::Calls(Dx9Proxy::SET_SAMPLER_STATE), 0u);
    EXPECT_EQ(Dx9Proxy::Calls(Dx9Proxy::SET_TEXTURE_STAGE_STATE), 0u);
    EXPECT_EQ(Dx9Proxy::Calls(Dx9Proxy::SET_PIXEL_SHADER), 0u);
}

TEST_F(Dx9Precomp, ForcedAnisotropyKeepsPointSamplers) {
    ChunkDesc d = ThreeLevels();
    d.blocks = {{0, {1u << D3DSAMP_MINFILTER, D3DTEXF_POINT}}, {1, {1u << D3DSAMP_MAGFILTER, D3DTEXF_LINEAR}}};
    d.techniques[0].passes[0].samplers = {0, 1};
    C()->adapter.psVersion = D3DPS_VERSION(2, 0);
    const int filter = Dx9GetMetricOr(C(), GR_METRIC_TEXTURE_FILTER, 0), caps = Dx9GetMetricOr(C(), GR_METRIC_CAPS, 0);
    Dx9SetMetric(C(), GR_METRIC_TEXTURE_FILTER, 1, false);
    Dx9SetMetric(C(), GR_METRIC_CAPS, 0x8, false);
    CDxShader* shader = Precompiled(BuildChunk(d));
    // The metrics are put back right after the shader is made, ahead of the first assertion that
    // can leave the test. That Apply still sets anisotropic filtering below shows that the choice
    // is made when the shader is created and not when it is applied.
    Dx9SetMetric(C(), GR_METRIC_TEXTURE_FILTER, filter, false);
    Dx9SetMetric(C(), GR_METRIC_CAPS, caps, false);
    ASSERT_TRUE(shader);
    Dx9PassWords words;
    shader->Apply(C(), 0, &words);
    DWORD v = 0;
    C()->device->GetSamplerState(0, D3DSAMP_MINFILTER, &v);
    EXPECT_EQ(v, (DWORD)D3DTEXF_POINT);
    // Sampler 1 named only a magnification filter, so its minification, mip filter and anisotropy
    // come from the forced setting; sampler 0 asked for point filtering and keeps it.
    C()->device->GetSamplerState(1, D3DSAMP_MINFILTER, &v);
    EXPECT_EQ(v, (DWORD)D3DTEXF_ANISOTROPIC);
    C()->device->GetSamplerState(1, D3DSAMP_MIPFILTER, &v);
    EXPECT_EQ(v, (DWORD)D3DTEXF_LINEAR);
    C()->device->GetSamplerState(1, D3DSAMP_MAXANISOTROPY, &v);
    EXPECT_EQ(v, 16u);
}

// Each case damages one thing of a good chunk; every one is refused with the
// message, and the material draws with its fixed-function passes.
TEST_F(Dx9Precomp, DamagedChunksAreRefusedAndLogged) {
    // A case changes either the description before the chunk is built or the bytes afterwards. The
    // second way is for ids, sizes and offsets, which BuildChunk always writes correctly.
    struct Case {
        const char* what;
        void (*edit)(ChunkDesc*);
        void (*poke)(std::vector<uint8_t>*, const Layout&);
    } const CASES[] = {
        {"a pass with 8 textures",
         [](ChunkDesc* d) {
             d->techniques[2].passes[0].codes.assign(8, 0);
             d->techniques[2].passes[0].slots.assign(8, -1);
         },
         nullptr},
        {"8 samplers", [](ChunkDesc* d) { d->techniques[0].passes[0].samplers.assign(8, 0); }, nullptr},
        {"a sampler naming a block past the table", [](ChunkDesc* d) { d->techniques[0].passes[0].samplers = {1}; },
         nullptr},
        {"a pixel shader index past the table", [](ChunkDesc* d) { d->techniques[1].passes[0].pixel = 3; }, nullptr},
        {"a vertex shader as the pixel shader", [](ChunkDesc* d) { d->techniques[1].passes[0].pixel = 2; }, nullptr},
        {"a pixel shader as the vertex shader", [](ChunkDesc* d) { d->techniques[1].passes[0].vertex = 1; }, nullptr},
        {"a constant of no registers", [](ChunkDesc* d) { d->shaders[0].constants[0].descriptor = 3; }, nullptr},
        {"a pixel constant past the model's registers",
         [](ChunkDesc* d) { d->shaders[1].constants = {{7 | 2u << 16, "grTime"}}; }, nullptr},
        {"a vertex constant past the device's registers",
         [](ChunkDesc* d) { d->shaders[2].constants = {{255 | 2u << 16, "grBones"}}; }, nullptr},
        {"tokens without their end",
         [](ChunkDesc* d) { d->shaders[1].tokens.pop_back(); }, nullptr},
        {"a comment running past the end token",
         [](ChunkDesc* d) { d->shaders[1].tokens.insert(d->shaders[1].tokens.begin() + 1, 0x0004FFFE); }, nullptr},
        {"an instruction whose length covers the end token",
         [](ChunkDesc* d) { d->shaders[0].tokens[1] = 0x03000001; }, nullptr},
        {"an end token before the last",
         [](ChunkDesc* d) { d->shaders[2].tokens.insert(d->shaders[2].tokens.begin() + 4, 0x0000FFFF); }, nullptr},
        {"a render block shorter than its masks",
         [](ChunkDesc* d) { d->techniques[0].passes[0].renderBlock = {1u << D3DRS_ALPHABLENDENABLE, 0}; }, nullptr},
        {"a render state the cache does not manage",
         [](ChunkDesc* d) { d->techniques[0].passes[0].renderBlock = {1u << D3DRS_ZENABLE, 0, 0}; }, nullptr},
        {"a sampler state the cache does not manage",
         [](ChunkDesc* d) { d->blocks[0].words = {1u << D3DSAMP_BORDERCOLOR, 0}; }, nullptr},
        {"a shader without its id", nullptr,
         [](std::vector<uint8_t>* b, const Layout& l) { (*b)[l.shaders[1]] = 'X'; }},
        {"a technique without its id", nullptr,
         [](std::vector<uint8_t>* b, const Layout& l) { (*b)[l.techniques[2]] = 'X'; }},
        {"a pass without its id", nullptr, [](std::vector<uint8_t>* b, const Layout& l) { (*b)[l.passes[2]] = 'X'; }},
        {"a shader size past the chunk", nullptr,
         [](std::vector<uint8_t>* b, const Layout& l) { LePut32(b->data() + l.shaders[2] + 4, 0x7FFFFFF0); }},
        {"a token offset past the chunk", nullptr,
         [](std::vector<uint8_t>* b, const Layout& l) { LePut32(b->data() + l.shaders[2] + 12, 0x1000); }},
        {"a technique offset before the chunk", nullptr,
         [](std::vector<uint8_t>* b, const Layout&) { LePut32(b->data() + 28, 0xFFFFFF00); }},
        {"a technique name running to the chunk's end", nullptr,
         [](std::vector<uint8_t>* b, const Layout& l) {
             // The name field is 8 bytes into the technique. Its offset is made to lead to the
             // chunk's very last byte, and that byte is set to a letter, so no terminating zero
             // follows before the end.
             const size_t field = l.techniques[0] + 8;
             LePut32(b->data() + field, (uint32_t)(b->size() - 1 - field));
             b->back() = 'h';
         }},
        {"a sampler block past the chunk", nullptr,
         [](std::vector<uint8_t>* b, const Layout& l) { LePut32(b->data() + l.blocks[0] + 4, 0x40000000); }},
        {"a sampler layer past the material's textures", [](ChunkDesc* d) { d->blocks[0].layer = TEXTURES; }, nullptr},
        {"a sampler layer below none", [](ChunkDesc* d) { d->blocks[0].layer = 0xFFFFFFFE; }, nullptr},
        {"a code no generated shader has a case for",
         [](ChunkDesc* d) {
             // 13 is the last code accepted, as the next test shows, so 14 is the first one past
             // it. The technique matters: only a pass without its own vertex shader has one made
             // from its codes, so the same damage in "high" would be accepted.
             d->techniques[2].passes[0].codes = {0, 14};
             d->techniques[2].passes[0].slots = {-1, -1};
         },
         nullptr},
        {"three codes into colour outputs",
         [](ChunkDesc* d) {
             // 0x20000 marks a code that goes to a colour output. Two such codes are accepted in
             // the next test, and the third is one too many.
             d->techniques[2].passes[0].codes = {0x20000, 0x2000B, 0x20008};
             d->techniques[2].passes[0].slots = {-1, -1, -1};
         },
         nullptr},
        {"key flags past a generated shader's", [](ChunkDesc* d) { d->techniques[0].passes[0].keyFlags = 0x20; },
         nullptr},
    };
    C()->adapter.psVersion = D3DPS_VERSION(2, 0);
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.what);
        ChunkDesc d = ThreeLevels();
        // These keep the chunk good but give the cases something to damage: a block with a real
        // state, and a constant in c7, the last pixel register of model 1, which a count of 2
        // pushes past the end.
        d.blocks[0].words = {1u << D3DSAMP_MAGFILTER, D3DTEXF_LINEAR};
        d.shaders[1].constants = {{7 | 1u << 16, "grTime"}};
        if (c.edit)
            c.edit(&d);
        Layout layout;
        std::vector<uint8_t> chunk = BuildChunk(d, &layout);
        if (c.poke)
            c.poke(&chunk, layout);
        // The same chunk is checked three ways: by the validator alone, by creating the shader,
        // which must log exactly one message, and through the shader array, which must supply the
        // fixed-function shader.
        EXPECT_FALSE(Dx9PrecompValidate(chunk.data(), (unsigned)chunk.size(), 96, TEXTURES));
        const int id = FileShader(chunk);
        m_shader.reset(IDxPrecompCreate(C(), id));
        EXPECT_FALSE(m_shader);
        EXPECT_EQ(m_log.Errors(), std::vector<std::wstring>{L"Invalid shader data for " + std::to_wstring(id) + L"."});
        CDxShader* fallback = IDxShaderGet(C(), id);
        EXPECT_TRUE(dynamic_cast<CDxStageShader*>(fallback));
        // Drawn, the material takes its fixed-function passes.
        const unsigned draws = Dx9Proxy::Calls(Dx9Proxy::DRAW_INDEXED_PRIMITIVE);
        CTriangle(s_dev, LastMaterial()).Draw();
        GrDeviceEndFrame(s_dev);
        EXPECT_EQ(Dx9Proxy::Calls(Dx9Proxy::DRAW_INDEXED_PRIMITIVE), draws + 1);
        IDxShaderRelease(C(), id);
        // Asking the array and drawing may log the refusal again; those messages are dropped so
        // that the next case can expect exactly one.
        m_log.Errors();
    }
}

// The values the draw reads, at the ends of what it handles, and fields it
// does not read: a pass with its own vertex shader makes none from its codes.
TEST_F(Dx9Precomp, ValuesAtTheEndsOfWhatTheDrawHandlesAreUsed) {
    const struct {
        const char* what;
        void (*edit)(ChunkDesc*);
    } CASES[] = {
        {"no layer", [](ChunkDesc* d) { d->blocks[0].layer = 0xFFFFFFFF; }},
        {"the last layer", [](ChunkDesc* d) { d->blocks[0].layer = TEXTURES - 1; }},
        {"the last source and two colour outputs",
         [](ChunkDesc* d) {
             // Source 13, two colour outputs (0x20000 and 0x2000B) and -1 for a stage without a
             // code: each at its limit and all accepted together.
             d->techniques[2].passes[0].codes = {13, 0x20000, 0x2000B, -1};
             d->techniques[2].passes[0].slots = {-1, -1, -1, -1};
         }},
        {"every key flag", [](ChunkDesc* d) { d->techniques[2].passes[0].keyFlags = 0x1F; }},
        {"codes beside a vertex shader", [](ChunkDesc* d) {
             // 15 and three colour outputs would be refused in a pass without a vertex shader.
             // Here the pass has its own, so the codes are not used to make one.
             d->techniques[0].passes[0].codes = {15, 0x20000, 0x20000, 0x20000};
             d->techniques[0].passes[0].slots = {-1, -1, -1, -1};
         }},
    };
    C()->adapter.psVersion = D3DPS_VERSION(2, 0);
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.what);
        ChunkDesc d = ThreeLevels();
        // Both techniques that get drawn refer to block 0, so a changed layer is used whichever
        // level is selected.
        d.techniques[2].passes[0].samplers = d.techniques[0].passes[0].samplers = {0};
        c.edit(&d);
        const std::vector<uint8_t> chunk = BuildChunk(d);
        EXPECT_TRUE(Dx9PrecompValidate(chunk.data(), (unsigned)chunk.size(), 96, TEXTURES));
        const int id = FileShader(chunk);
        // Level 3 draws "high" with the vertex shader from the chunk, and level 1 draws "low",
        // whose vertex shader is made from codes and key flags. The release at the end of each
        // turn makes the array choose again.
        for (unsigned level : {3u, 1u}) {
            C()->shaderLevel = level;
            EXPECT_FALSE(dynamic_cast<CDxStageShader*>(IDxShaderGet(C(), id)));
            const unsigned draws = Dx9Proxy::Calls(Dx9Proxy::DRAW_INDEXED_PRIMITIVE);
            CTriangle(s_dev, LastMaterial()).Draw();
            GrDeviceEndFrame(s_dev);
            EXPECT_EQ(Dx9Proxy::Calls(Dx9Proxy::DRAW_INDEXED_PRIMITIVE), draws + 1);
            IDxShaderRelease(C(), id);
        }
        EXPECT_TRUE(m_log.Errors().empty());
    }
}

// Materials with equal shaders share the cache's Direct3D shaders; the last
// material to go takes them along.
TEST_F(Dx9Precomp, EqualShadersAreSharedThroughTheCache) {
    C()->adapter.psVersion = D3DPS_VERSION(2, 0);
    const std::vector<uint8_t> chunk = BuildChunk(ThreeLevels());
    std::unique_ptr<CDxShader> first(IDxPrecompCreate(C(), FileShader(chunk)));
    std::unique_ptr<CDxShader> second(IDxPrecompCreate(C(), FileShader(chunk)));
    ASSERT_TRUE(first && second);
    // The chunk holds two pixel shaders and two materials use it, yet only one is created: the
    // shaders of techniques that were not chosen are never made, and the second material finds the
    // first one's in the cache.
    EXPECT_EQ(Dx9Proxy::Calls(Dx9Proxy::CREATE_PIXEL_SHADER), 1u);
    EXPECT_EQ(Dx9Proxy::Calls(Dx9Proxy::CREATE_VERTEX_SHADER), 1u);
    Dx9PassVertex a, b;
    first->GetPassTextures(0, &a);
    second->GetPassTextures(0, &b);
    EXPECT_TRUE(a.shader);
    EXPECT_EQ(a.shader, b.shader);
    // The constant lists are shared as well: these compare addresses, not contents.
    EXPECT_EQ(a.constants, b.constants);
    Dx9PassWords words;
    first->Apply(C(), 0, &words);
    const uint32_t* pixelConstants = words.pixelConstants;
    second->Apply(C(), 0, &words);
    EXPECT_EQ(words.pixelConstants, pixelConstants);

    first.reset();
    // The second shader still holds the cached ones, so a third material needs no new creation.
    EXPECT_TRUE(Precompiled(chunk));
    EXPECT_EQ(Dx9Proxy::Calls(Dx9Proxy::CREATE_PIXEL_SHADER), 1u);
    second.reset();
    // The fixture's shader has to go before the next call, since Precompiled makes the new shader
    // while the old one still exists and would find the cache filled. Now the last user is gone
    // and both shaders are created a second time.
    m_shader.reset();
    EXPECT_TRUE(Precompiled(chunk));
    EXPECT_EQ(Dx9Proxy::Calls(Dx9Proxy::CREATE_PIXEL_SHADER), 2u);
    EXPECT_EQ(Dx9Proxy::Calls(Dx9Proxy::CREATE_VERTEX_SHADER), 2u);
}

TEST_F(Dx9Precomp, ShadersTheRuntimeRefusesAreBadContent) {
    C()->adapter.psVersion = D3DPS_VERSION(2, 0);
    const int id = FileShader(BuildChunk(ThreeLevels()));
    // Makes the next creation of a pixel shader report an error, so a chunk that passes validation
    // is still turned down by the runtime.
    Dx9Proxy::Fail(Dx9Proxy::CREATE_PIXEL_SHADER, D3DERR_INVALIDCALL);
    m_shader.reset(IDxPrecompCreate(C(), id));
    EXPECT_FALSE(m_shader);
    // The shader cache says which shader failed, the material that it is not used.
    const std::vector<std::wstring> errors = m_log.Errors();
    ASSERT_EQ(errors.size(), 2u);
    // rfind at position 0 tests for a prefix; the rest of the message names the shader and is not
    // compared.
    EXPECT_EQ(errors[0].rfind(L"Failed to create pixel shader ", 0), 0u) << errors[0];
    EXPECT_EQ(errors[1], L"Invalid shader data for " + std::to_wstring(id) + L".");
}

// Every word of a good chunk, replaced in turn with values that point
// anywhere: read from memory that ends at a no-access page, the chunk is
// refused or used, nothing outside it is read, and the material draws either
// way, with the technique that has its own vertex shader and with the one
// whose vertex shader is made from its codes and key flags.
TEST_F(Dx9Precomp, EveryWordDamagedStaysInsideTheChunkAndDraws) {
    C()->adapter.psVersion = D3DPS_VERSION(2, 0);
    ChunkDesc d = ThreeLevels();
    d.blocks[0].words = {1u << D3DSAMP_MAGFILTER, D3DTEXF_LINEAR};
    // These two passes are the ones drawn at levels 3 and 1. Filling each of their lists gives the
    // loop below real counts, offsets and values to damage in both.
    for (PassDesc* pass : {&d.techniques[0].passes[0], &d.techniques[2].passes[0]}) {
        pass->samplers = {0};
        pass->codes = {0x100};
        pass->slots = {0x100};
        pass->keyFlags = 0x3;
        pass->renderBlock = {1u << D3DRS_ALPHABLENDENABLE, 0, 1};
    }
    Layout layout;
    const std::vector<uint8_t> good = BuildChunk(d, &layout);
    // Token streams go to the runtime as they are: only what locates them is damaged.
    auto inTokens = [&](size_t at) {
        for (size_t i = 0; i < layout.shaders.size(); ++i) {
            // The 28 bytes are the shader record's header as BuildChunk writes it.
            const size_t first = layout.shaders[i] + 28;
            if (at >= first && at < first + 4 * d.shaders[i].tokens.size())
                return true;
        }
        return false;
    };
    const int id = FileShader(good);
    CTriangle triangle(s_dev, LastMaterial());
    // The service is a plain function pointer, so the lambda cannot capture anything and reaches
    // the guarded memory and its size through statics.
    static imgtest::CGuarded* s_guard;
    static unsigned s_bytes;
    // The block has exactly the chunk's size, so its end is the chunk's end and reading a single
    // byte more faults instead of returning stray data.
    imgtest::CGuarded guard(good.size());
    s_guard = &guard;
    s_bytes = (unsigned)good.size();
    g_dx9Services.programGetBinary = [](int, const char*, uint32_t* flags, unsigned* count, const int** transforms,
                                        unsigned* textures, unsigned* bytes) -> const uint8_t* {
        *flags = 0;
        *count = 0;
        *transforms = nullptr;
        *textures = TEXTURES;
        *bytes = s_bytes;
        return s_guard->Ptr();
    };
    unsigned used = 0, refused = 0;
    const unsigned draws = Dx9Proxy::Calls(Dx9Proxy::DRAW_INDEXED_PRIMITIVE);
    for (unsigned level : {3u, 1u}) {
        C()->shaderLevel = level;
        for (size_t at = 0; at + 4 <= good.size(); at += 4) {
            if (inTokens(at))
                continue;
            const uint32_t original = LeGet32(good.data() + at);
            // Small counts, extreme values, and offsets measured from this word to the chunk's
            // end, its last byte and its last word; then the original moved by one word either
            // way. The last value flips bit 16, which for a constant descriptor turns a count of 1
            // into 0.
            for (uint32_t value : {0u, 1u, 8u, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, (uint32_t)(good.size() - at),
                                   (uint32_t)(good.size() - at - 1), (uint32_t)(good.size() - at - 4), original + 4,
                                   original - 4, original ^ 0x10000}) {
                // The whole chunk is copied anew each time, so exactly one word differs from the
                // good one.
                memcpy(guard.Ptr(), good.data(), good.size());
                LePut32(guard.Ptr() + at, value);
                // Without the release the array would keep the shader made from the previous
                // value, and the draw would never read the new bytes.
                IDxShaderRelease(C(), id);
                triangle.Draw();
                if (dynamic_cast<CDxStageShader*>(IDxShaderGet(C(), id)))
                    ++refused;
                else
                    ++used;
            }
        }
    }
    GrDeviceEndFrame(s_dev);
    EXPECT_GT(used, 0u);
    EXPECT_GT(refused, 0u);
    // A refused chunk draws with fixed function and must account for at least one call. Used
    // chunks are not held to a number, since a damaged value may still be valid and change what is
    // drawn.
    EXPECT_GE(Dx9Proxy::Calls(Dx9Proxy::DRAW_INDEXED_PRIMITIVE) - draws, refused);
    // Drops the shader made from the last damaged copy, so that nothing made from the guarded
    // memory stays in the array.
    IDxShaderRelease(C(), id);
    m_log.Errors();
}

// The shadows hold vertex registers 0-52 and pixel registers 0-7; registers
// past them are sent every time and never land in memory past a shadow.
TEST_F(Dx9Precomp, ConstantRegistersPastTheShadowsAreAlwaysSent) {
    Dx9Context* c = C();
    Dx9StateCache& cache = c->stateCache;
    const float one[4] = {1, 2, 3, 4}, two[4] = {5, 6, 7, 8};
    // The pixel shadow follows the vertex shadow in memory, so a vertex write running over would
    // land here. This copy is what later checks compare against.
    float psBefore[SHADER_PS_REGISTERS][4];
    memcpy(psBefore, cache.psConstants, sizeof psBefore);
    // Reads the register back from Direct3D itself, to show that a value reached the device and
    // not just the shadow.
    auto device = [c](bool vertex, unsigned reg) {
        std::vector<float> v(4);
        if (vertex)
            c->device->GetVertexShaderConstantF(reg, v.data(), 1);
        else
            c->device->GetPixelShaderConstantF(reg, v.data(), 1);
        return v;
    };
    const std::vector<float> oneV(one, one + 4), twoV(two, two + 4);

    Dx9SetVsConst(c, 10, one);
    Dx9SetVsConst(c, 10, one);
    EXPECT_EQ(Dx9Proxy::Calls(Dx9Proxy::SET_VS_CONSTANT), 1u);
    // Register 53 lies just past the vertex shadow, where the pixel shadow begins.
    Dx9SetVsConst(c, 53, one);
    Dx9SetVsConst(c, 53, one);
    // One call for register 10 and two for register 53: without a shadow there is nothing to
    // compare with, so an equal value is sent again.
    EXPECT_EQ(Dx9Proxy::Calls(Dx9Proxy::SET_VS_CONSTANT), 3u);
    EXPECT_EQ(device(true, 53), oneV);
    EXPECT_EQ(memcmp(psBefore, cache.psConstants, sizeof psBefore), 0);

    // A range from 51 to 55: the shadowed part is kept, the whole range always goes.
    float range[5][4];
    // Rows alternate, so the range starting at 51 puts one in 51, 53 and 55 and two in 52 and 54.
    // The checks below look for two in the shadow of 52 and one in the device's register 55.
    for (unsigned r = 0; r < 5; ++r)
        memcpy(range[r], r % 2 ? two : one, sizeof one);
    Dx9Proxy::Reset();
    Dx9SetVsConstRange(c, 51 | 5u << 16, range[0]);
    Dx9SetVsConstRange(c, 51 | 5u << 16, range[0]);
    EXPECT_EQ(Dx9Proxy::Calls(Dx9Proxy::SET_VS_CONSTANT), 2u);
    EXPECT_EQ(device(true, 55), oneV);
    EXPECT_EQ(memcmp(cache.vsConstants[52], two, sizeof two), 0);
    EXPECT_EQ(memcmp(psBefore, cache.psConstants, sizeof psBefore), 0);
    // Inside the shadow an equal range sends nothing.
    Dx9Proxy::Reset();
    // Registers 48 to 52 end exactly at the last shadowed one, so the whole range can be compared
    // and the second call is dropped.
    Dx9SetVsConstRange(c, 48 | 5u << 16, range[0]);
    Dx9SetVsConstRange(c, 48 | 5u << 16, range[0]);
    EXPECT_EQ(Dx9Proxy::Calls(Dx9Proxy::SET_VS_CONSTANT), 1u);

    Dx9Proxy::Reset();
    Dx9SetPsConst(c, 2, two);
    Dx9SetPsConst(c, 2, two);
    EXPECT_EQ(Dx9Proxy::Calls(Dx9Proxy::SET_PS_CONSTANT), 1u);
    // The whole cache is copied this time: the pixel shadow has only registers 0 to 7, and a write
    // for register 8 must change nothing in the cache nor the context's shader array pointer.
    const Dx9StateCache before = cache;
    TArray<CDxShader*>* const shaders = c->shaders;
    Dx9SetPsConst(c, 8, two);
    Dx9SetPsConst(c, 8, two);
    // The counter was not reset, so this is one call for register 2 and two for register 8.
    EXPECT_EQ(Dx9Proxy::Calls(Dx9Proxy::SET_PS_CONSTANT), 3u);
    EXPECT_EQ(device(false, 8), twoV);
    EXPECT_EQ(memcmp(&before, &cache, sizeof before), 0);
    EXPECT_EQ(c->shaders, shaders);
}

}  // namespace
