// Footprints on the generated terrain, read back from the chunks' geometry:
// which strikes leave prints, the cut along the tile lines and diagonals
// (every piece on one terrain triangle, at the ground's height, the atlas laid
// over the whole quad), the kinds' columns and mirroring, the ring that
// overwrites the oldest prints, the chunks drawn around the eye and the one
// that goes when there are too many; and the visited-position grid.
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/rtl/random.h"
#include "base/rtl/rtlmath.h"
#include "engine/gr/grdyn.h"
#include "engine/map/mapint.h"
#include "qm/agentview/avfootprintint.h"
#include "qm/agentview/avgrid.h"
#include "qm/agentview/tests/avtest.h"

namespace {

using namespace avtest;

const float TILE = 96;

struct Triangle {
    AvPrintVertex v[3];
};

// A chunk's geometry as its dynaset holds it: the triangles of its index list.
std::vector<Triangle> Triangles(int cx, int cy) {
    AvPrintChunkState state;
    if (!AvFootprintGetChunk(cx, cy, &state))
        return {};
    const CGrPlainDynaset* d = (const CGrPlainDynaset*)IGrDynasetFromHandle(HandleToRec(state.geometry));
    EXPECT_EQ(d->m_vertexSize, 20u);  // the plain path: position, u, v
    std::vector<Triangle> out;
    for (unsigned i = 0; i + 2 < d->m_index.Count(); i += 3) {
        Triangle t;
        for (unsigned k = 0; k < 3; ++k) {
            const unsigned slot = d->m_index[i + k];
            EXPECT_LT(slot, d->m_vertexCount);
            memcpy(&t.v[k], d->m_vertices.Ptr() + slot * 20, 20);
        }
        out.push_back(t);
    }
    return out;
}

float Area(const Triangle& t) {
    return std::fabs((t.v[1].x - t.v[0].x) * (t.v[2].y - t.v[0].y) - (t.v[2].x - t.v[0].x) * (t.v[1].y - t.v[0].y)) /
           2;
}

bool SameTriangle(const Triangle& a, const Triangle& b) {
    for (unsigned k = 0; k < 3; ++k) {
        if (a.v[k].x != b.v[k].x || a.v[k].y != b.v[k].y || a.v[k].z != b.v[k].z || a.v[k].u != b.v[k].u ||
            a.v[k].v != b.v[k].v)
            return false;
    }
    return true;
}

// The generated tiles' surfaces (tools/contentgen/mapgen): type (tx / 8 + ty / 8) % 3
// with tx counted from x0 and ty from y1; type 1 is surface 8, which takes no prints.
bool TakesPrints(float x, float y) {
    const int tx = (int)std::floor((x + 3072) / TILE), ty = (int)std::floor((3072 - y) / TILE);
    return (tx / 8 + ty / 8) % 3 != 1;
}

class AvFootprint : public AvTest {
protected:
    void SetUp() override {
        AvTest::SetUp();
        RandomSeed(7, 9);
        Forget();
    }
    // The last accepted strike outlives maps: one on a prop surface far from
    // everything moves it without a print.
    void Forget() {
        const float facing[2] = {1, 0};
        AvFootprintAdd({-2900, -2900 + (float)m_forgets++, 1, 0}, {-2900, -2900 + 5 * (float)m_forgets, 0}, facing,
                       1, 0);
    }
    void Strike(float x, float y, float angle, float scale = 1, unsigned kind = 0, uint32_t plane = 0) {
        const float facing[2] = {std::cos(angle), std::sin(angle)};
        AvFootprintAdd({x, y, plane, 0}, {x, y, maptest::Highest(maptest::Generate(), x, y) - 1}, facing, scale,
                       kind);
    }
    unsigned Prints(int cx, int cy) {
        AvPrintChunkState state;
        return AvFootprintGetChunk(cx, cy, &state) ? state.prints : 0;
    }
    unsigned m_forgets = 0;
};

// Steps 1-4 of a strike, each refusing: out of the map, too near the last
// accepted strike, on a prop's surface, on a surface that takes no prints.
TEST_F(AvFootprint, StrikesThatLeaveNoPrint) {
    Strike(100, 1800, 0);
    ASSERT_EQ(Prints(0, 0), 1u);
    Strike(102, 1801, 0);  // 2.2 units on
    EXPECT_EQ(Prints(0, 0), 1u);
    Strike(200, 1800, 0, 1, 0, 3);  // a prop's surface: no print, yet accepted
    EXPECT_EQ(Prints(0, 0), 1u);
    Strike(201, 1801, 0);  // too near the refused prop strike
    EXPECT_EQ(Prints(0, 0), 1u);
    Strike(3072 - 5, 1800, 0);  // the print's square leaves the map
    EXPECT_EQ(Prints(0, 0), 1u);
    const float x = -3072 + TILE * 8 + 40, y = 3072 - 40;  // a tile of surface 8
    ASSERT_FALSE(TakesPrints(x, y));
    Strike(x, y, 0);
    EXPECT_EQ(Prints(-1, 0), 0u);
    Strike(300, 1800, 0);
    EXPECT_EQ(Prints(0, 0), 2u);
    EXPECT_EQ(AvFootprintChunkCount(), 1u);
}

// Each print, at any facing and scale, over tile lines or inside one tile:
// every triangle lies on one terrain triangle, each vertex one unit above the
// generated ground, the pieces cover the quad, and the atlas coordinates are
// the quad's own at every vertex.
TEST_F(AvFootprint, PrintsAreCutAlongTheTerrainsTriangles) {
    struct Case {
        float x, y, angle, scale;
        unsigned kind;
        unsigned pieces;  // triangles, 0: more than 2
    };
    const Case cases[] = {
        {96 * 5 + 20, 96 * 18 + 70, 0, 0.5f, 0, 2},    // inside a tile, clear of its diagonal: the quad
        {96 * 5 + 48, 96 * 18 + 48, 0, 1, 1, 0},       // across the diagonal only
        {96 * 6, 96 * 18 + 40, 0.3f, 1, 2, 0},         // over an x line
        {96 * 6 + 1, 96 * 19 - 2, 0.785f, 3, 3, 0},    // over a tile corner
        {96 * 4 + 7, 96 * 20 + 30, 2.0f, 8, 0, 0},     // over many tiles
        {778, 1882, -1.2f, 1.5f, 1, 0},                // at the foot of the hill
    };
    const maptest::Generated& g = maptest::Generate();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " " << c.y << " scale " << c.scale);
        ASSERT_TRUE(TakesPrints(c.x, c.y));
        AvFootprintDestroy();
        AvFootprintInit();
        Strike(c.x, c.y, c.angle, c.scale, c.kind);
        const std::vector<Triangle> tris = Triangles(0, 0);
        ASSERT_FALSE(tris.empty());
        if (c.pieces)
            EXPECT_EQ(tris.size(), c.pieces);
        else
            EXPECT_GT(tris.size(), 2u);

