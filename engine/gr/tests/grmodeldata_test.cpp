// The model data beside each model: world matrices checked and replaced,
// texture-transform sets, sorted submodel constants and the forms the
// back-end reads, on worked numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "engine/gr/grdevicei.h"
#include "engine/gr/grmodeli.h"
#include "engine/gr/grmodeltest.h"

namespace {

const float NaN = std::numeric_limits<float>::quiet_NaN();
const float INF = std::numeric_limits<float>::infinity();

// Fills the three rows of four in order, so values 1, 5 and 9 of the list start the rows and 4, 8
// and 12 are the translation. The list must hold twelve values: the iterator is not checked
// against its end.
GrMatrix ModelRows(std::initializer_list<float> values, uint32_t flags = 0) {
    GrMatrix m;
    auto it = values.begin();
    for (auto& row : m.m)
        for (float& v : row)
            v = *it++;
    m.flags = flags;
    return m;
}

GrMatrix Identity() {
    GrMatrix m;
    GrMatrixIdentity(&m);
    return m;
}

// The rows are compared as bytes, so 0 and -0 count as different and no rounding is forgiven. The
// flags need a check of their own because they are not part of the twelve floats.
void ExpectEqual(const GrMatrix& actual, const GrMatrix& expected) {
    EXPECT_EQ(0, memcmp(actual.m, expected.m, sizeof(actual.m)));
    EXPECT_EQ(actual.flags, expected.flags);
}

// Empties the queue, so a second call returns just the lines logged since the first. Each line is
// prefixed with its severity, and wide characters are narrowed one by one, which keeps plain ASCII
// text intact.
std::vector<std::string> ReadLog(LogQueue* log) {
    std::vector<std::string> lines;
    int severity;
    while (const wchar_t* text = LogQueueGet(log, &severity)) {
        std::string line(text, text + wcslen(text));
        lines.push_back(std::to_string(severity) + " " + line);
    }
    return lines;
}

class WorldCheck : public testing::Test {
protected:
    // The count of reported matrices outlives a test. Without the reset, the seven bad matrices of
    // one test would leave a single report for the test that expects eight.
    void SetUp() override { IGrModelTestResetBadTransforms(); }
};

TEST_F(WorldCheck, GoodMatricesAreKeptAsTheyAre) {
    // Scale 2, a turn and a translation just under the limit.
    const GrMatrix cases[] = {
        ModelRows({2, 0, 0, 999999, 0, 2, 0, -999999, 0, 0, 2, 0}, GR_MATRIX_SCALE),
        ModelRows({0, -1, 0, 5, 1, 0, 0, 6, 0, 0, 1, 7}, GR_MATRIX_ROTATE),
        Identity(),
    };
    // The queue is created before the checks so that it would catch a message from them; an
    // accepted matrix must log nothing.
    LogQueue* log = LogQueueCreate(0);
    for (const GrMatrix& c : cases) {
        GrMatrix m = c;
        EXPECT_TRUE(IGrModelCheckWorld(&m, 3, 0x42));
        // Compares the flags as well, so an accepted matrix keeps its scale or rotate flag.
        ExpectEqual(m, c);
    }
    EXPECT_TRUE(ReadLog(log).empty());
    LogQueueDestroy(log);
}

TEST_F(WorldCheck, BadMatricesBecomeTheIdentity) {
    // NaN anywhere in the linear part or the translation is bad too, not only
    // infinities and far translations.
    const struct {
        const char* name;
        GrMatrix m;
    } cases[] = {
        {"translation 1e6", ModelRows({1, 0, 0, 1e6f, 0, 1, 0, 0, 0, 0, 1, 0})},
        {"translation -1e6", ModelRows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -1e6f})},
        {"infinite scale", ModelRows({INF, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}, GR_MATRIX_SCALE)},
        {"row overflows", ModelRows({1e20f, 1e20f, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}, GR_MATRIX_ROTATE)},
        {"NaN linear", ModelRows({1, 0, 0, 0, 0, NaN, 0, 0, 0, 0, 1, 0})},
        {"NaN translation", ModelRows({1, 0, 0, 0, 0, 1, 0, NaN, 0, 0, 1, 0})},
        {"infinite translation", ModelRows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -INF})},
    };
    // In the overflow case both entries are finite, but 1e20 squared is 1e40, beyond the float
    // limit of about 3.4e38, so the squared length turns infinite.
    for (const auto& c : cases) {
        GrMatrix m = c.m;
        EXPECT_FALSE(IGrModelCheckWorld(&m, 0, 0)) << c.name;
        // Several cases come in with flags set. The replacement must drop them too, or an identity
        // would still be marked as scaled or rotated.
        ExpectEqual(m, Identity());
        EXPECT_EQ(m.flags, 0u) << c.name;
    }
}

