// The view's builders and rules: the tile grid's quads, the edge mask's
// rectangles and band, the chunk window's size, the levels from floats, the
// full-map image cut into blocks, and the camera's clamping and conversions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "qm/ui/game/map/gmmapcamera.h"
#include "qm/ui/game/map/gmmaplayer.h"
#include "qm/ui/game/map/gmmapview.h"

namespace {

// Each tile has four vertices of its own, in the order top left, bottom left, top right, bottom
// right. Vertices 2 and 4 therefore share a position, x = 4, but not a u. Texture coordinates stop
// half a texel short of the tile's edge: 0.5 / 4 = 0.125 and 3.5 / 4 = 0.875.
TEST(GmMapView, TileGridQuadsJoinAndInsetHalfATexel) {
    // Two by one tiles of 4 x 4 texels over 8 x 4 units: u = 1 unit a texel.
    const float rect[4] = {0, -4, 8, 0};
    const std::vector<GmMapGridVertex> plain = GmMapTileGrid(rect, 2, 1, 4, 4, false);
    ASSERT_EQ(plain.size(), 8u);
    const GmMapGridVertex want[8] = {{0, 0, 0, 0.125f, 0.125f}, {0, -4, 0, 0.125f, 0.875f},
                                     {4, 0, 0, 0.875f, 0.125f}, {4, -4, 0, 0.875f, 0.875f},
                                     {4, 0, 0, 0.125f, 0.125f}, {4, -4, 0, 0.125f, 0.875f},
                                     {8, 0, 0, 0.875f, 0.125f}, {8, -4, 0, 0.875f, 0.875f}};
    for (unsigned i = 0; i < 8; ++i) {
        EXPECT_FLOAT_EQ(plain[i].x, want[i].x) << i;
        EXPECT_FLOAT_EQ(plain[i].y, want[i].y) << i;
        EXPECT_FLOAT_EQ(plain[i].u, want[i].u) << i;
        EXPECT_FLOAT_EQ(plain[i].v, want[i].v) << i;
    }
    // With the overlap each tile spans one texel less, so the second starts at 3.
    const std::vector<GmMapGridVertex> shared = GmMapTileGrid(rect, 2, 1, 4, 4, true);
    // A tile now covers three units of its four texels: the first runs from 0 to 3, the second
    // from 3 to 6, and the lower edge rises from -4 to -3.
    EXPECT_FLOAT_EQ(shared[4].x, 3);
    EXPECT_FLOAT_EQ(shared[7].x, 6);
    EXPECT_FLOAT_EQ(shared[1].y, -3);
    // No columns is valid input and gives no vertices.
    EXPECT_TRUE(GmMapTileGrid(rect, 0, 1, 4, 4, false).empty());
}

// Rectangles are min x, min y, max x, max y. With a band of 16 the ramp runs inward from the inner
// rectangle: x goes from 10 to 26 on the left and from 110 to 94 on the right.
TEST(GmMapView, EdgeMaskRampsInsideTheInnerRectangle) {
    const float inner[4] = {10, 20, 110, 220}, outer[4] = {0, 0, 200, 300};
    GmMapGridVertex v[GM_MAP_EDGE_VERTICES];
    uint16_t indices[GM_MAP_EDGE_INDICES];
    GmMapEdgeMaskGeometry(inner, 16, outer, v, indices);
    // The ramp's two ends, at the centres of the first and last of 32 texels, so that filtering
    // does not reach past the texture's edge.
    const float o = 0.5f / 32, c = 31.5f / 32;
    struct Case {
        unsigned index;
        float x, y, t;
    };
    // Vertices 0 to 11 lie on the inner rectangle or its band, and 12 to 15 are the outer
    // rectangle's corners. These take the same end of the ramp as the inner rectangle's edge, so
    // the mask is constant between the two.
    const Case cases[] = {{0, 10, 220, o}, {1, 26, 220, c}, {4, 94, 220, c},  {7, 110, 20, o},
                          {8, 10, 204, c}, {11, 110, 36, c}, {12, 0, 300, o}, {15, 200, 0, o}};
    for (const Case& k : cases) {
        EXPECT_FLOAT_EQ(v[k.index].x, k.x) << k.index;
        EXPECT_FLOAT_EQ(v[k.index].y, k.y) << k.index;
        EXPECT_FLOAT_EQ(v[k.index].u, k.t) << k.index;
        EXPECT_FLOAT_EQ(v[k.index].v, k.t) << k.index;
    }
    EXPECT_EQ(indices[0], 0);
    EXPECT_EQ(indices[47], 15);
    // An index past the vertex array would draw from memory that the geometry never filled.
    for (uint16_t i : indices)
        EXPECT_LT(i, GM_MAP_EDGE_VERTICES);
}

// The band is 85 where bounds and data overlap and 16 where they do not. The overlap must have an
// extent: bounds that begin at x = 8192, just where the data ends, count as a miss.
TEST(GmMapView, TheBandIsNarrowWhereTheBoundsMissTheData) {
    const float data[4] = {0, -9216, 8192, 0};
    const float over[4] = {100, -500, 700, -100}, beside[4] = {9000, -500, 9500, -100}, touching[4] = {8192, -5, 9000, 0};
    EXPECT_EQ(GmMapEdgeBand(over, data), 85);
    EXPECT_EQ(GmMapEdgeBand(beside, data), 16);
    EXPECT_EQ(GmMapEdgeBand(touching, data), 16) << "no extent in common";
}

// The counts fit the size divided by 512, rounded up, plus one: 1024 gives 2 + 1, one more unit
// gives 3 + 1, and an empty view still gets one chunk.
TEST(GmMapView, ChunksAndLevels) {
    EXPECT_EQ(GmMapVisibleChunks(1024), 3u);
    EXPECT_EQ(GmMapVisibleChunks(1025), 4u);
    EXPECT_EQ(GmMapVisibleChunks(420), 2u);
    EXPECT_EQ(GmMapVisibleChunks(0), 1u);
    EXPECT_EQ(GmMapLevel(255), 255u);
    // The fraction is cut off, not rounded.
    EXPECT_EQ(GmMapLevel(127.9f), 127u);
    EXPECT_EQ(GmMapLevel(256), 0u) << "the low 8 bits";
    // A negative level becomes 0. Keeping only the low 8 bits of -3 would give 253.
    EXPECT_EQ(GmMapLevel(-3), 0u);
}

// A 256-texel side is 64 DXT blocks of 8 bytes, so 300 texels need two columns and 200 need one
// row.
TEST(GmMapView, AFullMapImageIsCutInto256Blocks) {
    // 300 x 200 texels: 75 x 50 DXT blocks, each holding its own index.
    const unsigned W = 300, H = 200, BW = W / 4, BH = H / 4;
    std::vector<uint8_t> image(BW * BH * 8);
    // Only the first four bytes of a block carry its index, which is enough to tell where each
    // block came from after the cut.
    for (unsigned i = 0; i < BW * BH; ++i)
        memcpy(&image[8 * i], &i, 4);
    const GmMapImageBlocks cut = GmMapCutImage(image.data(), W, H);
    ASSERT_EQ(cut.columns, 2u);
    ASSERT_EQ(cut.rows, 1u);
    ASSERT_EQ(cut.blocks.size(), 2u);
    const auto at = [&](unsigned block, unsigned x, unsigned y) {
        uint32_t v;
        memcpy(&v, &cut.blocks[block][8 * (y * 64 + x)], 4);
        return v;
    };
    EXPECT_EQ(at(0, 0, 0), 0u);
    // Source rows are 75 blocks long and cut rows 64, so the second row starts at index 75 in the
    // source but at 64 in the cut.
    EXPECT_EQ(at(0, 63, 1), 75u + 63);
    // The right block: 44 texels (11 blocks) of the image, then zeros.
    EXPECT_EQ(at(1, 0, 0), 64u);
    // The image's very last block, 3749, lands in column 10 of the right-hand piece because 64 +
    // 10 = 74.
    EXPECT_EQ(at(1, 10, 49), 49u * 75 + 74);
    EXPECT_EQ(at(1, 11, 0), 0u);
    EXPECT_EQ(at(1, 0, 50), 0u) << "rows past the image";
}

// The camera is given a pointer to the zoom and writes through it, so this value outlives each
// camera and carries over between the tests.
float s_zoom = 1;

TEST(GmMapCamera, ClampsTheCentreAndConverts) {
    CMapCameraFloating camera(&s_zoom);
    camera.Init(0, 0, {480, 200, 544, 264}, {0, 0, 8192, 9216});
    camera.SetVisibleSize(400, 300);
    camera.SetZoom(2);
    EXPECT_FLOAT_EQ(s_zoom, 2);
    camera.SetZoom(9);
    EXPECT_FLOAT_EQ(s_zoom, GM_MAP_ZOOM_MAX);
    camera.SetZoom(0);
    EXPECT_FLOAT_EQ(s_zoom, GM_MAP_ZOOM_MIN);
    camera.SetZoom(2);
    // A view of 200 x 150 units keeps 100 and 75 from the bounds' edges.
    camera.SetTarget({10, 9200}, true);
    EXPECT_FLOAT_EQ(camera.Centre().x, 100);
    EXPECT_FLOAT_EQ(camera.Centre().y, 9216 - 75);
    camera.SetTarget({512, 232}, true);
    // Frame coordinates run from -1 to 1 with y upward, so (1, 1) is the top right corner.
    const GmMapPoint corner = camera.FrameToMap(1, 1);
    EXPECT_FLOAT_EQ(corner.x, 612) << "the right edge";
    EXPECT_FLOAT_EQ(corner.y, 232 - 75) << "upward is north, a smaller y";
    const float game[4] = {-3072, -3072, 3072, 3072};
    // The 64 map units span 6144 game units, 96 to each. A step of one unit right and one down
    // from the map's corner adds 96 to x and takes 96 from y, since the game's y grows northward.
    const GmMapPoint g = camera.MapToGame(game, {481, 201});
    EXPECT_FLOAT_EQ(g.x, -3072 + 96);
    EXPECT_FLOAT_EQ(g.y, 3072 - 96);

    // Bounds narrower than the view: the centre stays on the bounds' middle.
    CMapCameraFloating narrow(&s_zoom);
    // The bounds are 64 units wide. Clamping to both edges at once is impossible, so the target is
    // ignored and the middle, (480 + 544) / 2 = 512, is used.
    narrow.Init(0, 0, {480, 200, 544, 264}, {480, 200, 544, 264});
    narrow.SetVisibleSize(400, 300);
    narrow.SetTarget({0, 0}, true);
    EXPECT_FLOAT_EQ(narrow.Centre().x, 512);
    EXPECT_FLOAT_EQ(narrow.Centre().y, 232);
    EXPECT_FLOAT_EQ(narrow.m_player.x, 512) << "the player starts in the map's middle";
}

TEST(GmMapCamera, FollowingMovesTheCurrentCentreTowardsTheTarget) {
    CMapCameraFloating camera(&s_zoom);
    // The test before this one leaves another zoom behind. At 1 the view is 400 by 300 units, and
    // both targets lie far enough inside the bounds not to be clamped.
    s_zoom = 1;
    camera.Init(0, 0, {480, 200, 544, 264}, {0, 0, 8192, 9216});
    camera.SetVisibleSize(400, 300);
    camera.SetTarget({600, 400}, true);
    // Without the jump flag only the target changes. The centre stays put until Advance moves it,
    // and the test fixes no particular speed, just that half a second does not complete the way.
    camera.SetTarget({700, 400}, false);
    EXPECT_FLOAT_EQ(camera.Centre().x, 600);
    camera.Advance(0.5f);
    EXPECT_GT(camera.Centre().x, 600);
    EXPECT_LT(camera.Centre().x, 700);
}

}  // namespace

