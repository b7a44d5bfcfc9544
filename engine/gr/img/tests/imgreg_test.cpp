#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/gr/img/imgfmt.h"
#include "engine/gr/img/tests/imgreg_test.h"

unsigned TestNodeHash(const unsigned key[3]) {
    return (((key[1] << 3) | key[0]) << 3) | key[2];
}

IMG_REG_DEFINE(CTestRegistry, TestRegistry)

CTestNode::CTestNode(unsigned dest, unsigned source, unsigned flags) {
    TestRegistry().Register(this, {{dest, source, flags}});
}

namespace {

unsigned RoutineOf(unsigned dest, unsigned source, unsigned flags) {
    const CTestNode* node = TestRegistry().Find({{dest, source, flags}});
    return node ? node->Routine() : 0;
}

// Nothing registers at run time: whatever the registry holds now arrived
// while globals initialised, from the other unit.
TEST(ImgReg, FilledDuringStaticInitialisation) {
    EXPECT_EQ(TestRegistry().Count(), TEST_NODES_NAMED + TEST_NODES_BULK);
}

TEST(ImgReg, LookupComparesEveryKeyField) {
    EXPECT_EQ(RoutineOf(GR_FORMAT_ARGB8888, GR_FORMAT_ARGB8888, 0), (unsigned)ROUTINE_COPY);
    EXPECT_EQ(RoutineOf(GR_FORMAT_ARGB8888, GR_FORMAT_ARGB8888, 1), (unsigned)ROUTINE_BLEND);
    EXPECT_EQ(RoutineOf(GR_FORMAT_ARGB8888, GR_FORMAT_ARGB8888, 2), 0u);
    unsigned a[3] = {GR_FORMAT_AL88, GR_FORMAT_ARGB8888, 0}, b[3] = {GR_FORMAT_ARGB8888, GR_FORMAT_XRGB8888, 0};
    ASSERT_EQ(TestNodeHash(a), 64u);
    ASSERT_EQ(TestNodeHash(b), 64u);
    EXPECT_EQ(RoutineOf(GR_FORMAT_AL88, GR_FORMAT_ARGB8888, 0), (unsigned)ROUTINE_AL88_FROM_ARGB);
    EXPECT_EQ(RoutineOf(GR_FORMAT_ARGB8888, GR_FORMAT_XRGB8888, 0), (unsigned)ROUTINE_ARGB_FROM_XRGB);
    EXPECT_EQ(RoutineOf(GR_FORMAT_XRGB8888, GR_FORMAT_ARGB8888, 0), 0u);
}

// 158 nodes in 8 slots must have passed 4 in some chain: the table grew while
// the nodes registered, and every key still resolves to its own node.
TEST(ImgReg, GrowsWhileRegisteringAndFindsEveryNode) {
    EXPECT_GT(TestRegistry().SlotCount(), 8u);
    EXPECT_LE(TestRegistry().SlotCount(), 1024u);
    for (unsigned i = 0; i < TEST_NODES_BULK; ++i)
        EXPECT_EQ(RoutineOf(i % 23, 8 + i / 23, i % 3), ROUTINE_BULK + i) << i;
}

// Lookups take no lock: many threads search at once and all agree.
TEST(ImgReg, ConcurrentLookups) {
    std::vector<std::thread> threads;
    std::vector<unsigned> wrong(8, 0);
    for (unsigned t = 0; t < wrong.size(); ++t) {
        threads.emplace_back([t, &wrong] {
            for (unsigned round = 0; round < 200; ++round) {
                for (unsigned i = 0; i < TEST_NODES_BULK; ++i)
                    wrong[t] += RoutineOf(i % 23, 8 + i / 23, i % 3) != ROUTINE_BULK + i;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (unsigned count : wrong)
        EXPECT_EQ(count, 0u);
}

TEST(ImgRegDeath, MissingRoutineNamesTheOperation) {
    EXPECT_EXIT(IMG_REG_GET(TestRegistry(), (CTestRegistry::Key{{GR_FORMAT_DXT1, GR_FORMAT_P8, 0}}), "fullFlip"),
                testing::ExitedWithCode(1), "fullFlip");
    EXPECT_EQ(IMG_REG_GET(TestRegistry(), (CTestRegistry::Key{{0, 0, 0}}), "fullFlip")->Routine(),
              (unsigned)ROUTINE_COPY);
}

}  // namespace
