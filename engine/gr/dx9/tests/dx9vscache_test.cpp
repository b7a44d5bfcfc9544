// The vertex-shader cache on a real Direct3D 9 device: Wine's
// CreateVertexShader takes every shader the generator writes, refused shaders
// are made again from smaller keys, and compiled shader data is shared by
// content and handed out by recycled ids.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rtl/endian.h"
#include "engine/gr/dx9/dx9.h"
#include "engine/gr/dx9/dx9context.h"
#include "engine/gr/dx9/dx9test.h"
#include "engine/gr/dx9/dx9vshader.h"
#include "engine/gr/dx9/tests/dx9proxy.h"
#include "engine/gr/dx9/tests/dx9testdevice.h"
#include "engine/gr/dx9/tests/dx9vsasm.h"
#include "engine/gr/grdevice.h"
#include "engine/gr/grdevicei.h"
#include "engine/gr/grmatprog.h"
#include "engine/gr/tests/grtexlog.h"

namespace {

// These are Direct3D FVF bits. GROUPS is XYZB1 (0x6) with the bit for a last beta stored as a
// colour (0x8000), so it already describes a position and takes the place of XYZ in a format.
const uint32_t XYZ = 0x2, NORMAL = 0x10, DIFFUSE = 0x40, GROUPS = 0x8006;
// TANGENT_FRAME brings a packed normal, tangent and binormal by itself, so the formats below
// combine it with neither NORMAL nor the other two.
const uint32_t TANGENT = 0x10000, BITANGENT = 0x20000, TANGENT_FRAME = 0x40000;
const uint32_t FLAG_DIFFUSE = 0x1, FLAG_DUAL = 0x2;
// Count compares whole messages, so this has to match the logged text to the letter, the newline
// included.
const wchar_t REDUCING[] = L"Failed to create vertex shader, reducing complexity.\n";

// An FVF keeps the number of texture coordinate sets in the bits from 8 up: Tex(2) is 0x200, and
// Tex(8), the most Direct3D 9 allows, is 0x800.
uint32_t Tex(unsigned sets) {
    return sets << 8;
}

// Calls the generator directly, past the cache and the device, so the result belongs to exactly
// this key and is never a reduced one. Tokens are returned whatever *ok says. The map comes as
// pairs: a constant id, then first register | count << 16.
std::vector<uint32_t> Generate(uint32_t key, uint32_t fvf, const std::vector<uint32_t>& words, unsigned bones,
                               bool* ok, std::vector<uint32_t>* map = nullptr) {
    TArray<uint32_t> tokens;
    Dx9ConstMap constants;
    *ok = Dx9ShaderGenerate(&tokens, &constants, key, fvf, (unsigned)words.size(), words.data(), bones);
    if (map)
        map->assign(constants.begin(), constants.end());
    return std::vector<uint32_t>(tokens.begin(), tokens.end());
}

std::vector<uint32_t> Function(IDirect3DVertexShader9* shader) {
    // GetFunction works in two calls: with a null buffer it reports the size in bytes, with a
    // buffer it copies the stream. Tokens are 32 bits wide, hence the division by 4.
    UINT bytes = 0;
    EXPECT_EQ(shader->GetFunction(nullptr, &bytes), D3D_OK);
    std::vector<uint32_t> tokens(bytes / 4);
    EXPECT_EQ(shader->GetFunction(tokens.data(), &bytes), D3D_OK);
    return tokens;
}

// Counts exact matches, so other errors in the log do not disturb the number.
unsigned Count(const std::vector<std::wstring>& texts, const wchar_t text[]) {
    unsigned n = 0;
    for (const std::wstring& t : texts)
        n += t == text;
    return n;
}

// Compiled shader data: header, tokens, constant table, name offsets, names.
std::vector<uint8_t> ShaderData(const std::vector<uint32_t>& tokens,
                                const std::vector<std::pair<std::string, uint32_t>>& constants) {
    const unsigned n = (unsigned)constants.size();
    // Byte positions of the blocks. VERTEX_LISTING assembles to 12 tokens, so with one constant
    // the table starts 48 bytes after the header, the name offsets 4 bytes later and the first
    // name 4 bytes after that.
    const unsigned tokensAt = DX9_SHADER_DATA_HEADER, tableAt = tokensAt + 4 * (unsigned)tokens.size();
    const unsigned namesAt = tableAt + 4 * n;
    // The vector first covers every block of known size, zero-filled; the loop appends the names
    // behind them. Growing can move the storage, so each LePut32 takes its address anew.
    std::vector<uint8_t> data(namesAt + 4 * n);
    for (unsigned i = 0; i < n; ++i) {
        LePut32(&data[tableAt + 4 * i], constants[i].second);
        // A name offset counts from its own word. With two constants the first word is 8 bytes
        // ahead of the first name, so it holds 8.
        LePut32(&data[namesAt + 4 * i], (uint32_t)data.size() - (namesAt + 4 * i));
        data.insert(data.end(), constants[i].first.begin(), constants[i].first.end());
        data.push_back(0);
    }
    // The size leaves out the first 8 bytes, its own field among them.
    LePut32(&data[4], (uint32_t)data.size() - 8);
    LePut32(&data[8], (uint32_t)tokens.size());
    // The header's offsets are relative to the field that holds them as well, so a reader has to
    // add 12, 20 or 24 back.
    LePut32(&data[12], tokensAt - 12);
    LePut32(&data[16], n);
    LePut32(&data[20], tableAt - 20);
    LePut32(&data[24], namesAt - 24);
    for (unsigned i = 0; i < tokens.size(); ++i)
        LePut32(&data[tokensAt + 4 * i], tokens[i]);
    return data;
}

// The program reads c0 to c3 as a matrix and c4 as a colour, which matches the tables below that
// put grWorldViewProj at 0 | 4 << 16 and grTime at 4 | 1 << 16.
const char VERTEX_LISTING[] = "vs_1_1\n dcl_position v0\n m4x4 oPos, v0, c0\n mov oD0, c4\n end";

// The device is opened once and shared by the suite, while the cache and the proxy's state start
// fresh for each test. Tests rely on that when they expect exact CreateVertexShader counts, or id
// 0 for the first shader added.
class Dx9VsCache : public testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dev = Dx9TestOpenDevice(160, 120);
        ASSERT_TRUE(s_dev);
        ASSERT_EQ(GrDeviceValidate(s_dev), 1u);
    }
    static void TearDownTestSuite() { Dx9TestCloseDevice(&s_dev); }
    void SetUp() override {
        ASSERT_TRUE(C()->device);
        // The reset comes before the cache is made, so that call counts and injected failures of
        // an earlier test cannot reach it.
        Dx9Proxy::Reset();
        m_cache = Dx9ShaderCacheCreate(C()->device);
    }
    void TearDown() override {
        // The cache has to go while the device it was created on is still open.
        Dx9ShaderCacheDestroy(m_cache);
        Dx9Proxy::Reset();
    }

    static Dx9Context* C() { return Dx9TestGetContext(IGrDeviceFromHandle(s_dev)->GetId()); }
    // Asks for a generated shader: the id -1 selects key, format and words instead of compiled
    // data. The returned pointer is borrowed from the cache, and no test releases it.
    IDirect3DVertexShader9* Get(uint32_t key, uint32_t fvf, const std::vector<uint32_t>& words = {},
                                const Dx9ConstMap** map = nullptr) {
        // The cache function wants an address to store the map pointer in; callers with no
        // interest in the map get this throwaway one.
        const Dx9ConstMap* ignored;
        return Dx9ShaderCacheGetVertexShader(m_cache, map ? map : &ignored, -1, key, fvf, (unsigned)words.size(),
                                             words.data(), C()->boneMatrices);
    }
    // Whether the device takes the tokens.
    bool Accepts(const std::vector<uint32_t>& tokens) {
        // Goes to the device directly, so the cache's reduction takes no part in the verdict. An
        // accepted shader is released at once, since only the result code matters.
        IDirect3DVertexShader9* shader = nullptr;
        const HRESULT result = C()->device->CreateVertexShader((const DWORD*)tokens.data(), &shader);
        if (shader)
            shader->Release();
        return SUCCEEDED(result);
    }

    static HGrDevice s_dev;
    Dx9ShaderCache* m_cache = nullptr;
};
HGrDevice Dx9VsCache::s_dev;