        // The quad's axes as the ground gives them; the facing is normalised
        // by the runtime's approximate reciprocal square root, as the print's is.
        float normal[3] = {0, 0, -1};
        MapQueryGroundNormal({c.x, c.y, 0}, 0, normal);
        const Coord3f n = {normal[0], normal[1], normal[2]};
        Coord3f f = Cross(n, Cross({std::cos(c.angle), std::sin(c.angle), 0}, n));
        float inverse = Dot(f, f);
        MathFastInvSqrt(&inverse);
        f = f * inverse;
        const Coord3f side = Cross(n, f) * (3.5f * c.scale), along = f * (7 * c.scale);
        float uMin = 1, area = 0;
        for (const Triangle& t : tris) {
            for (const AvPrintVertex& v : t.v)
                uMin = std::min(uMin, v.u);
        }
        // The kind's pair of columns, one of them picked at random.
        const float left = c.kind < 2 ? 0.5f : 0.0f;
        EXPECT_TRUE(uMin == left || uMin == left + 0.25f) << uMin;
        const bool mirrored = c.kind & 1;
        for (const Triangle& t : tris) {
            area += Area(t);
            const float cx = (t.v[0].x + t.v[1].x + t.v[2].x) / 3, cy = (t.v[0].y + t.v[1].y + t.v[2].y) / 3;
            const float tx = std::floor(cx / TILE), ty = std::floor(cy / TILE);
            const float above = (cy - cx) - TILE * (ty - tx);  // the centroid's side of its tile's diagonal
            for (const AvPrintVertex& v : t.v) {
                EXPECT_GE(v.x, TILE * tx - 1e-2f);
                EXPECT_LE(v.x, TILE * (tx + 1) + 1e-2f);
                EXPECT_GE(v.y, TILE * ty - 1e-2f);
                EXPECT_LE(v.y, TILE * (ty + 1) + 1e-2f);
                const float d = (v.y - v.x) - TILE * (ty - tx);
                EXPECT_TRUE(above > 0 ? d >= -1e-2f : d <= 1e-2f) << d;
                EXPECT_NEAR(v.z, maptest::Highest(g, v.x, v.y) - 1, 0.02f);
                // Solve q - p = a side + b along on the ground (x, y).
                const float qx = v.x - c.x, qy = v.y - c.y;
                const float det = side.x * along.y - side.y * along.x;
                const float a = (qx * along.y - qy * along.x) / det, b = (side.x * qy - side.y * qx) / det;
                EXPECT_GE(a, -1.001f);
                EXPECT_LE(a, 1.001f);
                EXPECT_GE(b, -1.001f);
                EXPECT_LE(b, 1.001f);
                const float uA = mirrored ? uMin + 0.25f : uMin, uB = mirrored ? uMin : uMin + 0.25f;
                EXPECT_NEAR(v.u, uA + (a + 1) / 2 * (uB - uA), 1e-4f);
                EXPECT_NEAR(v.v, 0.5f + (1 - b) / 2 * 0.5f, 1e-4f);  // row 1: surfaces 4 and 60 on the plain path
            }
        }
        const float quad = 4 * std::fabs(side.x * along.y - side.y * along.x);  // on the ground's plane
        EXPECT_NEAR(area, quad, quad * 1e-3f);
    }
}

