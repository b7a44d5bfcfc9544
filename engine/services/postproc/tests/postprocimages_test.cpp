// The pass images: parameters, and precompiled shaders whose every offset
// lands inside the chunk.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/rtl/endian.h"
#include "engine/gr/dx9/dx9precomp.h"
#include "engine/gr/grmatfile.h"
#include "engine/services/postproc/postprocimages.h"

namespace {

// A self-relative offset read at field, checked to land inside the chunk.
struct Chunk {
    // Points at the chunk's four-letter tag, not at the payload behind it, so fixed positions such
    // as 8 or 12 count from the tag.
    const uint8_t* data;
    unsigned bytes;

    // A read past the end fails the test but yields 0, so the walk carries on without touching
    // memory outside the image.
    uint32_t U32(unsigned at) const {
        EXPECT_LE(at + 4, bytes);
        return at + 4 <= bytes ? LeGet32(data + at) : 0;
    }
    // The offset counts from the field that holds it, not from the chunk's start: a 20 stored at
    // 12 leads to 32. A target outside the chunk is reported and becomes 0, the chunk's start.
    unsigned Follow(unsigned field) const {
        const unsigned target = field + U32(field);
        EXPECT_LT(target, bytes) << "offset at " << field;
        return target < bytes ? target : 0;
    }
    // The length is bounded by the chunk's end, so an unterminated string cannot run past it. Tags
    // are followed directly by other data, which is why callers cut them to four characters.
    std::string Text(unsigned at) const { return std::string((const char*)data + at, strnlen((const char*)data + at, bytes - at)); }
};

struct Shader {
    std::vector<uint32_t> tokens;
    std::vector<std::pair<std::string, uint32_t>> constants;  // name, register
};

// Expects at to be the start of a shader record: tag, size, token count, offset to the tokens,
// constant count, then offsets to the descriptors and to the names.
Shader ReadShader(const Chunk& c, unsigned at) {
    Shader s;
    EXPECT_EQ(c.Text(at).substr(0, 4), "SHAD");
    const unsigned count = c.U32(at + 8);
    // The size leaves out the tag and itself, hence the 8 added before comparing with the chunk's
    // end.
    EXPECT_LE(at + 8 + c.U32(at + 4), c.bytes);
    const unsigned tokens = c.Follow(at + 12);
    for (unsigned i = 0; i < count; ++i)
        s.tokens.push_back(c.U32(tokens + 4 * i));
    const unsigned constants = c.U32(at + 16);
    const unsigned descriptors = c.Follow(at + 20), names = c.Follow(at + 24);
    for (unsigned i = 0; i < constants; ++i) {
        // The low half of a descriptor is the register and the high half must be 1: 0x00010005
        // binds register 5.
        const uint32_t d = c.U32(descriptors + 4 * i);
        EXPECT_EQ(d >> 16, 1u);
        // Names take two steps: the table holds one self-relative offset per constant, and that
        // offset leads to the string.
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

// Walks one image from its header to its single pass and checks the structure on the way. The
// checks are EXPECT ones because ASSERT returns without a value and so cannot be used in a
// function that returns a Pass. The parameters go to the caller through params.
Pass ReadImage(EPostProcImage image, GrMatFileParams* params) {
    const PostProcImage& img = PostProcPassImage(image);
    EXPECT_EQ(GrMatFileCheckImage(img.bytes, img.size), nullptr);
    EXPECT_TRUE(GrMatFileReadParams(img.bytes, img.size, params));
    const uint8_t* data;
    unsigned bytes;
    EXPECT_TRUE(GrMatFileFindChunk(img.bytes, img.size, "DX9S", &data, &bytes));
    // The chunk is found by its payload; stepping back 8 bytes takes in the tag and size again,
    // which the self-relative walk and the validator start from.
    const Chunk c{data - 8, bytes + 8};
    EXPECT_EQ(c.Text(0).substr(0, 4), "DX9S");
    // As the back-end checks it before use, with the 96 registers of version 1.1
    // and the textures the image names.
    EXPECT_TRUE(Dx9PrecompValidate(c.data, c.bytes, 96, params->textureCount));
    Pass pass = {};
    // The sampler blocks are gathered first because the pass refers to them by index.
    std::vector<std::vector<uint32_t>> blocks;
    const unsigned blockTable = c.Follow(12);
    for (unsigned i = 0; i < c.U32(8); ++i) {
        const unsigned block = c.Follow(blockTable + 4 * i);
        // Keeps the block's leading word in front of its values, so that a whole sampler can be
        // compared with one flat list.
        std::vector<uint32_t> words = {c.U32(block)};
        const unsigned count = c.U32(block + 4), at = c.Follow(block + 8);
        for (unsigned w = 0; w < count; ++w)
            words.push_back(c.U32(at + 4 * w));
        blocks.push_back(words);
    }
    EXPECT_EQ(c.U32(16), 2u);
    const unsigned shaders = c.Follow(20);
    EXPECT_EQ(c.U32(24), 1u);
    // Two steps again: the field leads to a table of offsets, whose first entry leads to the
    // technique. The pass is reached the same way below.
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
    // The list holds indices, so several samplers may share one block. The checked at() throws on
    // an index beyond the blocks instead of reading past them.
    for (unsigned i = 0; i < samplers; ++i)
        pass.samplers.push_back(blocks.at(c.U32(list + 4 * i)));
    // The pass stores shader indices, the pixel shader's first; each picks an entry of the offset
    // table read above.
    pass.pixel = ReadShader(c, c.Follow(shaders + 4 * c.U32(at + 24)));
    pass.vertex = ReadShader(c, c.Follow(shaders + 4 * c.U32(at + 28)));
    EXPECT_LE(c.U32(at + 32), 7u);
    pass.flags = c.U32(at + 48);
    return pass;
}

// Looks for a def instruction (0x51) whose first float is value. After the opcode come the
// register and four floats, so i + 2 is the x component; a number held in y, z or w is not found.
// The bits are compared, so the shader must hold exactly the float the literal rounds to.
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
        // After the layer and mask comes one value per set mask bit, lowest bit first, bit n being
        // Direct3D sampler state n. 0xE6 sets bits 1, 2, 5, 6 and 7: clamp in u and v, linear
        // magnification and minification, point between mip levels.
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
        // Two words precede the values. Bits 19, 20 and 27 are the Direct3D states for source
        // blend, destination blend and blend enable, so 5, 6 and 1 mean source alpha, inverse
        // source alpha and on.
        EXPECT_EQ(pass.renderStates, states);
        // Guards the front() and back() calls that follow, which are undefined on an empty vector.
        ASSERT_GE(pass.vertex.tokens.size(), 2u);
        // A Direct3D shader opens with its version, 0xFFFE for vertex or 0xFFFF for pixel above
        // 0x0101 for 1.1, and closes with the end token 0x0000FFFF.
        EXPECT_EQ(pass.vertex.tokens.front(), 0xFFFE0101u);
        EXPECT_EQ(pass.vertex.tokens.back(), 0x0000FFFFu);
        EXPECT_EQ(pass.pixel.tokens.front(), 0xFFFF0101u);
        EXPECT_EQ(pass.pixel.tokens.back(), 0x0000FFFFu);
        bool found = false;
        for (const auto& constant : pass.vertex.constants)
            found = found || constant.first == c.vertexConstant;
        EXPECT_TRUE(found) << c.vertexConstant;
        // The pixel shader's names must match in full and in order, whereas the vertex shader only
        // has to include the expected one.
        std::vector<std::string> pixel, expected(c.pixelConstants.begin(), c.pixelConstants.end());
        for (const auto& constant : pass.pixel.constants)
            pixel.push_back(constant.first);
        EXPECT_EQ(pixel, expected);
    }
}

TEST(PostProcImages, BlurWeightsAndTaps) {
    GrMatFileParams params;
    const Pass h = ReadImage(POSTPROC_IMAGE_BLUR_H, &params);
    // The four weights add up to 1 within rounding, so blurring a uniform image leaves its
    // brightness alone.
    for (float weight : {0.147914f, 0.487427f, 0.328026f, 0.0366328f})
        EXPECT_TRUE(HasDef(h.pixel, weight)) << weight;
    for (float tap : {-2.24766f, 1.33924f})
        EXPECT_TRUE(HasDef(h.vertex, tap)) << tap;
    const Pass d = ReadImage(POSTPROC_IMAGE_DOWNSAMPLE, &params);
    EXPECT_TRUE(HasDef(d.pixel, 0.2125f));  // luminance weights
    EXPECT_TRUE(HasDef(d.pixel, 0.25f));    // the mean of four
}

struct Instruction {
    uint32_t op;
    std::vector<uint32_t> params;
};

// Splits a token stream into instructions, skipping the version token and stopping at the end
// token. Version 1.1 opcodes carry no length, so it has to be worked out from the tokens.
std::vector<Instruction> Instructions(const std::vector<uint32_t>& t) {
    std::vector<Instruction> out;
    for (size_t i = 1; i < t.size() && t[i] != 0xFFFF;) {
        const uint32_t op = t[i] & 0xFFFF;
        // A def has five parameters and a dcl (0x1F) two. For the rest, parameter tokens are told
        // by their set top bit. That test would fail on a def's raw floats: -2.24766 has the bit
        // set as its sign, 0.25 does not.
        size_t end = i + 1 + (op == 0x51 ? 5 : op == 0x1F ? 2 : 0);
        if (op != 0x51 && op != 0x1F)
            while (end < t.size() && (t[end] & 0x80000000))
                ++end;
        out.push_back({op, std::vector<uint32_t>(t.begin() + (ptrdiff_t)i + 1, t.begin() + (ptrdiff_t)end)});
        i = end;
    }
    return out;
}

// The register type is split in the token: its low three bits sit at 28 to 30, the upper two at 11
// and 12. 0xA0E40005 gives type 2, register 5, a constant.
uint32_t RegType(uint32_t token) {
    return (token >> 28 & 7) | (token >> 8 & 0x18);
}

// Version 1.1: vertex shaders read one constant register per instruction, of
// the 96 there are, and use 12 temporaries; pixel shaders run at most 8
// arithmetic instructions on r0, r1 and c0 to c7.
TEST(PostProcImages, ShadersKeepTheVersionRules) {
    for (unsigned image = 0; image < POSTPROC_IMAGES; ++image) {
        SCOPED_TRACE(image);
        GrMatFileParams params;
        const Pass pass = ReadImage((EPostProcImage)image, &params);
        for (const Instruction& in : Instructions(pass.vertex.tokens)) {
            if (in.op == 0x51 || in.op == 0x1F)
                continue;
            std::vector<uint32_t> constants;
            for (uint32_t p : in.params) {
                const uint32_t type = RegType(p), reg = p & 0x7FF;
                // Counts distinct registers, so an instruction may read the same constant twice.
                if (type == 2 && std::find(constants.begin(), constants.end(), reg) == constants.end())
                    constants.push_back(reg);
                // The limit 0x800 lies above anything the 0x7FF mask lets through, so types other
                // than constants and temporaries pass unchecked.
                EXPECT_LT(reg, type == 2 ? 96u : type == 0 ? 12u : 0x800u);
            }
            EXPECT_LE(constants.size(), 1u) << "opcode " << in.op;
        }
        unsigned arithmetic = 0;
        for (const Instruction& in : Instructions(pass.pixel.tokens)) {
            if (in.op == 0x51) {
                EXPECT_LT(in.params[0] & 0x7FF, 8u);
                continue;
            }
            // 0x42 is a texture load, which does not use up one of the arithmetic slots.
            if (in.op != 0x42)
                ++arithmetic;
            for (uint32_t p : in.params)
                EXPECT_LT(p & 0x7FF, RegType(p) == 0 ? 2u : RegType(p) == 2 ? 8u : 4u);
        }
        EXPECT_LE(arithmetic, 8u);
    }
}

namespace {

using Vec = std::array<float, 4>;

// Register files by register type: temp, input, const, texture, position
// out, -, texture coordinates out.
struct Registers {
    // Indexed by RegType and then register; 100 leaves room for the 96 constants. Everything
    // starts at zero, so a register that was not written reads as 0.
    Vec files[7][100] = {};
};

// Runs a version 1.1 shader: texture loads take samples[n], named constants their values.
void Run(const Shader& shader, const Vec samples[], const std::vector<std::pair<std::string, Vec>>& values,
         Registers* r) {
    // Constants are bound by name before the first instruction runs. A name without a value keeps
    // zeros, and values the shader does not name are ignored, so one list can serve several
    // shaders.
    for (const auto& binding : shader.constants)
        for (const auto& value : values)
            if (value.first == binding.first)
                r->files[2][binding.second] = value.second;
    for (const Instruction& in : Instructions(shader.tokens)) {
        if (in.op == 0x1F)
            continue;
        if (in.op == 0x51) {
            // The parameters hold the floats' bit patterns, so they are copied as bytes, not
            // converted.
            for (unsigned i = 0; i < 4; ++i)
                memcpy(&r->files[2][in.params[0] & 0x7FF][i], &in.params[1 + i], 4);
            continue;
        }
        const uint32_t dst = in.params[0];
        Vec& out = r->files[RegType(dst)][dst & 0x7FF];
        if (in.op == 0x42) {
            // The load takes the whole sample and ignores the texture coordinates. Only this
            // branch touches samples, which is why vertex shaders can run with a null pointer.
            out = samples[dst & 0x7FF];
            continue;
        }
        // Sources are copied out before anything is written, so an instruction may overwrite a
        // register it reads. Operands an instruction lacks stay zero.
        Vec src[3] = {};
        for (size_t p = 1; p < in.params.size(); ++p) {
            const uint32_t token = in.params[p];
            const Vec& reg = r->files[RegType(token)][token & 0x7FF];
            // Source modifier 1 negates and 6 takes the complement 1 - x; other values are read as
            // no modifier.
            const uint32_t mod = token >> 24 & 0xF;
            for (unsigned i = 0; i < 4; ++i) {
                // The swizzle has two bits per component from bit 16 up: 0xE4 selects x, y, z, w
                // in order, 0xFF repeats w four times.
                const float x = reg[token >> (16 + 2 * i) & 3];
                src[p - 1][i] = mod == 1 ? -x : mod == 6 ? 1 - x : x;
            }
        }
        Vec result = {};
        for (unsigned i = 0; i < 4; ++i) {
            const float a = src[0][i], b = src[1][i], c = src[2][i];
            // The opcodes in order: mov, add, mad, mul, rsq, dp3, min, sge, lrp and expp. rsq and
            // expp work on one scalar in Direct3D; computing them per component agrees when the
            // swizzle repeats one component.
            switch (in.op) {
            case 1: result[i] = a; break;
            case 2: result[i] = a + b; break;
            case 4: result[i] = a * b + c; break;
            case 5: result[i] = a * b; break;
            case 7: result[i] = 1 / std::sqrt(a); break;
            case 8: result[i] = src[0][0] * src[1][0] + src[0][1] * src[1][1] + src[0][2] * src[1][2]; break;
            case 10: result[i] = std::min(a, b); break;
            case 13: result[i] = a >= b ? 1.0f : 0.0f; break;
            case 18: result[i] = a * b + (1 - a) * c; break;
            // For a = 2.5 this gives (4, 0.5, 5.66, 1): the power of the whole part, the fraction,
            // the full power and 1.
            case 78: result[i] = i == 1 ? a - std::floor(a) : i == 3 ? 1.0f : std::exp2(i ? a : std::floor(a)); break;
            default: ADD_FAILURE() << "opcode " << in.op;
            }
            // The result shift is a signed four-bit number: 1 doubles and 0xF, which is -1,
            // halves. It is applied before the write mask, and nothing is clamped to 0..1.
            const uint32_t shift = dst >> 24 & 0xF;
            result[i] *= shift == 1 ? 2.0f : shift == 0xF ? 0.5f : 1.0f;
            // Bits 16 to 19 are the write mask; components left out keep their old value, as when
            // colour and alpha are written by separate instructions.
            if (dst >> 16 & (1u << i))
                out[i] = result[i];
        }
    }
}

// Pixel shaders of version 1.1 leave their colour in r0, which is type 0, register 0.
Vec RunPixel(const Shader& shader, const Vec samples[4], const std::vector<std::pair<std::string, Vec>>& values) {
    Registers r;
    Run(shader, samples, values, &r);
    return r.files[0][0];
}

// The vertex at (x, y, 0): its position and its texture coordinates.
struct VertexOut {
    Vec position;
    Vec coords[4];
};

VertexOut RunVertex(EPostProcImage image, float x, float y, const std::vector<std::pair<std::string, Vec>>& values) {
    GrMatFileParams params;
    Registers r;
    // The vertex must be in input register 0 before the run, since Run skips the declarations.
    r.files[1][0] = {x, y, 0, 1};
    Run(ReadImage(image, &params).vertex, nullptr, values, &r);
    VertexOut out;
    out.position = r.files[4][0];
    for (unsigned t = 0; t < 4; ++t)
        out.coords[t] = r.files[6][t];
    return out;
}

float Luma(const Vec& s) {
    return 0.2125f * s[0] + 0.7154f * s[1] + 0.0721f * s[2];
}

}  // namespace

// The pixel shaders against the passes' formulas.
TEST(PostProcImages, PixelShadersComputeThePassFormulas) {
    const Vec S = {0.6f, 0.3f, 0.2f, 1}, B = {0.1f, 0.2f, 0.3f, 0.4f};
    const Vec samples[4] = {S, B, {0.2f, 0.4f, 0.6f, 0}, {0.8f, 0.1f, 0.5f, 0}};
    // Settings are mapped by 0.98 v + 0.008, so b is 0.498 and q is 0.4.
    const float b = 0.5f * 0.98f + 0.008f, q = 0.4f * 0.98f + 0.008f, amount = 0.7f;
    // K is 1 - C, and both carry the tint amount in their fourth component.
    const Vec C = {1.0f, 0.5f, 0.25f, amount}, K = {0, 0.5f, 0.75f, amount};
    const std::vector<std::pair<std::string, Vec>> values = {
        {"BloomAmount", {b, b, b, b}},
        {"PostProcSaturation", {q, q, q, q}},
        {"PostProcTintColor", C},
        {"PostProcTintColorComp", K},
        {"MotionBlur", {0, 1, 0, 0.5f}},
    };
    GrMatFileParams params;
    auto run = [&](EPostProcImage image) { return RunPixel(ReadImage(image, &params).pixel, samples, values); };
    const Vec bloom = run(POSTPROC_IMAGE_BLOOM), smooth = run(POSTPROC_IMAGE_BLOOM_ADD_SMOOTH);
    const Vec saturation = run(POSTPROC_IMAGE_SATURATION), tint = run(POSTPROC_IMAGE_TINT);
    const Vec wave = run(POSTPROC_IMAGE_WAVE), blur = run(POSTPROC_IMAGE_BLUR_H);
    const Vec down = run(POSTPROC_IMAGE_DOWNSAMPLE), zoom = run(POSTPROC_IMAGE_ZOOM);
    const float L = Luma(S), l2 = L * L;
    const float weights[4] = {0.147914f, 0.487427f, 0.328026f, 0.0366328f};
    Vec mean = {};
    for (unsigned t = 0; t < 4; ++t)
        for (unsigned i = 0; i < 4; ++i)
            mean[i] += samples[t][i] / 4;
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_NEAR(bloom[i], S[i] + 2 * B[i] * b, 1e-6f);
        // A screen blend: for red, 1 - 0.9004 * 0.4 = 0.63984. Unlike the plain sum above, it
        // cannot pass 1 while both inputs lie in 0..1.
        EXPECT_NEAR(smooth[i], 1 - (1 - 2 * B[i] * b) * (1 - S[i]), 1e-6f);
        // q = 1 would keep the colour and q = 0 leave its grey. Bloom is added afterwards and so
        // keeps its own saturation.
        const float t = L + q * (S[i] - L);
        EXPECT_NEAR(saturation[i], t + 2 * B[i] * b, 1e-6f);
        const float m = t * C[i], n = (1 - t) * K[i];
        // Since K is 1 - C, 1 - n is the screen of t and C while m is their product. The squared
        // luminance of the scene moves from the product in dark areas to the screen in bright
        // ones.
        const float r = l2 * (1 - n) + (1 - l2) * m;
        EXPECT_NEAR(tint[i], C[3] * r + (1 - C[3]) * t + 2 * B[i] * b, 1e-6f) << i;
        EXPECT_NEAR(wave[i], tint[i], 1e-6f);
        float blurred = 0;
        for (unsigned t2 = 0; t2 < 4; ++t2)
            blurred += weights[t2] * samples[t2][i];
        EXPECT_NEAR(blur[i], blurred, 1e-6f);
        // The mean is scaled by its own luminance, which holds dark areas back: a uniform grey of
        // 0.5 comes out as 0.25.
        EXPECT_NEAR(down[i], mean[i] * Luma(mean), 1e-6f);
        EXPECT_EQ(zoom[i], S[i]);
    }
    EXPECT_EQ(zoom[3], 0.5f);  // the amount, blended over the frame
}

