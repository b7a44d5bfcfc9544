// Vertex formats: sizes, the fast paths against the general routine, and the
// conversions whose bytes are known.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/gr/grfvf.h"

namespace {

// Source comes first here, while the conversion functions take the destination format first.
struct Combination {
    uint32_t source, dest;
    unsigned transform;
};
const Combination FAST_PATHS[] = {
    {0x5, 0x1, 0},     {0x1, 0x5, 0},     {0x7, 0x5, 1},     {0x105, 0x101, 0}, {0x101, 0x105, 0}, {0x105, 0x105, 1},
    {0x103, 0x101, 1}, {0x107, 0x105, 1}, {0x305, 0x301, 0}, {0x301, 0x305, 0}, {0x305, 0x305, 1}, {0x307, 0x305, 1},
    {0x705, 0x701, 0}, {0x701, 0x705, 0}, {0x705, 0x705, 1}, {0x707, 0x705, 1}, {0xf05, 0xf01, 0}, {0xf01, 0xf05, 0},
    {0xf05, 0xf05, 1}, {0xf07, 0xf05, 1}, {0x105, 0x5, 0},   {0x305, 0x5, 0},   {0x705, 0x5, 0},   {0xf05, 0x5, 0},
    {0x107, 0x5, 1},   {0x307, 0x5, 1},   {0x707, 0x5, 1},   {0xf07, 0x5, 1},   {0x105, 0x705, 0}, {0x305, 0x705, 0},
    {0x305, 0x105, 0}, {0x105, 0x705, 1}, {0x305, 0x705, 1}, {0x305, 0x105, 1}, {0x135, 0x141, 0}, {0x335, 0x341, 0},
    {0x337, 0x341, 1}, {0x337, 0x343, 0}, {0x735, 0x741, 0}, {0x737, 0x741, 1}, {0x737, 0x743, 0}, {0xf37, 0xf41, 1},
    {0xf37, 0xf43, 0}, {0xf35, 0xf41, 0},
};

// Vertices of any format: floats in -1..1, groups 0..2, colours.
std::vector<uint8_t> MakeVertices(uint32_t fvf, unsigned count) {
    // Expects a format with a position, because the offsets below start behind its 12 bytes.
    const unsigned size = GrFvfGetVertexSize(fvf);
    std::vector<uint8_t> bytes(size * count);
    // A fixed seed gives the same vertices on every run; the unsigned arithmetic wraps by
    // definition.
    uint32_t seed = 12345;
    for (unsigned i = 0; i < count; ++i) {
        uint8_t* at = bytes.data() + i * size;
        // Every word is first filled as a float. The group and the colour are integers and are
        // written over their words afterwards.
        for (unsigned word = 0; word < size / 4; ++word) {
            seed = seed * 1103515245 + 12345;
            // Takes 16 bits of the seed: 0 becomes -1 and 65535 becomes 1.
            const float value = (float)(seed >> 8 & 0xFFFF) / 32767.5f - 1.0f;
            memcpy(at + 4 * word, &value, 4);
        }
        unsigned offset = 12;
        if (fvf & GR_FVF_GROUP) {
            // Stays below 3, the number of matrices Transforms() supplies, since the group selects
            // one of them.
            const uint32_t group = i % 3;
            memcpy(at + offset, &group, 4);
            offset += 4;
        }
        if (fvf & GR_FVF_NORMAL)
            offset += 12;
        if (fvf & GR_FVF_DIFFUSE) {
            const uint32_t color = 0x80402010 + i;
            memcpy(at + offset, &color, 4);
        }
    }
    return bytes;
}

std::vector<GrMatrix> Transforms() {
    std::vector<GrMatrix> m(3);
    for (unsigned g = 0; g < 3; ++g) {
        // Only 0.25 g and 2 g depend on the group, so a conversion that picks the wrong matrix
        // goes wrong in x or y but not in z.
        m[g] = GrMatrix{{{0.5f, 0.25f * g, 0, 1}, {0, 0.75f, 0.125f, 2.0f * g}, {0.1f, 0, -0.5f, -3}}, 2};
    }
    return m;
}

TEST(Fvf, VertexSizeFollowsTheComponents) {
    EXPECT_EQ(GrFvfGetVertexSize(0), 0u);
    EXPECT_EQ(GrFvfGetVertexSize(0x1), 12u);
    // Position 12, normal 12, diffuse 4 and one texture set 8.
    EXPECT_EQ(GrFvfGetVertexSize(0x10D), 36u);
    // Bit 0x80 stands for no component and adds no bytes.
    EXPECT_EQ(GrFvfGetVertexSize(0x80 | 0x1), 12u);
    EXPECT_EQ(GrFvfGetVertexSize(0xFF7F), 132u);
    EXPECT_EQ(GR_FVF_TEXCOORDS(3), 0x700u);
    EXPECT_EQ(GR_FVF_TEXCOORD_COUNT(0x105), 1u);
    // The highest texture bit decides, not how many are set: 0x8001 has one such bit, yet counts
    // as 8 sets.
    EXPECT_EQ(GR_FVF_TEXCOORD_COUNT(0x8001), 8u);
    EXPECT_EQ(GR_FVF_TEXCOORD_COUNT(0x7F), 0u);
    uint32_t fvf;
    unsigned size;
    // Normal, two texture sets and two groups: 12 + 12 + 16 bytes, plus 12 for the position and 4
    // for the group word.
    GrFvfMake(true, 2, 2, &fvf, &size);
    EXPECT_EQ(fvf, 0x307u);
    EXPECT_EQ(size, 44u);
    // A single group needs no group word, so only the position is left.
    GrFvfMake(false, 0, 1, &fvf, &size);
    EXPECT_EQ(fvf, 0x1u);
}

TEST(Fvf, EveryFastPathIsRegisteredAndMatchesTheGeneralRoutine) {
    // With each of the 44 table entries found below, this count also shows that no registered path
    // is absent from the table. A new fast path needs an entry there and a new number here.
    EXPECT_EQ(GrFvfConverterCount(), 44u);
    const std::vector<GrMatrix> transforms = Transforms();
    for (const Combination& c : FAST_PATHS) {
        SCOPED_TRACE(testing::Message() << std::hex << c.source << " -> " << c.dest << " " << c.transform);
        // Without this check a lost fast path could go unnoticed, as the general routine would
        // then be compared with itself.
        ASSERT_TRUE(GrFvfFindConverter(c.dest, c.source, c.transform));
        const unsigned count = 7;
        const std::vector<uint8_t> source = MakeVertices(c.source, count);
        const unsigned size = GrFvfGetVertexSize(c.dest);
        // One vertex more than is converted: output starts at vertex 1, and the filler must
        // survive in vertex 0 of both buffers.
        std::vector<uint8_t> fast(size * (count + 1), 0xCD), general(size * (count + 1), 0xCD);
        ConvertFvf(fast.data(), 1, c.dest, source.data(), c.source, count, transforms.data(), c.transform);
        // The general routine has no first-vertex argument, so the pointer is moved instead. It
        // must also be told to transform when the group word is dropped, which ConvertFvf decides
        // by itself.
        GrFvfConvertGeneral(general.data() + size, c.dest, source.data(), c.source, count, transforms.data(),
                            c.transform || ((c.source & GR_FVF_GROUP) && !(c.dest & GR_FVF_GROUP)));
        // Compares bytes, so the floats must agree to the last bit, not just closely.
        EXPECT_EQ(fast, general);
        EXPECT_EQ(fast[0], 0xCD);  // vertex 0 is not written
    }
}

TEST(Fvf, GroupedToUngroupedTransformsByItself) {
    // 0x107 -> 0x105 without a transform asked takes the transforming fast path.
    const float vertex[] = {1, 2, 3, 0, 0, 1, 0.5f, 0.25f};
    const uint32_t group = 1;
    uint8_t bytes[40];
    // Builds the 40-byte grouped vertex by hand: position, group word at offset 12, then normal
    // and texture coordinates in the remaining 20 bytes.
    memcpy(bytes, vertex, 12);
    memcpy(bytes + 12, &group, 4);
    memcpy(bytes + 16, vertex + 3, 20);
    // Matrix 0 stays all zero, so using it for this vertex of group 1 would collapse the position
    // to the origin.
    GrMatrix m[2] = {};
    m[1] = GrMatrix{{{1, 0, 0, 10}, {0, 1, 0, 20}, {0, 0, 1, 30}}, 0};
    float out[8];
    ConvertFvf(out, 0, 0x105, bytes, 0x107, 1, m, 0);
    const float expected[8] = {11, 22, 33, 0, 0, 1, 0.5f, 0.25f};
    EXPECT_EQ(memcmp(out, expected, sizeof(out)), 0);
}

TEST(Fvf, MissingComponentsAreZero) {
    const float position[5] = {1, 2, 3, 4, 5};
    float withTex[8];
    memset(withTex, 0xCD, sizeof(withTex));
    ConvertFvf(withTex, 0, 0x105, position, 0x5, 1, nullptr, 0);
    EXPECT_EQ(withTex[6], 0.0f);
    EXPECT_EQ(withTex[7], 0.0f);
    uint32_t withColor[4];
    // The filler makes sure that the zero colour was written and not just left over.
    memset(withColor, 0xCD, sizeof(withColor));
    ConvertFvf(withColor, 0, 0x9, position, 0x1, 1, nullptr, 0);
    EXPECT_EQ(withColor[3], 0u);  // transparent black
}

TEST(Fvf, TangentFramePacksFromTheThreeVectorsOrIsZero) {
    const float source[] = {0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0.5f, 0.5f};
    uint32_t out[6];
    ConvertFvf(out, 0, 0x141, source, 0x135, 1, nullptr, 0);
    EXPECT_EQ(out[3], 0x8080FFu);
    EXPECT_EQ(out[4], 0xFF8080u);
    EXPECT_EQ(out[5], 0x80FF80u);
    const float bare[] = {0, 0, 0, 0.5f, 0.5f};
    ConvertFvf(out, 0, 0x141, bare, 0x101, 1, nullptr, 0);
    EXPECT_EQ(out[3], 0u);
    EXPECT_EQ(out[4], 0u);
    EXPECT_EQ(out[5], 0u);
    // Each component maps to one byte: -1 to 0, 0 to 0x80 and 1 to 0xFF.
    const float corners[2][3] = {{-1, -1, -1}, {0, 0, 0}};
    EXPECT_EQ(GrFvfPackVector(corners[0]), 0u);
    EXPECT_EQ(GrFvfPackVector(corners[1]), 0x808080u);
    // Components are clamped before packing, so 3 gives 0xFF and -7 gives 0 instead of spilling
    // into neighbouring bytes.
    const float outside[3] = {3, -7, 1};
    EXPECT_EQ(GrFvfPackVector(outside), 0xFF00FFu);
}

TEST(Fvf, EqualFormatsCopyTheBytes) {
    const std::vector<uint8_t> source = MakeVertices(0x347, 3);
    std::vector<uint8_t> dest(source.size());
    // Grouped to grouped applies no matrices, which is why the transforms may be null.
    ConvertFvf(dest.data(), 0, 0x347, source.data(), 0x347, 3, nullptr, 0);
    EXPECT_EQ(dest, source);
}

TEST(Fvf, ZeroVerticesWriteNothing) {
    uint8_t dest[64];
    memset(dest, 0xCD, sizeof(dest));
    // Dropping the group word implies a transform, yet with no vertices neither the null source
    // nor the null matrices may be read.
    ConvertFvf(dest, 0, 0x9, nullptr, 0x3, 0, nullptr, 0);  // no fast path
    ConvertFvf(dest, 0, 0x101, nullptr, 0x105, 0, nullptr, 0);
    for (uint8_t b : dest)
        EXPECT_EQ(b, 0xCD);
}

TEST(Fvf, TransformPositionsTakesThePlaneOfTheGroup) {
    uint8_t vertices[3][16];
    const float p[3] = {1, 2, 3};
    const uint32_t groups[3] = {1, 256, 0xFFFFFFFF};
    for (unsigned i = 0; i < 3; ++i) {
        memcpy(vertices[i], p, 12);
        memcpy(vertices[i] + 12, &groups[i], 4);
    }
    // For the point (1, 2, 3) plane 1 gives 3 + 10 = 13 and plane 0 gives x = 1, so the result
    // tells which plane was used.
    const float planes[2][4] = {{1, 0, 0, 0}, {0, 0, 1, 10}};
    float out[3];
    DdiFvfTransformPositions(out, vertices, 0x3, 3, planes, 2);
    EXPECT_EQ(out[0], 13.0f);
    // Groups beyond the planes (from geometry files) stay inside the array.
    EXPECT_EQ(out[1], 1.0f);
    EXPECT_EQ(out[2], 1.0f);
}

TEST(Fvf, TexCoordTransformByMatrixKind) {
    float v[2][5] = {{0, 0, 0, 1, 2}, {0, 0, 0, 3, 4}};
    GrMatrix translate{{{1, 0, 0, 0.5f}, {0, 1, 0, -1}, {0, 0, 1, 0}}, 0};
    // Starts at vertex 1 and covers one vertex: (3, 4) becomes (3.5, 3), and vertex 0 keeps its 1.
    GrFvfTransformTexCoords(v, 1, 0x101, 0, 1, translate);
    EXPECT_EQ(v[0][3], 1.0f);
    EXPECT_EQ(v[1][3], 3.5f);
    EXPECT_EQ(v[1][4], 3.0f);
    // The 9s must be ignored for a matrix of this kind: u is 2 * 1 + 1 = 3, where the full product
    // would give 21.
    GrMatrix scale{{{2, 9, 0, 1}, {9, 3, 0, 0}, {0, 0, 1, 0}}, GR_MATRIX_SCALE};
    GrFvfTransformTexCoords(v, 0, 0x101, 0, 1, scale);
    EXPECT_EQ(v[0][3], 3.0f);
    EXPECT_EQ(v[0][4], 6.0f);
}

TEST(FvfDeath, TransformIntoAGroupedFormatStops) {
    uint8_t dest[64];
    const float source[4] = {};
    // A destination that keeps its group word cannot be combined with a requested transform.
    EXPECT_DEATH(ConvertFvf(dest, 0, 0x3, source, 0x1, 1, nullptr, 1), "");
}

}  // namespace