TEST_F(WorldCheck, TheFirstEightAreLoggedWithIndexTagAndRows) {
    LogQueue* log = LogQueueCreate(0);
    GrMatrix m = ModelRows({2, 0, 0, 1e6f, 0, 1, 0, 2, 0, 0, 3, 0.5f}, GR_MATRIX_SCALE | GR_MATRIX_NON_UNIFORM_SCALE);
    EXPECT_FALSE(IGrModelCheckWorld(&m, 5, 0xAB));
    // A report is four lines: index, tag in hex and the squared scales (2 * 2 = 4, 1, 3 * 3 = 9),
    // then the three rows as they were before the replacement. The leading 2 is the severity put
    // there by ReadLog.
    const std::vector<std::string> expected = {
        "2 Bad transform (index 5) set on model 0xab. (4.000000, 1.000000, 9.000000)",
        "2 (2.000000, 0.000000, 0.000000, 1000000.000000)",
        "2 (0.000000, 1.000000, 0.000000, 2.000000)",
        "2 (0.000000, 0.000000, 3.000000, 0.500000)",
    };
    EXPECT_EQ(ReadLog(log), expected);
    // Starts at 1 because the matrix above used the first of the eight reports. Its lines have
    // been read already, which leaves 7 * 4 = 28 lines here.
    for (unsigned i = 1; i < 8; ++i) {
        m = ModelRows({1, 0, 0, 1e7f, 0, 1, 0, 0, 0, 0, 1, 0});
        IGrModelCheckWorld(&m, (int)i, 1);
    }
    EXPECT_EQ(ReadLog(log).size(), 7u * 4);
    // The ninth is replaced all the same, silently.
    m = ModelRows({1, 0, 0, 1e7f, 0, 1, 0, 0, 0, 0, 1, 0});
    EXPECT_FALSE(IGrModelCheckWorld(&m, 9, 1));
    ExpectEqual(m, Identity());
    EXPECT_TRUE(ReadLog(log).empty());
    LogQueueDestroy(log);
}

TEST(ModelDataDeathTest, MisuseIsFatal) {
    // The values are those of the identity; the shear flag alone makes the check fatal.
    GrMatrix sheared = ModelRows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}, GR_MATRIX_SHEAR);
    EXPECT_DEATH(IGrModelCheckWorld(&sheared, 0, 0), "");
    // Valid passes run from 0 to GR_MODEL_PASSES - 1 and come back unchanged; the count itself is
    // the first value refused.
    EXPECT_EQ(IGrModelCheckRenderPass(0), 0u);
    EXPECT_EQ(IGrModelCheckRenderPass(GR_MODEL_PASSES - 1), GR_MODEL_PASSES - 1);
    EXPECT_DEATH(IGrModelCheckRenderPass(GR_MODEL_PASSES), "");
    TArray<GrMatrix> transforms;
    IGrModelSizeTexTransforms(&transforms, 2);
    // Two transforms allow the indices 0 and 1, so entry 2 is the first one past the end.
    const int32_t entries[] = {2};
    float bump[1][4];
    EXPECT_DEATH(IGrModelBumpMatrices(transforms, 1, entries, bump), "");
}

TEST(ModelTexTransforms, SizedEntriesAreIdentityAndStoredOnesGrowZeroFilled) {
    TArray<GrMatrix> transforms(4);
    // Entries added by sizing become identities, unlike those added by storing past the end below.
    IGrModelSizeTexTransforms(&transforms, 2);
    ASSERT_EQ(transforms.Count(), 2u);
    ExpectEqual(transforms[0], Identity());
    ExpectEqual(transforms[1], Identity());

    const GrMatrix shift = ModelRows({1, 0, 0, 0.25f, 0, 1, 0, 0.5f, 0, 0, 1, 0});
    // Storing at index 4 grows the set from two entries to five. The gap at 2 and 3 is filled with
    // zeros, flags included, and not with identities.
    IGrModelStoreTexTransform(&transforms, 4, shift);
    ASSERT_EQ(transforms.Count(), 5u);
    ExpectEqual(transforms[1], Identity());
    ExpectEqual(transforms[2], GrMatrix{});
    ExpectEqual(transforms[3], GrMatrix{});
    ExpectEqual(transforms[4], shift);

    // Sizing never shrinks what was set.
    IGrModelSizeTexTransforms(&transforms, 6);
    ExpectEqual(transforms[4], shift);
    // Growing from five to six touches the new entry alone.
    ExpectEqual(transforms[5], Identity());
}