// The vertex shaders against the passes' positions and sampling coordinates.
TEST(PostProcImages, VertexShadersPlaceAndSample) {
    const float x = 0.25f, y = 0.75f, w = 1.0f / 640, h = 1.0f / 480;
    const std::vector<std::pair<std::string, Vec>> values = {
        {"ScreenDimsInv", {w, h, 0, 0}},
        {"BlurParams", {1.0f / 160, 1.0f / 120, 0, 2}},
        {"MotionBlur", {(1.2f - 1) / 2, 2 - 1.2f, 0, 0.5f}},
    };
    const VertexOut copy = RunVertex(POSTPROC_IMAGE_COPY, x, y, values);
    // The unit square with y down becomes clip space with y up: (0.25, 0.75) lands at (-0.5,
    // -0.5).
    EXPECT_EQ(copy.position, (Vec{2 * x - 1, 1 - 2 * y, 0, 1}));
    // Direct3D 9 puts pixel centres on whole coordinates but texel centres on halves, so half a
    // texel is added.
    EXPECT_FLOAT_EQ(copy.coords[0][0], x + 0.5f * w);
    EXPECT_FLOAT_EQ(copy.coords[1][1], y + 0.125f * h);

    const VertexOut down = RunVertex(POSTPROC_IMAGE_DOWNSAMPLE, x, y, values);
    // Taps in source texels. Where x and y fall on texel borders, each linear tap averages 2 x 2
    // texels, so the four cover a 4 x 4 block.
    const float taps[4][2] = {{1, 1}, {3, 1}, {1, 3}, {3, 3}};
    for (unsigned t = 0; t < 4; ++t) {
        EXPECT_FLOAT_EQ(down.coords[t][0], x + taps[t][0] * w) << t;
        EXPECT_FLOAT_EQ(down.coords[t][1], y + taps[t][1] * h) << t;
    }

    const float offsets[4] = {-2.24766f, -0.444672f, 1.33924f, 3};
    const VertexOut blurH = RunVertex(POSTPROC_IMAGE_BLUR_H, x, y, values);
    const VertexOut blurV = RunVertex(POSTPROC_IMAGE_BLUR_V, x, y, values);
    for (unsigned t = 0; t < 4; ++t) {
        // The factor 2 is the fourth component of BlurParams, which spreads the taps. Only the
        // blurred axis receives the offsets; the other gets just the half texel.
        EXPECT_FLOAT_EQ(blurH.coords[t][0], x + 0.5f / 160 + offsets[t] * 2 / 160) << t;
        EXPECT_FLOAT_EQ(blurH.coords[t][1], y + 0.5f / 120) << t;
        EXPECT_FLOAT_EQ(blurV.coords[t][0], x + 0.5f / 160) << t;
        EXPECT_FLOAT_EQ(blurV.coords[t][1], y + 0.5f / 120 + offsets[t] * 2 / 120) << t;
    }

    const VertexOut zoom = RunVertex(POSTPROC_IMAGE_ZOOM, x, y, values);
    // At scale 1.2 the coordinate is multiplied by 0.8 and moved by 0.1, so the centre 0.5 stays
    // put while 0 and 1 map to 0.1 and 0.9.
    EXPECT_FLOAT_EQ(zoom.coords[0][0], (2 - 1.2f) * (x + 0.5f * w) + (1.2f - 1) / 2);
    EXPECT_FLOAT_EQ(zoom.coords[0][1], (2 - 1.2f) * (y + 0.5f * h) + (1.2f - 1) / 2);
}