// A chunk at 500 vertices that takes a larger print stays at 500 and writes
// it from slot 0 on, in place of its oldest prints; its index list keeps the
// others' triangles, oldest first, and ends with the new ones.
TEST_F(AvFootprint, AFullChunkOverwritesItsOldestPrints) {
    std::vector<std::vector<Triangle>> prints;
    unsigned laid = 0;
    for (unsigned tile = 0; laid < 125; ++tile) {
        const float x = TILE * (float)(tile % 32) + 20, y = TILE * (float)(tile / 32) + 70;
        if (!TakesPrints(x, y))
            continue;
        const std::vector<Triangle> before = Triangles(0, 0);
        Strike(x, y, 0, 0.5f);
        const std::vector<Triangle> after = Triangles(0, 0);
        ASSERT_EQ(after.size(), before.size() + 2);
        prints.push_back({after.end() - 2, after.end()});
        ++laid;
    }
    AvPrintChunkState state;
    ASSERT_TRUE(AvFootprintGetChunk(0, 0, &state));
    ASSERT_EQ(state.vertexCount, 500u);
    ASSERT_EQ(state.prints, 125u);

    Strike(96 * 5 + 3, 96 * 20 + 3, 0.6f, 2);  // over a tile corner: more than 12 vertices
    ASSERT_TRUE(AvFootprintGetChunk(0, 0, &state));
    EXPECT_EQ(state.vertexCount, 500u);
    const unsigned added = state.vertexIndex;  // the ring's next slot: the print's vertices from slot 0
    ASSERT_GT(added, 12u);
    const unsigned dropped = (added + 3) / 4;
    EXPECT_EQ(state.prints, 125 - dropped + 1);
    EXPECT_EQ(state.freeVertices, 4 * dropped - added);
    const std::vector<Triangle> tris = Triangles(0, 0);
    ASSERT_EQ(tris.size(), 2 * (125 - dropped) + (state.indexCount / 3 - 2 * (125 - dropped)));
    unsigned at = 0;
    for (unsigned p = dropped; p < 125; ++p) {
        for (const Triangle& t : prints[p])
            EXPECT_TRUE(SameTriangle(tris[at++], t)) << p;
    }
    const CGrPlainDynaset* d = (const CGrPlainDynaset*)IGrDynasetFromHandle(HandleToRec(state.geometry));
    for (; at < tris.size(); ++at) {
        for (unsigned k = 0; k < 3; ++k)
            EXPECT_LT(d->m_index[at * 3 + k], added);
    }
}

