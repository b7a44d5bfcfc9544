/*
 * Checks the quadtree that divides a chunk into boxes. Split changes the tree at once, while the
 * leaf list that Rewind and NextLeaf walk is only laid out by BuildLeafList. The list's first four
 * values lie in the box itself and the rest in chain nodes from a buffer that several boxes can
 * share.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/map/terrain/trnchunkbox.h"
#include "engine/map/terrain/trntables.h"

namespace {

using ITerrain::ChainBuffer;
using ITerrain::ChunkBox;

class TrnChunkBoxTest : public testing::Test {
protected:
    static void SetUpTestSuite() { TrnBuildTables(); }
    // Reads the list as last built, so BuildLeafList must come first after a split.
    static std::vector<unsigned> Leaves(ChunkBox* box) {
        std::vector<unsigned> leaves;
        box->Rewind();
        for (unsigned i = 0; i < box->ListCount(); ++i)
            leaves.push_back(box->NextLeaf());
        return leaves;
    }
    ChainBuffer buffer;
};

TEST_F(TrnChunkBoxTest, FreshAndFirstSplit) {
    ChunkBox box(&buffer);
    box.BuildLeafList();
    EXPECT_EQ(Leaves(&box), std::vector<unsigned>{0});
    EXPECT_EQ(box.LeafCount(), 1u);
    // Node n has the children 4n + 1 to 4n + 4, so 342 lies under 85, 21, 5, 1 and 0, and the
    // nearest leaf above it is the answer.
    EXPECT_EQ(box.ContainingNode(342), 0u);
    EXPECT_EQ(buffer.Count(), 1u);  // nothing beyond the inline values
    box.Split(0);
    box.BuildLeafList();
    EXPECT_EQ(Leaves(&box), (std::vector<unsigned>{1, 2, 4, 3}));
    EXPECT_EQ(box.LeafCount(), 4u);
    EXPECT_EQ(box.Signature(), (0u ^ 4u) | 0u);
    EXPECT_EQ(box.ContainingNode(342), 1u);
    box.Split(4);
    // Each split adds its index xor the new leaf count, with the index again in the upper half: 4
    // + (3 | 4 << 16) = 262151.
    EXPECT_EQ(box.Signature(), 4u + ((4u ^ 7u) | 4u << 16));
    EXPECT_TRUE(box.IsLeaf(17));
    EXPECT_FALSE(box.IsLeaf(4));
    box.BuildLeafList();
    // The bottom-right quadrant from its top-right corner round to its top-left.
    EXPECT_EQ(Leaves(&box), (std::vector<unsigned>{1, 2, 18, 20, 19, 17, 3}));
}

// Every node split: the 1024 tiles in curve order, held in chain nodes.
TEST_F(TrnChunkBoxTest, FullSplitFollowsTheCurve) {
    const TrnTables& t = TrnGetTables();
    ChunkBox box(&buffer);
    // Rising order splits parents before their children, as Split demands. Each of the 341 splits
    // adds three leaves: 1 + 341 * 3 = 1024.
    for (unsigned n = 0; n < TRN_QT_SPLITTABLE; ++n)
        box.Split(n);
    EXPECT_EQ(box.LeafCount(), 1024u);
    box.BuildLeafList();
    const std::vector<unsigned> leaves = Leaves(&box);
    ASSERT_EQ(leaves.size(), 1024u);
    EXPECT_EQ(t.nodes[leaves.front()].pos.x, 0);
    EXPECT_EQ(t.nodes[leaves.front()].pos.y, 15);
    EXPECT_EQ(t.nodes[leaves.back()].pos.x, 0);
    EXPECT_EQ(t.nodes[leaves.back()].pos.y, 16);
    for (unsigned i = 0; i + 1 < 1024; ++i) {
        const TrnPos8 a = t.nodes[leaves[i]].pos, b = t.nodes[leaves[i + 1]].pos;
        // Consecutive leaves are tiles that share an edge, so the curve never jumps.
        ASSERT_EQ(abs(a.x - b.x) + abs(a.y - b.y), 1) << i;
    }
    // 1020 values lie past the inline four, at 16 a node: 64 nodes.
    EXPECT_EQ(buffer.Count(), 1u + (1024 - 4 + 15) / 16);
    // Rebuilding reuses the freed nodes; a moved list goes with its box.
    box.BuildLeafList();
    EXPECT_EQ(buffer.Count(), 1u + 64);
    ChunkBox other(&buffer);
    other.CopyFrom(&box);
    EXPECT_EQ(Leaves(&other), leaves);
    EXPECT_EQ(other.LeafCount(), 1024u);
    EXPECT_EQ(box.ListCount(), 0u);
    other.ResetToRoot();
    other.BuildLeafList();
    EXPECT_EQ(Leaves(&other), std::vector<unsigned>{0});
    EXPECT_EQ(buffer.FreeCount(), 64u);
}

// 341 is the first single tile, which can't be split, and 5 is a child of node 1, which is still a
// leaf. Each death runs in its own process, so the box here stays unsplit.
TEST_F(TrnChunkBoxTest, SplitsOutsideTheTreeAreAssertions) {
    ChunkBox box(&buffer);
    EXPECT_DEATH(box.Split(341), "Assertion failed: index < \\(MathRaise4\\(CHUNK_SIZE_LOG2\\) - 1\\) / 3");
    EXPECT_DEATH(box.Split(5), "Assertion failed: m_boxMap\\[offset\\] & mask");
}

}  // namespace
