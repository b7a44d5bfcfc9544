// The marker layer's slots and hits, without a device: slots by marker id
// (the largest id the character channel takes costs one entry), pages of 16,
// markers not explored hidden, markers gone kept in their slot, a cap on the
// slots, and the nearest visible marker within 13 frame units at the zoom.
#include <gtest/gtest.h>

#include "qm/char/cli/charcli.h"
#include "qm/char/cli/charclihero.h"
#include "qm/ui/game/mapwindow/gmmapmarker.h"

namespace {

const GmMapRect MAP = {1000, 1000, 1100, 1100};

class GmMapMarkers : public testing::Test {
protected:
    float m_zoom = 1;
    CMapCameraFloating m_camera{&m_zoom};
    std::vector<uint32_t> m_ids;

    void SetUp() override {
        m_camera.Init(0, 0, MAP, {0, 0, 100000, 100000});
        m_camera.SetVisibleSize(400, 300);
        m_camera.SetTarget({1050, 1050}, true);
    }
    void TearDown() override {
        for (uint32_t id : m_ids)
            CharCliMarkerRemove(id);
        const unsigned none[2] = {0, 0};
        CharCliMapSetExplored(none, 0, nullptr);
    }
    // A marker at a world-map point of the map.
    void Add(uint32_t id, float wx, float wy, uint32_t flags = 0) {
        CharCliMarker m = {};
        m.markerId = id;
        m.x = (wx - (float)MAP.x0) * GM_MAP_UNIT, m.y = -(wy - (float)MAP.y0) * GM_MAP_UNIT;
        m.words[CHAR_MARKER_WORD_FLAGS] = flags;
        ASSERT_TRUE(CharCliMarkerSet(m));
        m_ids.push_back(id);
    }
    // The normalized frame point of a world-map point.
    static void Frame(const CMapCamera& c, float zoom, float wx, float wy, float* a, float* b) {
        const GmMapPoint centre = c.Centre();
        *a = (wx - centre.x) * 2 * zoom / 400, *b = -(wy - centre.y) * 2 * zoom / 300;
    }
};

TEST_F(GmMapMarkers, SlotsByIdInPagesOfSixteen) {
    Add(CHAR_MARKER_ID_MAX, 1040, 1040);
    CMapMarkerLayer layer(&m_camera, 0);
    EXPECT_EQ(layer.SlotCount(), 1u) << "the largest id takes one slot";
    EXPECT_EQ(layer.PageCount(), 1u);
    for (uint32_t id = 1; id <= 16; ++id) {
        Add(id, 1000 + (float)id, 1010);
        layer.UpdateMarker(id);
    }
    EXPECT_EQ(layer.SlotCount(), 17u);
    EXPECT_EQ(layer.PageCount(), 2u) << "the 17th marker opens a second page";
    layer.UpdateMarker(5);
    EXPECT_EQ(layer.SlotCount(), 17u) << "a known marker keeps its slot";

    CharCliMarkerRemove(5);
    layer.UpdateMarker(5);
    EXPECT_FALSE(layer.IsShown(5)) << "gone, kept as an invisible quad";
    EXPECT_EQ(layer.SlotCount(), 17u);
    layer.UpdateMarker(777);
    EXPECT_EQ(layer.SlotCount(), 17u) << "an unknown marker takes no slot";
}

TEST_F(GmMapMarkers, TheSlotsEndAtTheCap) {
    CMapMarkerLayer layer(&m_camera, 0);
    for (uint32_t id = 1; id <= GM_MAP_MARKER_SLOTS_MAX + 1; ++id) {
        Add(id, 1050, 1050);
        layer.UpdateMarker(id);
    }
    EXPECT_EQ(layer.SlotCount(), GM_MAP_MARKER_SLOTS_MAX);
    EXPECT_FALSE(layer.IsShown(GM_MAP_MARKER_SLOTS_MAX + 1));
    EXPECT_EQ(layer.PageCount(), GM_MAP_MARKER_SLOTS_MAX / GM_MAP_MARKER_PAGE_CELLS);
}

TEST_F(GmMapMarkers, OnlyExploredOrAlwaysShownMarkersAreFound) {
    // World-map cells of 32 units: cell (32, 32) explored only.
    const unsigned dims[2] = {64, 64};
    std::vector<uint32_t> words(64 * 64 / 32, 0);
    const unsigned bit = 32 * 64 + 32;
    words[bit / 32] |= 1u << (bit % 32);
    ASSERT_TRUE(CharCliMapSetExplored(dims, (unsigned)words.size(), words.data()));
    Add(1, 1030, 1030);                                // explored
    Add(2, 1070, 1030);                                // not explored
    Add(3, 1070, 1070, CHAR_MARKER_FLAG_ALWAYS);       // shown regardless
    CMapMarkerLayer layer(&m_camera, 0);
    EXPECT_TRUE(layer.IsShown(1));
    EXPECT_FALSE(layer.IsShown(2));
    EXPECT_TRUE(layer.IsShown(3));

    struct Case {
        float zoom, x, y;
        uint32_t want;
    };
    const Case cases[] = {
        {1, 1030, 1030, 1}, {1, 1042, 1030, 1},  {1, 1043.5f, 1030, 0}, {2, 1036, 1030, 1},
        {2, 1037, 1030, 0}, {1, 1070, 1030, 0},  {1, 1070, 1065, 3},
    };
    for (const Case& c : cases) {
        m_zoom = c.zoom;
        float a, b;
        Frame(m_camera, c.zoom, c.x, c.y, &a, &b);
        EXPECT_EQ(layer.FindMarker(a, b), c.want) << "zoom " << c.zoom << " at " << c.x << ", " << c.y;
    }

    // The cell explored later: the marker shows.
    words[(32 * 64 + 33) / 32] |= 1u << ((32 * 64 + 33) % 32);
    ASSERT_TRUE(CharCliMapSetExplored(dims, (unsigned)words.size(), words.data()));
    layer.OnBroadcast(UI_MSG_MAP_EXPLORED, nullptr);
    EXPECT_TRUE(layer.IsShown(2));
}

}  // namespace
