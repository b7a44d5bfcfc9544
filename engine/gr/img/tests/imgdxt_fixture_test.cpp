// Our block decoder on DDS files written by an outside encoder (ImageMagick),
// against that program's own decoding of them; see data/README.md.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gr/img/imgdxt.h"
#include "engine/gr/img/tests/imgdxt_fixture.h"

namespace {

const unsigned DDS_HEADER_BYTES = 128;

uint32_t Get32(const std::vector<uint8_t>& data, size_t at) {
    return (uint32_t)data[at] | (uint32_t)data[at + 1] << 8 | (uint32_t)data[at + 2] << 16 |
           (uint32_t)data[at + 3] << 24;
}

// The fields of the header this test relies on.
struct DdsHeader {
    uint32_t magic, size, flags, height, width, linearSize, depth, mipCount;
    uint32_t formatSize, formatFlags, fourCc, caps;
};

DdsHeader ReadHeader(const std::vector<uint8_t>& file) {
    DdsHeader h;
    h.magic = Get32(file, 0);
    h.size = Get32(file, 4);
    h.flags = Get32(file, 8);
    h.height = Get32(file, 12);
    h.width = Get32(file, 16);
    h.linearSize = Get32(file, 20);
    h.depth = Get32(file, 24);
    h.mipCount = Get32(file, 28);
    // 11 reserved words at 32
    h.formatSize = Get32(file, 76);
    h.formatFlags = Get32(file, 80);
    h.fourCc = Get32(file, 84);
    // bit count and four masks at 88
    h.caps = Get32(file, 108);
    return h;
}

uint32_t FourCc(const char code[4]) {
    return (uint32_t)(uint8_t)code[0] | (uint32_t)(uint8_t)code[1] << 8 | (uint32_t)(uint8_t)code[2] << 16 |
           (uint32_t)(uint8_t)code[3] << 24;
}

// Decodes every block of each fixture and compares it with ImageMagick's
// decoding, pixel by pixel. Values read straight from the block (the colour
// ends, explicit alpha, alpha ends and the 0 and 255 codes) must match
// exactly. Interpolated values may differ by 1: we round the thirds, halves,
// fifths and sevenths to nearest, ImageMagick truncates them. A DXT1 pixel of
// alpha 0 is compared in alpha alone: we keep the midpoint colour there,
// ImageMagick gives black.
TEST(ImgDxtFixture, OutsideFilesDecode) {
    for (const ImgDxtFixtureImage& image : IMG_DXT_FIXTURE_IMAGES) {
        for (const ImgDxtFixtureFormat& format : IMG_DXT_FIXTURE_FORMATS) {
            if (!format.outside)
                continue;
            std::string name = std::string(image.name) + "-" + format.suffix;
            SCOPED_TRACE(name);
            std::vector<uint8_t> file, theirs;
            ASSERT_TRUE(ImgDxtFixtureRead(name + ".dds", &file));
            ASSERT_TRUE(ImgDxtFixtureRead(name + ".rgba", &theirs));
            ASSERT_GE(file.size(), DDS_HEADER_BYTES);

            DdsHeader h = ReadHeader(file);
            unsigned blocksX = image.size / 4, blocks = blocksX * (image.size / 4);
            ASSERT_EQ(h.magic, FourCc("DDS "));
            ASSERT_EQ(h.size, 124u);
            ASSERT_EQ(h.flags & 0x1007u, 0x1007u);  // caps, height, width, pixel format
            ASSERT_EQ(h.width, image.size);
            ASSERT_EQ(h.height, image.size);
            ASSERT_LE(h.mipCount, 1u);
            ASSERT_EQ(h.formatSize, 32u);
            ASSERT_EQ(h.formatFlags & 0x4u, 0x4u);  // four-character code
            ASSERT_EQ(h.fourCc, FourCc(format.fourCc));
            ASSERT_EQ(h.caps & 0x1000u, 0x1000u);  // texture
            ASSERT_EQ(file.size(), DDS_HEADER_BYTES + blocks * format.words * 4);
            ASSERT_EQ(theirs.size(), image.size * image.size * 4u);

            unsigned interpolated = 0;
            for (unsigned b = 0; b < blocks; ++b) {
                uint32_t block[DXT_BLOCK_MAX_WORDS], pixels[DXT_BLOCK_PIXELS];
                for (unsigned w = 0; w < format.words; ++w)
                    block[w] = Get32(file, DDS_HEADER_BYTES + (b * format.words + w) * 4);
                ImgDxtDecodeBlock(pixels, block, format.alphaEnc, IMG_DXT_COLOR_STRAIGHT);

                const uint32_t* color = block + format.words - 2;
                unsigned c0 = color[0] & 0xffff, c1 = color[0] >> 16;
                unsigned a0 = block[0] & 0xff, a1 = (block[0] >> 8) & 0xff;
                uint64_t codes = (uint64_t)(block[0] >> 16) | (uint64_t)block[1] << 16;
                for (unsigned i = 0; i < DXT_BLOCK_PIXELS; ++i) {
                    unsigned index = (color[1] >> (2 * i)) & 3, code = (codes >> (3 * i)) & 7;
                    bool colorExact = index < 2 || c0 == c1;
                    bool alphaExact = format.alphaEnc != IMG_DXT_ALPHA_INTERP || code < 2 || a0 == a1 ||
                                      (a0 < a1 && code >= 6);
                    unsigned x = (b % blocksX) * 4 + i % 4, y = (b / blocksX) * 4 + i / 4;
                    const uint8_t* t = &theirs[(y * image.size + x) * 4];
                    uint32_t p = pixels[i];
                    unsigned ours[4] = {(p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff, p >> 24};
                    for (unsigned c = ours[3] ? 0 : 3; c < 4; ++c) {
                        bool exact = c < 3 ? colorExact : alphaExact;
                        int diff = (int)ours[c] - (int)t[c];
                        interpolated += !exact;
                        EXPECT_TRUE(exact ? diff == 0 : diff >= -1 && diff <= 1)
                            << "block " << b << " pixel " << i << " channel " << c << ": ours " << ours[c]
                            << ", theirs " << (unsigned)t[c];
                    }
                }
            }
            EXPECT_GT(interpolated, 0u);
        }
    }
}

}  // namespace