// Two prints of 274 vertices each (scale 70): the second passes the chunk's
// 512 and starts the ring at 274, which it cannot fit. The ring grows to the
// whole budget and the print takes it from slot 0, in place of the old prints
// (an assertion before); the ring then runs on. A print of more than 511
// vertices (scale 130) is not laid, with a log line.
TEST_F(AvFootprint, APrintAsLargeAsTheRingTakesItWhole) {
    Strike(400, 1900, 0.4f, 70);
    AvPrintChunkState state;
    ASSERT_TRUE(AvFootprintGetChunk(0, 0, &state));
    const unsigned first = state.vertexCount;
    ASSERT_EQ(first, 274u);
    Strike(450, 1900, 0.4f, 70);
    ASSERT_TRUE(AvFootprintGetChunk(0, 0, &state));
    EXPECT_EQ(state.vertexCount, AV_PRINT_CHUNK_VERTICES);
    EXPECT_EQ(state.prints, 1u);
    const unsigned second = state.vertexIndex;
    EXPECT_GT(second, 200u);
    EXPECT_EQ(state.freeVertices, AV_PRINT_CHUNK_VERTICES - second);
    const std::vector<Triangle> tris = Triangles(0, 0);
    EXPECT_EQ(tris.size() * 3, state.indexCount);
    const CGrPlainDynaset* d = (const CGrPlainDynaset*)IGrDynasetFromHandle(HandleToRec(state.geometry));
    for (unsigned i = 0; i < d->m_index.Count(); ++i)
        ASSERT_LT(d->m_index[i], second);

    Strike(96 * 2 + 20, 96 * 18 + 70, 0, 0.5f);  // four more in the free slots
    ASSERT_TRUE(AvFootprintGetChunk(0, 0, &state));
    EXPECT_EQ(state.prints, 2u);
    EXPECT_EQ(state.vertexIndex, second + 4);

    mdltest::CLogLines::Get().Take();
    Strike(300, 1850, 0.4f, 130);
    ASSERT_TRUE(AvFootprintGetChunk(0, 0, &state));
    EXPECT_EQ(state.prints, 2u);
    EXPECT_EQ(mdltest::CLogLines::Get().Count(L"takes more than 511 vertices: not laid"), 1u);
}

// The 3 x 3 chunks around the eye are drawn and become the most recent; the
// 257th chunk destroys the least recent. The generated map holds four
// chunks: its rectangle is widened for the test (the ground beyond the
// terrain is at height 0, of no surface).
TEST_F(AvFootprint, TheChunksAroundTheEyeAreDrawnAndTheLeastRecentGoes) {
    MapParams& params = MapGet()->params;
    const MapParams kept = params;
    params.x0 = params.y0 = -20 * AV_PRINT_CHUNK_SIZE;
    params.x1 = params.y1 = 20 * AV_PRINT_CHUNK_SIZE;
    auto strikeIn = [&](int cx, int cy) {
        const float x = ((float)cx + 0.5f) * AV_PRINT_CHUNK_SIZE;
        float y = ((float)cy + 0.5f) * AV_PRINT_CHUNK_SIZE;
        while (std::fabs(x) < 3072 && std::fabs(y) < 3072 && !TakesPrints(x, y))
            y += TILE * 8;
        const float facing[2] = {1, 0};
        AvFootprintAdd({x, y, 0, 0}, {x, y, -1}, facing, 1, 0);
    };
    // 256 chunks, made in order: columns -8..7 of rows -8..7.
    for (int cy = -8; cy < 8; ++cy)
        for (int cx = -8; cx < 8; ++cx)
            strikeIn(cx, cy);
    EXPECT_EQ(AvFootprintChunkCount(), 256u);

    // The eye over chunk (-7, -7): its eight neighbours and itself are drawn.
    AvSetCamera({-6.5f * AV_PRINT_CHUNK_SIZE, -6.5f * AV_PRINT_CHUNK_SIZE, -1000}, {0, 0, 0});
    TArray<HGrModel> drawn;
    AvFootprintCollect(&drawn);
    EXPECT_EQ(drawn.Count(), 9u);
    AvPrintChunkState state;
    ASSERT_TRUE(AvFootprintGetChunk(-7, -7, &state));
    EXPECT_EQ(drawn[4], state.model);

    // New chunks take the places of those made first, skipping the drawn ones:
    // the least recent are (-5, -8) .. (7, -8), then rows -7 and on.
    for (int cx = 10; cx < 14; ++cx)
        strikeIn(cx, 10);
    EXPECT_EQ(AvFootprintChunkCount(), 256u);
    for (int cx = -8; cx <= 0; ++cx)
        EXPECT_EQ(AvFootprintGetChunk(cx, -8, &state), cx < -5 || cx > -2) << cx;
    for (int cx = 10; cx < 14; ++cx)
        EXPECT_TRUE(AvFootprintGetChunk(cx, 10, &state)) << cx;
    params = kept;
}

