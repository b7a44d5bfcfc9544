// The level grids of a zone made by hand: windows that follow the camera by
// the levels' steps, the culling against the visibility grids, the render
// models of both passes with their distance fade, and the see-through fade
// of props that hide the camera's target (off in cinematic mode).
#include <cmath>

#include "engine/map/zones/tests/zntest.h"
#include "engine/model/mdlpriv.h"

namespace {

// Window half sides of the levels at detail 1 (range / cell size + extra cells).
const int HALF[ZONE_LEVEL_COUNT] = {24, 24, 20, 17, 11};

class ZoneGrids : public zntest::CZonesFixture {
protected:
    // One zone over most of the map, one level-2 layer of bush.col (40 tall,
    // not exempt from the see-through fade) at every slot.
    Zones* Make(float density = 1) {
        m_zones = ZnCreateDefault(zntest::MAP, 0);
        ZnSetTerrain(m_zones, m_terrain);
        const ZoneLayerDesc layer = {1, 25, 20, density, 0, 4, 1};
        const float weight = 1;
        const uint32_t flags = 0;
        const std::wstring path = zntest::Generate().Path("bush.col");
        const wchar_t* name = path.c_str();
        ZnDefCreate(&m_zones->defs, 0, L"test", 1, &layer, &weight, &flags, &name);
        const ZoneVertex outline[4] = {{-6000.5f, -6000.5f}, {-6000.5f, 6000.5f}, {6000.5f, 6000.5f}, {6000.5f, -6000.5f}};
        IZones::Zone* zone = ZnZoneCreate(&m_zones->table, &m_zones->defs, 1, 4, outline, 7, 0, -1, nullptr);
        ZnZoneLink(&m_zones->table, zone);
        return m_zones;
    }
    void Update(const float eye[3], const float target[3], const ZnVisibility* vis = nullptr) {
        ZnUpdate(m_zones, eye, target, vis);
    }
    void UpdateAt(float x, float y) {
        const float eye[3] = {x, y, -500}, target[3] = {x, y + 200, -100};
        Update(eye, target);
    }
    ZoneCellRect Expected(unsigned l, int tileX, int tileY) const {
        const int cx = l ? tileX >> l : 4 * (int)std::floor(tileX / 4.0);
        const int cy = l ? tileY >> l : 4 * (int)std::floor(tileY / 4.0);
        const int bound = 6144 / (96 << l);
        auto clip = [bound](int v) { return v < -bound ? -bound : v > bound ? bound : v; };
        return {clip(cx - HALF[l]), clip(cy - HALF[l]), clip(cx + HALF[l]), clip(cy + HALF[l])};
    }
    void ExpectWindows(int tileX, int tileY) {
        for (unsigned l = 0; l < ZONE_LEVEL_COUNT; ++l) {
            const ZoneCellRect want = Expected(l, tileX, tileY);
            const ZoneCellRect& got = m_zones->levels[l].window;
            EXPECT_EQ(got.x0, want.x0) << l;
            EXPECT_EQ(got.y0, want.y0) << l;
            EXPECT_EQ(got.x1, want.x1) << l;
            EXPECT_EQ(got.y1, want.y1) << l;
        }
    }
    unsigned Props() const {
        unsigned n = 0;
        for (const TArray<ZoneProp>& g : m_zones->groups)
            n += g.Count();
        return n;
    }
};

TEST_F(ZoneGrids, WindowsFollowTheCameraByTheirSteps) {
    Make();
    UpdateAt(48, 48);  // the first update populates every level around tile (0, 0)
    ExpectWindows(0, 0);
    for (unsigned l = 0; l < ZONE_LEVEL_COUNT; ++l)
        EXPECT_EQ(m_zones->levels[l].side, 2u * HALF[l]);
    EXPECT_EQ(m_zones->levels[0].viewDistance, 2208);
    EXPECT_EQ(m_zones->levels[4].viewDistance, 15360);
    // Tile 1: no level moves; tile 2: level 1; tile 4: levels 0 and 2; tile 8: 3.
    const int tiles[] = {1, 2, 3, 4, 7, 8, 16, -1, -5};
    for (int t : tiles) {
        UpdateAt(96.0f * (float)t + 48, 48);
        ExpectWindows(t, 0);
    }
    // A jump of more than 32 tiles re-centres everything at once.
    UpdateAt(96 * 40 + 10, -96 * 35 + 10);
    ExpectWindows(40, -35);
}

TEST_F(ZoneGrids, AnUnchangedCameraDoesNothing) {
    Make();
    UpdateAt(500, 500);
    EXPECT_FALSE(m_zones->propsInvalid);
    const unsigned props = Props(), visible = m_zones->visibleProps[0].Count();
    EXPECT_GT(visible, 0u);
    UpdateAt(500, 500);
    EXPECT_FALSE(m_zones->propsInvalid);
    EXPECT_EQ(Props(), props);
    EXPECT_EQ(m_zones->visibleProps[0].Count(), visible);
}

TEST_F(ZoneGrids, TheTargetFollowsWhileTheCameraMoves) {
    Make();
    const float eye[3] = {0, 0, -500}, target[3] = {0, 500, -500};
    Update(eye, target);
    // The camera moves and the target turns to the east in the same frame.
    const float eye2[3] = {10, 0, -500}, target2[3] = {510, 0, -500};
    Update(eye2, target2);
    EXPECT_EQ(m_zones->target[0], 510);
    EXPECT_NEAR(m_zones->viewDir[0], 1, 1e-6f);
    EXPECT_NEAR(m_zones->viewDir[1], 0, 1e-6f);
    EXPECT_EQ(m_zones->targetDistance, 500);
}

TEST_F(ZoneGrids, HighDetailWidensTheWindows) {
    ZnSetDetail(2);
    Make();
    ZnSetDetail(0);  // counts as 1, for zones made from now on
    EXPECT_EQ(m_zones->detail, 2u);
    EXPECT_EQ(m_zones->levels[0].range, 7680);  // 3840 x 2
    EXPECT_EQ(m_zones->levels[0].half, 84);
    EXPECT_EQ(m_zones->levels[1].range, 8832);
    EXPECT_EQ(m_zones->defs.defs[1]->layers[0].fadeStart, 14592 - 1000);
    Zones* second = ZnCreateDefault(zntest::MAP, 0);
    EXPECT_EQ(second->detail, 1u);
    ZnDestroy(second);
}

// The visibility grids of the map: every bit clear but the one a chosen cell reads.
struct Grids {
    std::vector<uint32_t> words[ZN_VIS_VIEWS][ZN_VIS_LEVELS];
    ZnVisibility vis{};
    Grids() {
        for (unsigned v = 0; v < ZN_VIS_VIEWS; ++v) {
            for (unsigned l = 0; l < ZN_VIS_LEVELS; ++l) {
                const unsigned side = 400 >> l;
                words[v][l].assign(side * ((side + 31) / 32), 0);
                vis.words[v][l] = words[v][l].data();
                vis.ends[v][l] = words[v][l].data() + words[v][l].size();
            }
        }
    }
    void Set(unsigned view, unsigned level, unsigned column, unsigned row) {
        const unsigned side = 400 >> level;
        words[view][level][row * ((side + 31) / 32) + column / 32] |= 1u << (column % 32);
    }
};

TEST_F(ZoneGrids, CellsShowWhereTheirBitsAreSet) {
    Make();
    Grids grids;
    // The camera in tile (0, 0) lies in map chunk (2, 1) from the north-west:
    // a level-2 cell (x, y) reads column x + 16 - (2 - 12) 8, row 15 - y - (1 - 12) 8 of grid level 1.
    grids.Set(0, 1, 3 + 16 + 80, 15 - 2 + 88);
    grids.Set(1, 1, 0 + 16 + 80, 15 - 0 + 88);
    grids.Set(1, 1, 1 + 16 + 80, 15 - 0 + 88);
    const float eye[3] = {48, 48, -500}, target[3] = {48, 248, -100};
    Update(eye, target, &grids.vis);
    // Pattern 4 at density 1: every level-2 cell inside the zone holds its five slots.
    ASSERT_EQ(m_zones->visibleProps[0].Count(), 5u);
    const ZoneProp* cell = ZnCellProps(m_zones, *ZnCellSlot(&m_zones->levels[2], 3, 2));
    for (unsigned i = 0; i < 5; ++i)
        EXPECT_EQ(m_zones->visibleProps[0][i], cell + i);
    EXPECT_EQ(m_zones->visibleProps[1].Count(), 10u);
    EXPECT_EQ(m_zones->visibleClusters[0].Count(), 0u);
}

// A model, its placeholder too, is not drawn at opacity 0: a prop whose
// opacity rounds to no byte value above 0.
unsigned Shown(const ZoneProp& prop) {
    return std::lround(prop.opacity * 255) > 0;
}

TEST_F(ZoneGrids, RenderModelsFadeWithDistance) {
    Make();
    UpdateAt(0, 0);
    TArray<HGrModel> models;
    ZnGetRenderModels(m_zones, 0, 0.1f, 0.01f, 1, &models);
    const ZoneLevel& level = m_zones->levels[2];
    unsigned drawn = 0;
    for (const ZoneProp* p : m_zones->visibleProps[0]) {
        const float d = std::hypot(p->position[0], p->position[1]);
        if (d >= level.viewDistance) {
            EXPECT_EQ(p->animStamp, -1);  // too far: neither animated nor drawn
            continue;
        }
        drawn += Shown(*p);
        EXPECT_EQ(p->animStamp, 1);
        const float fadeStart = p->layer->fadeStart;
        const float want = d > fadeStart ? (level.viewDistance - d) / (level.viewDistance - fadeStart) : 1;
        EXPECT_NEAR(p->opacity, want, 1e-5f);
    }
    EXPECT_GT(drawn, 100u);
    EXPECT_EQ(models.Count(), drawn);  // one render model each (the placeholder cylinder)
    // The reflection pass takes every visible prop, without the distance test;
    // those beyond it stay faded out.
    models.Trunc(0);
    ZnGetRenderModels(m_zones, 1, 0.1f, 0.01f, 1, &models);
    unsigned reflected = 0;
    for (const ZoneProp* p : m_zones->visibleProps[1]) {
        EXPECT_EQ(p->animStamp, 1);
        reflected += Shown(*p);
    }
    EXPECT_EQ(models.Count(), reflected);
}

TEST_F(ZoneGrids, PropsThatHideTheTargetFadeExceptInCinematics) {
    Make();
    // A prop of level-2 cell (1, 1), seen from 300 units south of it, looking
    // at a point behind it level with its middle.
    UpdateAt(0, 0);
    const ZoneProp& first = *ZnCellProps(m_zones, *ZnCellSlot(&m_zones->levels[2], 1, 1));
    const float px = first.position[0], py = first.position[1];
    const float eye[3] = {px, py - 300, -136}, target[3] = {px, py + 300, -136};
    Update(eye, target);
    ZoneProp* prop = nullptr;  // populated again as the windows moved: found anew
    for (ZoneProp* p : m_zones->visibleProps[0]) {
        if (p->position[0] == px && p->position[1] == py)
            prop = p;
    }
    ASSERT_TRUE(prop);
    TArray<HGrModel> models;
    int frame = 1;
    auto run = [&](float seconds, unsigned frames) {
        for (unsigned i = 0; i < frames; ++i) {
            models.Trunc(0);
            ZnGetRenderModels(m_zones, 0, seconds, 0, ++frame, &models);
        }
    };
    run(0.25f, 6);  // 1.5 s of waiting, still whole
    EXPECT_EQ(prop->opacity, 1);
    run(0.1f, 4);   // 2 a second: 0.2 after 0.4 s
    EXPECT_NEAR(prop->opacity, 0.2f, 1e-5f);
    run(0.1f, 2);
    EXPECT_NEAR(prop->opacity, 0.2f, 1e-5f);
    // Cinematic mode: nothing occludes; after half a second it comes back at 4 a second.
    ZnSetOcclusionFade(m_zones, false);
    run(0.25f, 2);
    EXPECT_NEAR(prop->opacity, 0.2f, 1e-5f);
    run(0.1f, 2);
    EXPECT_NEAR(prop->opacity, 1.0f, 1e-5f);
    EXPECT_EQ(prop->fadeTimer, 1.5f);
}

}  // namespace
