/*
 * Pins down the run-length code of one-bit shadow images by exact bytes, by round trips, by a
 * tight output buffer and by damaged input. Each row is coded on its own as runs of alternating
 * value, starting with a dark one. A byte of 255 stands for 254 bits and lets the next byte go on
 * with the same value, so a dark row of 272 bits is 255, 18.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/map/terrain/trnshadow.h"

namespace {

// Gives the coder a buffer of the full capacity, then cuts it to the count the coder reports, so
// that codes compare by length as well as by content.
std::vector<uint8_t> Compress(const std::vector<uint8_t>& image, unsigned capacity = 100000) {
    std::vector<uint8_t> code(capacity);
    unsigned count = 0;
    TrnShadowCompress(image.data(), TRN_SHADOW_ROW_BITS, TRN_SHADOW_ROWS, TRN_SHADOW_STRIDE, code.data(), capacity,
                      &count);
    code.resize(count);
    return code;
}

// The same bytes for every row.
std::vector<uint8_t> EveryRow(const std::vector<uint8_t>& row) {
    std::vector<uint8_t> code;
    for (unsigned i = 0; i < TRN_SHADOW_ROWS; ++i)
        code.insert(code.end(), row.begin(), row.end());
    return code;
}

TEST(TrnShadow, KnownCodes) {
    std::vector<uint8_t> halves(TRN_SHADOW_BYTES, 0);
    // Each row is 17 dark bytes and then 17 lit ones, two runs of 17 * 8 = 136 bits.
    for (unsigned row = 0; row < TRN_SHADOW_ROWS; ++row)
        for (unsigned i = 17; i < TRN_SHADOW_STRIDE; ++i)
            halves[row * TRN_SHADOW_STRIDE + i] = 0xFF;
    // The lit row needs a leading 0, an empty dark run, before its 254 + 18 lit bits.
    const struct {
        const char* what;
        std::vector<uint8_t> image;
        std::vector<uint8_t> row;
    } cases[] = {
        {"dark", std::vector<uint8_t>(TRN_SHADOW_BYTES, 0), {255, 18}},
        {"lit", std::vector<uint8_t>(TRN_SHADOW_BYTES, 0xFF), {0, 255, 18}},
        {"halves", halves, {136, 136}},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> code = Compress(c.image);
        EXPECT_EQ(code, EveryRow(c.row)) << c.what;
        // The 0x5A fill matches none of the images, so a byte the decoder leaves unwritten fails
        // the comparison.
        std::vector<uint8_t> image(TRN_SHADOW_BYTES, 0x5A);
        EXPECT_TRUE(TrnShadowDecompress(code.data(), (unsigned)code.size(), image.data(), TRN_SHADOW_ROW_BITS,
                                        TRN_SHADOW_STRIDE, TRN_SHADOW_ROWS))
            << c.what;
        EXPECT_EQ(image, c.image) << c.what;
    }
}

TEST(TrnShadow, RandomImagesRoundTrip) {
    std::mt19937 random(7);
    // The longest possible runs are 600, 75 and 12 bits. A run may cross the end of a row, where
    // the code has to start again.
    for (unsigned density : {1u, 8u, 50u}) {
        std::vector<uint8_t> image(TRN_SHADOW_BYTES);
        // Runs of random length, some longer than 254 and 508 bits.
        unsigned value = random() & 1;
        for (unsigned bit = 0; bit < TRN_SHADOW_BYTES * 8;) {
            const unsigned run = 1 + random() % (600 / density);
            // Bits count from the top of each byte: bit 9 is mask 0x40 of byte 1. Dark runs only
            // advance, as the image starts at zero.
            for (unsigned i = 0; i < run && bit < TRN_SHADOW_BYTES * 8; ++i, ++bit)
                image[bit / 8] |= (uint8_t)(value << (7 - bit % 8));
            value ^= 1;
        }
        const std::vector<uint8_t> code = Compress(image);
        std::vector<uint8_t> decoded(TRN_SHADOW_BYTES);
        ASSERT_TRUE(TrnShadowDecompress(code.data(), (unsigned)code.size(), decoded.data(), TRN_SHADOW_ROW_BITS,
                                        TRN_SHADOW_STRIDE, TRN_SHADOW_ROWS));
        EXPECT_EQ(decoded, image) << density;
    }
}

TEST(TrnShadow, CompressKeepsToItsCapacity) {
    std::vector<uint8_t> code(600, 0xEE);
    unsigned count = 0;
    const std::vector<uint8_t> dark(TRN_SHADOW_BYTES, 0);
    // A dark row takes two bytes, so 250 rows fill 500 and the last byte allowed holds the 255
    // that opens the next row.
    TrnShadowCompress(dark.data(), TRN_SHADOW_ROW_BITS, TRN_SHADOW_ROWS, TRN_SHADOW_STRIDE, code.data(), 501,
                      &count);
    EXPECT_EQ(count, 501u);
    EXPECT_EQ(code[500], 255);
    EXPECT_EQ(code[501], 0xEE);
}

// Rows that do not come to 272 bits, short or long, fail without writing
// past the image.
TEST(TrnShadow, DamagedCodesFail) {
    const std::vector<uint8_t> good = EveryRow({255, 18});
    // The 300 bytes are 150 whole rows and then nothing; 255, 19 comes to 254 + 19 = 273 bits.
    const std::vector<std::vector<uint8_t>> codes = {
        {},
        std::vector<uint8_t>(good.begin(), good.end() - 1),  // ends inside the last row
        std::vector<uint8_t>(good.begin(), good.begin() + 300),
        EveryRow({255, 19}),                // one bit too many in each row
        EveryRow({255, 255, 255, 255}),     // runs far past the row
        EveryRow({0, 0, 0}),                // empty runs only
    };
    for (size_t i = 0; i < codes.size(); ++i) {
        // The extra byte at the end must keep its 0x77, which shows a write past the image.
        std::vector<uint8_t> image(TRN_SHADOW_BYTES + 1, 0x77);
        EXPECT_FALSE(TrnShadowDecompress(codes[i].data(), (unsigned)codes[i].size(), image.data(),
                                         TRN_SHADOW_ROW_BITS, TRN_SHADOW_STRIDE, TRN_SHADOW_ROWS))
            << i;
        EXPECT_EQ(image[TRN_SHADOW_BYTES], 0x77) << i;
    }
}

}  // namespace