// Literals and allocated constants stay below the transform-group matrices.
void ExpectRegistersApart(const std::vector<uint32_t>& tokens, const std::vector<uint32_t>& map, unsigned bones) {
    // The map is read in pairs. The group matrices must sit at 53 with three registers per group,
    // 53 to 82 for ten groups. Everything else must end before them: a constant of 3 registers may
    // start at 50 at the latest.
    for (size_t i = 0; i + 1 < map.size(); i += 2) {
        const unsigned first = map[i + 1] & 0xFFFF, count = map[i + 1] >> 16;
        if (map[i] == DX9_VSC_BONES)
            EXPECT_TRUE(first == 53 && count == 3 * bones);
        else
            EXPECT_LE(first + count, 53u) << "constant " << map[i];
    }
    // Literals are def instructions (opcode 81) of six tokens: opcode, register, four values. The
    // low 11 bits of the register token are its number. The walk begins after the version token
    // and stops at the first other opcode, so it sees the literals only as long as the generator
    // writes them first.
    for (size_t i = 1; i + 5 < tokens.size() && tokens[i] == 81; i += 6)
        EXPECT_LT(tokens[i + 1] & 0x7FF, 53u) << "literal register";
}

// Goes through 8 formats, 9 x 9 light counts, 3 haze modes and 32 flag combinations, 62208 keys. A
// refusal by the generator is counted and passed over, but a stream it approves must be taken by
// the device.
TEST_F(Dx9VsCache, WineTakesEveryGeneratedKey) {
    const unsigned bones = C()->boneMatrices;
    ASSERT_GT(bones, 0u);
    const uint32_t FORMATS[] = {XYZ,
                                XYZ | NORMAL,
                                XYZ | NORMAL | Tex(2),
                                XYZ | DIFFUSE | Tex(1),
                                GROUPS | NORMAL | Tex(1),
                                GROUPS | TANGENT_FRAME | Tex(1),
                                XYZ | NORMAL | TANGENT | BITANGENT | Tex(1),
                                XYZ | TANGENT_FRAME | Tex(8)};
    // Without this check, a device that accepts any stream would let the loops below pass.
    ASSERT_FALSE(Accepts({0xFFFE0101, 0x1234, 0x0000FFFF}));  // the device does judge
    const unsigned LIGHTS[] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    unsigned made = 0, tooComplex = 0;
    for (uint32_t fvf : FORMATS) {
        for (unsigned dir : LIGHTS) {
            for (unsigned omni : LIGHTS) {
                for (unsigned haze = 0; haze < 3; ++haze) {
                    for (uint32_t flags = 0; flags < 32; ++flags) {
                        const uint32_t key = Dx9VsKeyMake(dir, omni, (Dx9HazeMode)haze, flags);
                        bool ok;
                        std::vector<uint32_t> map;
                        const std::vector<uint32_t> tokens = Generate(key, fvf, {}, bones, &ok, &map);
                        if (!ok) {
                            ++tooComplex;
                            continue;
                        }
                        ++made;
                        // The assertion ends the test at the first refused stream, so that one
                        // mistake is not reported thousands of times.
                        ASSERT_TRUE(Accepts(tokens)) << std::hex << "fvf " << fvf << " key " << key;
                        ExpectRegistersApart(tokens, map, bones);
                    }
                }
            }
        }
    }
    // The lower bound keeps the test from passing when the generator refuses nearly everything.
    EXPECT_GT(made, 40000u);
    EXPECT_GT(tooComplex, 0u);  // many lights of both kinds pass 128 instruction slots
}

