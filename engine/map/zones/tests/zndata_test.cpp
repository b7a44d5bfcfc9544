// The zone chunk: the bloat of the generated stored chunk gives the bytes
// the generator worked out (masks by its own geometry), and the bloated chunk
// loads with its definitions, texture list and zones; definitions by hand.
#include "engine/map/zones/tests/zntest.h"

namespace {

using zntest::Generate;
using zntest::Logged;
using zntest::MAP;

TEST(ZoneBloat, GivesTheGeneratorsBloatedChunk) {
    const zntest::Generated& g = Generate();
    ASSERT_TRUE(g.ok);
    TArray<uint8_t> out;
    out.Add(0xEE);  // appended after what is there
    ASSERT_TRUE(ZnBloat(MAP, 0, (unsigned)g.stored.size(), g.stored.data(), &out));
    ASSERT_EQ(out.Count(), g.bloat.size() + 1);
    EXPECT_EQ(out[0], 0xEE);
    EXPECT_EQ(memcmp(out.Ptr() + 1, g.bloat.data(), g.bloat.size()), 0);
}

class ZoneLoad : public zntest::CZonesFixture {};

TEST_F(ZoneLoad, DefinitionsTexturesAndZones) {
    ASSERT_TRUE(Load());
    const std::vector<std::wstring> lines = Logged();
    // Zone F's 101 vertices: skipped with the message; definition 4 has no models.
    EXPECT_EQ(zntest::CountLogged(lines, L"Zone vertex count exceeded 100"), 1u);
    EXPECT_EQ(zntest::CountLogged(lines, L"Zones: Zone id #4 has zero models"), 1u);
    Zones* z = m_zones;
    ASSERT_EQ(z->defs.defs.Count(), 6u);
    EXPECT_FALSE(z->defs.defs[0]);
    const unsigned refs[6] = {0, 1, 2, 1, 1, 0};  // zones A (and the skipped F not), B and E, C, D
    for (unsigned id = 1; id < 6; ++id)
        EXPECT_EQ(z->defs.defs[id]->refCount, (int)refs[id]) << id;
    EXPECT_EQ(z->modelNames.Count(), 17u);
    // The texture list keeps grass once: grass, flower, ghost, unused.
    ASSERT_EQ(z->cache.textures.Count(), 4u);
    const unsigned sizes[4][2] = {{32, 32}, {32, 16}, {16, 16}, {8, 8}};
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_EQ(z->cache.textures[i].number, i + 1);
        EXPECT_EQ(z->cache.textures[i].width, sizes[i][0]);
        EXPECT_EQ(z->cache.textures[i].height, sizes[i][1]);
    }
    ASSERT_EQ(z->table.zones.Count(), 6u);
    // Heights: code 32768 is 0, 32571 about -150.3, kept as -150.
    EXPECT_EQ(z->table.zones[0]->surfaceHeight, 0);
    EXPECT_EQ(z->table.zones[1]->surfaceHeight, -150);
    EXPECT_EQ(z->table.zones[4]->vertexCount, 100u);
    EXPECT_FALSE(z->table.zones[5]->def);
    EXPECT_TRUE(z->propsInvalid);
}

