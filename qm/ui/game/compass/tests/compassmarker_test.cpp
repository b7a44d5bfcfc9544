// The markers: their alpha by distance from the centre, whether the
// explored area shows them (a block outside the server's field is not drawn,
// with a log line), and the markers under a compass point and near a world
// point.
#include <cmath>

#include "qm/ui/game/compass/compassint.h"
#include "qm/ui/game/compass/tests/compasstest.h"

namespace {

using CompassMarkers = CompassTest;

TEST(CompassMarkerAlpha, FadesInFromTheCentreAndBrightensToTheRim) {
    const struct {
        float r;
        bool highlighted;
        unsigned alpha;
    } cases[] = {
        {0, false, 0},                // invisible at the centre
        {0.05078125f, false, 79},     // half way in: floor(158.1 / 2)
        {0.1015625f, false, 158},
        {0.2f, false, 158},
        {0.328125f, false, 158},
        {0.3671875f, false, 174},     // floor(0.5 * 33.149994 + 158.1)
        {0.40625f, false, 191},       // at the rim
        {0.5f, false, 191},           // pinned to it
        {0, true, 255},               // the highlighted one, wherever it is
        {0.5f, true, 255},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompassMarkerAlpha(c.r, c.highlighted), c.alpha) << c.r << (c.highlighted ? " highlighted" : "");
}

CharCliMarker Marker(uint32_t id, float x, float y, uint32_t flags) {
    CharCliMarker m = {};
    m.markerId = id;
    m.x = x, m.y = y;
    m.words[1] = flags;
    return m;
}

// A map of 96 x 96 tiles whose top-left corner stands at tile (32, 64) of
// the explored field (x0 = 0, y1 = 9216 in the world).
CompassMarker Region() {
    CompassMarker markers = {};
    markers.rect = {0, 0, 256, 256};
    markers.mapRect[0] = 0, markers.mapRect[1] = 0, markers.mapRect[2] = 9216, markers.mapRect[3] = 9216;
    markers.region[0] = 32, markers.region[1] = 64, markers.region[2] = 128, markers.region[3] = 160;
    return markers;
}

TEST_F(CompassMarkers, TheExploredAreaShowsThem) {
    const CompassMarker markers = Region();
    // A field of 4 x 4 blocks; block (1, 2) and (2, 3) explored.
    const unsigned dims[2] = {4, 4};
    const uint32_t words[1] = {1u << (4 * 2 + 1) | 1u << (4 * 3 + 2)};
    ASSERT_TRUE(CharCliMapSetExplored(dims, 1, words));
    const struct {
        CharCliMarker marker;
        bool visible;
    } cases[] = {
        {Marker(1, 100, 9100, 0x2), true},          // tile (33, 65): block (1, 2)
        {Marker(2, 3200, 9100, 0x2), false},        // tile (65, 65): block (2, 2), not explored
        {Marker(3, 3200, 9216 - 3200, 0x2), true},  // tile (65, 97): block (2, 3)
        {Marker(4, 100, 9100, 0x0), false},         // not one for the compass
        {Marker(5, 3200, 9100, 0x3), true},         // always shown
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompassMarkerIsVisible(markers, c.marker), c.visible) << c.marker.markerId;
    EXPECT_FALSE(Logged(L"outside the explored field"));
}

TEST_F(CompassMarkers, WithoutExploredDataEveryCompassMarkerShows) {
    const CompassMarker markers = Region();
    EXPECT_TRUE(CompassMarkerIsVisible(markers, Marker(1, 100, 9100, 0x2)));
    EXPECT_FALSE(CompassMarkerIsVisible(markers, Marker(1, 100, 9100, 0x1)));
}

// The server's marker lies past the field it sent: not drawn, and said so.
TEST_F(CompassMarkers, ABlockOutsideTheExploredFieldIsNotDrawn) {
    const CompassMarker markers = Region();
    const unsigned dims[2] = {2, 2};
    const uint32_t words[1] = {0xF};
    ASSERT_TRUE(CharCliMapSetExplored(dims, 1, words));
    for (const CharCliMarker& m : {Marker(1, 100, 9100, 0x2),           // block (1, 2): y past the field
                                   Marker(2, -8000, 9100, 0x2),         // a negative block
                                   Marker(3, 1e30f, 9100, 0x2)}) {      // far past any field
        Lines().clear();
        EXPECT_FALSE(CompassMarkerIsVisible(markers, m)) << m.markerId;
        EXPECT_TRUE(Logged(L"outside the explored field")) << m.markerId;
    }
}

TEST_F(CompassMarkers, AFieldShorterThanItsDimsIsRefused) {
    const unsigned dims[2] = {64, 64};
    const uint32_t words[2] = {};
    EXPECT_FALSE(CharCliMapSetExplored(dims, 2, words));
    unsigned held[2];
    CharCliMapGetExploredDims(held);
    EXPECT_EQ(held[0], 0u);
}

TEST_F(CompassMarkers, UnderACompassPointAndNearAWorldPoint) {
    CompassMarker markers = Region();
    CharCliMarker a = Marker(1, 1000, 1000, 0x3), b = Marker(2, 2500, 1000, 0x3);
    ASSERT_TRUE(CharCliMarkerSet(a));
    ASSERT_TRUE(CharCliMarkerSet(b));
    CompassMarkerAdd(&markers, a);
    CompassMarkerAdd(&markers, b);
    CompassMarkerRender(&markers, {1000, 1000}, {0, 1});
    ASSERT_EQ(markers.entries.Count(), 3u);
    EXPECT_FLOAT_EQ(markers.entries[1].position.x, 128);
    // 12 units on a 256-unit compass is the reach of a hit.
    CompassVec at;
    EXPECT_EQ(CompassMarkerHitTest(markers, {128 + 11.9f, 128}, &at), 1u);
    EXPECT_FLOAT_EQ(at.x, 128);
    EXPECT_EQ(CompassMarkerHitTest(markers, {128, 128 - 12.1f}, nullptr), 0u);
    EXPECT_EQ(CompassMarkerHitTest(markers, {128 + 1500 * COMPASS_SCALE * 256, 128}, nullptr), 2u);
    // About 519 world units reach a marker; the nearer one wins.
    EXPECT_EQ(CompassMarkerNear(markers, {1000, 1500}), 1u);
    EXPECT_EQ(CompassMarkerNear(markers, {1000, 1600}), 0u);
    EXPECT_EQ(CompassMarkerNear(markers, {2100, 1000}), 2u);
    EXPECT_EQ(CompassMarkerNear(markers, {1400, 1000}), 1u);
    // A removed marker is no longer hit.
    CharCliMarkerRemove(1);
    EXPECT_EQ(CompassMarkerHitTest(markers, {128, 128}, nullptr), 0u);
    CharCliMarkerRemove(2);
}

}  // namespace

namespace {

// The marker's tip beside it, toward the screen's middle: 12 pixels off the
// marker each way, the tip's corner that takes that point by the quarter the
// compass stands in (a 1280 x 1024 root, the marker at (60, 70)).
TEST(CompassMarkerTip, StandsTowardTheScreensMiddle) {
    struct Case {
        const char* name;
        CompassVec centre;
        float x, y;
        unsigned corner;
    };
    const Case cases[] = {
        {"upper right, as the HUD has it", {1180, 930}, 48, 58, 12},
        {"upper left", {100, 930}, 72, 58, 10},
        {"lower right", {1180, 100}, 48, 82, 5},
        {"lower left", {100, 100}, 72, 82, 3},
        {"at the middle: right and low", {640, 512}, 48, 82, 5},
    };
    for (const Case& c : cases) {
        const CompassMarkerTipPlace p = CompassMarkerTipPlaceFor(c.centre, {1280, 1024}, {60, 70});
        EXPECT_EQ(p.offset.x, c.x) << c.name;
        EXPECT_EQ(p.offset.y, c.y) << c.name;
        EXPECT_EQ(p.corner, c.corner) << c.name;
    }
}

}  // namespace