// Varies one word over 14 sources, 4 spaces and 12 modifiers on 4 formats, 2688 streams in all.
// The key is fixed with both kinds of light, height haze and both colour outputs, so the
// coordinates compete with the lighting for constants and temporaries.
TEST_F(Dx9VsCache, WineTakesEveryTextureCoordinateWord) {
    const unsigned bones = C()->boneMatrices;
    const uint32_t FORMATS[] = {XYZ | NORMAL | Tex(2), GROUPS | TANGENT_FRAME | Tex(1),
                                XYZ | NORMAL | TANGENT | BITANGENT | Tex(1), XYZ | Tex(1)};
    const uint32_t MODIFIERS[] = {0,       0x100,   0x200,   0x400,   0x2000,  0x8000,
                                  0x10000, 0x10100, 0x10200, 0x20000, 0x60000, 0x2000 | 0x400 | 0x10000};
    const uint32_t key = Dx9VsKeyMake(1, 1, DX9_HAZE_HEIGHT, FLAG_DIFFUSE | FLAG_DUAL);
    // Some vector and space pairs, such as source 10 in space 2 on a bare position, are logged as
    // unhandled and give zero. Their streams must still be valid; the messages are caught here and
    // not checked.
    GrTexLog log;
    unsigned made = 0;
    for (uint32_t fvf : FORMATS) {
        for (uint32_t source = 0; source < 14; ++source) {
            for (uint32_t space = 0; space < 4; ++space) {
                for (uint32_t modifier : MODIFIERS) {
                    // The varied word is the middle one of three, so it can neither depend on
                    // being first nor disturb the copy of set 1 that follows it.
                    const std::vector<uint32_t> words = {DX9_TEXGEN_NONE, source | space << 4 | modifier, 0x1};
                    bool ok;
                    std::vector<uint32_t> map;
                    const std::vector<uint32_t> tokens = Generate(key, fvf, words, bones, &ok, &map);
                    ASSERT_TRUE(ok) << std::hex << fvf << " " << words[1];
                    ++made;
                    ASSERT_TRUE(Accepts(tokens)) << std::hex << "fvf " << fvf << " word " << words[1] << "\n"
                                                 << VsDisassemble(tokens);
                    ExpectRegistersApart(tokens, map, bones);
                }
            }
        }
    }
    EXPECT_EQ(made, 4u * 14 * 4 * std::size(MODIFIERS));
    // Seven words of every kind at once, lit and hazed: shared vectors stay shared.
    std::vector<uint32_t> words;
    // The sources 8 to 12 start over after five words, but in another space: word 0 is 0x208 and
    // word 5 is 0x10018, both source 8. So one vector is wanted in two spaces by the same shader.
    for (uint32_t w = 0; w < 7; ++w)
        words.push_back((8 + w % 5) | (w % 4) << 4 | (w & 1 ? 0x10000 : 0x200));
    for (uint32_t fvf : FORMATS) {
        // This request goes through the cache, which would reduce a key that is too large; the
        // check is only that a shader comes out.
        IDirect3DVertexShader9* shader = Get(Dx9VsKeyMake(2, 1, DX9_HAZE_HEIGHT, FLAG_DIFFUSE), fvf, words);
        EXPECT_TRUE(shader) << std::hex << fvf;
    }
}