TEST(ZoneLayers, LevelOfTheSpacing) {
    const struct {
        float spacing;
        unsigned level;
    } cases[] = {{0, 0}, {9.5f, 0}, {9.6f, 1}, {19.1f, 1}, {19.2f, 2}, {38.4f, 3}, {76.8f, 4}, {153.6f, 4}, {1e6f, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(ZnLayerLevel(c.spacing), c.level) << c.spacing;
}

TEST(ZoneTextures, SizeCodes) {
    const unsigned cases[][3] = {{0, 8, 8}, {1, 16, 8}, {2, 16, 16}, {5, 64, 32}, {14, 1024, 1024}, {15, 2048, 1024}};
    for (const auto& c : cases) {
        unsigned w, h;
        ZnTextureSizeOfCode(c[0], &w, &h);
        EXPECT_EQ(w, c[1]) << c[0];
        EXPECT_EQ(h, c[2]) << c[0];
    }
}

class ZoneDefs : public testing::Test {
protected:
    void SetUp() override { ZnDefTableInit(&m_table, 1); }
    void TearDown() override { ZnDefTableDestroy(&m_table); }
    ZoneDef* Create(unsigned id, float spacing = 50, unsigned fadeClass = 1) {
        const ZoneLayerDesc layer = {fadeClass, spacing, 0, 1, 0, 0, 1};
        const float weight = 1;
        const uint32_t flags = 0;
        const wchar_t* name = L"m.mdl";
        return ZnDefCreate(&m_table, id, L"test", 1, &layer, &weight, &flags, &name);
    }
    ZoneDefTable m_table;
};

TEST_F(ZoneDefs, NewIdsAreDistinctAndFreedOnesComeBack) {
    ZoneDef* a = Create(0);
    ZoneDef* b = Create(0);
    EXPECT_EQ(a->id, 1u);
    EXPECT_EQ(b->id, 2u);
    ZoneDef* c = Create(7);
    EXPECT_EQ(c->id, 7u);
    EXPECT_FALSE(ZnDefGet(&m_table, 5));
    ZnDefAddRef(a);
    ZnDefAddRef(c);
    ZnDefPurge(&m_table);  // b goes; its id is taken next
    EXPECT_FALSE(ZnDefGet(&m_table, 2));
    EXPECT_EQ(Create(0)->id, 2u);
    EXPECT_EQ(Create(0)->id, 8u);  // ids 3 to 6 were never taken: the table's end is next
    ZnDefRelease(a);
    ZnDefRelease(c);
}

TEST_F(ZoneDefs, FadeStartsOfTheLevelRanges) {
    // Level 2 (range 7296): 7296 - 500, - 1000, - 2000; level 0 (1920): half the range.
    EXPECT_EQ(Create(0, 30, 0)->layers[0].fadeStart, 6796);
    EXPECT_EQ(Create(0, 30, 1)->layers[0].fadeStart, 6296);
    EXPECT_EQ(Create(0, 30, 2)->layers[0].fadeStart, 5296);
    EXPECT_EQ(Create(0, 30, 9)->layers[0].fadeStart, 6296);
    EXPECT_EQ(Create(0, 5, 2)->layers[0].fadeStart, 960);
}

TEST_F(ZoneDefs, ZeroModelsAreLoggedByName) {
    Logged();
    const ZoneLayerDesc layer = {1, 20, 0, 1, 0, 0, 0};
    ZnDefCreate(&m_table, 0, L"bare", 1, &layer, nullptr, nullptr, nullptr);
    EXPECT_EQ(zntest::CountLogged(Logged(), L"Zones: Zone definition bare has zero models"), 1u);
}

TEST(ZoneDefNames, ClusterModelsOnceInAnyCase) {
    ZoneDefTable table;
    ZnDefTableInit(&table, 1);
    const ZoneLayerDesc layers[2] = {{1, 5, 0, 1, 0, 0, 3}, {1, 50, 0, 1, 0, 0, 1}};
    const float weights[4] = {0.3f, 0.6f, 1, 1};
    const uint32_t flags[4] = {};
    const wchar_t* names[4] = {L"Grass.mdl", L"stone.mdl", L"GRASS.MDL", L"tree.mdl"};
    ZoneDef* used = ZnDefCreate(&table, 0, nullptr, 2, layers, weights, flags, names);
    const wchar_t* other[4] = {L"moss.mdl", L"x", L"y", L"z"};
    ZnDefCreate(&table, 0, nullptr, 2, layers, weights, flags, other);
    ZnDefAddRef(used);
    TArray<const wchar_t*> all, referenced;
    ZnCollectClusterModelNames(&table, false, &all);
    ZnCollectClusterModelNames(&table, true, &referenced);
    ASSERT_EQ(all.Count(), 5u);  // level 0 only: Grass, stone, moss, x, y
    EXPECT_STREQ(all[0], L"Grass.mdl");
    EXPECT_STREQ(all[1], L"stone.mdl");
    EXPECT_STREQ(all[2], L"moss.mdl");
    ASSERT_EQ(referenced.Count(), 2u);
    ZnDefRelease(used);
    ZnDefTableDestroy(&table);
}

}  // namespace
