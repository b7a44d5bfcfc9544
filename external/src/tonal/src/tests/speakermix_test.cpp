/*
 * Checks SpeakerMixMatrix, which turns up to eight speaker levels into gains with a row per output
 * and a column per input. Build makes the call and returns the gains with the reported counts, and
 * the tests compare them across modes, input counts and mask kinds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "external/src/tonal/src/tonal_speakermix.h"

namespace {

using namespace tonal;

struct Matrix {
    std::vector<float> values;
    int32_t rows = 0;
    int32_t columns = 0;
    // Rows are packed by the reported column count, not by a fixed stride of 16.
    float at(int32_t row, int32_t column) const { return values[size_t(row * columns + column)]; }
};

Matrix Build(std::initializer_list<float> levels, int32_t mode, int32_t inputs, int32_t kind = SPEAKER_MASK_PLAIN) {
    float v[8] = {};
    int32_t i = 0;
    for (float level : levels)
        v[i++] = level;
    Matrix m;
    // Room for 8 rows of 16 inputs; the -1 fill reveals whether anything was written.
    m.values.assign(8 * 16, -1.0f);
    EXPECT_EQ(SpeakerMixMatrix(v, mode, inputs, kind, m.values.data(), &m.rows, &m.columns), RESULT_OK);
    return m;
}

TEST(SpeakerMix, StereoFromOneInput) {
    Matrix m = Build({0.6f, 0.8f}, 2, 1);
    ASSERT_EQ(m.rows, 2);
    ASSERT_EQ(m.columns, 1);
    EXPECT_FLOAT_EQ(m.at(0, 0), 0.6f);
    EXPECT_FLOAT_EQ(m.at(1, 0), 0.8f);

    // The centre alone is heard equally on both sides.
    m = Build({0, 0, 1}, 2, 1);
    // About 0.707 a side, whose squares add up to the centre's full power.
    EXPECT_FLOAT_EQ(m.at(0, 0), std::sqrt(0.5f));
    EXPECT_FLOAT_EQ(m.at(1, 0), std::sqrt(0.5f));
}

TEST(SpeakerMix, StereoInputsKeepTheirSides) {
    Matrix m = Build({0.5f, 1}, 2, 2);
    ASSERT_EQ(m.columns, 2);
    EXPECT_FLOAT_EQ(m.at(0, 0), 0.5f);
    EXPECT_FLOAT_EQ(m.at(0, 1), 0.0f);
    EXPECT_FLOAT_EQ(m.at(1, 0), 0.0f);
    EXPECT_FLOAT_EQ(m.at(1, 1), 1.0f);
}

TEST(SpeakerMix, SevenPointOneSpreadsTheSidesOfSixInputs) {
    Matrix m = Build({1, 1, 1, 1, 1, 1, 0, 1}, 6, 6);
    ASSERT_EQ(m.rows, 8);
    for (int32_t c = 0; c < 6; ++c) {
        EXPECT_FLOAT_EQ(m.at(6, c), 0.0f) << c;
        // Level 7 is one and reaches row 7 as half of inputs 1 and 5; level 6 is zero, so row 6
        // stays silent.
        EXPECT_FLOAT_EQ(m.at(7, c), c == 1 || c == 5 ? 0.5f : 0.0f) << c;
    }
}

TEST(SpeakerMix, LayoutsWithoutATableGiveNoMatrix) {
    // Mode, then input count. Build still expects RESULT_OK here, so zero columns is what tells a
    // caller there is no matrix.
    const int32_t cases[][2] = {{5, 3}, {2, 5}, {7, 8}, {0, 1}, {1, 3}};
    for (const auto& c : cases) {
        Matrix m = Build({1, 1, 1, 1, 1, 1, 1, 1}, c[0], c[1]);
        EXPECT_EQ(m.columns, 0) << c[0] << " " << c[1];
        EXPECT_EQ(m.values[0], -1.0f);  // nothing written
    }
}

TEST(SpeakerMix, CentreMaskPutsEveryInputOnTheCentre) {
    Matrix m = Build({0.1f, 0.2f, 0.7f}, 5, 3, SPEAKER_MASK_CENTRE);
    ASSERT_EQ(m.rows, 6);
    ASSERT_EQ(m.columns, 3);
    for (int32_t r = 0; r < 6; ++r)
        for (int32_t c = 0; c < 3; ++c)
            EXPECT_FLOAT_EQ(m.at(r, c), r == SPEAKER_C ? 0.7f : 0.0f) << r << " " << c;
}

TEST(SpeakerMix, PairsAlternateLeftAndRight) {
    Matrix m = Build({0.25f, 0.75f}, 5, 10);
    ASSERT_EQ(m.columns, 10);
    for (int32_t c = 0; c < 10; ++c) {
        EXPECT_FLOAT_EQ(m.at(0, c), c % 2 ? 0.0f : 0.25f);
        EXPECT_FLOAT_EQ(m.at(1, c), c % 2 ? 0.75f : 0.0f);
    }
}

TEST(SpeakerMix, QuadAndMatrixSurround) {
    Matrix quad = Build({0.5f, 0.5f, 0.25f, 0, 1, 0}, 3, 1);
    ASSERT_EQ(quad.rows, 4);
    // The centre is added unscaled, unlike in stereo: 0.5 + 0.25 = 0.75.
    EXPECT_FLOAT_EQ(quad.at(0, 0), 0.75f);
    EXPECT_FLOAT_EQ(quad.at(1, 0), 0.75f);
    EXPECT_FLOAT_EQ(quad.at(2, 0), 1.0f);
    EXPECT_FLOAT_EQ(quad.at(3, 0), 0.0f);

    Matrix prologic = Build({0, 0, 0, 0, 1, 0}, 7, 1);
    ASSERT_EQ(prologic.rows, 2);
    // Level 4 alone reaches the two outputs with opposite signs, so gains can be negative.
    EXPECT_FLOAT_EQ(prologic.at(0, 0), -0.872f);
    EXPECT_FLOAT_EQ(prologic.at(1, 0), 0.49f);
}

}  // namespace