// Each failed creation costs one step: omni lights go first, one at a time, then directional
// lights, then the haze. From 2 directional lights, 3 omni lights and fog that makes 3 + 2 + 1 = 6
// steps, so a seventh failure leaves nothing to try.
TEST_F(Dx9VsCache, ARefusedShaderIsMadeAgainFromSmallerKeys) {
    const uint32_t asked = Dx9VsKeyMake(2, 3, DX9_HAZE_FOG, FLAG_DIFFUSE);
    const struct {
        unsigned failures;
        int dir, omni;  // -1: nothing is made
        Dx9HazeMode haze;
    } CASES[] = {
        {0, 2, 3, DX9_HAZE_FOG}, {1, 2, 2, DX9_HAZE_FOG}, {2, 2, 1, DX9_HAZE_FOG},   {3, 2, 0, DX9_HAZE_FOG},
        {4, 1, 0, DX9_HAZE_FOG}, {5, 0, 0, DX9_HAZE_FOG}, {6, 0, 0, DX9_HAZE_NONE}, {7, -1, -1, DX9_HAZE_NONE},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.failures);
        // A cache keeps its answer under the key that was asked for, so reusing it would return
        // the previous case's shader without creating anything.
        Dx9ShaderCacheDestroy(m_cache);
        m_cache = Dx9ShaderCacheCreate(C()->device);
        Dx9Proxy::Reset();
        // Makes the next c.failures creations return E_FAIL; it has to follow Reset, which clears
        // the proxy for the new case.
        Dx9Proxy::Fail(Dx9Proxy::CREATE_VERTEX_SHADER, E_FAIL, c.failures);
        GrTexLog log;
        const Dx9ConstMap* map = nullptr;
        IDirect3DVertexShader9* shader = Get(asked, XYZ | NORMAL, {}, &map);
        // Each failed creation logs one message, the last hopeless one included: 7 failures give 7
        // messages.
        EXPECT_EQ(Count(log.Errors(), REDUCING), c.failures);
        if (c.dir < 0) {
            EXPECT_FALSE(shader);
            // Even without a shader the caller gets a map it can read, an empty one.
            EXPECT_EQ(map->Count(), 0u);
            continue;
        }
        ASSERT_TRUE(shader);
        bool ok;
        std::vector<uint32_t> expectedMap;
        // The expectation comes from the generator with the smaller key, so the code and the
        // register map must both belong to that key and not to the one asked for.
        const std::vector<uint32_t> expected = Generate(
            Dx9VsKeyMake(c.dir, c.omni, c.haze, FLAG_DIFFUSE), XYZ | NORMAL, {}, C()->boneMatrices, &ok, &expectedMap);
        EXPECT_EQ(Function(shader), expected);
        EXPECT_EQ(std::vector<uint32_t>(map->begin(), map->end()), expectedMap);
        // The key that was asked for keeps what was made.
        const unsigned calls = Dx9Proxy::Calls(Dx9Proxy::CREATE_VERTEX_SHADER);
        EXPECT_EQ(Get(asked, XYZ | NORMAL), shader);
        EXPECT_EQ(Dx9Proxy::Calls(Dx9Proxy::CREATE_VERTEX_SHADER), calls);
    }
}

TEST_F(Dx9VsCache, LiteralsNeverReachTheTransformGroupMatrices) {
    // Three omni lights bring the allocated constants to register 52: the
    // literals would have to start at 53, where the groups' matrices are.
    const unsigned bones = C()->boneMatrices;
    const uint32_t fvf = GROUPS | NORMAL | Tex(1);
    // Each 0x8000 word takes a texture matrix of 3 registers. The sum is 4 for view-projection, 1
    // for ambient, 16 for the directional lights, 6 for the omni lights, 1 + 1 + 3 for the haze
    // and 21 for the words: 53, which fills registers 0 to 52.
    std::vector<uint32_t> words(7, 0x8000);
    bool ok;
    std::vector<uint32_t> map;
    Generate(Dx9VsKeyMake(8, 3, DX9_HAZE_HEIGHT, FLAG_DIFFUSE), fvf, words, bones, &ok, &map);
    // Becomes one past the highest register in use. The group matrices are left out because their
    // fixed place at 53 and above would hide the value looked for.
    unsigned last = 0;
    for (size_t i = 0; i < map.size(); i += 2) {
        if (map[i] != DX9_VSC_BONES)
            last = std::max(last, (map[i + 1] & 0xFFFF) + (map[i + 1] >> 16));
    }
    EXPECT_EQ(last, 53u);
    EXPECT_FALSE(ok);

    // One omni light fewer gives back 2 registers, a position and a colour, so the literals can
    // start at 51.
    const std::vector<uint32_t> fitting =
        Generate(Dx9VsKeyMake(8, 2, DX9_HAZE_HEIGHT, FLAG_DIFFUSE), fvf, words, bones, &ok, &map);
    ASSERT_TRUE(ok);
    ExpectRegistersApart(fitting, map, bones);
    GrTexLog log;
    // No failure is injected here: the generator's own refusal has to start the reduction, and one
    // step is enough.
    IDirect3DVertexShader9* shader = Get(Dx9VsKeyMake(8, 3, DX9_HAZE_HEIGHT, FLAG_DIFFUSE), fvf, words);
    ASSERT_TRUE(shader);
    EXPECT_EQ(Function(shader), fitting);
    EXPECT_EQ(Count(log.Errors(), REDUCING), 1u);
}