// The wave's displacement with a library sine, faded towards the edges.
TEST(PostProcImages, WaveDisplacesTheGrid) {
    const float A = 0.02f, F = 7.0f, P = 2.5f, w = 1.0f / 640, h = 1.0f / 480;
    const std::vector<std::pair<std::string, Vec>> values = {
        {"ScreenDimsInv", {w, h, 0, 0}},
        {"DistortAFT", {A, F * 3.1415927f, P, 0}},
    };
    // No point may be the centre (0.5, 0.5), where d is 0 and the radial term would divide by it.
    // The points cover the interior, the faded border and the edge itself.
    for (const auto& point : std::vector<std::array<float, 2>>{{0.3f, 0.6f}, {0.05f, 0.5f}, {0.9f, 0.1f}, {0, 0.4f}}) {
        const float x = point[0], y = point[1];
        const float dx = x - 0.5f, dy = y - 0.5f, d = std::sqrt(dx * dx + dy * dy);
        const float f = F * 3.1415927f;
        // One wave runs outward from the centre, the other two along the diagonals.
        const float s1 = std::sin(f * d + P), s2 = std::sin(f * 1.41421f * (dx + dy) + P);
        const float s3 = std::sin(f * 1.41421f * (dy - dx) + P);
        const float ox = A * (s1 * dx / d + 1.41421f * s2 - 1.41421f * s3);
        const float oy = A * (s1 * dy / d + 1.41421f * s2 + 1.41421f * s3);
        // Rises from 0 at an edge to 1 a tenth of the way in: x = 0.05 gives 0.5, and x = 0 holds
        // the vertex in place.
        auto e = [](float v) { return std::min(10 * std::min(v, 1 - v), 1.0f); };
        float fade = e(x) * e(y);
        if (fade < 0.001f)
            fade = 0;
        const VertexOut out = RunVertex(POSTPROC_IMAGE_WAVE, x, y, values);
        // The three waves' sum is divided by 3. The tolerance is wider than for the pixel shaders
        // because the shader has no sine instruction and must approximate it with arithmetic.
        EXPECT_NEAR(out.position[0], 2 * (x + ox * fade / 3) - 1, 2e-5f) << x << "," << y;
        EXPECT_NEAR(out.position[1], 1 - 2 * (y + oy * fade / 3), 2e-5f) << x << "," << y;
        EXPECT_FLOAT_EQ(out.coords[0][0], x + 0.5f * w);  // sampled where undisplaced
    }
}
