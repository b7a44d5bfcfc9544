#include <gtest/gtest.h>

#include <cmath>

#include "engine/map/terrain/trnerror.h"
#include "engine/map/terrain/trnint.h"

namespace {

class TrnErrorFieldTest : public testing::Test {
protected:
    static void SetUpTestSuite() { TrnBuildTables(); }
    void SetUp() override { terrain = TrnCreateDefault({0, 0, 6144, 6144}, 0); }
    void TearDown() override { TrnDestroy(terrain); }
    void SetHeight(unsigned x, unsigned y, float h) { *terrain->mapMgr.heights.Cell(x, y) = h; }
    bool Contains(unsigned n, unsigned x, unsigned y) const {
        const TrnQuadNode& node = TrnGetTables().nodes[n];
        return x >= node.pos.x && x <= node.pos.x + node.size && y >= node.pos.y && y <= node.pos.y + node.size;
    }
    Terrain* terrain;
};

TEST_F(TrnErrorFieldTest, PlanesHaveNoError) {
    // Level ground, then a tilted plane: every block lies on its two triangles.
    uint8_t field[TRN_QT_SPLITTABLE];
    TrnComputeErrorField(terrain, {1, 1}, field);
    for (uint8_t e : field)
        ASSERT_EQ(e, 0);
    for (unsigned y = 0; y <= 64; ++y)
        for (unsigned x = 0; x <= 64; ++x)
            SetHeight(x, y, 3.0f * (float)x - 5.0f * (float)y);
    TrnComputeErrorField(terrain, {1, 0}, field);
    for (uint8_t e : field)
        ASSERT_EQ(e, 0);
}

// A raised vertex inside a chunk: an error in every block that holds it
// inside or on its edges but not at the corners, which the triangles pass
// through; 4 x sqrt(S) / n^2 for a spike of 18 units, S = 18^2.
TEST_F(TrnErrorFieldTest, RaisedVertexShowsInItsBlocks) {
    SetHeight(32 + 13, 5, -100 - 18);  // chunk (1, 0), local (13, 5)
    uint8_t field[TRN_QT_SPLITTABLE];
    TrnComputeErrorField(terrain, {1, 0}, field);
    const TrnTables& t = TrnGetTables();
    for (unsigned n = 0; n < TRN_QT_SPLITTABLE; ++n) {
        const TrnQuadNode& node = t.nodes[n];
        const bool corner = (13 == node.pos.x || 13 == node.pos.x + node.size) &&
                            (5 == node.pos.y || 5 == node.pos.y + node.size);
        const unsigned sideVertices = node.size + 1;
        if (!Contains(n, 13, 5) || corner) {
            EXPECT_EQ(field[n], 0) << n;
        } else {
            EXPECT_EQ(field[n], (unsigned)lroundf(4.0f * 18 / (float)(sideVertices * sideVertices))) << n;
        }
    }
    uint8_t other[TRN_QT_SPLITTABLE];
    TrnComputeErrorField(terrain, {0, 0}, other);
    EXPECT_EQ(other[0], 0);
}

TEST_F(TrnErrorFieldTest, LargeErrorsStopAt255) {
    SetHeight(1, 1, 5000);
    uint8_t field[TRN_QT_SPLITTABLE];
    TrnComputeErrorField(terrain, {0, 0}, field);
    EXPECT_EQ(field[341 - 256], 255);  // the 2-tile block at (0, 0)
}

}  // namespace