TEST_F(Dx9VsCache, EightLightsOfATypeAreKept) {
    for (unsigned omni : {0u, 8u}) {
        const uint32_t key = Dx9VsKeyMake(8, omni, DX9_HAZE_NONE, FLAG_DIFFUSE);
        EXPECT_EQ(Dx9VsKeyDirLights(key), 8u);
        EXPECT_EQ(Dx9VsKeyOmniLights(key), omni);
        // A count of eight needs a fourth bit. A three-bit field would turn 8 into 0 and make
        // these two keys equal.
        EXPECT_NE(key, Dx9VsKeyMake(0, omni, DX9_HAZE_NONE, FLAG_DIFFUSE));
    }
    const Dx9ConstMap* map = nullptr;
    IDirect3DVertexShader9* eight = Get(Dx9VsKeyMake(8, 0, DX9_HAZE_NONE, FLAG_DIFFUSE), XYZ | NORMAL, {}, &map);
    ASSERT_TRUE(eight);
    std::vector<uint32_t> ids;
    // The even entries of the map are ids; the odd ones hold registers.
    for (unsigned i = 0; i < map->Count(); i += 2)
        ids.push_back((*map)[i]);
    for (unsigned light = 0; light < 8; ++light) {
        EXPECT_NE(std::find(ids.begin(), ids.end(), DX9_VSC_LIGHT_DIR_DIR0 + light), ids.end()) << light;
        EXPECT_NE(std::find(ids.begin(), ids.end(), DX9_VSC_LIGHT_DIR_DIFFUSE0 + light), ids.end()) << light;
    }
    EXPECT_NE(Get(Dx9VsKeyMake(0, 0, DX9_HAZE_NONE, FLAG_DIFFUSE), XYZ | NORMAL), eight);
    // Eight omni lights fit too, with the constants they need.
    EXPECT_TRUE(Get(Dx9VsKeyMake(0, 8, DX9_HAZE_NONE, FLAG_DIFFUSE), XYZ | NORMAL, {}, &map));
    // The three are the transform, the ambient light and the world matrix. With a position and a
    // colour for each of 8 lights that makes 19 pairs, 38 words.
    EXPECT_EQ(map->Count(), 2u * (3 + 16));
}

TEST_F(Dx9VsCache, WordsPastTheCountDoNotMatter) {
    const uint32_t key = Dx9VsKeyMake(1, 0, DX9_HAZE_FOG, FLAG_DIFFUSE);
    // The arrays differ only in their second word. A count of 1 must give one shader for both, a
    // count of 2 another, which makes two creations for three requests.
    const uint32_t a[2] = {0x0, 0x1B}, b[2] = {0x0, 0x2C};
    const Dx9ConstMap* map;
    // Get would pass the vector's full length, so the function is called directly to leave a word
    // lying behind the count.
    IDirect3DVertexShader9* first = Dx9ShaderCacheGetVertexShader(m_cache, &map, -1, key, XYZ | NORMAL | Tex(1), 1, a,
                                                                  C()->boneMatrices);
    ASSERT_TRUE(first);
    EXPECT_EQ(Dx9ShaderCacheGetVertexShader(m_cache, &map, -1, key, XYZ | NORMAL | Tex(1), 1, b, C()->boneMatrices),
              first);
    EXPECT_NE(Dx9ShaderCacheGetVertexShader(m_cache, &map, -1, key, XYZ | NORMAL | Tex(1), 2, b, C()->boneMatrices),
              first);
    EXPECT_EQ(Dx9Proxy::Calls(Dx9Proxy::CREATE_VERTEX_SHADER), 2u);
}

TEST_F(Dx9VsCache, EqualCompiledShadersShareOneId) {
    // The copy has its own storage, so sharing cannot rest on the address. The third block has the
    // same tokens as the first and differs in one constant name, which is enough for an id of its
    // own.
    const std::vector<uint8_t> data = ShaderData(VsAssemble(VERTEX_LISTING), {{"grWorldViewProj", 0 | 4 << 16}});
    const std::vector<uint8_t> copy = data;
    const std::vector<uint8_t> other = ShaderData(VsAssemble(VERTEX_LISTING), {{"grViewProj", 0 | 4 << 16}});
    const int id = Dx9ShaderCacheAddShader(m_cache, data.data(), (unsigned)data.size());
    ASSERT_GE(id, 0);
    EXPECT_EQ(Dx9ShaderCacheAddShader(m_cache, copy.data(), (unsigned)copy.size()), id);
    const int otherId = Dx9ShaderCacheAddShader(m_cache, other.data(), (unsigned)other.size());
    EXPECT_NE(otherId, id);

    const Dx9ConstMap* map;
    // With an id from AddShader the key, format and word arguments play no part: this call passes
    // arbitrary ones and a count of 3 with no array, a later one passes zeros, and both must give
    // the same shader.
    IDirect3DVertexShader9* shader = Dx9ShaderCacheGetVertexShader(m_cache, &map, id, 0x7, 0x12, 3, nullptr, 0);
    ASSERT_TRUE(shader);
    EXPECT_EQ(Function(shader), VsAssemble(VERTEX_LISTING));
    // Releasing one of two references keeps the shader for the other.
    Dx9ShaderCacheReleaseShader(m_cache, id);
    EXPECT_EQ(Dx9ShaderCacheGetVertexShader(m_cache, &map, id, 0, 0, 0, nullptr, 0), shader);
    EXPECT_EQ(Dx9Proxy::Calls(Dx9Proxy::CREATE_VERTEX_SHADER), 1u);

    // The last reference takes the shader along; its id is handed out next.
    Dx9ShaderCacheReleaseShader(m_cache, id);
    // In a fresh cache the first data has id 0 and the other one 1. After the last release the
    // third block takes over 0, so the first data counts as new when it is added again and gets 2.
    const std::vector<uint8_t> third = ShaderData(VsAssemble(VERTEX_LISTING), {});
    EXPECT_EQ(Dx9ShaderCacheAddShader(m_cache, third.data(), (unsigned)third.size()), id);
    EXPECT_EQ(Dx9ShaderCacheAddShader(m_cache, data.data(), (unsigned)data.size()), otherId + 1);
    // The tokens equal those of the released shader, but the reused id must not bring back the old
    // shader or its map: there is a second creation, and the map is empty.
    EXPECT_TRUE(Dx9ShaderCacheGetVertexShader(m_cache, &map, id, 0, 0, 0, nullptr, 0));
    EXPECT_EQ(Dx9Proxy::Calls(Dx9Proxy::CREATE_VERTEX_SHADER), 2u);
    EXPECT_EQ(map->Count(), 0u);
}