TEST(ModelConstants, SortedByIdWithTheLastValueOfEach) {
    GrModelConstants constants(GR_MODEL_CONSTANT_STEP);
    const float a[4] = {1, 2, 3, 4}, b[4] = {5, 6, 7, 8}, c[4] = {9, 10, 11, 12};
    // The ids arrive as 30, 10, 20, 10 and must end up as 10, 20, 30. The second 10 replaces the
    // value of the first in place, so the count is three and the value is c, not b.
    IGrModelSetConstant(&constants, 30, a);
    IGrModelSetConstant(&constants, 10, b);
    IGrModelSetConstant(&constants, 20, a);
    IGrModelSetConstant(&constants, 10, c);
    ASSERT_EQ(constants.Count(), 3u);
    EXPECT_EQ(constants[0].id, 10u);
    EXPECT_EQ(constants[1].id, 20u);
    EXPECT_EQ(constants[2].id, 30u);
    EXPECT_EQ(0, memcmp(constants[0].value, c, sizeof(c)));
    EXPECT_EQ(0, memcmp(constants[1].value, a, sizeof(a)));
}

TEST(ModelBackEndForms, DepthRowsFollowTheLocalPosition) {
    const float r[4] = {0.5f, 0.25f, 2, 3};
    const GrMatrix groups[] = {
        ModelRows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}),
        Identity(),
    };
    float out[2][4];
    // The result is the depth row multiplied by each group's matrix, so a back-end can take the
    // depth straight from a local position. For group 0 the first entry is 0.5 * 1 + 0.25 * 5 + 2
    // * 9 = 19.75 and the last is 2 + 2 + 24 + 3 = 31. The identity gives r back.
    IGrModelDepthRows(r, 2, groups, out);
    // (r0..r2) . column j, and . translation + r3.
    const float expected[2][4] = {{0.5f + 1.25f + 18, 1 + 1.5f + 20, 1.5f + 1.75f + 22, 2 + 2 + 24 + 3},
                                  {0.5f, 0.25f, 2, 3}};
    for (unsigned g = 0; g < 2; ++g)
        for (unsigned j = 0; j < 4; ++j)
            EXPECT_FLOAT_EQ(out[g][j], expected[g][j]) << g << "," << j;
    // And it agrees with the depth of a transformed point.
    const float p[3] = {0.5f, -1, 2};
    // The long way round: p goes to (8.5, 18.5, 28.5) in the world, whose depth is 4.25 + 4.625 +
    // 57 + 3 = 68.875. The combined row gives the same, 9.875 - 22.5 + 50.5 + 31.
    float world[3];
    for (unsigned i = 0; i < 3; ++i)
        world[i] = groups[0].m[i][0] * p[0] + groups[0].m[i][1] * p[1] + groups[0].m[i][2] * p[2] + groups[0].m[i][3];
    EXPECT_FLOAT_EQ(out[0][0] * p[0] + out[0][1] * p[1] + out[0][2] * p[2] + out[0][3],
                    r[0] * world[0] + r[1] * world[1] + r[2] * world[2] + r[3]);
}

TEST(ModelBackEndForms, RowsBumpAndTexCoordMatrices) {
    TArray<GrMatrix> transforms;
    transforms.SetCount(2);
    transforms[0] = ModelRows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    transforms[1] = ModelRows({-1, -2, -3, -4, -5, -6, -7, -8, -9, -10, -11, -12});

    float rows[1][12];
    // The packed form is the twelve floats row by row, without the flags.
    IGrModelRows(1, transforms.Ptr(), rows);
    for (unsigned i = 0; i < 12; ++i)
        EXPECT_EQ(rows[0][i], (float)(i + 1));

    // -1 skips; only the low 8 bits index.
    const int32_t entries[] = {1, -1, 0x300};
    // The sevens mark the skipped slot: they must still be there afterwards, which shows that
    // skipping writes nothing.
    float bump[3][4] = {{}, {7, 7, 7, 7}, {}};
    IGrModelBumpMatrices(transforms, 3, entries, bump);
    // A bump matrix is the upper left 2x2 part read down the columns: m00, m10, m01, m11, which is
    // 1, 5, 2, 6 for transform 0.
    const float bumpExpected[3][4] = {{-1, -5, -2, -6}, {7, 7, 7, 7}, {1, 5, 2, 6}};
    EXPECT_EQ(0, memcmp(bump, bumpExpected, sizeof(bump)));

    // One flag per entry. The first asks for the three-dimensional form, the third for the
    // two-dimensional one; the second belongs to the skipped entry.
    const uint8_t threeD[] = {1, 0, 0};
    float tex[3][16] = {{}, {7}, {}};
    IGrModelTexCoordMatrices(transforms, 3, entries, threeD, tex);
    // The 3D form is the whole matrix transposed, with the translation in the last row. The 2D
    // form leaves out the third coordinate and moves the translation up to the third row: 4, 8, 1
    // for transform 0.
    const float texExpected[3][16] = {
        {-1, -5, -9, 0, -2, -6, -10, 0, -3, -7, -11, 0, -4, -8, -12, 1},
        {7},
        {1, 5, 0, 0, 2, 6, 0, 0, 4, 8, 1, 0, 0, 0, 0, 1},
    };
    EXPECT_EQ(0, memcmp(tex, texExpected, sizeof(tex)));
}

}  // namespace
