// The blend at the camera's target: weights of circles and polygons, overlaps,
// tags, the selection lists, what the update hands on (fog scale, wind,
// water), and EnvFade at once and over seconds.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/rtl/rtlmath.h"
#include "base/rtl/tests/logcapture.h"
#include "engine/map/environment/tests/envtest.h"
#include "engine/model/model.h"

namespace {

using namespace envtest;

const float VIEW[3] = {0, 1, 0};

void Update(Environment* env, float x, float y, float elapsed = 0.02f) {
    const float target[3] = {x, y, 0};
    EnvUpdate(env, nullptr, elapsed, target, VIEW);
}

float Weight(const EnvRecord& r, float x, float y) {
    float w = -1;
    return EnvRecordWeight(r, x, y, &w) ? w : -1;
}

// Circle weights: 1 inside the inner radius (its edge included), linear in
// the squared distance out to the outer one, nothing beyond.
TEST(EnvBlend, CircleWeights) {
    EnvRecord r;
    r.values = {};
    r.values.centre[0] = 100;
    r.values.centre[1] = -50;
    r.values.innerSq = 300 * 300;
    r.values.outerSq = 500 * 500;
    EXPECT_EQ(Weight(r, 100, -50), 1.0f);
    EXPECT_EQ(Weight(r, 400, -50), 1.0f);
    EXPECT_EQ(Weight(r, 100, 350), (250000.0f - 160000) / 160000);
    EXPECT_EQ(Weight(r, 600, -50), 0.0f);
    EXPECT_EQ(Weight(r, 600.5f, -50), -1.0f);
}

// Polygons: inside by winding, weight by the nearest edge over the fade
// distance, 1 everywhere inside without a fade.
TEST(EnvBlend, PolygonWeights) {
    EnvRecord r;
    r.values = {};
    for (PartitionPoint p : {PartitionPoint{0, 0}, {100, 0}, {100, 100}, {0, 100}})
        r.polygon.Add(p);
    EXPECT_EQ(Weight(r, 50, 50), 1.0f);
    EXPECT_EQ(Weight(r, 1, 1), 1.0f);
    EXPECT_EQ(Weight(r, -1, 50), -1.0f);
    r.values.innerSq = 20 * 20;
    EXPECT_EQ(Weight(r, 50, 50), 1.0f);
    EXPECT_EQ(Weight(r, 10, 50), 0.25f);
    EXPECT_EQ(Weight(r, 50, 95), 25.0f / 400);
}

struct Blended {
    explicit Blended(const Chunk& c) : env(Load(c.Write())) {}
    ~Blended() { EnvDestroy(env); }
    Environment* env;
};

// Outside every region the global values are the result exactly; two
// regions at full weight are averaged; a region without a group gives the
// global values of it with its own weight.
TEST(EnvBlend, OverlapsAndMissingGroups) {
    Chunk c;
    c.tables[FOG].push_back(Fog(0, 0, 0, 3000, 4000, 0, 0));
    c.regions = {Circle({0, 0, 1}, 0, 0, 100, 200), Circle({0, 0, 2}, 50, 0, 100, 200), Circle({}, 1000, 0, 100, 200)};
    Blended b(c);
    Update(b.env, 2000, 2000);
    EXPECT_EQ(b.env->applied.fog.color, b.env->global.values.fog.color);
    EXPECT_EQ(b.env->applied.fog.fogEnd, 15000.0f);
    EXPECT_EQ(b.env->applied.fog.hazeStart, -1000.0f);
    Update(b.env, 0, 0);
    // (blue 200, green 100, red 50) and black, averaged.
    EXPECT_EQ(b.env->applied.fog.color, 0x193264u);
    EXPECT_EQ(b.env->applied.fog.fogStart, 2000.0f);
    EXPECT_EQ(b.env->applied.fog.fogEnd, 6500.0f);
    EXPECT_EQ(b.env->applied.fog.hazeEnd, -1250.0f);
    // Half weight of a region without groups: the global values still.
    Update(b.env, 1000, 158.11388f);
    EXPECT_NEAR(b.env->applied.fog.fogEnd, 15000.0f, 1e-2f);
    // Half weight of the first alone: half its values, half the global ones.
    Update(b.env, -158.11388f, 0);
    EXPECT_NEAR(b.env->applied.fog.fogEnd, 12000.0f, 1e-2f);
}

// A tag of flag bit 0 keeps its record out of the blend by position.
TEST(EnvBlend, TaggedRecordOutOfTheBlend) {
    Chunk c;
    c.regions = {Circle({0, 0, 1}, 0, 0, 100, 200)};
    c.tags = {{3, 0, 1}};
    Blended b(c);
    Update(b.env, 0, 0);
    EXPECT_EQ(b.env->applied.fog.fogEnd, 15000.0f);
    ASSERT_EQ(b.env->clouds.select.entries.Count(), 1u);
    EXPECT_EQ(b.env->clouds.select.entries[0].index, -1);
}

// The cloud and sky lists: three regions keep the two heaviest, rescaled to 1;
// outside every region one entry, the global record at 1.
TEST(EnvBlend, SelectionLists) {
    Chunk c;
    c.regions = {Circle({1, 0, 0, 0, 0, 1}, 0, 0, 1000, 1000), Circle({1, 0, 0, 0, 0, 1}, 0, 0, 1000, 1000),
                 Circle({1, 0, 0, 0, 0, 1}, 100, 0, 0, 400)};
    Blended b(c);
    Update(b.env, 2000, 2000);
    ASSERT_EQ(b.env->sky.select.entries.Count(), 1u);
    EXPECT_EQ(b.env->sky.select.entries[0].index, -1);
    EXPECT_EQ(b.env->sky.select.entries[0].weight, 1.0f);
    Update(b.env, 300, 0);  // weights 1, 1 and 0.4375
    for (const EnvSelection* s : {&b.env->clouds.select, &b.env->sky.select}) {
        ASSERT_EQ(s->entries.Count(), 2u);
        EXPECT_NE(s->entries[0].index, 2);
        EXPECT_NE(s->entries[1].index, 2);
        EXPECT_FLOAT_EQ(s->entries[0].weight, 0.5f);
        EXPECT_FLOAT_EQ(s->entries[1].weight, 0.5f);
    }
}

// The picks: the heaviest record of a group gives the whole cloud group, the
// sun texture and the water's kind, flags, level and names; ties keep the first.
TEST(EnvBlend, Picks) {
    Chunk c;
    c.tables[CLOUDS].push_back(Clouds(10, 0, 3000, 0, 0, 0));
    c.regions = {Circle({1, 0, 0, 0, 0, 0, 1}, 0, 0, 100, 100), Circle({2}, 0, 0, 100, 100),
                 Circle({2}, 0, 0, 50, 400)};
    Blended b(c);
    Update(b.env, 0, 0);
    EXPECT_EQ(b.env->applied.clouds.height, 2000.0f);
    EXPECT_EQ(b.env->applied.water.kind, 2u);
    EXPECT_EQ(b.env->applied.water.level, 40.0f);
    Update(b.env, 200, 0);  // only the third applies, at part weight
    EXPECT_EQ(b.env->applied.clouds.height, 3000.0f);
    EXPECT_EQ(b.env->applied.water.kind, 1u);
}

// The fog distance scale: at least 0.1; the view distance from it.
TEST(EnvBlend, FogScaleAndViewDistance) {
    Chunk c;
    Blended b(c);
    Update(b.env, 0, 0);
    EnvSetFogScale(0);
    EXPECT_EQ(EnvGetFogScale(), 0.1f);
    EXPECT_EQ(EnvGetViewDistance(b.env), 1500.0f);
    EnvSetFogScale(1.55f);
    EXPECT_EQ(EnvGetViewDistance(b.env), 15000.0f * (1.55f + 0.5f));
    Update(b.env, 0, 0);
    EXPECT_EQ(b.env->appliedFogScale, 1.55f);
    EnvSetFogScale(1);
    EXPECT_EQ(EnvGetViewDistance(b.env), 15000.0f);
    EXPECT_EQ(EnvGetWindSway(b.env), 0.0f);
}

// Without gusts the models' wind is the direction of the azimuth and
// elevation times the speed.
TEST(EnvBlend, Wind) {
    Chunk c;
    c.tables[WIND][1] = Wind(32, 0, 0, 128);  // azimuth pi / 4, speed 500
    c.regions = {Circle({0, 0, 0, 0, 0, 0, 0, 1}, 0, 0, 100, 100)};
    Blended b(c);
    ModelSetWind({0, 0, 0});
    Update(b.env, 0, 0);
    const Coord3f wind = ModelGetWind();
    EXPECT_NEAR(wind.x, 500 * 0.70710678f, 2.0f);  // the fast normalisation
    EXPECT_NEAR(wind.y, 500 * 0.70710678f, 2.0f);
    EXPECT_NEAR(wind.z, 0, 1e-3f);
    EXPECT_NEAR(b.env->windDirection[0], 0.70710678f, 1e-6f);
    EXPECT_EQ(EnvGetWindSway(b.env), 500.0f / 800);
}

// The water the update drives, through the map's calls.
struct WaterCall {
    unsigned frames = 0;
    std::vector<std::wstring> patterns, perturbations;
    MapWaterParams params = {};
    uint32_t highlight = 0;
    float sun[3] = {};
};
WaterCall s_water;
const EnvWaterProcs WATER_PROCS = {
    [](MapWater*, const wchar_t name[]) { s_water.patterns.push_back(name); },
    [](MapWater*, const wchar_t name[]) { s_water.perturbations.push_back(name); },
    [](MapWater*, float, const float[3], const float sun[3], const uint8_t highlight[3], const MapWaterParams& params,
       bool* reflect) {
        ++s_water.frames;
        s_water.params = params;
        s_water.highlight = highlight[0] | highlight[1] << 8 | highlight[2] << 16;
        memcpy(s_water.sun, sun, sizeof(s_water.sun));
        *reflect = true;
    },
};

TEST(EnvBlend, WaterFrames) {
    s_water = WaterCall();
    EnvSetWaterProcs(&WATER_PROCS);
    Chunk c;
    c.regions = {Circle({0, 0, 0, 0, 0, 0, 1}, 0, 0, 100, 100)};
    MapWater* water = (MapWater*)&s_water;
    const Bytes bytes = c.Write();
    Environment* env = EnvLoad(MAP, (unsigned)bytes.size(), bytes.data(), DefaultNames().c_str(), nullptr, water);
    ASSERT_TRUE(env);
    EXPECT_TRUE(s_water.patterns.empty());  // the global record names none
    const float target[3] = {0, 0, 0};
    EnvUpdate(env, water, 0.02f, target, VIEW);
    EXPECT_EQ(s_water.frames, 1u);
    ASSERT_EQ(s_water.patterns.size(), 1u);
    EXPECT_EQ(s_water.patterns[0], L"pattern.tga");
    EXPECT_EQ(s_water.perturbations[0], L"perturb.tga");
    EXPECT_EQ(s_water.params.level, 40.0f);
    EXPECT_EQ(s_water.params.radius, 33941.0f);
    EXPECT_EQ(s_water.params.absorption, 0x40102030u);
    // The sun (blue 0x80, green 0xFF, red 0xFF) by its intensity 204 / 256.
    const float k = 204.0f / 256;
    EXPECT_EQ(s_water.highlight, (uint32_t)std::lround(128 * k) | (uint32_t)std::lround(255 * k) << 8 |
                                     (uint32_t)std::lround(255 * k) << 16);
    EXPECT_NEAR(s_water.sun[0], 0.70710678f, 1e-6f);
    EXPECT_NEAR(s_water.sun[2], 0.70710678f, 1e-6f);
    EXPECT_EQ(EnvGetWaterReflects(env), 1u);
    // Outside the region the names go back to none: empty names.
    const float away[3] = {3000, 0, 0};
    EnvUpdate(env, water, 0.02f, away, VIEW);
    ASSERT_EQ(s_water.patterns.size(), 2u);
    EXPECT_EQ(s_water.patterns[1], L"");
    EnvDestroy(env);
    EnvSetWaterProcs(nullptr);
}

// EnvFade: the record of the from tag takes the values of the record of the
// to tag; an unknown from tag means the global record; an unknown to tag is
// logged; equal tags copy nothing but rebuild the layers.
TEST(EnvFade, AtOnce) {
    Chunk c;
    c.regions = {Circle({0, 0, 1, 1}, 0, 0, 100, 100), Circle({}, 1000, 0, 100, 100)};
    c.tags = {{1, 0, 1}, {2, 1, 0}, {3, 0xFFFF, 0}};
    Blended b(c);
    Update(b.env, 1000, 0);
    EXPECT_EQ(b.env->applied.fog.fogEnd, 15000.0f);
    EnvFade(b.env, 2, 1, 0);
    const EnvValues& faded = b.env->envArray[1]->values;
    EXPECT_EQ(faded.fog.fogEnd, 9000.0f);
    EXPECT_EQ(faded.groups, 0u);  // its own groups stay
    EXPECT_EQ(faded.centre[0], 1000.0f);
    EXPECT_FALSE(b.env->clouds.select.valid);
    // The global record by an unknown from tag.
    EnvFade(b.env, 77, 1, 0);
    EXPECT_EQ(b.env->global.values.fog.fogEnd, 9000.0f);
    Update(b.env, 1000, 0);
    EXPECT_EQ(b.env->applied.fog.fogEnd, 9000.0f);
    {
        CLogCapture log;
        EnvFade(b.env, 1, 99, 0);
        EXPECT_TRUE(log.Saw(L"EnvFade() could not find tagged environment 99"));
    }
    Update(b.env, 1000, 0);
    EXPECT_TRUE(b.env->sky.select.valid);
    EnvFade(b.env, 2, 2, 0);
    EXPECT_FALSE(b.env->sky.select.valid);
    EXPECT_EQ(b.env->envArray[1]->values.fog.fogEnd, 9000.0f);
}

// Over seconds: the names switch at once, the numbers move in step with the
// time and arrive exactly.
TEST(EnvFade, OverSeconds) {
    Chunk c;
    c.regions = {Circle({1, 1, 1, 1, 0, 1}, 0, 0, 100, 100)};
    c.tags = {{1, 0, 1}};
    Blended b(c);
    const EnvValues before = b.env->global.values;
    EnvFade(b.env, 9, 1, 2.0f);
    const EnvValues& g = b.env->global.values;
    EXPECT_EQ(g.fog.fogEnd, 15000.0f);
    ASSERT_TRUE(g.clouds.texture);
    EXPECT_EQ(g.sky.layer[1], b.env->envArray[0]->values.sky.layer[1]);
    Update(b.env, 5000, 5000, 0.5f);
    EXPECT_EQ(g.fog.fogEnd, 15000.0f + (9000.0f - 15000.0f) * 0.25f);
    EXPECT_EQ(b.env->applied.fog.fogEnd, g.fog.fogEnd);
    Update(b.env, 5000, 5000, 0.5f);
    // Colours move by component: blue 128 to 200, green 128 to 100, red 96 to 50.
    EXPECT_EQ(g.fog.color,
              (uint32_t)std::lround(164.0f) | (uint32_t)std::lround(114.0f) << 8 | (uint32_t)std::lround(73.0f) << 16);
    EXPECT_EQ(g.clouds.height, 1800.0f);
    Update(b.env, 5000, 5000, 1.5f);
    EXPECT_EQ(g.fog.fogEnd, 9000.0f);
    EXPECT_EQ(g.fog.color, 0x3264C8u);
    EXPECT_EQ(g.light.sunIntensity, 230.0f / 256);
    EXPECT_EQ(g.wind.elevation, b.env->envArray[0]->values.wind.elevation);
    EXPECT_FALSE(b.env->fades.Head());
    EXPECT_EQ(g.groups, before.groups);
}

}  // namespace