TEST_F(Dx9VsCache, CompiledConstantsMapByIdAscending) {
    const unsigned user = GrMatConstRegister("vsCacheTestTint", 2);
    // The table starts with the user constant, which has a higher id than the built-in ones after
    // it, so copying the table in its own order would fail.
    const std::vector<uint8_t> data = ShaderData(VsAssemble(VERTEX_LISTING), {{"vsCacheTestTint", 10 | 2 << 16},
                                                                              {"grWorldViewProj", 0 | 4 << 16},
                                                                              {"grTime", 4 | 1 << 16},
                                                                              {"grNotKnown", 5 | 1 << 16}});
    const int id = Dx9ShaderCacheAddShader(m_cache, data.data(), (unsigned)data.size());
    const Dx9ConstMap* map;
    ASSERT_TRUE(Dx9ShaderCacheGetVertexShader(m_cache, &map, id, 0, 0, 0, nullptr, 0));
    const unsigned unknown = GrMatConstGet("grNotKnown");
    // The list below puts the unknown name last, which is ascending only if its id is the higher
    // one.
    ASSERT_GT(unknown, user);
    // Built-in ids come first and material constants are counted from DX9_VSC_COUNT on, so the two
    // ranges cannot collide. A name that is not registered by the test still gets an entry.
    const std::vector<uint32_t> expected = {DX9_VSC_WORLD_VIEW_PROJ, 0 | 4 << 16, DX9_VSC_TIME, 4 | 1 << 16,
                                            DX9_VSC_COUNT + user, 10 | 2 << 16, DX9_VSC_COUNT + unknown, 5 | 1 << 16};
    EXPECT_EQ(std::vector<uint32_t>(map->begin(), map->end()), expected);
}

TEST_F(Dx9VsCache, PixelShadersAreMadeOnFirstUse) {
    const std::vector<uint32_t> tokens = {0xFFFF0101, 1, 0x800F0000, 0x90E40000, 0x0000FFFF};  // mov r0, v0
    const std::vector<uint8_t> data = ShaderData(tokens, {{"grHazeColor", 1 | 1 << 16}});
    // Pixel shader data is added by the same call as vertex shader data, and its names resolve to
    // the same built-in ids.
    const int id = Dx9ShaderCacheAddShader(m_cache, data.data(), (unsigned)data.size());
    ASSERT_GE(id, 0);
    const Dx9ConstMap* map;
    IDirect3DPixelShader9* shader = Dx9ShaderCacheGetPixelShader(m_cache, &map, id);
    ASSERT_TRUE(shader);
    // The second request has to return the object made by the first.
    EXPECT_EQ(Dx9ShaderCacheGetPixelShader(m_cache, &map, id), shader);
    EXPECT_EQ(std::vector<uint32_t>(map->begin(), map->end()),
              (std::vector<uint32_t>{DX9_VSC_HAZE_COLOR, 1 | 1 << 16}));
}

