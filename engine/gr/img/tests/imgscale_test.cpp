/*
 * Runs ImgScale on tiny images and compares the resulting pixels with answers worked out by hand.
 * Scale gives the call a destination of its own and returns it as a vector, so a test can compare
 * whole images in one expression. BlueColumns makes sources that vary along x only, which leaves
 * the horizontal filter as the one thing that shapes the result. The remaining tests check a flat
 * colour, plain averaging and weighting by alpha.
 */
#include "engine/gr/img/imgscale.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<unsigned> Scale(const std::vector<unsigned>& source, Coord2u sourceDims, Coord2u destDims,
                            float sharpness) {
    // The fill value makes a pixel that ImgScale leaves unwritten show up as a mismatch.
    std::vector<unsigned> dest((size_t)destDims.x * destDims.y, 0xDEADBEEF);
    ImgScale(dest.data(), destDims, source.data(), sourceDims, sharpness);
    return dest;
}

// Opaque pixels whose blue channel varies by column only.
std::vector<unsigned> BlueColumns(std::initializer_list<unsigned> columns, unsigned height) {
    std::vector<unsigned> pixels;
    for (unsigned y = 0; y < height; ++y)
        for (unsigned blue : columns)
            pixels.push_back(0xFF000000 | blue);
    return pixels;
}

}  // namespace

TEST(ImgScale, OneColourStaysAtEverySharpness) {
    const struct {
        Coord2u from, to;
    } sizes[] = {{{4, 4}, {2, 2}}, {{8, 4}, {4, 2}}, {{3, 3}, {5, 7}}, {{5, 3}, {2, 2}}};
    // The third colour has alpha 0 but white channels, so a result that loses the colour of fully
    // transparent pixels fails here.
    for (unsigned colour : {0xFF326496u, 0xC8326496u, 0x00FFFFFFu}) {
        for (float sharpness : {0.0f, 0.3f, 0.5f, 1.0f}) {
            for (const auto& size : sizes) {
                const std::vector<unsigned> source((size_t)size.from.x * size.from.y, colour);
                for (unsigned pixel : Scale(source, size.from, size.to, sharpness))
                    ASSERT_EQ(pixel, colour) << std::hex << colour << " at " << sharpness;
            }
        }
    }
}

TEST(ImgScale, HalvingKnownAnswers) {
    // Sharpness 1: inner taps 0.625, outer -0.125; column -1 is column 3.
    EXPECT_EQ(Scale(BlueColumns({0, 100, 200, 100}, 4), {4, 4}, {2, 2}, 1.0f),
              (std::vector<unsigned>{0xFF000019, 0xFF0000AF, 0xFF000019, 0xFF0000AF}));
    // Negative lobes clamp at 0.
    EXPECT_EQ(Scale(BlueColumns({0, 0, 255, 0}, 4), {4, 4}, {2, 2}, 1.0f),
              (std::vector<unsigned>{0xFF000000, 0xFF00009F, 0xFF000000, 0xFF00009F}));
}

TEST(ImgScale, HalvingAtSharpnessZeroAveragesInnerPixels) {
    std::vector<unsigned> source(16);
    for (unsigned i = 0; i < 16; ++i)
        source[i] = 0xFF000000 | (i * 16) << 16 | (i * 8) << 8 | (255 - i * 4);
    const std::vector<unsigned> dest = Scale(source, {4, 4}, {2, 2}, 0.0f);
    for (unsigned i = 0; i < 2; ++i) {
        for (unsigned j = 0; j < 2; ++j) {
            const unsigned k = 8 * i + 2 * j;  // top-left inner pixel: indices k, k+1, k+4, k+5
            // The four indices add up to 4k + 10: for k = 10 they are 10, 11, 14 and 15, sum 50.
            // Their mean gives red 50 * 16 / 4 = 200 and blue 255 - 50 = 205, with no remainder to
            // round.
            const unsigned sum = 4 * k + 10;
            const unsigned expected = 0xFF000000 | (sum * 16 / 4) << 16 | (sum * 8 / 4) << 8 | (255 - sum);
            EXPECT_EQ(dest[2 * i + j], expected) << i << ", " << j;
        }
    }
}

TEST(ImgScale, ColourIsAlphaWeighted) {
    // One opaque red pixel among transparent black ones keeps its red; alpha falls.
    std::vector<unsigned> source(16, 0);
    source[0] = 0xFFFF0000;
    const std::vector<unsigned> dest = Scale(source, {4, 4}, {2, 2}, 0.0f);
    // Alpha is 255 / 4 = 63.75, rounded to 0x40. A plain average would darken red in the same way.
    EXPECT_EQ(dest[0], 0x40FF0000u);
    EXPECT_EQ(dest[1], 0u);
}

TEST(ImgScale, GeneralPathWrapsByUnsignedModulo) {
    // 3 -> 2 samples at 0.25 and 1.75; column -1 is (2^32 - 1) mod 3 = 0.
    // Sharpness 1 weights at 0.25: -0.140625, 0.890625, 0.296875, -0.046875.
    EXPECT_EQ(Scale(BlueColumns({0, 90, 180}, 3), {3, 3}, {2, 2}, 1.0f),
              (std::vector<unsigned>{0xFF000012, 0xFF0000BB, 0xFF000012, 0xFF0000BB}));
}
