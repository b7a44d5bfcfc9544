// The environment chunk: what the tables, records, tags and polygons become,
// and chunks that must be refused, from buffers that end at a no-access page.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/gr/img/tests/imgtest_guard.h"
#include "engine/map/environment/tests/envtest.h"

namespace {

using namespace envtest;

std::string Narrow(const wchar_t* s) {
    std::string out;
    for (; s && *s; ++s)
        out += (char)*s;
    return out;
}

class EnvImportTest : public testing::Test {
protected:
    void TearDown() override {
        if (env)
            EnvFree(env);
    }
    Environment* env = nullptr;
};

// Every field of the second entries, as the documented conversions give them.
TEST_F(EnvImportTest, EntriesConvertAsStored) {
    Chunk c;
    c.global[CLOUDS] = c.global[POST] = c.global[FOG] = c.global[LIGHT] = 1;
    c.global[NAME] = c.global[SKY] = c.global[WATER] = c.global[WIND] = 1;
    c.sunAngle = 64;
    env = Import(c.Write());
    ASSERT_TRUE(env);
    const EnvValues& v = env->global.values;
    EXPECT_EQ(v.groups, 0xFFFFFFFFu);
    EXPECT_EQ(v.clouds.opacity, 0.5f);
    EXPECT_EQ(v.clouds.fadeBand, 0.25f);
    EXPECT_EQ(v.clouds.height, 2000.0f);
    EXPECT_EQ(v.clouds.tiling, 1 + 255.0f * 15 / 256);
    EXPECT_EQ(v.clouds.scrollSpeed, 0.25f);
    EXPECT_EQ(Narrow(v.clouds.texture), "clouds.tga");
    EXPECT_EQ(v.post.bloom, 0.5f);
    EXPECT_EQ(v.post.saturation, 0.25f);
    EXPECT_EQ(v.post.tintAmount, 0.125f);
    EXPECT_EQ(v.post.tintColor, 0x1E140Au);  // blue 10, green 20, red 30
    EXPECT_EQ(v.fog.color, 0x3264C8u);
    EXPECT_EQ(v.fog.fogStart, 1000.0f);
    EXPECT_EQ(v.fog.fogEnd, 9000.0f);
    EXPECT_EQ(v.fog.hazeStart, -500.0f);
    EXPECT_EQ(v.fog.hazeEnd, -2500.0f);
    EXPECT_EQ(v.light.ambientColor, 0x102030u);
    EXPECT_EQ(v.light.ambientIntensity, 0.25f);
    EXPECT_EQ(v.light.sunColor, 0x405060u);
    EXPECT_EQ(v.light.sunIntensity, 230.0f / 256);
    EXPECT_EQ(v.light.sunAngle, 6.2831855f / 4);
    EXPECT_EQ(Narrow(v.name), "extra.txt");
    EXPECT_EQ(v.sky.domeScale, 0.5f);
    EXPECT_EQ(Narrow(v.sky.layer[0]), "ramp.tga");
    EXPECT_EQ(Narrow(v.sky.layer[1]), "second.tga");
    EXPECT_EQ(Narrow(v.sky.layer[2]), "third.tga");
    EXPECT_EQ(Narrow(v.sky.sunTexture), "sun.tga");
    EXPECT_EQ(v.sky.hazeHeight, 77.0f / 256);
    EXPECT_EQ(v.sky.scroll1, 0.5f);
    EXPECT_EQ(v.sky.scroll2, -0.5f);
    EXPECT_EQ(v.sky.sunSize, 51.0f / 256);
    EXPECT_EQ(v.sky.hazeOffset, 100.0f / 256);
    EXPECT_EQ(v.water.kind, 2u);
    EXPECT_EQ(v.water.flags, 5u);  // bits above bit 2 dropped
    EXPECT_EQ(v.water.level, 40.0f);
    EXPECT_EQ(v.water.specularSpread, 0.1f);
    EXPECT_EQ(v.water.absorption, 0x40102030u);
    EXPECT_EQ(v.water.color, 0x80506070u);
    EXPECT_EQ(Narrow(v.water.pattern), "pattern.tga");
    EXPECT_EQ(Narrow(v.water.perturbation), "perturb.tga");
    // 64 is pi / 2 and stays; 192 is past pi / 2 and comes back by 2 pi.
    EXPECT_EQ(v.wind.azimuth, 6.2831855f / 4);
    EXPECT_EQ(v.wind.elevation, 192 * 6.2831855f / 256 - 6.2831855f);
    EXPECT_NEAR(v.wind.elevation, -1.5707964f, 1e-6f);
    EXPECT_EQ(v.wind.speed, 500.0f);
}

TEST_F(EnvImportTest, ElevationOfAQuarterTurnIsNotReduced) {
    Chunk c;
    c.tables[WIND][1] = Wind(0, 64, 0, 0);
    c.global[WIND] = 1;
    env = Import(c.Write());
    ASSERT_TRUE(env);
    EXPECT_EQ(env->global.values.wind.elevation, 1.5707964f);
}

// Minor version 0 has 15-byte sky entries and no haze offset.
TEST_F(EnvImportTest, MinorVersionZeroSkyEntries) {
    Chunk c;
    c.SetMinor(0);
    c.global[SKY] = 1;
    const Bytes bytes = c.Write();
    env = Import(bytes);
    ASSERT_TRUE(env);
    EXPECT_EQ(env->global.values.sky.hazeOffset, 0.0f);
    EXPECT_EQ(env->global.values.sky.sunSize, 51.0f / 256);
    EnvFree(env);
    // The same bytes read as minor version 1 are off by a byte.
    Bytes shifted = bytes;
    shifted[6] = 1;
    env = Import(shifted);
    EXPECT_FALSE(env);
}

// Regions inherit the global sun angle; their flags are their nonzero
// indices; radii are squared; a record of zero indices has no group.
TEST_F(EnvImportTest, RegionsAndTheirGroups) {
    Chunk c;
    c.sunAngle = 16;
    c.regions = {Circle({1, 0, 1, 0, 0, 0, 1, 0}, -100, 200, 300, 4000), Circle({}, 5, 6, 0, 7)};
    env = Import(c.Write());
    ASSERT_TRUE(env);
    ASSERT_EQ(env->envArray.Count(), 2u);
    const EnvValues& a = env->envArray[0]->values;
    EXPECT_EQ(a.groups, ENV_GROUP_CLOUDS | ENV_GROUP_FOG | ENV_GROUP_WATER);
    EXPECT_EQ(a.centre[0], -100.0f);
    EXPECT_EQ(a.centre[1], 200.0f);
    EXPECT_EQ(a.innerSq, 90000.0f);
    EXPECT_EQ(a.outerSq, 16000000.0f);
    EXPECT_EQ(a.light.sunAngle, 16 * 6.2831855f / 256);
    EXPECT_EQ(a.fog.fogEnd, 9000.0f);
    EXPECT_EQ(env->envArray[1]->values.groups, 0u);
    EXPECT_FALSE(env->envArray[0]->tag);
}

// Tags name regions or, by 0xFFFF, the global record; a later tag of the same
// record takes its link; a count of 0 is valid.
TEST_F(EnvImportTest, Tags) {
    Chunk c;
    c.regions = {Circle({}, 0, 0, 0, 10), Circle({}, 0, 0, 0, 10)};
    c.tags = {{5, 1, 1}, {6, 0xFFFF, 0}, {7, 1, 0xFE}};
    env = Import(c.Write());
    ASSERT_TRUE(env);
    EnvTag* tag;
    EXPECT_EQ(EnvFindTag(env, 5, &tag), env->envArray[1]);
    EXPECT_EQ(tag->flags, ENV_TAG_NOT_BLENDED);
    EXPECT_EQ(EnvFindTag(env, 6, &tag), &env->global);
    EXPECT_EQ(tag->index, -1);
    EXPECT_EQ(EnvFindTag(env, 7, &tag), env->envArray[1]);
    EXPECT_EQ(tag->flags, 0u);
    EXPECT_EQ(env->envArray[1]->tag, tag);
    EXPECT_EQ(env->global.tag->GetValue(), 6u);
    EXPECT_FALSE(EnvFindTag(env, 8, &tag));
    EXPECT_FALSE(tag);
    EnvFree(env);
    c.tags.clear();
    env = Import(c.Write());
    EXPECT_TRUE(env);
}

// Polygon entries add to their region's points; the centre becomes their
// average and the outer radius the farthest point; no section is valid.
TEST_F(EnvImportTest, Polygons) {
    Chunk c;
    c.regions = {Circle({}, 9, 9, 50, 9)};
    env = Import(c.Write());
    ASSERT_TRUE(env);
    EXPECT_EQ(env->envArray[0]->polygon.Count(), 0u);
    EnvFree(env);
    c.polygons = {{0, {{0, 0}, {40, 0}}}, {0, {{40, 30}, {0, 30}}}};
    env = Import(c.Write());
    ASSERT_TRUE(env);
    const EnvRecord& r = *env->envArray[0];
    ASSERT_EQ(r.polygon.Count(), 4u);
    EXPECT_EQ(r.polygon[2].x, 40.0f);
    EXPECT_EQ(r.values.centre[0], 20.0f);
    EXPECT_EQ(r.values.centre[1], 15.0f);
    EXPECT_EQ(r.values.outerSq, 625.0f);
    EXPECT_EQ(r.values.innerSq, 2500.0f);  // the fade distance
}

// Chunks that are refused whole, each with what makes it bad.
TEST_F(EnvImportTest, RefusedChunks) {
    struct Case {
        const char* what;
        void (*change)(Chunk*);
        Bytes (*edit)(Bytes);
    };
    const Case cases[] = {
        {"version's low half not 16", [](Chunk* c) { c->lowVersion = 17; }, nullptr},
        {"no end section", [](Chunk* c) { c->end = false; }, nullptr},
        {"group index past its table", [](Chunk* c) { c->global[FOG] = 2; }, nullptr},
        {"region group index past its table",
         [](Chunk* c) {
             c->regions = {Circle({0, 0, 0, 0, 0, 0, 0, 2}, 0, 0, 1, 2)};
         },
         nullptr},
        {"empty table", [](Chunk* c) { c->tables[WIND].clear(); }, nullptr},
        {"water kind above 3",
         [](Chunk* c) {
             const float f[10] = {};
             c->tables[WATER][0] = Water(4, 0, f, 0, 0, NO_NAME, NO_NAME);
         },
         nullptr},
        {"water level not a number",
         [](Chunk* c) {
             const float f[10] = {NAN};
             c->tables[WATER][0] = Water(0, 0, f, 0, 0, NO_NAME, NO_NAME);
         },
         nullptr},
        {"water specular spread infinite",
         [](Chunk* c) {
             const float f[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, -INFINITY};
             c->tables[WATER][0] = Water(0, 0, f, 0, 0, NO_NAME, NO_NAME);
         },
         nullptr},
        {"file name past the list",
         [](Chunk* c) {
             c->tables[CLOUDS][1] = Clouds(1, 1, 1, 1, 1, 8);
             c->global[CLOUDS] = 1;
         },
         nullptr},
        {"tag names no region",
         [](Chunk* c) {
             c->regions = {Circle({}, 0, 0, 0, 1)};
             c->tags = {{1, 1, 0}};
         },
         nullptr},
        {"polygon names no region",
         [](Chunk* c) {
             c->regions = {Circle({}, 0, 0, 0, 1)};
             c->polygons = {{1, {{0, 0}, {1, 0}, {0, 1}}}};
         },
         nullptr},
        {"polygon of no points",
         [](Chunk* c) {
             c->regions = {Circle({}, 0, 0, 0, 1)};
             c->polygons = {{0, {}}};
         },
         nullptr},
        {"polygon point not finite",
         [](Chunk* c) {
             c->regions = {Circle({}, 0, 0, 0, 1)};
             c->polygons = {{0, {{0, 0}, {NAN, 0}, {0, 1}}}};
         },
         nullptr},
        {"polygon point out of reach",
         [](Chunk* c) {
             c->regions = {Circle({}, 0, 0, 0, 1)};
             c->polygons = {{0, {{0, 0}, {3e9f, 0}, {0, 1}}}};
         },
         nullptr},
        // A section reader that fails ends the chunk there, even when the end tag follows.
        {"section missing before the end", nullptr,
         [](Bytes b) {
             b.erase(b.begin() + 8, b.end());
             b.push_back(0xAA);
             b.push_back(255);
             return b;
         }},
        {"bad magic", nullptr,
         [](Bytes b) {
             b[0] ^= 1;
             return b;
         }},
        {"tables out of order", nullptr,
         [](Bytes b) {
             b[8] = 1;
             return b;
         }},
    };
    for (const Case& c : cases) {
        Chunk chunk;
        if (c.change)
            c.change(&chunk);
        Bytes bytes = chunk.Write();
        if (c.edit)
            bytes = c.edit(bytes);
        Environment* refused = Import(bytes);
        EXPECT_FALSE(refused) << c.what;
        if (refused)
            EnvFree(refused);
    }
}

// Every truncation of a chunk with every section, and every count field
// raised to its largest, read from the end of a page: refused, never read
// past the end.
TEST_F(EnvImportTest, TruncatedAndHostileChunksFromAGuardPage) {
    Chunk c;
    c.regions = {Circle({1, 1, 1, 1, 1, 1, 1, 1}, 0, 0, 10, 100), Circle({}, 5, 5, 1, 2)};
    c.tags = {{3, 0, 0}, {4, 0xFFFF, 1}};
    c.polygons = {{1, {{0, 0}, {10, 0}, {0, 10}}}};
    const Bytes whole = c.Write();
    env = Import(whole);
    ASSERT_TRUE(env);
    for (size_t length = 0; length < whole.size(); ++length) {
        imgtest::CGuarded buffer(length);
        memcpy(buffer.Ptr(), whole.data(), length);
        Environment* cut = EnvImport((unsigned)length, buffer.Ptr(), DefaultNames().c_str());
        EXPECT_FALSE(cut) << length;
        if (cut)
            EnvFree(cut);
    }
    // The offsets of the 16-bit counts: after each table's tag, the regions',
    // the tags' and the polygons'.
    std::vector<size_t> counts;
    size_t at = 8;
    for (unsigned t = 0; t < TABLES; ++t) {
        counts.push_back(at + 1);
        at += 3 + c.tables[t].size() * c.tables[t][0].size();
    }
    at += 18;
    counts.push_back(at + 1);
    at += 3 + 32 * c.regions.size();
    counts.push_back(at + 1);
    at += 3 + 5 * c.tags.size();
    ASSERT_EQ(whole[at], 12);
    counts.push_back(at + 1);
    counts.push_back(at + 3);  // the polygon's point count
    for (size_t offset : counts) {
        for (uint16_t count : {0xFFFFu, 0x8000u}) {
            Bytes hostile = whole;
            hostile[offset] = (uint8_t)count;
            if (offset != at + 3)
                hostile[offset + 1] = (uint8_t)(count >> 8);
            imgtest::CGuarded buffer(hostile.size());
            memcpy(buffer.Ptr(), hostile.data(), hostile.size());
            Environment* bad = EnvImport((unsigned)hostile.size(), buffer.Ptr(), DefaultNames().c_str());
            EXPECT_FALSE(bad) << offset;
            if (bad)
                EnvFree(bad);
        }
    }
}

// A refused chunk refuses the load; EnvLoad of a good one sets every region's index.
TEST_F(EnvImportTest, LoadSetsUpOrRefuses) {
    Chunk c;
    c.regions = {Circle({}, 0, 0, 0, 100), Circle({}, 300, 0, 0, 100)};
    Environment* loaded = Load(c.Write());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->envArray[1]->index, 1);
    EnvDestroy(loaded);
    c.end = false;
    EXPECT_FALSE(Load(c.Write()));
    EXPECT_FALSE(EnvLoad(MAP, 0, nullptr, DefaultNames().c_str(), nullptr, nullptr));
}

}  // namespace