TEST_F(Dx9VsCache, MalformedCompiledDataIsRefused) {
    const std::vector<uint8_t> good = ShaderData(VsAssemble(VERTEX_LISTING), {{"grTime", 4 | 1 << 16}});
    // The position just past the stream, so tokensEnd - 4 is the end token.
    const unsigned tokensEnd = DX9_SHADER_DATA_HEADER + 4 * (unsigned)VsAssemble(VERTEX_LISTING).size();
    // Each case breaks one thing in good data. Some values aim at 32-bit wrap-around: 0x40000000
    // tokens of 4 bytes make 2^32, which wraps to 0, and the offset 0xFFFFFFF0 counted from
    // position 20 wraps to 4. The comment token 0x0040FFFE claims 64 words, far more than the
    // stream has.
    const struct {
        const char* what;
        unsigned at;  // -1: the data is cut short by 4 bytes instead
        uint32_t value;
    } CASES[] = {
        {"size past the bytes", 4, 0x1000},
        {"no tokens", 8, 0},
        {"tokens past the end", 12, 0x1000},
        {"token count past the end", 8, 0x40000000},
        {"constant table past the end", 20, 0xFFFFFFF0},
        {"constant count past the end", 16, 0x20000000},
        {"name table past the end", 24, 0x1000},
        {"no end token", tokensEnd - 4, 0},
        {"not a shader version", DX9_SHADER_DATA_HEADER, 0x12345678},
        {"a comment over the end token", DX9_SHADER_DATA_HEADER + 4, 0x0040FFFE},
        {"unterminated name", (unsigned)good.size() - 1, 'x'},
        {"cut short", (unsigned)-1, 0},
    };
    GrTexLog log;
    for (const auto& c : CASES) {
        std::vector<uint8_t> data = good;
        // Two cases do not write a whole word. The short one drops the last 4 bytes, and 'x'
        // replaces a single byte, the final terminator, where a 32-bit write would run past the
        // vector.
        if (c.at == (unsigned)-1)
            data.resize(data.size() - 4);
        else if (c.value == 'x')
            data[c.at] = 'x';
        else
            LePut32(&data[c.at], c.value);
        EXPECT_EQ(Dx9ShaderCacheAddShader(m_cache, data.data(), (unsigned)data.size()), -1) << c.what;
    }
    // Refused data uses up no id, so the intact block still gets the first one.
    EXPECT_EQ(Dx9ShaderCacheAddShader(m_cache, good.data(), (unsigned)good.size()), 0);
    EXPECT_EQ(log.Errors().size(), std::size(CASES));
}

// A literal whose bits look like a comment or the end token, in a listing
// with a def first: the walk must step over the def's operands.
std::vector<uint32_t> LiteralListing(uint32_t literalBits) {
    std::vector<uint32_t> tokens =
        VsAssemble("vs_1_1\n def c5, 1, 2, 3, 4\n dcl_position v0\n m4x4 oPos, v0, c0\n mov oD0, c5\n end");
    tokens[3] = literalBits;  // after the version, def and its register
    return tokens;
}

TEST_F(Dx9VsCache, CompiledLiteralsAreNotTakenForComments) {
    // Where an instruction may start, 0x3F80FFFE would read as a comment of 0x3F80 words and
    // 0x0000FFFF as the end; 0xBF80FFFE has the top bit set as well. As operands of def they are
    // just float bits.
    for (const uint32_t bits : {0x3F80FFFEu, 0x0000FFFFu, 0xBF80FFFEu}) {
        SCOPED_TRACE(testing::Message() << std::hex << bits);
        const std::vector<uint32_t> tokens = LiteralListing(bits);
        // Shows that the device finds the stream valid, so a refusal by the cache would be a
        // misreading of its own.
        ASSERT_TRUE(Accepts(tokens));
        const std::vector<uint8_t> data = ShaderData(tokens, {{"grWorldViewProj", 0 | 4 << 16}});
        const int id = Dx9ShaderCacheAddShader(m_cache, data.data(), (unsigned)data.size());
        ASSERT_GE(id, 0);
        const Dx9ConstMap* map;
        IDirect3DVertexShader9* shader = Dx9ShaderCacheGetVertexShader(m_cache, &map, id, 0, 0, 0, nullptr, 0);
        ASSERT_TRUE(shader);
        EXPECT_EQ(Function(shader), tokens);
    }
    // The same in a pixel shader: ps_1_1, def c0, mov r0, c0.
    const std::vector<uint32_t> pixel = {0xFFFF0101, 81, 0xA00F0000, 0x3F80FFFE, 0, 0, 0x3F800000,
                                         1,          0x800F0000, 0xA0E40000, 0x0000FFFF};
    const std::vector<uint8_t> data = ShaderData(pixel, {});
    const int id = Dx9ShaderCacheAddShader(m_cache, data.data(), (unsigned)data.size());
    ASSERT_GE(id, 0);
    const Dx9ConstMap* map;
    EXPECT_TRUE(Dx9ShaderCacheGetPixelShader(m_cache, &map, id));
}

TEST_F(Dx9VsCache, CommentsAreSkippedWhereAnInstructionMayStart) {
    std::vector<uint32_t> tokens = VsAssemble(VERTEX_LISTING);
    // Three words of comment after the version, holding what looks like the end and an instruction.
    tokens.insert(tokens.begin() + 1, {0x0003FFFE, 0x0000FFFF, 0x00000051, 0x0040FFFE});
    // The length in 0x0003FFFE covers the three words after it. The last of them is itself shaped
    // like a comment of 64 words, and reading it as one would carry the walk past the end.
    ASSERT_TRUE(Accepts(tokens));
    const std::vector<uint8_t> data = ShaderData(tokens, {});
    const int id = Dx9ShaderCacheAddShader(m_cache, data.data(), (unsigned)data.size());
    ASSERT_GE(id, 0);
    const Dx9ConstMap* map;
    EXPECT_TRUE(Dx9ShaderCacheGetVertexShader(m_cache, &map, id, 0, 0, 0, nullptr, 0));
}

