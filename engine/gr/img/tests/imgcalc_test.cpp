/*
 * Checks the arithmetic of mip chains: how many levels a size has, how large each level is and how
 * many bytes it takes. Most tests walk a chain from level 0, with the count deciding how far the
 * size checks go. The death tests expect misuse to end the process with code 1 and a message
 * quoting the failed condition.
 */
#include "engine/gr/img/imgcalc.h"

#include <gtest/gtest.h>

// The larger side decides: its bit length, plus one when the bit below the top one is set. So 5
// (binary 101) has 3 levels, 6 (110) has 4, and 0xC0000000 has 33.
TEST(ImgCalc, LevelCount) {
    const struct {
        unsigned x, y, levels;
    } cases[] = {
        {1, 1, 1},           {2, 2, 2},          {3, 1, 3},  // 3, 1, 1
        {4, 1, 3},           {5, 5, 3},          {5, 1, 3},  // 5, 2, 1
        {6, 6, 4},           {7, 7, 4},          {12, 12, 5},
        {256, 16, 9},        {16, 256, 9},       {0x80000000u, 1, 32},
        {1, 0xC0000000u, 33}, {0xFFFFFFFFu, 1, 33},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImgCalcLevelCount(Coord2u(c.x, c.y)), c.levels) << c.x << " x " << c.y;
}

// Each level shifts the side right and stops at 1: 6, 3, 1, then 6 >> 3 = 0 raised to 1. Level 32
// needs its own handling, as C++ does not define shifting a 32-bit value by 32.
TEST(ImgCalc, LevelDimsOfRoundedUpChain) {
    const unsigned expected[] = {6, 3, 1, 1};
    for (unsigned level = 0; level < 4; ++level) {
        const Coord2u dims = ImgCalcLevelDims(Coord2u(6, 6), level);
        EXPECT_EQ(dims.x, expected[level]);
        EXPECT_EQ(dims.y, expected[level]);
    }
    // The last level of a full 32-bit chain, and one past any shift.
    EXPECT_EQ(ImgCalcLevelDims(Coord2u(0xFFFFFFFFu, 1), 32).x, 1u);
    EXPECT_EQ(ImgCalcLevelDims(Coord2u(0xFFFFFFFFu, 1), 31).x, 1u);
    EXPECT_EQ(ImgCalcLevelDims(Coord2u(0xFFFFFFFFu, 1), 30).x, 3u);
}

TEST(ImgCalc, LevelSizes) {
    const struct {
        EGrFormat format;
        unsigned x, y;
        // The longest chain here has 5 levels, so at least one zero-filled entry ends each row.
        unsigned sizes[6];  // level 0 on, up to the full count
    } cases[] = {
        {GR_FORMAT_DXT1, 1, 1, {8}},
        {GR_FORMAT_DXT5, 2, 2, {16, 16}},
        {GR_FORMAT_DXT5, 8, 8, {64, 16, 16, 16}},
        {GR_FORMAT_DXT1, 16, 8, {64, 16, 8, 8, 8}},
        {GR_FORMAT_DXTA, 5, 5, {32, 8, 8}},
        {GR_FORMAT_ARGB8888, 3, 3, {36, 4, 4}},
        {GR_FORMAT_ARGB8888, 4, 4, {64, 16, 4}},
        {GR_FORMAT_RGB888, 3, 3, {27, 3, 3}},
        {GR_FORMAT_RGB565, 6, 6, {72, 18, 2, 2}},
        {GR_FORMAT_P8, 5, 3, {15, 2, 1}},
        {GR_FORMAT_R32F, 1, 2, {8, 4}},
    };
    for (const auto& c : cases) {
        const Coord2u dims(c.x, c.y);
        const unsigned levels = ImgCalcLevelCount(dims);
        for (unsigned level = 0; level < levels; ++level) {
            EXPECT_EQ(ImgCalcFormatLevelSize(c.format, dims, level), c.sizes[level])
                << ImgFmtGetBitCount(c.format) << " bits " << c.x << " x " << c.y << " level " << level;
        }
        EXPECT_EQ(c.sizes[levels], 0u) << "table has more levels than " << c.x << " x " << c.y;
    }
}

TEST(ImgCalc, LevelSizeBeyondThirtyTwoBits) {
    // A side near 2^32 rounds up to a whole block instead of wrapping to 0.
    EXPECT_EQ(ImgCalcLevelSize64(4, Coord2u(4, 4), Coord2u(0xFFFFFFFDu, 4), 0), 0x200000000ull);
    EXPECT_EQ(ImgCalcLevelSize64(32, Coord2u(1, 1), Coord2u(65536, 65536), 0), 0x400000000ull);
    EXPECT_EQ(ImgCalcLevelSize64(32, Coord2u(1, 1), Coord2u(65536, 65536), 1), 0x100000000ull);
    EXPECT_EQ(ImgCalcLevelSize(32, Coord2u(1, 1), Coord2u(65536, 65536), 2), 0x40000000u);
    // 2^64 texels: no 64-bit answer.
    EXPECT_EQ(ImgCalcLevelSize64(4, Coord2u(4, 4), Coord2u(0xFFFFFFFFu, 0xFFFFFFFFu), 0), UINT64_MAX);
    // The texel count still fits in 64 bits, but four bytes for each does not, so the result
    // saturates.
    EXPECT_EQ(ImgCalcLevelSize64(32, Coord2u(1, 1), Coord2u(0xFFFFFFFFu, 0xFFFFFFFFu), 0), UINT64_MAX);
}

TEST(ImgCalcDeath, Misuse) {
    EXPECT_EXIT(ImgCalcLevelCount(Coord2u(0, 1)), testing::ExitedWithCode(1), "dims.x");
    EXPECT_EXIT(ImgCalcLevelCount(Coord2u(1, 0)), testing::ExitedWithCode(1), "dims.y");
    EXPECT_EXIT(ImgCalcLevelSize(8, Coord2u(3, 1), Coord2u(4, 4), 0), testing::ExitedWithCode(1),
                "MathIsPow2\\(multiple\\)");
    // Level 1 is 32768 x 32768 x 4 = 2^32 bytes, one more than the 32-bit result can hold.
    EXPECT_EXIT(ImgCalcLevelSize(32, Coord2u(1, 1), Coord2u(65536, 65536), 1), testing::ExitedWithCode(1),
                "bytes <= UINT32_MAX");
}