// The visited grid over a map at (1000, 2000)-(1100, 2060): a cell is 1152
// game units, 12 world-map units; a word's low six bits are its x and the
// next six its y in 63ths of the cell.
TEST(GmMapTrail, TheGridsWordsArePointsAndThePlayersCellIsClamped) {
    const GmMapRect map = {1000, 2000, 1100, 2060};
    const unsigned dims[2] = {3, 2};
    // A zero word means nothing was visited there. Row 0 lies at the map's largest y, and further
    // rows go towards smaller y.
    const uint16_t grid[6] = {0, 63, 0,  //
                              63 << 6, 0, 21 | 42 << 6};
    // The leftover point shows that the list is replaced, not appended to.
    std::vector<GmMapPoint> points = {{1, 1}};
    GmMapTrailPoints(grid, dims, map, &points);
    ASSERT_EQ(points.size(), 3u) << "one point a non-zero word, row by row";
    EXPECT_FLOAT_EQ(points[0].x, 1000 + 24) << "the second cell's right edge";
    EXPECT_FLOAT_EQ(points[0].y, 2060);
    EXPECT_FLOAT_EQ(points[1].x, 1000);
    EXPECT_FLOAT_EQ(points[1].y, 2060 - 24) << "the second row's lower edge";
    // Column 2 starts 24 units in, and 21 / 63 of a 12-unit cell adds 4. For y, 42 / 63 gives 8 on
    // top of the first row's 12.
    EXPECT_FLOAT_EQ(points[2].x, 1000 + 24 + 4);
    EXPECT_FLOAT_EQ(points[2].y, 2060 - 12 - 8);
    GmMapTrailPoints(nullptr, dims, map, &points);
    EXPECT_TRUE(points.empty()) << "no grid, no trail";

    // The player at (1013, 2047) is 13 units from the left and from the bottom, hence cell 1, 1.
    // At (1099, 2001) the division gives 8 and 4, held to the last cell. NaN must be caught before
    // it becomes an integer, and yields cell 0, 0.
    struct {
        GmMapPoint player;
        unsigned column, row;
    } const cases[] = {
        {{1000, 2060}, 0, 0}, {{1013, 2047}, 1, 1}, {{1099, 2001}, 2, 1},
        {{900, 3000}, 0, 0},  {{5000, -5000}, 2, 1}, {{NAN, NAN}, 0, 0},
    };
    for (const auto& c : cases) {
        unsigned cell[2];
        GmMapTrailCell(map, dims, c.player, cell);
        EXPECT_EQ(cell[0], c.column) << c.player.x;
        EXPECT_EQ(cell[1], c.row) << c.player.y;
    }
}

