// The pass images: parameters, and precompiled shaders whose every offset
// lands inside the chunk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/rtl/endian.h"
#include "engine/gr/grmatfile.h"
#include "engine/services/postproc/postprocimages.h"

namespace {

// A self-relative offset read at field, checked to land inside the chunk.
struct Chunk {
    const uint8_t* data;
    unsigned bytes;

    uint32_t U32(unsigned at) const {
        EXPECT_LE(at + 4, bytes);
        return at + 4 <= bytes ? LeGet32(data + at) : 0;
    }
    unsigned Follow(unsigned field) const {
        const unsigned target = field + U32(field);
        EXPECT_LT(target, bytes) << "offset at " << field;
        return target < bytes ? target : 0;
    }
    std::string Text(unsigned at) const { return std::string((const char*)data + at, strnlen((const char*)data + at, bytes - at)); }
};

struct Shader {
    std::vector<uint32_t> tokens;
    std::vector<std::pair<std::string, uint32_t>> constants;  // name, register
};

Shader ReadShader(const Chunk& c, unsigned at) {
    Shader s;
    EXPECT_EQ(c.Text(at).substr(0, 4), "SHAD");
    const unsigned count = c.U32(at + 8);
    EXPECT_EQ(c.U32(at + 4), count * 4);
    const unsigned tokens = c.Follow(at + 12);
    for (unsigned i = 0; i < count; ++i)
        s.tokens.push_back(c.U32(tokens + 4 * i));
    const unsigned constants = c.U32(at + 16);
    const unsigned descriptors = c.Follow(at + 20), names = c.Follow(at + 24);
    for (unsigned i = 0; i < constants; ++i) {
        const uint32_t d = c.U32(descriptors + 4 * i);
        EXPECT_EQ(d >> 16, 1u);
        s.constants.push_back({c.Text(c.Follow(names + 4 * i)), d & 0xFFFF});
    }
    return s;
}

struct Pass {
    std::vector<uint32_t> renderStates;
    std::vector<std::vector<uint32_t>> samplers;  // texture layer, then the block
    uint32_t flags;
    Shader pixel, vertex;
};

Pass ReadImage(EPostProcImage image, GrMatFileParams* params) {
    const PostProcImage& img = PostProcPassImage(image);
    EXPECT_EQ(GrMatFileCheckImage(img.bytes, img.size), nullptr);
    EXPECT_TRUE(GrMatFileReadParams(img.bytes, img.size, params));
    const uint8_t* data;
    unsigned bytes;
    EXPECT_TRUE(GrMatFileFindChunk(img.bytes, img.size, "DX9S", &data, &bytes));
    const Chunk c{data - 8, bytes + 8};
    EXPECT_EQ(c.Text(0).substr(0, 4), "DX9S");
    Pass pass = {};
    std::vector<std::vector<uint32_t>> blocks;
    const unsigned blockTable = c.Follow(12);
    for (unsigned i = 0; i < c.U32(8); ++i) {
        const unsigned block = c.Follow(blockTable + 4 * i);
        std::vector<uint32_t> words = {c.U32(block)};
        const unsigned count = c.U32(block + 4), at = c.Follow(block + 8);
        for (unsigned w = 0; w < count; ++w)
            words.push_back(c.U32(at + 4 * w));
        blocks.push_back(words);
    }
    EXPECT_EQ(c.U32(16), 2u);
    const unsigned shaders = c.Follow(20);
    EXPECT_EQ(c.U32(24), 1u);
    const unsigned tech = c.Follow(c.Follow(28));
    EXPECT_EQ(c.Text(tech).substr(0, 4), "TECH");
    EXPECT_EQ(c.Text(c.Follow(tech + 8)), "high");
    EXPECT_EQ(c.U32(tech + 16), 1u);
    EXPECT_EQ(c.U32(tech + 24), 0x01010101u);  // pixel and vertex shaders 1.1
    const unsigned at = c.Follow(c.Follow(tech + 20));
    EXPECT_EQ(c.Text(at).substr(0, 4), "PASS");
    EXPECT_EQ(at + 8 + c.U32(at + 4), bytes + 8);  // the pass ends the chunk
    const unsigned rsWords = c.U32(at + 8), rs = c.Follow(at + 12);
    for (unsigned w = 0; w < rsWords; ++w)
        pass.renderStates.push_back(c.U32(rs + 4 * w));
    const unsigned samplers = c.U32(at + 16), list = c.Follow(at + 20);
    for (unsigned i = 0; i < samplers; ++i)
        pass.samplers.push_back(blocks.at(c.U32(list + 4 * i)));
    pass.pixel = ReadShader(c, c.Follow(shaders + 4 * c.U32(at + 24)));
    pass.vertex = ReadShader(c, c.Follow(shaders + 4 * c.U32(at + 28)));
    EXPECT_LE(c.U32(at + 32), 7u);
    pass.flags = c.U32(at + 48);
    return pass;
}

bool HasDef(const Shader& s, float value) {
    uint32_t bits;
    memcpy(&bits, &value, 4);
    for (size_t i = 0; i + 2 < s.tokens.size(); ++i)
        if (s.tokens[i] == 0x51 && s.tokens[i + 2] == bits)
            return true;
    return false;
}

}  // namespace

