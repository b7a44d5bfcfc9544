// The combiner: slot maps and programs for the group layouts that matter,
// and the group matrices the programs produce.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "base/rtl/log.h"

#include "engine/gr/grcombiner.h"

namespace {

// Closes each list of a program, and is also what IGrCombinerRun returns when it meets no bad
// record.
const uint32_t END = GR_COMBINER_END;

// One submodel's groups. counts holds the number of transforms in each group, indexes the
// transforms of all groups one after another, and range the number of transforms. {2, 1}, {0, 1,
// 1}, 2 therefore means the groups {0, 1} and {1} over transforms 0 and 1.
struct Geometry {
    std::vector<uint32_t> counts;
    std::vector<uint32_t> indexes;
    unsigned range;
    // The result points into the two vectors, so this object must outlive it and the vectors must
    // not change meanwhile.
    GrCombinerGeometry Get() const { return {(unsigned)counts.size(), range, counts.data(), indexes.data()}; }
};

void Compile(GrCombiner* combiner, const std::vector<Geometry>& geometry) {
    std::vector<GrCombinerGeometry> list;
    for (const Geometry& g : geometry)
        list.push_back(g.Get());
    IGrCombinerCompile(combiner, (unsigned)list.size(), list.data());
}

std::vector<uint32_t> Words(const TArray<uint32_t>& a) {
    return std::vector<uint32_t>(a.Ptr(), a.Ptr() + a.Count());
}

// The offset goes into the last column of row 0. Flags are stored as given and are not derived
// from the elements.
GrMatrix Translation(float x, uint32_t flags = 0) {
    GrMatrix m;
    GrMatrixIdentity(&m);
    m.m[0][3] = x;
    m.flags = flags;
    return m;
}

// A program is four lists, for groups of four, three, two and one, each closed by END. A record is
// the target slot and then its source slots. In the last case 1, 0, 3, 2, 1 averages four slots
// into slot 1, and 0, 0, 3, 2 then averages three into slot 0. The order matters: the quad must
// read slot 0 before the triple overwrites it.
TEST(Combiner, CompiledMapsAndPrograms) {
    const struct {
        const char* name;
        std::vector<Geometry> geometry;
        std::vector<uint32_t> map;
        unsigned slots;
        std::vector<uint32_t> program;
    } cases[] = {
        {"one group of transform 0", {{{1}, {0}, 1}}, {0}, 1, {END, END, END, END}},
        // Transform 1 lives in its single group directly, transform 0 in the pair's slot.
        {"groups {0, 1} and {1}", {{{2, 1}, {0, 1, 1}, 2}}, {0, 1}, 2, {END, END, 0, 0, 1, END, END}},
        // The higher group holds transform 5; the lower one copies it. The
        // unused transforms 0-4 get slots of their own above the groups.
        {"two groups of transform 5",
         {{{1, 1}, {5, 5}, 6}},
         {6, 5, 4, 3, 2, 1},
         7,
         {END, END, END, 0, 1, END}},
        // Transforms 1 and 2 of the triple move above the groups; 3 is unused.
        {"a triple and a quad over two submodels",
         {{{3}, {0, 1, 2}, 3}, {{4}, {0, 1, 2, 3}, 4}},
         {0, 3, 2, 1},
         4,
         {1, 0, 3, 2, 1, END, 0, 0, 3, 2, END, END, END}},
    };
    for (const auto& c : cases) {
        GrCombiner combiner;
        Compile(&combiner, c.geometry);
        EXPECT_EQ(Words(combiner.transformMap), c.map) << c.name;
        EXPECT_EQ(combiner.worldToCombined.Count(), c.slots) << c.name;
        EXPECT_EQ(Words(combiner.instructions), c.program) << c.name;
        EXPECT_EQ(combiner.dirty, 1u) << c.name;
    }
}

TEST(Combiner, GroupMatricesAreAveragesWithFlagsOred) {
    // Groups: {0, 1}, {1}, {2, 0, 1, 3} and {2}; transform 4 unused.
    GrCombiner combiner;
    Compile(&combiner, {{{2, 1}, {0, 1, 1}, 2}, {{4, 1}, {2, 0, 1, 3, 2}, 5}});
    // Submodel m owns the groups from ranges[m] up to, but not including, ranges[m + 1]: here 0
    // and 1, then 2 and 3. The last entry is the total.
    EXPECT_EQ(Words(combiner.ranges), (std::vector<uint32_t>{0, 2, 4}));
    const float x[5] = {1, 2, 4, 8, 16};
    for (unsigned k = 0; k < 5; ++k)
        *IGrCombinerGetTransform(&combiner, k) = Translation(x[k], k == 3 ? GR_MATRIX_SCALE : 0);
    // Runs in place: a transform that shares a slot with an averaged group is overwritten by the
    // average. Transforms must therefore be written again before the next run that has work to do.
    EXPECT_EQ(IGrCombinerRun(&combiner), END);
    EXPECT_EQ(combiner.dirty, 0u);
    const GrMatrix* group = combiner.worldToCombined.Ptr();
    EXPECT_FLOAT_EQ(group[0].m[0][3], 1.5f);
    EXPECT_FLOAT_EQ(group[1].m[0][3], 2);
    // Transforms 2, 0, 1 and 3 give (4 + 1 + 2 + 8) / 4. Only transform 3 carries the scale flag,
    // which is enough to set it on the group.
    EXPECT_FLOAT_EQ(group[2].m[0][3], 15.0f / 4);
    EXPECT_EQ(group[2].flags, GR_MATRIX_SCALE);
    EXPECT_FLOAT_EQ(group[2].m[1][1], 1);
    EXPECT_FLOAT_EQ(group[3].m[0][3], 4);
    EXPECT_FLOAT_EQ(IGrCombinerGetTransform(&combiner, 4)->m[0][3], 16);
    // Clean: a second run changes nothing.
    *IGrCombinerGetTransform(&combiner, 1) = Translation(100);
    EXPECT_EQ(IGrCombinerRun(&combiner), END);
    // Transform 1 lives in the slot of group 1, so the write shows there without a run. Group 0
    // keeps its old average, because writing through the pointer does not set dirty.
    EXPECT_FLOAT_EQ(group[1].m[0][3], 100);
    EXPECT_FLOAT_EQ(group[0].m[0][3], 1.5f);
}

TEST(Combiner, TransformsSurviveARecompileByIndex) {
    GrCombiner combiner;
    Compile(&combiner, {{{1, 1}, {0, 1}, 2}});
    *IGrCombinerGetTransform(&combiner, 0) = Translation(3);
    *IGrCombinerGetTransform(&combiner, 1) = Translation(5);
    TArray<GrMatrix> saved;
    // Gathering has to come before the new compile, which may assign the transforms to other
    // slots; the saved array is ordered by transform index and does not depend on them.
    IGrCombinerGather(combiner, &saved);
    ASSERT_EQ(saved.Count(), 2u);
    // The new geometry uses three transforms; the third starts zeroed.
    Compile(&combiner, {{{3}, {0, 1, 2}, 3}});
    // Compiling sets dirty as well, so it is cleared to show that the scatter sets it by itself.
    combiner.dirty = 0;
    IGrCombinerScatter(&combiner, saved.Count(), saved.Ptr());
    EXPECT_EQ(combiner.dirty, 1u);
    EXPECT_FLOAT_EQ(IGrCombinerGetTransform(&combiner, 0)->m[0][3], 3);
    EXPECT_FLOAT_EQ(IGrCombinerGetTransform(&combiner, 1)->m[0][3], 5);
    EXPECT_FLOAT_EQ(IGrCombinerGetTransform(&combiner, 2)->m[0][0], 0);
}

TEST(Combiner, ARecordOutOfRangeStopsTheRunAtItsFirstWord) {
    GrCombiner combiner;
    Compile(&combiner, {{{2, 1}, {0, 1, 1}, 2}});
    // The pair's record takes words 2 to 4, and word 3 is its first source. There are only two
    // slots, so 7 is out of range, and the run reports word 2, where the record starts.
    combiner.instructions[3] = 7;
    EXPECT_EQ(IGrCombinerRun(&combiner), 2u);
    // A failed run clears dirty too, so the bad record is not tried again until something sets
    // dirty.
    EXPECT_EQ(combiner.dirty, 0u);
}

// Empties the queue into lines of severity, a space and the text. Wide characters are narrowed one
// by one, which is enough for the ASCII text compared here.
std::vector<std::string> ReadLog(LogQueue* log) {
    std::vector<std::string> lines;
    int severity;
    while (const wchar_t* text = LogQueueGet(log, &severity))
        lines.push_back(std::to_string(severity) + " " + std::string(text, text + wcslen(text)));
    return lines;
}

TEST(Combiner, ABadProgramIsLoggedAndCompiledAgain) {
    const struct {
        const char* name;
        Geometry geometry;
        unsigned corrupt;
        uint32_t position;
        std::vector<std::string> log;
    } cases[] = {
        {"short program",
         {{2, 1}, {0, 1, 1}, 2},
         3,
         2,
         {"2 GrCombiner: Invalid combine instruction at 2 of 7 for model 0x2a",
          "2 GrCombiner: All instructions: ffffffff ffffffff 00000000 00000009 00000001 ffffffff ffffffff "}},
        // Six one-transform groups sharing transform 0: five copies.
        {"long program",
         {{1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0}, 1},
         8,
         7,
         {"2 GrCombiner: Invalid combine instruction at 7 of 14 for model 0x2a",
          "2 GrCombiner: Instructions: 00000002 00000009 00000003 00000005 00000004 00000005 ffffffff "}},
    };
    for (const auto& c : cases) {
        GrCombiner combiner;
        const GrCombinerGeometry geometry = c.geometry.Get();
        IGrCombinerCompile(&combiner, 1, &geometry);
        const std::vector<uint32_t> good = Words(combiner.instructions);
        // 9 is past the last slot in both cases. The long program has 14 words: three ENDs, five
        // copies of two words and a final END. Word 8 is the source of the copy that starts at
        // word 7, and its dump begins there.
        combiner.instructions[c.corrupt] = 9;
        EXPECT_EQ(IGrCombinerRun(&combiner), c.position) << c.name;
        LogQueue* log = LogQueueCreate(0);
        // Needs the same geometry as the first compile, because it also rebuilds the program from
        // it; the comparison with good below depends on that. The model number 42 is logged as
        // 0x2a.
        IGrCombinerDumpError(&combiner, 1, &geometry, c.position, 42);
        EXPECT_EQ(ReadLog(log), c.log) << c.name;
        LogQueueDestroy(log);
        EXPECT_EQ(Words(combiner.instructions), good) << c.name;
        EXPECT_EQ(IGrCombinerRun(&combiner), END) << c.name;
    }
}

TEST(Combiner, BoundsFollowTheGroupMatrices) {
    // Submodel 0: one group; submodel 1: two groups.
    GrCombiner combiner;
    // Transform k belongs to group k alone, so each matrix written below reaches its group without
    // averaging.
    Compile(&combiner, {{{1}, {0}, 1}, {{1, 1}, {1, 2}, 3}});
    for (GrBound& b : combiner.combinedBound)
        GrBoundFromBox(&b, {-1, -1, -1}, {1, 1, 1});
    *IGrCombinerGetTransform(&combiner, 0) = Translation(10);
    *IGrCombinerGetTransform(&combiner, 1) = Translation(-5);
    GrMatrix scaled;
    GrMatrixIdentity(&scaled);
    for (unsigned i = 0; i < 3; ++i)
        scaled.m[i][i] = 3;
    scaled.m[0][3] = 5;
    // Set by hand, since writing the elements leaves the flags as they were.
    scaled.flags = GR_MATRIX_SCALE;
    *IGrCombinerGetTransform(&combiner, 2) = scaled;
    ASSERT_EQ(IGrCombinerRun(&combiner), END);
    GrBound bounds[2];
    IGrCombinerTransformBounds(&combiner, 2, bounds);
    // A translated single group keeps its box.
    EXPECT_FLOAT_EQ(bounds[0].m_centre.x, 10);
    EXPECT_FLOAT_EQ(bounds[0].m_boxExtent.x, 1);
    EXPECT_FLOAT_EQ(bounds[0].m_sphereRadius, combiner.combinedBound[0].m_sphereRadius);
    const float r = combiner.combinedBound[0].m_sphereRadius;
    // s[0] is the x of the sphere's centre and s[3] its radius. The boxes are centred on the
    // origin, so the centre is simply the translation.
    EXPECT_FLOAT_EQ(combiner.transformedBound[1].s[0], -5);
    EXPECT_FLOAT_EQ(combiner.transformedBound[1].s[3], r);
    EXPECT_FLOAT_EQ(combiner.transformedBound[2].s[0], 5);
    // The scale estimate may err on the large side, never the small one.
    const float scale = GrMatrixGetMaxScale(scaled);
    EXPECT_GE(scale, 3);
    EXPECT_FLOAT_EQ(combiner.transformedBound[2].s[3], scale * r);
    // The two spheres, x from -5 - r to 5 + scale r.
    EXPECT_NEAR(bounds[1].m_centre.x - bounds[1].m_boxExtent.x, -5 - r, 1e-4f);
    EXPECT_NEAR(bounds[1].m_centre.x + bounds[1].m_boxExtent.x, 5 + scale * r, 1e-4f);
}

TEST(Combiner, ExtentTakesInEverySphereWithARadius) {
    const float INF = std::numeric_limits<float>::infinity();
    const GrBoundSphere spheres[] = {{{3, 4, 10, 1}}, {{0, 0, 50, 0}}, {{-1, 0, -2, 2}}};
    float radius = 0;
    // Starts as an empty range, low end above high end, so that no starting value can pass for a
    // height.
    float range[2] = {INF, -INF};
    IGrCombinerExtent(3, spheres, {0, 0, 100}, &radius, range);
    // 5 across plus 1; the empty sphere at height 50 counts for nothing.
    EXPECT_FLOAT_EQ(radius, 6);
    // The lowest point is -2 - 2 and the highest 10 + 1. Heights are absolute: the 100 in the
    // given centre does not shift them.
    EXPECT_FLOAT_EQ(range[0], -4);
    EXPECT_FLOAT_EQ(range[1], 11);
}

// In turn: no groups at all, a group without transforms, and a group of five, one more than the
// largest record of a program holds. The deaths happen in child processes, so the combiner here is
// still unused when the valid compile follows.
TEST(CombinerDeathTest, InconsistentGeometryIsFatal) {
    GrCombiner combiner;
    EXPECT_DEATH(Compile(&combiner, {{{}, {}, 0}}), "");
    EXPECT_DEATH(Compile(&combiner, {{{0}, {}, 1}}), "");
    EXPECT_DEATH(Compile(&combiner, {{{5}, {0, 1, 2, 3, 4}, 5}}), "");
    Compile(&combiner, {{{1}, {0}, 1}});
    // One transform was compiled, so index 0 is the only one allowed.
    EXPECT_DEATH(IGrCombinerGetTransform(&combiner, 1), "");
}

}  // namespace
