// Zones made by hand for what data and chunks can do that the population
// and the atlas must stand: a layer without models beside one with, cells far
// apart whose export keys are equal, and a texture larger than the block the
// texture list sized it for.
#include "engine/gr/grtexturei.h"
#include "engine/map/zones/tests/zntest.h"

namespace {

class ZoneMade : public zntest::CZonesFixture {
protected:
    // An empty zones object over the rectangle, its terrain flat.
    Zones* Make(const float rect[4]) {
        TrnDestroy(m_terrain);
        m_terrain = TrnCreateDefault(TrnRect{rect[0], rect[1], rect[2], rect[3]}, 0);
        m_zones = ZnCreateDefault(rect, 0);
        ZnSetTerrain(m_zones, m_terrain);
        return m_zones;
    }
    ZoneDef* Define(std::initializer_list<ZoneLayerDesc> layers, std::initializer_list<const char*> models) {
        std::vector<std::wstring> paths;
        for (const char* m : models)
            paths.push_back(zntest::Generate().Path(m));
        std::vector<const wchar_t*> names;
        for (const std::wstring& p : paths)
            names.push_back(p.c_str());
        const std::vector<float> weights(names.size(), 1.0f);
        const std::vector<uint32_t> flags(names.size(), 0);
        const std::vector<ZoneLayerDesc> l(layers);
        return ZnDefCreate(&m_zones->defs, 0, nullptr, (unsigned)l.size(), l.data(), weights.data(), flags.data(),
                           names.data());
    }
    // A square zone, clockwise.
    void Square(unsigned def, float x0, float y0, float x1, float y1) {
        const ZoneVertex v[4] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
        ZnZoneLink(&m_zones->table, ZnZoneCreate(&m_zones->table, &m_zones->defs, def, 4, v, 0, 0, -1, nullptr));
    }
};

TEST_F(ZoneMade, ALayerWithoutModelsIsPassedOver) {
    Make(zntest::MAP);
    // Level 1, pattern 4, density 1: the empty layer first, then one that fills every slot.
    const ZoneDef* def = Define({{1, 12, 0, 1, 0, 4, 0}, {1, 13, 0, 1, 0, 4, 1}}, {"bush.col"});
    Square(def->id, 1000.5f, 1000.5f, 1999.5f, 1999.5f);
    const float eye[3] = {1500, 1500, -500}, target[3] = {1500, 1700, -100};
    ZnUpdate(m_zones, eye, target, nullptr);
    // Cell (7, 7) of level 1 lies wholly inside: its five slots from the second layer.
    const uint32_t word = *ZnCellSlot(&m_zones->levels[1], 7, 7);
    EXPECT_EQ(ZnSlotCount(word), 5u);
    EXPECT_EQ(ZnCellProps(m_zones, word)->layer, &def->layers[1]);
}

// The instances of level 1 in the window around a point.
unsigned WindowProps(Zones* zones, float x, float y) {
    const float eye[3] = {x, y, -500}, target[3] = {x, y + 200, -100};
    ZnUpdate(zones, eye, target, nullptr);
    ZoneLevel& level = zones->levels[1];
    unsigned n = 0;
    for (int cy = level.window.y0; cy < level.window.y1; ++cy) {
        for (int cx = level.window.x0; cx < level.window.x1; ++cx)
            n += ZnSlotCount(*ZnCellSlot(&level, cx, cy));
    }
    return n;
}

TEST_F(ZoneMade, CellsOfEqualExportKeysAreEachExported) {
    // Level-1 cells (1, 0) and (0, 256) have one key: ((1 << 8) ^ 1) << 8 ^ 0 = ((1 << 8) ^ 0) << 8 ^ 256;
    // so have (2, 1) and (1, 257), and more of the two zones' cells.
    const float rect[4] = {-3072, -3072, 3072, 52224};
    Make(rect);
    const ZoneDef* def = Define({{1, 12, 5, 1, 0, 4, 1}}, {"bush.col"});
    Square(def->id, 150.5f, -50.5f, 430.5f, 240.5f);
    Square(def->id, -40.5f, 49100.5f, 230.5f, 49390.5f);
    TArray<ZonePlacement> placements;
    ZnGetPlacements(m_zones, 1, false, &placements);
    unsigned first = 0, second = 0;
    for (const ZonePlacement& p : placements) {
        first += p.position[1] < 1000;
        second += p.position[1] > 49000;
    }
    // Every instance the windows place is exported, whatever its cell's key.
    EXPECT_GT(first, 5u);
    EXPECT_EQ(first, WindowProps(m_zones, 300, 100));
    EXPECT_EQ(second, WindowProps(m_zones, 100, 49250));
}

TEST_F(ZoneMade, ATextureLargerThanItsBlockStaysInIt) {
    Make(zntest::MAP);
    // grass.tga (32 x 32) and flower.tga (32 x 16) both listed as 8 x 8: the
    // flower's block comes first at (0, 0), the grass's beside it at (8, 0).
    const ZoneDef* def = Define({{1, 5, 0, 1, 0, 0, 2}}, {"grass.mdl", "flower.mdl"});
    Square(def->id, 0.5f, 0.5f, 100.5f, 100.5f);
    const std::wstring grass = zntest::Generate().Path("grass.mdl"), flower = zntest::Generate().Path("flower.mdl");
    const wchar_t* names[2] = {grass.c_str(), flower.c_str()};
    const unsigned sizes[2][2] = {{8, 8}, {8, 8}};
    ZnTextureListSet(&m_zones->cache, 2, names, sizes);
    ZnClusterAtlasBuild(m_zones);
    const CIGrTexture2dData* atlas = zntest::FinishAtlas(m_zones);
    ASSERT_TRUE(atlas->m_bits);
    ASSERT_FALSE(atlas->m_modHead);
    ASSERT_EQ(atlas->m_dims.x, 16u);
    ASSERT_EQ(atlas->m_dims.y, 8u);
    // The DXT3 block of texels (12..15, 4..7): inside the grass's block, its
    // colour green (5-6-5: green 48 of 63), not the flower's (16) that a whole
    // copy of the flower would leave there.
    const uint8_t* block = (const uint8_t*)atlas->m_bits[0] + 16 * (3 + 4 * 1);
    const unsigned colour = LeGet16(block + 8);
    EXPECT_NEAR((colour >> 5) & 0x3F, 48, 2) << std::hex << colour;
}

}  // namespace
