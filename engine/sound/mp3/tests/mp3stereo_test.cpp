// Stereo processing with known answers: mid/side, the intensity positions of
// MPEG-1 and of the lower rates, the intensity bound, and the reordering of
// each channel by its own block type.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/sound/mp3/mp3int.h"
#include "engine/sound/mp3/mp3tables.h"

namespace {

// Where bitstream line i of a long block goes: value i % 18 of subband i / 18.
unsigned Long(unsigned i) {
    return i % 18 * 32 + i / 18;
}

class Mp3StereoTest : public testing::Test {
protected:
    void SetUp() override {
        memset(&mp_, 0, sizeof(mp_));
        mp_.header.id = 1;  // 44.1 kHz
        mp_.header.mode = 1;
        mp_.channels = 2;
        memset(in_, 0, sizeof(in_));
    }
    void Run() { Mp3Stereo(&mp_, 0, in_, out_); }
    const Mp3Bands& Bands() const { return MP3_BANDS[Mp3BandRow(&mp_)]; }
    // Channel 0's value x0 in every line of long band b; returns its first line.
    unsigned FillBand(int b, float x0) {
        for (unsigned i = Bands().longStart[b]; i < Bands().longStart[b + 1]; ++i)
            in_[0][i] = x0;
        return Bands().longStart[b];
    }
    Mp3Decoder mp_;
    float in_[2][MP3_LINES];
    float out_[2][MP3_LINES];
};

}  // namespace

TEST_F(Mp3StereoTest, MidSide) {
    mp_.header.modeExtension = 2;
    in_[0][10] = 1;
    in_[1][10] = 1;
    in_[0][11] = 3;
    in_[1][11] = -1;
    Run();
    EXPECT_FLOAT_EQ(out_[0][Long(10)], 1.4142135f);
    EXPECT_EQ(out_[1][Long(10)], 0.0f);
    EXPECT_FLOAT_EQ(out_[0][Long(11)], 2 * 0.70710677f);
    EXPECT_FLOAT_EQ(out_[1][Long(11)], 4 * 0.70710677f);
}

// The right channel all zero: every long band is an intensity band, band 21
// with band 20's position; position 7 is none.
TEST_F(Mp3StereoTest, Mpeg1IntensityPositions) {
    mp_.header.modeExtension = 1;
    int32_t* positions = mp_.scalefac[0][1];
    const int set[] = {0, 6, 3, 7};
    for (int b = 0; b < 21; ++b)
        positions[b] = b < 4 ? set[b] : 1;
    for (int b = 0; b < 22; ++b)
        FillBand(b, 8.0f);
    Run();
    const struct {
        int band;
        float left, right;
    } cases[] = {
        {0, 0, 8},          // position 0: all right
        {1, 8, 0},          // position 6: all left
        {2, 4, 4},          // position 3: halves
        {3, 8, 0},          // position 7: not intensity (no mid/side here): left and right as they are
        {20, 8 * 0.21132487f, 8 * 0.78867513f},  // position 1: tan(pi / 12) / (1 + tan(pi / 12))
        {21, 8 * 0.21132487f, 8 * 0.78867513f},  // band 20's
    };
    for (const auto& c : cases) {
        for (unsigned i = Bands().longStart[c.band]; i < Bands().longStart[c.band + 1]; ++i) {
            ASSERT_NEAR(out_[0][Long(i)], c.left, 1e-5) << c.band << " " << i;
            ASSERT_NEAR(out_[1][Long(i)], c.right, 1e-5) << c.band << " " << i;
        }
    }
}

// Intensity bands begin with the band after the one holding the right
// channel's last nonzero line; below, mid/side.
TEST_F(Mp3StereoTest, TheIntensityBound) {
    mp_.header.modeExtension = 3;
    for (int b = 0; b < 22; ++b)
        FillBand(b, 2.0f);
    in_[1][50] = 1.0f;  // band 9 (lines 44-51)
    Run();
    for (unsigned i = 0; i < 52; ++i) {
        ASSERT_FLOAT_EQ(out_[0][Long(i)], (2.0f + in_[1][i]) * 0.70710677f) << i;
        ASSERT_FLOAT_EQ(out_[1][Long(i)], (2.0f - in_[1][i]) * 0.70710677f) << i;
    }
    // Position 0 from band 10 on.
    for (unsigned i = 52; i < MP3_LINES; ++i) {
        ASSERT_EQ(out_[0][Long(i)], 0.0f) << i;
        ASSERT_EQ(out_[1][Long(i)], 2.0f) << i;
    }
}

