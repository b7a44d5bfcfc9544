// Material files: images in memory and on disk, archive files that arrive
// later, and damaged images decoded from buffers that end at a no-access page.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "base/os/win32/exe/w9x/w9xthread.h"
#include "base/rtl/exe/file.h"
#include "engine/gr/grmatfile.h"
#include "engine/gr/grmatwrite.h"
#include "engine/gr/img/tests/imgtest_guard.h"
#include "engine/gr/tests/grmattest.h"
#include "engine/gr/tests/grrecorder.h"

namespace {

using Data = std::vector<uint8_t>;

// The low byte goes first whatever the host's byte order, so 0x54414D41 is appended as 41 4D 41
// 54, the letters "AMAT".
void Put32(Data* d, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        d->push_back((uint8_t)(v >> (8 * i)));
}

// The defaults describe a sound material for the two layers used throughout: both coordinate sets,
// both textures and one transform slot are in range. A test changes one field to get one specific
// complaint. The detail masks are indexed by detail level, with bit i standing for texture i, so
// level 0 keeps texture 0 only and levels 1 to 3 keep both.
struct Params {
    uint8_t texArrayRange = 2, textureCount = 2, texTransformRange = 1, sortCode = 4;
    uint16_t flags = 0x2 | 0x80;
    uint16_t types = 0;
    uint32_t detail[4] = {0x1, 0x3, 0x3, 0x3};
};

// The result is 24 bytes: four single bytes, two 16-bit values with the low byte first, then four
// 32-bit masks. DamagedImages counts on that size when it works out where the next chunk starts.
Data Grmt(const Params& p) {
    Data d = {p.texArrayRange, p.textureCount, p.texTransformRange, p.sortCode, (uint8_t)p.flags,
              (uint8_t)(p.flags >> 8), (uint8_t)p.types, (uint8_t)(p.types >> 8)};
    for (uint32_t mask : p.detail)
        Put32(&d, mask);
    return d;
}

// One layer as the image stores it. The members stand in the order of the five arrays Grsn writes.
// The signed members are stored as two's complement, so a slot of -1, meaning no transform,
// becomes 0xFFFFFFFF.
struct FileLayer {
    uint32_t code;
    int32_t texArray;
    int32_t slot;
    uint32_t flags;
    uint32_t texture;
};

// Count, five offsets (each from its own field), then the five arrays.
Data Grsn(const std::vector<FileLayer>& layers) {
    Data d;
    const uint32_t n = (uint32_t)layers.size();
    Put32(&d, n);
    // Array i starts at byte 24 + 4 * n * i of the chunk, after the count and the five offsets,
    // and its offset field sits at byte 4 + 4 * i. The stored value is the difference. For two
    // layers the offsets are 20, 24, 28, 32 and 36, so the last array starts at 20 + 36 = 56 and
    // ends with the chunk at 64.
    for (uint32_t i = 0; i < 5; ++i)
        Put32(&d, 24 + 4 * n * i - (4 + 4 * i));
    for (const FileLayer& l : layers)
        Put32(&d, l.code);
    for (const FileLayer& l : layers)
        Put32(&d, (uint32_t)l.texArray);
    for (const FileLayer& l : layers)
        Put32(&d, (uint32_t)l.slot);
    for (const FileLayer& l : layers)
        Put32(&d, l.flags);
    for (const FileLayer& l : layers)
        Put32(&d, l.texture);
    return d;
}

// An image is an 8-byte header followed by chunks, each made of a four-letter id, a size and the
// data. The size leaves out the chunk's own 8-byte header, and nothing is padded, so a chunk may
// start at an odd address. An id must have at least four characters, as exactly four are copied
// without the terminator.
Data Image(const std::vector<std::pair<const char*, Data>>& chunks, uint32_t version = GR_MATFILE_VERSION) {
    Data d = {'A', 'M', 'A', 'T'};
    Put32(&d, version);
    for (const auto& [id, data] : chunks) {
        d.insert(d.end(), id, id + 4);
        Put32(&d, (uint32_t)data.size());
        d.insert(d.end(), data.begin(), data.end());
    }
    return d;
}

// Layer 0 loads texture 1 from set 0; layer 1 modulates texture 0 from set 1 through transform slot 0.
const std::vector<FileLayer> TWO_LAYERS = {{0, 0, -1, 0, 1}, {12, 1, 0, 0x400, 0}};

// The writer of built-in images gives the bytes of the format: the image the
// test's own writer makes of the same parameters and layers, which the
// reader takes whole.
TEST(MaterialImageWriter, LayerImagesAreTheFormatsBytes) {
    // The third layer adds what the first two lack: no coordinate set, a transform slot above 0
    // and several flag bits together.
    const std::vector<FileLayer> layers = {{0, 0, -1, 0, 1}, {12, 1, 0, 0x400, 0}, {3, -1, 2, 0x2 | 0x4 | 0x8, 1}};
    GrMatImageLayer written[3];
    for (unsigned i = 0; i < 3; ++i)
        written[i] = {layers[i].code, layers[i].texArray, layers[i].slot, layers[i].flags, layers[i].texture};
    TArray<uint8_t> image;
    // The writer is given a single mask of 0x3, and the image it makes must carry that mask at
    // each of the four detail levels. The expected parameters below are therefore changed from
    // their defaults of 0x1 and 0x3.
    GrMatImageWriteLayers(GrMatImageParams{2, 2, 3, 4, 0x3, 0}, 3, written, &image);
    Params p;
    p.texTransformRange = 3;
    p.flags = 0;
    for (uint32_t& mask : p.detail)
        mask = 0x3;
    // Comparing whole vectors also compares their lengths, so a stray byte after the last chunk
    // fails as well. Both sides come to 8 + 32 + 92 = 132 bytes for three layers.
    EXPECT_EQ(Data(image.Ptr(), image.Ptr() + image.Count()), Image({{"GRMT", Grmt(p)}, {"GRSN", Grsn(layers)}}));
    GrMatFileLayer read[GR_MATFILE_MAX_LAYERS];
    EXPECT_EQ(GrMatFileReadLayers(image.Ptr(), image.Count(), read), 3u);
}

// The DX9S chunk stands first so that readers have to step over a chunk they did not ask for. Its
// 6 data bytes put the parameter chunk at byte 22, which is not a multiple of four, so the readers
// also meet unaligned words.
Data GoodImage(const Params& params = Params()) {
    return Image({{"DX9S", Data(6, 0xEE)}, {"GRMT", Grmt(params)}, {"GRSN", Grsn(TWO_LAYERS)}});
}

// The fixture owns four textures and each material made through FromData or FromFile. Tests leave
// these open for TearDown; one that closes a material itself must also take it out of m_materials,
// or it would be closed twice.
class MaterialFiles : public testing::Test {
protected:
    void SetUp() override {
        for (HGrTexture& t : m_tex)
            t = MakeTexture();
    }
    void TearDown() override {
        // Materials go before the textures they were made with.
        for (HGrMaterial m : m_materials)
            GrMaterialClose(m);
        for (HGrTexture t : m_tex)
            HandleClose(HandleToRec(t));
    }
    // A handle is expected even for a damaged image: creation succeeds and the damage shows later
    // through GrMaterialIsValid or the passes. The texture and transform counts are the caller's
    // and need not agree with the image, which is what FinalizationChecks plays on. At most four
    // textures can be asked for.
    HGrMaterial FromData(const Data& image, unsigned textures = 2, std::vector<int> transforms = {5},
                         uint32_t flags = 0) {
        HGrMaterial m = GrMaterialCreateFromData((unsigned)image.size(), image.data(), textures, m_tex,
                                                 (unsigned)transforms.size(), transforms.data(), flags);
        EXPECT_TRUE(m);
        m_materials.push_back(m);
        return m;
    }
    // Two textures are passed in each call, so firstTexture may be 0 to 2. A different start gives
    // a different material over the same file, which is how the sharing of a load is tested.
    HGrMaterial FromFile(const std::wstring& name, unsigned firstTexture = 0, std::vector<int> transforms = {5}) {
        HGrMaterial m = GrMaterialCreateFromFile(name.c_str(), 2, m_tex + firstTexture, (unsigned)transforms.size(),
                                                 transforms.data(), 0);
        EXPECT_TRUE(m);
        m_materials.push_back(m);
        return m;
    }
    static GrMaterialRenderInfo Info(HGrMaterial m) {
        GrMaterialRenderInfo info;
        GrMaterialGetRenderInfo(m, &info);
        return info;
    }
    HGrTexture m_tex[4] = {};
    std::vector<HGrMaterial> m_materials;
    LogReader m_log;
};

TEST_F(MaterialFiles, AGoodImageDescribesTheMaterial) {
    HGrMaterial m = FromData(GoodImage());
    EXPECT_TRUE(GrMaterialIsValid(m));
    const GrMaterialRenderInfo info = Info(m);
    EXPECT_EQ(info.sortOrder, 7u);  // sort code 4
    EXPECT_EQ(info.shaderFlags & (GR_SHADER_LIT | GR_SHADER_TRANSLUCENT), GR_SHADER_LIT | GR_SHADER_TRANSLUCENT);
    EXPECT_EQ(info.shaderFlags & (GR_SHADER_CULL_CCW | GR_SHADER_CULL_CW), 0u);  // no default culling
    EXPECT_EQ(GrMaterialGetTexArrayRange(m), 2u);
    EXPECT_EQ(GrMaterialGetTexTransformRange(m), 1u);
    EXPECT_TRUE(DdiProgramIsBinary(info.shaderId));
    // Two layers in the image come back as three stages in one pass, so the last stage, a plain
    // load, is one the material adds to those of the file.
    const auto passes = MaterialPasses(m, 8);
    ASSERT_EQ(passes.size(), 1u);
    ASSERT_EQ(passes[0].size(), 3u);
    EXPECT_EQ(passes[0][0].texLayer, 1);
    EXPECT_EQ(passes[0][0].texArray, 0);
    EXPECT_EQ(passes[0][0].texTransform, -1);
    EXPECT_EQ(passes[0][1].colorOp, GR_TEXOP_MODULATE);
    EXPECT_EQ(passes[0][1].texLayer, 0);
    EXPECT_EQ(passes[0][1].texArray, 1);
    // The image holds slot 0, and the stage holds the caller's entry for that slot, 5 from the
    // list {5}. The first layer's -1 stays -1 because it uses no slot.
    EXPECT_EQ(passes[0][1].texTransform, 5);
    EXPECT_EQ(passes[0][2].colorOp, GR_TEXOP_LOAD);
    // At capacity 2 the same layers take two passes.
    EXPECT_EQ(MaterialPasses(m, 2).size(), 2u);
    EXPECT_TRUE(m_log.Take().empty());
    // The same image again is the same material; the caller's buffer is not kept.
    Data copy = GoodImage();
    HGrMaterial again = FromData(copy);
    // The buffer is overwritten before the handles are compared, so a material that still looked
    // at the caller's bytes would be found out.
    copy.assign(copy.size(), 0);
    EXPECT_EQ(IGrMaterialFromHandle(m), IGrMaterialFromHandle(again));
}

TEST_F(MaterialFiles, TheBackEndGetsAChunkFromItsIdOn) {
    // The image is a temporary that is gone after this statement, so the chunk read below comes
    // from bytes the material side holds. The handle remains open in m_materials, which keeps the
    // program id usable.
    const GrMaterialRenderInfo info = Info(FromData(GoodImage(), 2, {5, 9}));
    uint32_t flags = 0;
    unsigned transformCount = 0, textureCount = 0, bytes = 0;
    const int* transforms = nullptr;
    const uint8_t* chunk =
        DdiProgramGetBinary(info.shaderId, "DX9S", &flags, &transformCount, &transforms, &textureCount, &bytes);
    ASSERT_TRUE(chunk);
    // The pointer is to the chunk's id and the count covers its header too: 4 for the id, 4 for
    // the size and 6 of data make 14.
    EXPECT_EQ(bytes, 14u);
    EXPECT_EQ(memcmp(chunk, "DX9S", 4), 0);
    EXPECT_EQ(LeGet32(chunk + 4), 6u);
    EXPECT_EQ(chunk[8], 0xEE);
    EXPECT_EQ(flags, info.shaderFlags);
    // Both of the caller's transforms reach the back-end, although the image's parameters use only
    // one slot.
    ASSERT_EQ(transformCount, 2u);
    EXPECT_EQ(transforms[1], 9);
    EXPECT_EQ(textureCount, 2u);  // as the image's parameters name them
    EXPECT_FALSE(
        DdiProgramGetBinary(info.shaderId, "NONE", &flags, &transformCount, &transforms, &textureCount, &bytes));
}

TEST_F(MaterialFiles, ChunkCodesMapToOperationsAndFlags) {
    // There is no parameter chunk here: the layer reader works from GRSN alone and does not hold
    // indices against a material's ranges, so slot 3 and the negative coordinate sets come
    // through. Range checks wait until a pass is built, as OutOfRangeIndicesGiveTheDefaultPass
    // shows.
    const Data image = Image({{"GRSN", Grsn({{15, 0, -1, 0, 0},
                                             {20, -7, -1, 0x2 | 0x4 | 0x10, 0},
                                             {6, -3, 3, 0x2 | 0x10 | 0x800, 0},
                                             {0, 1, -1, 0x1 | 0x2 | 0x4, 0},
                                             {0, 1, -1, 0x100000 | 0x20 | 0x800, 0}})}});
    GrMatFileLayer layers[GR_MATFILE_MAX_LAYERS];
    ASSERT_EQ(GrMatFileReadLayers(image.data(), (unsigned)image.size(), layers), 5u);
    EXPECT_EQ(layers[0].op, GR_TEXOP_ADD_SMOOTH);
    EXPECT_EQ(layers[1].op, GR_TEXOP_LOAD);
    EXPECT_EQ(layers[2].op, GR_TEXOP_BLEND_ALPHA);
    // Both colour arguments: neither, and then no operation either.
    EXPECT_EQ(layers[1].flags, DDI_TEXFLAG_PROCEDURAL_3D);
    // Of the negative coordinate sets, -7 is read as -2 while -3 in the next layer is kept.
    EXPECT_EQ(layers[1].texArray, -2);
    EXPECT_EQ(layers[2].flags,
              GR_TEXFLAG_MODULATE_ARG | GR_TEXFLAG_ARG_COLOR_DIFFUSE | GR_TEXFLAG_PROJECTED | DDI_TEXFLAG_PROCEDURAL_3D);
    EXPECT_EQ(layers[2].texArray, -3);
    EXPECT_EQ(layers[2].transformSlot, 3);
    // Two operation bits: none, and the argument goes with them.
    EXPECT_EQ(layers[3].flags, 0u);
    // Projection needs generated coordinates; a layer that samples nothing needs an argument.
    EXPECT_EQ(layers[4].flags, 0u);
}

TEST_F(MaterialFiles, FinalizationChecks) {
    // One image and call per row. An empty log with valid set to false is a real expectation: too
    // few transforms are refused without a message, whereas too many textures or another texture
    // type are reported and still accepted.
    struct Case {
        const char* name;
        Params params;
        unsigned textures;
        std::vector<int> transforms;
        bool valid;
        std::vector<std::string> log;
    };
    // Each of these differs from the defaults in a single field, so a message can only come from
    // that field.
    Params range9;
    range9.texArrayRange = 9;
    Params transform9;
    transform9.texTransformRange = 9;
    Params expects3;
    expects3.textureCount = 3;
    Params cube;
    cube.types = 1;
    Params sortCode12;
    sortCode12.sortCode = 12;
    const Case cases[] = {
        {"good", Params(), 2, {5}, true, {}},
        {"coordinate range 9", range9, 2, {5}, false, {"Material texArrayRange 9 invalid."}},
        {"transform range 9", transform9, 2, {5}, false, {"Material texTransformRange 9 invalid."}},
        {"too few textures", expects3, 2, {5}, false, {"Material expected 3 textures but got 2."}},
        {"more textures", expects3, 4, {5}, true, {"Material expected 3 textures but got 4."}},
        {"texture types", cube, 2, {5}, true, {"Embedded material texture types 0x1 don't match collage 0x0!"}},
        {"too few transforms", Params(), 2, {}, false, {}},
        {"more transforms", Params(), 2, {5, 6}, true, {}},
        {"unknown sort code", sortCode12, 2, {5}, true, {}},
    };
    for (const Case& c : cases) {
        HGrMaterial m = FromData(GoodImage(c.params), c.textures, c.transforms);
        // Asking for validity settles the material, so the log must be read after this line. Take
        // empties it, which keeps one row's messages out of the next.
        EXPECT_EQ(GrMaterialIsValid(m), c.valid) << c.name;
        EXPECT_EQ(GrMaterialIsReady(m), c.valid) << c.name;
        EXPECT_EQ(m_log.Take(), c.log) << c.name;
    }
    // This reads the last row of the table, the one with sort code 12, which falls back to order
    // 2. A row added after it would change what is tested here.
    EXPECT_EQ(Info(m_materials.back()).sortOrder, 2u);
    // The death test runs its statement in a child process, so the material it tries to make does
    // not join this process's m_materials. The expected text is a regular expression, hence the
    // escaped brackets.
    EXPECT_EXIT(FromData(GoodImage(), 2, {5}, GR_MATERIAL_STENCIL_TEST), testing::ExitedWithCode(1),
                "!\\(materialFlags & invalidFlags\\)");
}

// Indices from the image that the back-end would follow are bounded: a pass
// that breaks them is refused and the default pass drawn.
TEST_F(MaterialFiles, OutOfRangeIndicesGiveTheDefaultPass) {
    // Each index is the first one out of range, as the limits are exclusive: textures 0 and 1
    // exist, coordinate sets stop at 7 and the only slot is 0.
    const std::vector<std::vector<FileLayer>> stacks = {
        {{0, 0, -1, 0, 2}},     // texture 2 of 2
        {{0, 8, -1, 0, 0}},     // coordinate set 8
        {{0, 0, 1, 0x400, 0}},  // transform slot 1 of 1
    };
    for (const auto& layers : stacks) {
        HGrMaterial m = FromData(Image({{"GRMT", Grmt(Params())}, {"GRSN", Grsn(layers)}}));
        // Starting at 1 makes the 0 below prove that the call wrote its answer.
        unsigned result = 1;
        const auto passes = MaterialPasses(m, 8, &result);
        EXPECT_EQ(result, 0u);
        ASSERT_EQ(passes.size(), 1u);
        EXPECT_EQ(passes[0][0].args, GR_STAGEARG_COLOR1_DIFFUSE);
    }
}

// What each step of reading should make of one image. The signature check and the chunk readers
// are judged separately because they are independent: a null reason means the header passes,
// whatever state the chunks are in.
struct Damaged {
    const char* name;
    Data image;
    const char* reason;   // of the signature check
    bool params, layers;  // whether the chunks decode
};

// The image is taken by value, so the caller's good copy stays intact for the next case. The size
// does not change, and four bytes must exist from the given position on.
Data WithU32(Data d, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        d[at + i] = (uint8_t)(value >> (8 * i));
    return d;
}

std::vector<Damaged> DamagedImages() {
    const Data good = Image({{"GRMT", Grmt(Params())}, {"GRSN", Grsn(TWO_LAYERS)}});
    // That is byte 40: the file header, the parameter chunk's header and its 24 bytes. Counted
    // from here, the chunk's size is at 4, the layer count at 8, and the five offsets run from 12
    // to 28.
    const size_t grsn = 8 + 8 + 24;  // the layer chunk's id
    // The bounds are tried on both sides. The first chunk's data starts at byte 16, so size 112 -
    // 16 = 96 just fits and swallows the layer chunk, while 97 does not fit. A size of 0xFFFFFFF8
    // plus the 8-byte header is 0 in 32 bits, so a plain sum would not advance. The first array, 8
    // bytes long, may start at 4 + 52 = 56 and end exactly at 64; it then overlaps the last array,
    // which is accepted. A wrong signature or version leaves both chunks readable.
    std::vector<Damaged> cases = {
        {"good", good, nullptr, true, true},
        {"empty", {}, "No or insufficient data", false, false},
        {"short", {'A', 'M', 'A', 'T', 4, 0, 0}, "No or insufficient data", false, false},
        {"signature", WithU32(good, 0, 0x54414D42), "Incorrect signature", true, true},
        {"version 3", WithU32(good, 4, 3), "Incorrect version", true, true},
        {"version 5", WithU32(good, 4, 5), "Incorrect version", true, true},
        {"first chunk past the end", WithU32(good, 12, (uint32_t)good.size() - 16 + 1), nullptr, false, false},
        {"first chunk to the end", WithU32(good, 12, (uint32_t)good.size() - 16), nullptr, true, false},
        {"chunk size wraps", WithU32(good, 12, 0xFFFFFFF8), nullptr, false, false},
        {"layer chunk past the end", WithU32(good, grsn + 4, 49), nullptr, true, false},
        {"short parameter chunk", Image({{"GRMT", Data(23, 0)}, {"GRSN", Grsn(TWO_LAYERS)}}), nullptr, false, true},
        {"short layer chunk", Image({{"GRMT", Grmt(Params())}, {"GRSN", Data(23, 0)}}), nullptr, true, false},
        {"no layers", WithU32(good, grsn + 8, 0), nullptr, true, false},
        {"layer count huge", WithU32(good, grsn + 8, 0xFFFFFFFF), nullptr, true, false},
        {"layer count over the limit", WithU32(good, grsn + 8, GR_MATFILE_MAX_LAYERS + 1), nullptr, true, false},
        {"layer count past the arrays", WithU32(good, grsn + 8, 3), nullptr, true, false},
        {"offset huge", WithU32(good, grsn + 12, 0xFFFFFFFF), nullptr, true, false},
        {"last offset one past", WithU32(good, grsn + 28, 36 + 1), nullptr, true, false},
        {"first offset one past", WithU32(good, grsn + 12, 52 + 1), nullptr, true, false},
        {"first offset at the end", WithU32(good, grsn + 12, 52), nullptr, true, true},
    };
    // Every truncation of the good image.
    for (size_t n = 0; n < good.size(); ++n) {
        // The parameters can be read once their chunk is complete, at 40 bytes. The layer chunk
        // ends with the image, so losing even one byte loses the layers.
        const bool params = n >= 8 + 8 + 24, layers = false;
        cases.push_back({"truncated", Data(good.begin(), good.begin() + (ptrdiff_t)n),
                         n < 8 ? "No or insufficient data" : nullptr, params, layers});
    }
    return cases;
}

TEST(MaterialImages, DamagedImagesAreRefusedWithinTheirBytes) {
    for (const Damaged& c : DamagedImages()) {
        SCOPED_TRACE(std::string(c.name) + " of " + std::to_string(c.image.size()) + " bytes");
        // The buffer has exactly the image's size and ends at the no-access page, so reading one
        // byte too many faults at once instead of passing by luck.
        imgtest::CGuarded guarded(c.image.size());
        // An empty vector may give a null pointer, which memcpy must not be handed even for zero
        // bytes.
        if (!c.image.empty())
            memcpy(guarded.Ptr(), c.image.data(), c.image.size());
        const uint8_t* image = guarded.Ptr();
        const unsigned bytes = (unsigned)c.image.size();
        const char* reason = GrMatFileCheckImage(image, bytes);
        // EXPECT_STREQ takes two null pointers as equal, so images that pass the check need no
        // case of their own.
        EXPECT_STREQ(reason, c.reason);
        GrMatFileParams params;
        EXPECT_EQ(GrMatFileReadParams(image, bytes, &params), c.params);
        GrMatFileLayer layers[GR_MATFILE_MAX_LAYERS];
        const unsigned count = GrMatFileReadLayers(image, bytes, layers);
        // The reader answers 0 when it refuses the layers, so a nonzero count is the sign of
        // success.
        EXPECT_EQ(count != 0, c.layers);
        const uint8_t* chunk;
        unsigned chunkBytes;
        // A chunk may be found though its contents are refused later, and even then its extent has
        // to lie within the image.
        if (GrMatFileFindChunk(image, bytes, "GRSN", &chunk, &chunkBytes)) {
            EXPECT_LE(chunk + chunkBytes, image + bytes);
        }
    }
}

// The same images as materials: never a fault, and a damaged one is invalid
// or draws the default pass.
TEST_F(MaterialFiles, DamagedImagesMakeInvalidMaterials) {
    for (const Damaged& c : DamagedImages()) {
        // The empty image is left out here; a file of no bytes is covered by
        // BadFilesAreLoggedAndMakeInvalidMaterials.
        if (c.image.empty())
            continue;
        SCOPED_TRACE(std::string(c.name) + " of " + std::to_string(c.image.size()) + " bytes");
        HGrMaterial m = FromData(c.image);
        // Only the parameter chunk decides validity. Images from memory with a wrong signature or
        // version are still valid materials here, while the same damage in a disk file makes the
        // material invalid.
        EXPECT_EQ(GrMaterialIsValid(m), c.params);
        unsigned result = 1;
        MaterialPasses(m, 4, &result);
        // With readable parameters but no readable layers the material is valid and yet the result
        // is 0, because the default pass is used.
        EXPECT_EQ(result != 0, c.params && c.layers);
    }
    // The messages are drained without being compared, as they are not what this test is about.
    m_log.Take();
}

// Files on disk and in the archive.
class MaterialDiskFiles : public MaterialFiles {
protected:
    void SetUp() override {
        MaterialFiles::SetUp();
        W9xInstall();
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        // The process id keeps test runs going on at the same time out of each other's directory.
        // The trailing backslash matters, since file names are appended directly.
        m_dir = std::wstring(temp) + L"qmmatfile-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
        CreateDirectoryW(m_dir.c_str(), nullptr);
    }
    void TearDown() override {
        // The materials are closed first, then the files are deleted, then the directory.
        // RemoveDirectoryW removes only an empty directory, so every file a test creates has to be
        // listed in m_names.
        MaterialFiles::TearDown();
        for (const std::wstring& name : m_names)
            DeleteFileW((m_dir + name).c_str());
        RemoveDirectoryW(m_dir.c_str());
    }
    // Returns the full path. Empty data still creates a file, of length zero, and an existing file
    // of that name is replaced.
    std::wstring Write(const wchar_t name[], const Data& data) {
        m_names.push_back(name);
        HANDLE file = CreateFileW((m_dir + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        if (!data.empty())
            WriteFile(file, data.data(), (DWORD)data.size(), &written, nullptr);
        CloseHandle(file);
        return m_dir + name;
    }
    // Each character is cut down to one byte, which is right only for ASCII paths such as the ones
    // the log messages are compared with.
    static std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }
    std::wstring m_dir;
    std::vector<std::wstring> m_names;
};

TEST_F(MaterialDiskFiles, MaterialsOfOneFileShareItsLoad) {
    const std::wstring path = Write(L"good.amat", GoodImage());
    HGrMaterial a = FromFile(path, 0);
    HGrMaterial b = FromFile(path, 2);
    EXPECT_NE(IGrMaterialFromHandle(a), IGrMaterialFromHandle(b));
    // Not finalized yet: the default sort order.
    EXPECT_EQ(IGrMaterialFromHandle(a)->m_sortOrder, 2u);
    // The first reader finishes the load; the second finds the image there.
    EXPECT_TRUE(GrMaterialIsValid(a));
    // With the file gone, the second material can be valid only through the load the first one
    // completed. TearDown's second attempt to delete it simply fails.
    DeleteFileW(path.c_str());
    EXPECT_TRUE(GrMaterialIsValid(b));
    EXPECT_EQ(Info(a).shaderId, Info(b).shaderId);
    EXPECT_EQ(Info(b).sortOrder, 7u);
    EXPECT_TRUE(m_log.Take().empty());
}

TEST_F(MaterialDiskFiles, BadFilesAreLoggedAndMakeInvalidMaterials) {
    struct Case {
        const wchar_t* name;
        Data data;
        const char* reason;
    };
    const Case cases[] = {
        {L"empty.amat", {}, "No or insufficient data"},
        {L"short.amat", {'A', 'M', 'A', 'T', 4}, "No or insufficient data"},
        {L"signature.amat", WithU32(GoodImage(), 0, 0x54414D41 + 1), "Incorrect signature"},
        {L"version.amat", WithU32(GoodImage(), 4, 3), "Incorrect version"},
    };
    for (const Case& c : cases) {
        const std::wstring path = Write(c.name, c.data);
        HGrMaterial m = FromFile(path);
        // The question comes before the log is read because it is what makes the load finish and
        // the message appear.
        EXPECT_FALSE(GrMaterialIsValid(m)) << Narrow(path);
        EXPECT_EQ(m_log.Take(), std::vector<std::string>{"Failed to load material from '" + Narrow(path) +
                                                         "': " + c.reason});
    }
    const std::wstring missing = m_dir + L"missing.amat";
    HGrMaterial m = FromFile(missing);
    // A missing file is reported at creation, so the message is expected before anything is asked
    // of the material. The empty log at the end shows that later queries do not repeat it.
    EXPECT_EQ(m_log.Take(), std::vector<std::string>{"Material '" + Narrow(missing) + "' file not found"});
    EXPECT_FALSE(GrMaterialIsValid(m));
    EXPECT_FALSE(GrMaterialIsReady(m));
    unsigned result = 1;
    MaterialPasses(m, 8, &result);
    EXPECT_EQ(result, 0u);
    EXPECT_TRUE(m_log.Take().empty());
}

// An archive file that is not downloaded yet is tried again, as textures
// are, and the material describes itself once it has arrived.
TEST_F(MaterialDiskFiles, ArchiveFilesThatArriveLaterAreLoaded) {
    // The archive creates this file itself, so its name is listed by hand for TearDown to delete.
    m_names.push_back(L"content.dat");
    unsigned error = 0;
    HArchive archive = FileArchiveOpen((m_dir + L"content.dat").c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, &error);
    ASSERT_TRUE(archive);
    // The pseudo path holds a file id and no archive. The id is looked up in the default archive,
    // which is also where FileOpen with a null archive writes below.
    FileArchiveSetDefault(archive);
    wchar_t pseudo[FILE_PSEUDO_PATH_CHARS];
    ArchiveFileIdToPath(0x4321, pseudo, FILE_PSEUDO_PATH_CHARS);
    HGrMaterial m = FromFile(pseudo);
    EXPECT_TRUE(GrMaterialIsValid(m));  // not decided yet
    EXPECT_FALSE(IGrMaterialFromHandle(m)->m_finalized);
    // A frame ends while the file is still absent, and the failed attempt must leave no message.
    IGrMaterialEndFrame();
    EXPECT_TRUE(m_log.Take().empty());

    HFile file = FileOpen(nullptr, 0x4321, 0, FILE_OPEN_WRITE, &error);
    ASSERT_TRUE(file);
    const Data image = GoodImage();
    EXPECT_TRUE(FileWrite(file, image.data(), (unsigned)image.size()));
    // The file is closed before the frames run, so the retry meets a complete image. Ten frames
    // leave room for a retry that does not happen on every one.
    HandleClose(HandleToRec(file));
    for (int frame = 0; frame < 10; ++frame)
        IGrMaterialEndFrame();
    EXPECT_TRUE(GrMaterialIsValid(m));
    EXPECT_TRUE(IGrMaterialFromHandle(m)->m_finalized);
    EXPECT_EQ(Info(m).sortOrder, 7u);
    EXPECT_EQ(MaterialPasses(m, 8)[0].size(), 3u);
    EXPECT_TRUE(m_log.Take().empty());

    // A bad archive file names its id.
    ArchiveFileIdToPath(0x4322, pseudo, FILE_PSEUDO_PATH_CHARS);
    file = FileOpen(nullptr, 0x4322, 0, FILE_OPEN_WRITE, &error);
    // The eight bytes are the signature and version 3 with the low byte first. There are no
    // chunks, but the version is what gets reported.
    EXPECT_TRUE(FileWrite(file, "AMAT\3\0\0\0", 8));
    HandleClose(HandleToRec(file));
    HGrMaterial bad = FromFile(pseudo);
    EXPECT_FALSE(GrMaterialIsValid(bad));
    EXPECT_EQ(m_log.Take(), std::vector<std::string>{"Failed to load material from '0x004322': Incorrect version"});
    GrMaterialClose(m);
    GrMaterialClose(bad);
    // Both materials have just been closed, so the list is emptied to keep TearDown from closing
    // them again. The archive is closed last, and before TearDown deletes its file.
    m_materials.clear();
    HandleClose(HandleToRec(archive));
}

}  // namespace

namespace {

// The preload words of the command 33 records sent to a device.
std::vector<uint32_t> PreloadWords(const std::vector<uint8_t>& sent) {
    std::vector<uint32_t> words;
    for (size_t at = 0; at + 8 <= sent.size();) {
        // A record starts with its size and its command. The size covers these two words as well,
        // so adding it leads to the next record. In a preload record the word at 8 counts the mask
        // words, which start at 12.
        const uint32_t size = LeGet32(&sent[at]);
        if (LeGet32(&sent[at + 4]) == DDI_CMD_PRELOAD)
            for (uint32_t i = 0; i < LeGet32(&sent[at + 8]); ++i)
                words.push_back(LeGet32(&sent[at + 12 + 4 * i]));
        at += size;
    }
    return words;
}

TEST_F(MaterialFiles, PreloadFollowsTheDetailMasks) {
    HGrDevice dev = CreateQuietDevice();
    HGrMaterial file = FromData(GoodImage());  // level 0: texture 0; levels 1-3: both
    const int ids[2] = {TextureOf(m_tex[0])->GetId(), TextureOf(m_tex[1])->GetId()};
    for (unsigned level : {0u, 2u}) {
        // Clearing the recorder for each level leaves only that level's command to be read.
        Recorder::Reset();
        GrMaterialPreloadTextures(file, DeviceIndex(dev), level, 1.0f);
        EXPECT_EQ(GrDeviceFlush(dev), 1u);
        uint32_t expected[2] = {};
        // The expected masks have one bit per texture id: id 37 would be bit 5 of word 1. Two
        // words cover ids 0 to 63, so this holds while the process has few textures. Level 0
        // selects texture 0 alone by mask 0x1, and level 2 selects both by 0x3.
        for (unsigned i = 0; i < (level ? 2u : 1u); ++i)
            expected[ids[i] / 32] |= 1u << (ids[i] % 32);
        std::vector<uint32_t> words = PreloadWords(Recorder::Sent(DeviceIndex(dev)));
        // Fewer words may be sent when the high ones are not needed. The missing ones become zero,
        // so both comparisons have something to read.
        words.resize(2);
        EXPECT_EQ(words[0], expected[0]) << level;
        EXPECT_EQ(words[1], expected[1]) << level;
    }
    GrDeviceClose(dev);
    Recorder::Reset();
}

}  // namespace