TEST(PostProcImages, ParametersStatesAndShaders) {
    // Sampler blocks: (layer, mask, values...) with clamp 3, linear 2, point 1.
    const std::vector<uint32_t> clampLinearMip = {0, 0xE6, 3, 3, 2, 2, 1};
    struct Case {
        EPostProcImage image;
        unsigned textures, sortOrder;
        std::vector<std::vector<uint32_t>> samplers;
        uint32_t flags;
        const char* vertexConstant;
        std::vector<const char*> pixelConstants;
    } cases[] = {
        {POSTPROC_IMAGE_DOWNSAMPLE, 1, 2, {clampLinearMip, clampLinearMip, clampLinearMip, clampLinearMip}, 0,
         "ScreenDimsInv", {}},
        {POSTPROC_IMAGE_BLUR_H, 1, 2, {clampLinearMip, clampLinearMip, clampLinearMip, clampLinearMip}, 0x20,
         "BlurParams", {}},
        {POSTPROC_IMAGE_BLUR_V, 1, 2, {clampLinearMip, clampLinearMip, clampLinearMip, clampLinearMip}, 0x20,
         "BlurParams", {}},
        {POSTPROC_IMAGE_BLOOM, 2, 2, {{0, 0x86, 3, 3, 1}, {1, 0xE6, 3, 3, 2, 2, 1}}, 0, "ScreenDimsInv",
         {"BloomAmount"}},
        {POSTPROC_IMAGE_BLOOM_ADD_SMOOTH, 2, 2, {{0, 0x66, 3, 3, 2, 2}, {1, 0x66, 3, 3, 2, 2}}, 0,
         "ScreenDimsInv", {"BloomAmount"}},
        {POSTPROC_IMAGE_SATURATION, 2, 2, {{0, 0x86, 3, 3, 1}, {1, 0xE6, 3, 3, 2, 2, 1}}, 0, "ScreenDimsInv",
         {"BloomAmount", "PostProcSaturation"}},
        {POSTPROC_IMAGE_TINT, 2, 2, {{0, 0}, {1, 0x60, 2, 2}}, 0, "ScreenDimsInv",
         {"BloomAmount", "PostProcSaturation", "PostProcTintColor", "PostProcTintColorComp"}},
        {POSTPROC_IMAGE_WAVE, 2, 2, {{0, 0x60, 2, 2}, {1, 0x60, 2, 2}}, 0, "DistortAFT",
         {"BloomAmount", "PostProcSaturation", "PostProcTintColor", "PostProcTintColorComp"}},
        {POSTPROC_IMAGE_ZOOM, 1, 11, {clampLinearMip}, 0, "MotionBlur", {"MotionBlur"}},
        {POSTPROC_IMAGE_COPY, 1, 2, {{0, 0x86, 3, 3, 1}}, 0, "ScreenDimsInv", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        GrMatFileParams params = {};
        const Pass pass = ReadImage(c.image, &params);
        EXPECT_EQ(params.textureCount, c.textures);
        EXPECT_EQ(params.sortOrder, c.sortOrder);
        EXPECT_EQ(params.texArrayRange, 0u);
        EXPECT_EQ(pass.samplers, c.samplers);
        EXPECT_EQ(pass.flags, c.flags);
        // Only the zoom blends: source alpha over the frame.
        const std::vector<uint32_t> states = c.image == POSTPROC_IMAGE_ZOOM
                                                 ? std::vector<uint32_t>{1u << 19 | 1u << 20 | 1u << 27, 0, 5, 6, 1}
                                                 : std::vector<uint32_t>{0, 0};
        EXPECT_EQ(pass.renderStates, states);
        ASSERT_GE(pass.vertex.tokens.size(), 2u);
        EXPECT_EQ(pass.vertex.tokens.front(), 0xFFFE0101u);
        EXPECT_EQ(pass.vertex.tokens.back(), 0x0000FFFFu);
        EXPECT_EQ(pass.pixel.tokens.front(), 0xFFFF0101u);
        EXPECT_EQ(pass.pixel.tokens.back(), 0x0000FFFFu);
        bool found = false;
        for (const auto& constant : pass.vertex.constants)
            found = found || constant.first == c.vertexConstant;
        EXPECT_TRUE(found) << c.vertexConstant;
        std::vector<std::string> pixel, expected(c.pixelConstants.begin(), c.pixelConstants.end());
        for (const auto& constant : pass.pixel.constants)
            pixel.push_back(constant.first);
        EXPECT_EQ(pixel, expected);
    }
}

TEST(PostProcImages, BlurWeightsAndTaps) {
    GrMatFileParams params;
    const Pass h = ReadImage(POSTPROC_IMAGE_BLUR_H, &params);
    for (float weight : {0.147914f, 0.487427f, 0.328026f, 0.0366328f})
        EXPECT_TRUE(HasDef(h.pixel, weight)) << weight;
    for (float tap : {-2.24766f, 1.33924f})
        EXPECT_TRUE(HasDef(h.vertex, tap)) << tap;
    const Pass d = ReadImage(POSTPROC_IMAGE_DOWNSAMPLE, &params);
    EXPECT_TRUE(HasDef(d.pixel, 0.2125f));  // luminance weights
    EXPECT_TRUE(HasDef(d.pixel, 0.25f));    // the mean of four
}

// Version 1.1 vertex shaders read one constant register per instruction, of
// the 96 there are, and write at most 12 temporaries.
TEST(PostProcImages, VertexShadersKeepTheVersionRules) {
    for (unsigned image = 0; image < POSTPROC_IMAGES; ++image) {
        SCOPED_TRACE(image);
        GrMatFileParams params;
        const std::vector<uint32_t> t = ReadImage((EPostProcImage)image, &params).vertex.tokens;
        for (size_t i = 1; i < t.size() && t[i] != 0xFFFF;) {
            const uint32_t op = t[i] & 0xFFFF;
            const size_t params = op == 0x51 ? 5 : op == 0x1F ? 2 : 0;
            size_t end = i + 1 + params;
            if (!params)
                while (end < t.size() && (t[end] & 0x80000000))
                    ++end;
            std::vector<uint32_t> constants;
            for (size_t p = i + 1; p < end && op != 0x51 && op != 0x1F; ++p) {
                const uint32_t type = (t[p] >> 28 & 7) | (t[p] >> 8 & 0x18);
                const uint32_t reg = t[p] & 0x7FF;
                if (type == 2 && std::find(constants.begin(), constants.end(), reg) == constants.end())
                    constants.push_back(reg);
                EXPECT_LT(reg, type == 2 ? 96u : type == 0 ? 12u : 0x800u);
            }
            EXPECT_LE(constants.size(), 1u) << "instruction at token " << i;
            i = end;
        }
    }
}