// The lower rates with intensity scale 1: odd positions lower the left
// channel, even ones the right; a position equal to the band's limit is none.
TEST_F(Mp3StereoTest, LowerRateIntensityPositions) {
    mp_.header.id = 0;
    mp_.header.modeExtension = 1;
    mp_.intensityScale = 1;
    int32_t* positions = mp_.scalefac[0][1];
    const int set[] = {1, 2, 7, 0, 5};
    for (int b = 0; b < 21; ++b) {
        positions[b] = b < 5 ? set[b] : 4;
        mp_.intensityLimit[b] = 7;
    }
    for (int b = 0; b < 22; ++b)
        FillBand(b, 1.0f);
    Run();
    const struct {
        int band;
        float left, right;
    } cases[] = {
        {0, 0.70710677f, 1}, {1, 1, 0.70710677f}, {2, 1, 0}, {3, 1, 1}, {4, 0.35355338f, 1}, {20, 1, 0.5f},
    };
    for (const auto& c : cases) {
        const unsigned i = Bands().longStart[c.band];
        EXPECT_FLOAT_EQ(out_[0][Long(i)], c.left) << c.band;
        EXPECT_FLOAT_EQ(out_[1][Long(i)], c.right) << c.band;
    }
    float left, right;
    Mp3LsfIntensityFactors(2, 0.8408964f, &left, &right);
    EXPECT_FLOAT_EQ(left, 1);
    EXPECT_FLOAT_EQ(right, 0.8408964f);
    Mp3LsfIntensityFactors(31, 0.70710677f, &left, &right);
    EXPECT_NEAR(left, std::pow(0.70710678, 16), 1e-8);
    EXPECT_FLOAT_EQ(right, 1);
}

// Each channel is put in order by its own block type: a mixed block keeps
// its first 36 lines in the long order, a short block's line 36 (window 0 of
// band 3, frequency 12) becomes value 0 of subband 2, line 575 (the last of
// window 2) value 17 of subband 31.
TEST_F(Mp3StereoTest, EachChannelInTheOrderOfItsBlock) {
    mp_.header.mode = 0;
    Mp3Granule& mixed = mp_.granule[0][0];
    mixed.windowSwitching = 1;
    mixed.blockType = 2;
    mixed.mixedBlock = 1;
    for (unsigned i = 0; i < MP3_LINES; ++i)
        in_[0][i] = in_[1][i] = (float)i;
    Run();
    for (unsigned i = 0; i < 36; ++i)
        EXPECT_EQ(out_[0][Long(i)], (float)i) << i;
    EXPECT_EQ(out_[0][2], 36.0f);
    EXPECT_EQ(out_[0][17 * 32 + 31], 575.0f);
    EXPECT_EQ(out_[0][6 * 32 + 2], 40.0f);  // window 1 of band 3
    for (unsigned i = 0; i < MP3_LINES; ++i)
        ASSERT_EQ(out_[1][Long(i)], (float)i) << i;

    mp_.channels = 1;
    mixed.mixedBlock = 0;
    Run();
    EXPECT_EQ(out_[0][0], 0.0f);
    EXPECT_EQ(out_[0][6 * 32], 4.0f);  // window 1 of band 0
    EXPECT_EQ(out_[0][2], 36.0f);
}

// The subbands a granule transforms: those holding decoded lines and the one
// after them, into which alias reduction carries; all with a short block.
TEST_F(Mp3StereoTest, SubbandLimit) {
    const struct {
        int lines0, lines1;
        bool shortBlock;
        int limit;
    } cases[] = {{0, 0, false, 1},   {1, 0, false, 2},    {18, 0, false, 2},  {19, 0, false, 3},
                 {0, 36, false, 3},  {576, 0, false, 32}, {558, 2, false, 32}, {557, 0, false, 32},
                 {540, 0, false, 31}, {0, 0, true, 32}};
    for (const auto& c : cases) {
        mp_.decodedLines[0] = c.lines0;
        mp_.decodedLines[1] = c.lines1;
        mp_.granule[0][1].windowSwitching = c.shortBlock;
        mp_.granule[0][1].blockType = c.shortBlock ? 2 : 0;
        EXPECT_EQ(Mp3SubbandLimit(&mp_, 0), c.limit) << c.lines0 << " " << c.lines1 << " " << c.shortBlock;
    }
}