// Model space negates the map's y, so a dot at y = 50 spans -54 to -46. The indices start at 8
// although the array holds four vertices: they are offset by the first-vertex number passed in,
// which lets many dots share one buffer.
TEST(GmMapTrail, ADotIsAnEightUnitQuadInModelSpace) {
    GmMapGridVertex v[4];
    uint16_t i[6];
    GmMapTrailQuad({100, 50}, 8, v, i);
    EXPECT_FLOAT_EQ(v[0].x, 96);
    EXPECT_FLOAT_EQ(v[0].y, -54);
    EXPECT_FLOAT_EQ(v[3].x, 104);
    EXPECT_FLOAT_EQ(v[3].y, -46);
    EXPECT_EQ(v[3].u, 1);
    EXPECT_EQ(v[3].v, 1);
    const uint16_t expected[6] = {8, 11, 10, 8, 9, 11};
    EXPECT_TRUE(std::equal(i, i + 6, expected));
}

// The marker points away from the map's middle, unless the player stands
// beyond it: then from the player to it.
TEST(GmMapMarker, PointsFromTheMiddleOrFromAPlayerBeyondIt) {
    // The middle is (50, 50). In the third case the player is 40 units from it and the marker 30,
    // so the direction is taken from the player.
    const GmMapRect map = {0, 0, 100, 100};
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_NEAR(GmMapMarkerAngle(map, {50, 50}, {80, 50}), 0, 1e-6) << "east of the middle";
    EXPECT_NEAR(GmMapMarkerAngle(map, {50, 50}, {50, 80}), -1.5707963f, 1e-6) << "south, y down";
    // Due west may come out as plus or minus pi, so the sign is dropped.
    EXPECT_NEAR(std::fabs(GmMapMarkerAngle(map, {90, 50}, {80, 50})), 3.1415926f, 1e-6) << "the player beyond: westward";
    // A position that is not finite, or a map without width, gives angle 0 instead of NaN.
    EXPECT_EQ(GmMapMarkerAngle(map, {50, 50}, {inf, inf}), 0);
    EXPECT_EQ(GmMapMarkerAngle({5, 5, 5, 9}, {50, 50}, {80, 50}), 0) << "no map";
}
