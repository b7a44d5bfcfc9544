// The combiner: slot maps and programs for the group layouts that matter,
// and the group matrices the programs produce.
#include <gtest/gtest.h>

#include <vector>

#include "engine/gr/grcombiner.h"

namespace {

const uint32_t END = GR_COMBINER_END;

struct Geometry {
    std::vector<uint32_t> counts;
    std::vector<uint32_t> indexes;
    unsigned range;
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

GrMatrix Translation(float x, uint32_t flags = 0) {
    GrMatrix m;
    GrMatrixIdentity(&m);
    m.m[0][3] = x;
    m.flags = flags;
    return m;
}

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
    EXPECT_EQ(Words(combiner.ranges), (std::vector<uint32_t>{0, 2, 4}));
    const float x[5] = {1, 2, 4, 8, 16};
    for (unsigned k = 0; k < 5; ++k)
        *IGrCombinerGetTransform(&combiner, k) = Translation(x[k], k == 3 ? GR_MATRIX_SCALE : 0);
    EXPECT_EQ(IGrCombinerRun(&combiner), END);
    EXPECT_EQ(combiner.dirty, 0u);
    const GrMatrix* group = combiner.worldToCombined.Ptr();
    EXPECT_FLOAT_EQ(group[0].m[0][3], 1.5f);
    EXPECT_FLOAT_EQ(group[1].m[0][3], 2);
    EXPECT_FLOAT_EQ(group[2].m[0][3], 15.0f / 4);
    EXPECT_EQ(group[2].flags, GR_MATRIX_SCALE);
    EXPECT_FLOAT_EQ(group[2].m[1][1], 1);
    EXPECT_FLOAT_EQ(group[3].m[0][3], 4);
    EXPECT_FLOAT_EQ(IGrCombinerGetTransform(&combiner, 4)->m[0][3], 16);
    // Clean: a second run changes nothing.
    *IGrCombinerGetTransform(&combiner, 1) = Translation(100);
    EXPECT_EQ(IGrCombinerRun(&combiner), END);
    EXPECT_FLOAT_EQ(group[1].m[0][3], 100);
    EXPECT_FLOAT_EQ(group[0].m[0][3], 1.5f);
}

TEST(Combiner, TransformsSurviveARecompileByIndex) {
    GrCombiner combiner;
    Compile(&combiner, {{{1, 1}, {0, 1}, 2}});
    *IGrCombinerGetTransform(&combiner, 0) = Translation(3);
    *IGrCombinerGetTransform(&combiner, 1) = Translation(5);
    TArray<GrMatrix> saved;
    IGrCombinerGather(combiner, &saved);
    ASSERT_EQ(saved.Count(), 2u);
    // The new geometry uses three transforms; the third starts zeroed.
    Compile(&combiner, {{{3}, {0, 1, 2}, 3}});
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
    combiner.instructions[3] = 7;
    EXPECT_EQ(IGrCombinerRun(&combiner), 2u);
    EXPECT_EQ(combiner.dirty, 0u);
}

TEST(CombinerDeathTest, InconsistentGeometryIsFatal) {
    GrCombiner combiner;
    EXPECT_DEATH(Compile(&combiner, {{{}, {}, 0}}), "");
    EXPECT_DEATH(Compile(&combiner, {{{0}, {}, 1}}), "");
    EXPECT_DEATH(Compile(&combiner, {{{5}, {0, 1, 2, 3, 4}, 5}}), "");
    Compile(&combiner, {{{1}, {0}, 1}});
    EXPECT_DEATH(IGrCombinerGetTransform(&combiner, 1), "");
}

}  // namespace