// The grid of the generated map: 6 x 6 cells of 1152 over (-3072, -3072) to
// (3072, 3072).
TEST_F(AvFootprint, TheVisitedGridMarksAtLeastACellApart) {
    unsigned dims[2];
    const uint16_t* grid = AvMapGetGrid(dims);
    ASSERT_TRUE(grid);
    ASSERT_EQ(dims[0], 6u);
    ASSERT_EQ(dims[1], 6u);
    auto cell = [&](unsigned x, unsigned y) { return AvMapGetGrid(dims)[y * 6 + x]; };
    auto mark = [](float x, float y) {
        const float p[2] = {x, y};
        AvGridMark(p);
    };

    // Its place in 63rds: (576 / 1152 x 63, 100 / 1152 x 63) = (31, 5).
    mark(-3072 + 1152 * 2 + 576, -3072 + 1152 + 100);
    EXPECT_EQ(cell(2, 1), 0x8000 | 5 << 6 | 31);
    mark(-3072 + 1152 * 2 + 1000, -3072 + 1152 + 1000);  // the cell is marked already
    EXPECT_EQ(cell(2, 1), 0x8000 | 5 << 6 | 31);
    mark(3072, 0);   // outside: x1 is not in the map
    mark(-3073, 0);
    // A cell's corner is marked too: its word is not 0.
    mark(-3072, -3072);
    EXPECT_EQ(cell(0, 0), 0x8000);

    // A walk along y = 0 from the west edge: a mark about every 1152 units, and
    // none on the way back.
    AvFootprintDestroy();
    AvFootprintInit();
    unsigned marks = 0;
    for (float x = -3072; x < 3072; x += 10)
        mark(x, 10);
    for (unsigned i = 0; i < 36; ++i)
        marks += cell(i % 6, i / 6) != 0;
    EXPECT_EQ(marks, 6u);
    for (float x = 3071; x > -3072; x -= 10)
        mark(x, 10);
    unsigned after = 0;
    for (unsigned i = 0; i < 36; ++i)
        after += cell(i % 6, i / 6) != 0;
    EXPECT_EQ(after, marks);

    // A mark by a cell's corner keeps the neighbours' marks a whole cell away
    // from it: from where it is kept, (1133.7, 1133.7) in 63rds of the cell.
    AvFootprintDestroy();
    AvFootprintInit();
    const float x0 = -3072, y0 = -3072;
    mark(x0 + 1150, y0 + 1150);
    EXPECT_EQ(cell(0, 0), 0x8000 | 62 << 6 | 62);
    mark(x0 + 1160, y0 + 1160);  // 37 away, over the corner
    EXPECT_EQ(cell(1, 1), 0);
    mark(x0 + 2200, y0 + 1100);  // 1066.8 away
    EXPECT_EQ(cell(1, 0), 0);
    mark(x0 + 1100, y0 + 2270);  // 1136.8 away
    EXPECT_EQ(cell(0, 1), 0);
    mark(x0 + 2300, y0 + 1100);  // 1166.8 away
    EXPECT_NE(cell(1, 0), 0);
    (void)grid;
}

}  // namespace
