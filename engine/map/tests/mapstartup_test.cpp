// The terrain's start-up tables: known values at their ends and edges.
#include <gtest/gtest.h>

#include "engine/map/mapstartup.h"
#include "engine/map/services/mstables.h"
#include "engine/map/terrain/trntables.h"

namespace {

// The flag is read before this test calls MapStartup itself, so the tables must have been filled
// earlier.
TEST(MapStartup, FilledBeforeMain) {
    const MsTables& t = MsTablesGet();
    ASSERT_TRUE(t.filled);
    EXPECT_EQ(TrnGetTables().nodes[0].size, 32u);  // the terrain's own tables ran too
    MapStartup();                                  // a second call changes nothing
    // Entry d is 7 * 65536 / d in whole numbers, here 7 * 65536.
    EXPECT_EQ(t.blockReciprocals[1], 458752u);
}

TEST(MapStartup, EdgeCoordinates) {
    const MsTables& t = MsTablesGet();
    // The ends and the middle are 1/2048, 2047/2048 and 1/2, exact in a float, so they are
    // compared without a tolerance.
    EXPECT_EQ(t.edgeCoords[0], 0.00048828125f);
    EXPECT_EQ(t.edgeCoords[32], 0.99951171875f);
    EXPECT_EQ(t.edgeCoords[16], 0.5f);
    for (unsigned i = 0; i <= 32; ++i) {
        // The coordinates mirror about 0.5, since both ends are inset by the same 0.5 / 1024.
        EXPECT_NEAR(t.edgeCoords[i] + t.edgeCoords[32 - i], 1.0f, 1e-7f) << i;
        EXPECT_NEAR(t.edgeCoords[i], (0.5 + i * 1023.0 / 32) / 1024, 1e-7) << i;
    }
}

struct LaneCase {
    unsigned index;
    uint16_t scale, reciprocal;
};

TEST(MapStartup, EncoderTables) {
    const MsTables& t = MsTablesGet();
    // A spread of 0 has no reciprocal; its entry of 0 makes every step 0.
    EXPECT_EQ(t.blockReciprocals[0], 0u);
    EXPECT_EQ(t.blockReciprocals[255], 1799u);
    EXPECT_EQ(t.blockReciprocals[7], 65536u);
    // From index 1 on, these scales are 196608 / index cut to a whole number and capped at 65535,
    // and the reciprocals index / 6 cut likewise: 439 gives 447 and 73. Index 0 has values of its
    // own.
    const LaneCase cases[] = {{0, 1, 32768}, {1, 65535, 0}, {2, 65535, 0}, {3, 65535, 0},
                              {4, 49152, 0}, {6, 32768, 1}, {439, 447, 73}};
    for (const LaneCase& c : cases) {
        // All four lanes must hold the same value.
        for (unsigned lane = 0; lane < 4; ++lane) {
            EXPECT_EQ(t.rangeScale[c.index].lane[lane], c.scale) << c.index;
            EXPECT_EQ(t.rangeReciprocal[c.index].lane[lane], c.reciprocal) << c.index;
            EXPECT_EQ(t.rangeIndex[c.index].lane[lane], c.index) << c.index;
        }
    }
    // Each value's step: (r[d] (v - min) + 0x8000) >> 16 is the nearest of 0..7.
    for (unsigned d = 1; d < 256; ++d)
        for (unsigned v = 0; v <= d; ++v)
            EXPECT_LE(std::abs((int)((t.blockReciprocals[d] * v + 0x8000) >> 16) * (int)d - (int)(7 * v)),
                      (int)d) << d << " " << v;
}

}  // namespace
