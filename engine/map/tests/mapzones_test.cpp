// The map's ground cover: the generated map's stored zones bloat with their
// masks (the chunk comparison of the map's bloat judges the bytes) and load
// with the terrain handed over; the update moves the windows, the render
// asks for the models, cinematic mode switches the see-through fade.
#include <gtest/gtest.h>

#include "base/rtl/prop.h"
#include "engine/gr/grdevice.h"
#include "engine/gr/tests/grrecorder.h"
#include "engine/map/map.h"
#include "engine/map/mapdata.h"
#include "engine/map/mapint.h"
#include "engine/map/tests/maptest.h"
#include "engine/map/zones/znint.h"

namespace {

class MapZones : public testing::Test {
protected:
    void SetUp() override {
        m_dev = CreateQuietDevice();
        maptest::LoadGeneratedIntoSlot();
    }
    void TearDown() override {
        MapDestroy();
        GrDeviceClose(m_dev);
        Recorder::Reset();
    }
    HGrDevice m_dev = nullptr;
};

TEST_F(MapZones, LoadedWithTheTerrain) {
    Map* map = MapGet();
    ASSERT_TRUE(map && map->zones);
    Zones* zones = map->zones;
    ASSERT_EQ(zones->table.zones.Count(), 2u);
    EXPECT_EQ(zones->terrain, map->terrain);
    const int32_t* mask = zones->table.zones[0]->maskRect;
    EXPECT_EQ(mask[0], -8);  // floor(-1500.5 / 192)
    EXPECT_EQ(mask[2], 8);   // ceil(1300.75 / 192) = 7, widened to a multiple of 4
    ASSERT_EQ(zones->defs.defs.Count(), 3u);
    EXPECT_EQ(zones->defs.defs[1]->refCount, 1);
    EXPECT_EQ(zones->defs.defs[2]->refCount, 1);
}

TEST_F(MapZones, UpdateRenderAndCinematics) {
    const float eye[3] = {100, -200, -1500}, target[3] = {0, 0, -50}, up[3] = {0, 0, -1};
    float viewDir[3];
    MapUpdate(0.02f, eye, target, up, viewDir);
    Zones* zones = MapGet()->zones;
    for (const ZoneLevel& level : zones->levels)
        EXPECT_LT(level.window.x0, level.window.x1);
    EXPECT_FALSE(zones->propsInvalid);
    TArray<HGrModel> models;
    bool clear;
    uint32_t colour;
    MapRender(0.02f, &models, nullptr, &clear, &colour);
    MapCinematicBegin();
    EXPECT_FALSE(zones->occlusionFade);
    MapCinematicEnd();
    EXPECT_TRUE(zones->occlusionFade);
}

// A stored map whose zones name more models than their Dependencies chunk
// holds fails to bloat, logged as the part's, rather than stopping.
TEST(MapZonesBloat, ModelNamesPastTheListFailThePart) {
    const maptest::Generated& g = maptest::Generate();
    ASSERT_FALSE(g.strip.empty());
    maptest::Container map = maptest::Container::Parse(g.strip);
    map.Remove(MapChunkId(MAP_PART_ZONES, MAP_STAGE_STRIP) | MAP_CHUNK_DEPENDENCIES);
    const maptest::Bytes data = map.Write();
    TArray<uint8_t> out;
    maptest::Progress progress;
    EXPECT_FALSE(MapDataBloat(maptest::GENERATED_NAME, (unsigned)data.size(), data.data(), MAP_TYPE_CLIENT,
                              MAP_STAGE_BLOAT, &progress.progress, &out, nullptr, nullptr));
    EXPECT_EQ(out.Count(), 0u);
}

}  // namespace