// The walker gets bare tokens and needs no device. In shader model 1 the tokens do not state their
// length, so it has to follow from opcode and version: opcode 66 has one operand in ps_1_1 and two
// in ps_1_4.
TEST(Dx9ShaderTokens, StreamsAreWalkedByInstruction) {
    const uint32_t END = 0x0000FFFF, DST = 0x800F0000, SRC = 0x90E40000, C0 = 0xA00F0000;
    const struct {
        const char* what;
        // True when the walk meets the end token exactly at the last position. In the vs_2_0 cases
        // bits 24 to 27 hold the length: 0x05000051 is a def with five operands, while 0x03000001
        // swallows DST, SRC and the end token and leaves none to find.
        bool sound;
        // 0x40000001 is a mov with the co-issue bit set, which must be masked off before the
        // opcode is looked up. 0xFFFD is the phase marker of ps_1_4 and has no operands.
        std::vector<uint32_t> tokens;
    } CASES[] = {
        {"vs_1_1 def with a comment-like literal", true, {0xFFFE0101, 81, C0, 0x3F80FFFE, 0x0040FFFE, 0, 0, END}},
        {"vs_1_1 def with an end-like literal", true, {0xFFFE0101, 81, C0, END, END, END, END, END}},
        {"a comment before the first instruction", true, {0xFFFE0101, 0x0001FFFE, END, 1, DST, SRC, END}},
        {"a comment over the end", false, {0xFFFE0101, 0x0002FFFE, 0, END}},
        {"operands past the end", false, {0xFFFE0101, 1, DST, END}},
        {"a def cut short", false, {0xFFFE0101, 81, C0, 0, 0, 0, END}},
        {"no end token", false, {0xFFFE0101, 1, DST, SRC}},
        {"the end token before the last token", false, {0xFFFE0101, END, 1, DST, SRC}},
        {"an opcode model 1 lacks", false, {0xFFFE0101, 37, DST, SRC, END}},
        {"an operand where an instruction starts", false, {0xFFFE0101, SRC, END}},
        {"vs_1_1 dcl", true, {0xFFFE0101, 31, 0x80000000, 0x900F0000, END}},
        {"ps_1_1 tex has one operand", true, {0xFFFF0101, 66, 0xB00F0000, END}},
        {"ps_1_4 texld has two", true, {0xFFFF0104, 66, DST, 0xB0E40000, 0xFFFD, 1, DST, SRC, END}},
        {"ps_1_4 texld cut short", false, {0xFFFF0104, 66, DST, END}},
        {"ps_1_1 co-issued instructions", true, {0xFFFF0101, 1, 0x80070000, SRC, 0x40000001, 0x80080000, SRC, END}},
        {"vs_2_0 by its lengths", true, {0xFFFE0200, 0x05000051, C0, 0x3F80FFFE, 0, 0, 0, 0x02000001, DST, SRC, END}},
        {"vs_2_0 length past the end", false, {0xFFFE0200, 0x03000001, DST, SRC, END}},
        {"not a shader", false, {0x12340101, END}},
    };
    for (const auto& c : CASES) {
        // The walker reads little-endian bytes but takes the length in tokens.
        std::vector<uint8_t> bytes(4 * c.tokens.size());
        for (size_t i = 0; i < c.tokens.size(); ++i)
            LePut32(&bytes[4 * i], c.tokens[i]);
        EXPECT_EQ(Dx9ShaderTokensEnd(bytes.data(), (unsigned)c.tokens.size()), c.sound) << c.what;
    }
    EXPECT_FALSE(Dx9ShaderTokensEnd(nullptr, 0));
}

TEST_F(Dx9VsCache, TheContextsCacheGoesWithTheDevice) {
    // This cache belongs to the context, so the test borrows it and, unlike m_cache, does not
    // destroy it.
    Dx9ShaderCache* cache = Dx9ShaderCacheOf(C());
    EXPECT_EQ(Dx9ShaderCacheOf(C()), cache);
    const Dx9ConstMap* map;
    EXPECT_TRUE(Dx9ShaderCacheGetVertexShader(cache, &map, -1, 0, XYZ, 0, nullptr, C()->boneMatrices));
}

TEST(Dx9ShaderConstants, BuiltInNamesAndIds) {
    // The ids are fixed numbers. The 53 of grBones is an id and not the register 53 where the
    // group matrices start. Names match as a whole and by case: a changed case, an added letter or
    // a missing prefix gives -1.
    EXPECT_EQ(Dx9BuiltinConstantId("grProjection"), 0);
    EXPECT_EQ(Dx9BuiltinConstantId("grWorldViewProj"), 5);
    EXPECT_EQ(Dx9BuiltinConstantId("grLightPtPos7"), 38);
    EXPECT_EQ(Dx9BuiltinConstantId("grBones"), 53);
    EXPECT_EQ(Dx9BuiltinConstantId("grbones"), -1);
    EXPECT_EQ(Dx9BuiltinConstantId("grWorldViewProjX"), -1);
    EXPECT_EQ(Dx9BuiltinConstantId("Projection"), -1);
    // Every id once, and every name found by its own search.
    for (unsigned id = 0; id < DX9_VSC_COUNT; ++id) {
        // Two ids with the same name would fail here, because the search can return only one of
        // them.
        const char* name = Dx9BuiltinConstantName(id);
        ASSERT_TRUE(name) << id;
        EXPECT_EQ(Dx9BuiltinConstantId(name), (int)id) << name;
    }
}

}  // namespace
