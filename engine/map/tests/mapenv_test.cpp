// The generated map's environment, placed lights and collision barriers: the
// map loads with them, the blend at the camera equals the generator's own
// blend of the same records at each test point, the lights are the records'
// and the barriers reach the bloat.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/rtl/rtlmath.h"
#include "engine/gr/tests/grrecsuite.h"
#include "engine/map/collision/collapi.h"
#include "engine/map/environment/envint.h"
#include "engine/map/map.h"
#include "engine/map/mapint.h"
#include "engine/map/maplight.h"
#include "engine/map/maptest.h"
#include "engine/map/mapwaterint.h"
#include "engine/map/mapwatertest.h"
#include "engine/map/tests/maptest.h"

namespace {

// What the generator's blend gives at one point.
struct Expected {
    // The point's x and y, which the tests use as the camera's target.
    float at[2];
    // Keyed by the generator's field names, such as "water.level": one number for a scalar, one
    // per component for a colour.
    std::map<std::string, std::vector<double>> values;
    std::map<std::string, std::string> names;  // "-" for none
    std::map<int, double> clouds, sky;         // selection weights by record index
};

// Parses the generator's text word by word. "at" opens a new point and all that follows goes to
// the last point opened, so an "at" has to come before any other entry.
std::vector<Expected> ReadBlend(const std::string& text) {
    std::vector<Expected> points;
    std::istringstream in(text);
    std::string word;
    while (in >> word) {
        if (word == "at") {
            points.emplace_back();
            in >> points.back().at[0] >> points.back().at[1];
        } else if (word == "name") {
            std::string field, name;
            in >> field >> name;
            points.back().names[field] = name;
        } else if (word == "select") {
            std::string list;
            int index;
            double weight;
            in >> list >> index >> weight;
            (list == "clouds" ? points.back().clouds : points.back().sky)[index] = weight;
        } else if (word != "end") {
            // Any other word is a field name followed by as many numbers as the field has. The
            // rest of the line is read through a stream of its own, because running out of numbers
            // puts a stream in a failed state; on the main stream that would end the whole parse.
            std::string line;
            std::getline(in, line);
            std::istringstream numbers(line);
            double v;
            while (numbers >> v)
                points.back().values[word].push_back(v);
        }
    }
    return points;
}

// How the four bytes of a field are compared: as a float, as an integer, or as a colour with three
// or four components of one byte each.
enum Kind { F32, U32, C3, C4 };
struct Field {
    const char* name;
    // Place of the field in EnvValues, which lets a single loop read all of them from a byte
    // pointer.
    size_t offset;
    Kind kind;
};
// The key is spelled out apart from the member because it must match the generator's text,
// whatever the member is called.
#define FIELD(name, member, kind) \
    { name, offsetof(EnvValues, member), kind }
// Each row stands for four bytes of EnvValues. A row whose key the generator's text lacks stops
// ExpectValues at that field.
const Field FIELDS[] = {
    FIELD("clouds.opacity", clouds.opacity, F32),
    FIELD("clouds.fadeBand", clouds.fadeBand, F32),
    FIELD("clouds.height", clouds.height, F32),
    FIELD("clouds.tiling", clouds.tiling, F32),
    FIELD("clouds.scrollSpeed", clouds.scrollSpeed, F32),
    FIELD("post.bloom", post.bloom, F32),
    FIELD("post.saturation", post.saturation, F32),
    FIELD("post.tintAmount", post.tintAmount, F32),
    FIELD("post.tintColor", post.tintColor, C3),
    FIELD("fog.color", fog.color, C3),
    FIELD("fog.fogStart", fog.fogStart, F32),
    FIELD("fog.fogEnd", fog.fogEnd, F32),
    FIELD("fog.hazeStart", fog.hazeStart, F32),
    FIELD("fog.hazeEnd", fog.hazeEnd, F32),
    FIELD("light.ambientColor", light.ambientColor, C3),
    FIELD("light.ambientIntensity", light.ambientIntensity, F32),
    FIELD("light.sunColor", light.sunColor, C3),
    FIELD("light.sunIntensity", light.sunIntensity, F32),
    FIELD("light.sunAngle", light.sunAngle, F32),
    FIELD("sky.domeScale", sky.domeScale, F32),
    FIELD("sky.hazeOffset", sky.hazeOffset, F32),
    FIELD("sky.hazeHeight", sky.hazeHeight, F32),
    FIELD("sky.scroll1", sky.scroll1, F32),
    FIELD("sky.scroll2", sky.scroll2, F32),
    FIELD("sky.sunSize", sky.sunSize, F32),
    FIELD("water.kind", water.kind, U32),
    FIELD("water.flags", water.flags, U32),
    FIELD("water.level", water.level, F32),
    FIELD("water.amplitude", water.amplitude, F32),
    FIELD("water.noiseScale", water.noiseScale, F32),
    FIELD("water.secondScale", water.secondScale, F32),
    FIELD("water.noiseSpeed", water.noiseSpeed, F32),
    FIELD("water.patternScale", water.patternScale, F32),
    FIELD("water.patternSpeed", water.patternSpeed, F32),
    FIELD("water.fresnel", water.fresnel, F32),
    FIELD("water.specularIntensity", water.specularIntensity, F32),
    FIELD("water.specularSpread", water.specularSpread, F32),
    FIELD("water.absorption", water.absorption, C4),
    FIELD("water.color", water.color, C4),
    FIELD("wind.azimuth", wind.azimuth, F32),
    FIELD("wind.elevation", wind.elevation, F32),
    FIELD("wind.gust", wind.gust, F32),
    FIELD("wind.speed", wind.speed, F32),
};
#undef FIELD

// The names are pointers to text and not four-byte values, so they have a table and a loop of
// their own. Keys and members differ here: "sky.layers0" is sky.layer[0].
const struct {
    const char* name;
    size_t offset;
} NAMES[] = {{"clouds.texture", offsetof(EnvValues, clouds.texture)},
             {"sky.layers0", offsetof(EnvValues, sky.layer[0])},
             {"sky.layers1", offsetof(EnvValues, sky.layer[1])},
             {"sky.layers2", offsetof(EnvValues, sky.layer[2])},
             {"sky.sunTexture", offsetof(EnvValues, sky.sunTexture)},
             {"water.pattern", offsetof(EnvValues, water.pattern)},
             {"water.perturbation", offsetof(EnvValues, water.perturbation)}};

// Keeps the low byte of each character, which is enough for plain ASCII file names.
std::string Narrow(const wchar_t* s) {
    std::string out;
    for (; s && *s; ++s)
        out += (char)*s;
    // The loop moves s but never makes it null, so this still tells whether the argument was null.
    // A null name gives "-", the generator's mark for none, while an empty one gives an empty
    // string.
    return s ? out : "-";
}

void ExpectValues(const EnvValues& v, const Expected& e) {
    const uint8_t* base = (const uint8_t*)&v;
    for (const Field& f : FIELDS) {
        const auto found = e.values.find(f.name);
        // A failed ASSERT leaves only this function: the fields after it go unchecked, but the
        // caller carries on with its next point.
        ASSERT_TRUE(found != e.values.end()) << f.name;
        const std::vector<double>& want = found->second;
        uint32_t word;
        float value;
        // The same four bytes are read both ways, and the field's kind decides which reading
        // counts.
        memcpy(&word, base + f.offset, 4);
        memcpy(&value, base + f.offset, 4);
        switch (f.kind) {
        case F32:
            // The tolerance is relative above 1 and absolute below: 0.3 for a value of 3000, but
            // 0.0001 for 0.5.
            EXPECT_NEAR(value, want[0], 1e-4 * std::max(1.0, std::fabs(want[0]))) << f.name;
            break;
        case U32:
            EXPECT_EQ(word, (uint32_t)want[0]) << f.name;
            break;
        // Component 0 is the lowest byte, so 0xC8C8FF is 255, 200, 200. Rounding to a byte moves a
        // component by up to 0.5, hence the tolerance.
        case C3:
        case C4:
            // Each component the nearest byte to the weighted float.
            for (unsigned c = 0; c < (f.kind == C3 ? 3u : 4u); ++c)
                EXPECT_NEAR((double)(word >> (8 * c) & 0xFF), want[c], 0.5 + 1e-3) << f.name << " " << c;
            // A colour of three components must leave the top byte clear, which the loop above
            // does not look at.
            if (f.kind == C3) {
                EXPECT_EQ(word >> 24, 0u) << f.name;
            }
            break;
        }
    }
    for (const auto& n : NAMES) {
        const wchar_t* name;
        // Copies the pointer out of the structure, not the text it points to.
        memcpy(&name, base + n.offset, sizeof(name));
        EXPECT_EQ(name ? Narrow(name) : "-", e.names.at(n.name)) << n.name;
    }
}

void ExpectSelection(const TArray<EnvSelectEntry>& entries, const std::map<int, double>& want, const char what[]) {
    std::map<int, double> ours;
    // Weights are summed by record, so a record listed more than once compares by its total.
    for (const EnvSelectEntry& entry : entries)
        ours[entry.index] += entry.weight;
    // Equal sizes, together with the lookup of each wanted index below, mean that neither side has
    // a record the other lacks.
    ASSERT_EQ(ours.size(), want.size()) << what;
    for (const auto& [index, weight] : want) {
        ASSERT_TRUE(ours.count(index)) << what << " " << index;
        EXPECT_NEAR(ours[index], weight, 1e-5) << what << " " << index;
    }
}

// The map's water, props and ground cover draw on a device: the recording
// back-end's.
class MapEnv : public CRecorderSuite {
protected:
    // The map goes into the slot that MapGet reads, and each test gets a newly loaded one, so a
    // fade started by one test does not stay in the map of the next.
    void SetUp() override { maptest::LoadGeneratedIntoSlot(); }
    void TearDown() override { MapDestroy(); }
};

TEST_F(MapEnv, BlendAtTheCameraEqualsTheGeneratorsBlend) {
    const std::vector<Expected> points = ReadBlend(maptest::Generate().envBlend);
    // Without this, an empty or shortened text would pass by running the loop too few times.
    ASSERT_EQ(points.size(), 9u);
    Map* map = MapGet();
    ASSERT_TRUE(map->environment);
    for (const Expected& e : points) {
        SCOPED_TRACE(testing::Message() << "at " << e.at[0] << ", " << e.at[1]);
        // The camera looks at the test point from 300 units back in y. Up is negative z, so the
        // eye at -900 is above the target at -50.
        const float target[3] = {e.at[0], e.at[1], -50}, eye[3] = {e.at[0], e.at[1] - 300, -900}, up[3] = {0, 0, -1};
        float view[3];
        // Blends for the new camera and leaves the result in the environment's applied values,
        // which are compared next.
        MapUpdate(0.02f, eye, target, up, view);
        ExpectValues(map->environment->applied, e);
        EnvValues again;
        // Blends once more directly at the target; the selection lists are compared after this
        // call, so they belong to this very point.
        EnvBlend(map->environment, target, &again);
        ExpectSelection(map->environment->clouds.select.entries, e.clouds, "clouds");
        ExpectSelection(map->environment->sky.select.entries, e.sky, "sky");
    }
}

// The environment drives the map's water through the calls the map
// installs: at each test point the surface lies at the generator's blended
// level, moved by waves of its blended amplitude, and the water has the
// pattern and perturbation files of the blend.
TEST_F(MapEnv, TheEnvironmentDrivesTheMapsWater) {
    const std::vector<Expected> points = ReadBlend(maptest::Generate().envBlend);
    ASSERT_EQ(points.size(), 9u);
    const MapWater* water = MapGet()->water;
    ASSERT_TRUE(water);
    // The float 0.02f widened to double, to match the time step handed to MapUpdate.
    const double t = 0.02f;
    // The surface moves by three sines of different speed, worked out here independently of the
    // map. At t = 0.02 they add up to about 0.02526.
    const double waves = 0.25 * std::sin(t * 2.327106) + 0.5 * std::sin(t * 0.9336085) + 0.75 * std::sin(t * 0.2861196);
    for (const Expected& e : points) {
        SCOPED_TRACE(testing::Message() << "at " << e.at[0] << ", " << e.at[1]);
        const float target[3] = {e.at[0], e.at[1], -50}, eye[3] = {e.at[0], e.at[1] - 300, -900}, up[3] = {0, 0, -1};
        float view[3];
        // Puts the water's time back, so that each point is measured 0.02 after the start.
        // Otherwise the steps would add up, to 0.04 at the second point, and the wave sum above
        // would no longer fit.
        MapWaterResetAnimation();
        MapUpdate(0.02f, eye, target, up, view);
        const double amplitude = e.values.at("water.amplitude")[0], level = e.values.at("water.level")[0];
        // The level counts downwards and the height upwards, hence the minus. With amplitude 10
        // and level 40 the height is 2 * 10 * 0.02526 - 40, about -39.49.
        EXPECT_NEAR(MapGetWaterHeight(), 2 * amplitude * waves - level, 1e-3);
        for (const auto& [field, name] : {std::pair{"water.pattern", &water->patternName},
                                          std::pair{"water.perturbation", &water->perturbationName}}) {
            const std::string expected = e.names.at(field);
            // The count includes the terminator, so a count of 1 or less means no name and
            // compares as "-".
            EXPECT_EQ(name->Count() > 1 ? Narrow(name->Ptr()) : "-", expected) << field;
        }
    }
}

// What the map's environment hands out of the applied values.
TEST_F(MapEnv, AccessorsAndWrappers) {
    const float target[3] = {2500, -2500, -50}, eye[3] = {2500, -2800, -900}, up[3] = {0, 0, -1};
    float view[3];
    MapUpdate(0.02f, eye, target, up, view);
    uint32_t light[MAP_SHADOW_INFO_VALUES], global[MAP_SHADOW_INFO_VALUES];
    MapGetShadowInfo(0, light);
    MapGetShadowInfo(1, global);
    EXPECT_EQ(light[0], 0xC8C8FFu);  // ambient (b, g, r) = (255, 200, 200)
    // Intensities are stored as a byte and handed out over 256, so 179 gives about 0.7. The float
    // travels as its bits in an array of integers, which is why it is converted back first.
    EXPECT_EQ(MathBitsFloat(light[1]), 179.0f / 256);
    EXPECT_EQ(light[2], 0xFFFF80u);
    EXPECT_EQ(MathBitsFloat(light[3]), 204.0f / 256);
    // The angle is a byte as well, with 256 to the full turn: 32 is an eighth of it, about 0.785
    // radians.
    EXPECT_EQ(MathBitsFloat(light[4]), 32 * 6.2831855f / 256);
    // At this point the blend is the global record alone, so both queries must agree in each word.
    EXPECT_EQ(memcmp(light, global, sizeof(light)), 0);
    EXPECT_EQ(MapGetWaterType(), 1u);
    // Inside the full region its water kind 2 applies.
    const float inside[3] = {1000, 1000, -50}, above[3] = {1000, 700, -900};
    MapUpdate(0.02f, above, inside, up, view);
    EXPECT_EQ(MapGetWaterType(), 2u);
    // The record tagged 5 (the full region) takes the global values at once.
    MapEnvFade(5, 9, 0);
    // The fade shows only after an update. The target is still inside the region, where the last
    // update gave kind 2, so the global kind 1 now comes from the fade.
    MapUpdate(0.02f, eye, inside, up, view);
    EXPECT_EQ(MapGetWaterType(), 1u);
}

TEST_F(MapEnv, PlacedLightsAreTheRecords) {
    const MapLights* lights = MapGet()->light;
    ASSERT_TRUE(lights);
    std::istringstream in(maptest::Generate().lights);
    unsigned i = 0;
    double x, y, z, intensity, nearDist, farDist;
    uint32_t color;
    // Each record is seven numbers and a colour in a fixed order; the loop ends at the first
    // record that cannot be read in full.
    while (in >> x >> y >> z >> color >> intensity >> nearDist >> farDist) {
        // Checked before the access below, so that more records in the text than in the map fail
        // the test instead of reading past the array.
        ASSERT_LT(i, lights->records.Count());
        const MapLight& l = lights->records[i];
        // The text is read as double and narrowed to float, the type of the records, so the values
        // can be compared exactly.
        EXPECT_EQ(l.x, (float)x);
        EXPECT_EQ(l.y, (float)y);
        EXPECT_EQ(l.z, (float)z);
        EXPECT_EQ(l.color, color);
        EXPECT_EQ(l.intensity, (float)intensity);
        EXPECT_EQ(l.nearDist, (float)nearDist);
        EXPECT_EQ(l.farDist, (float)farDist);
        ++i;
    }
    // Counts the records read from the text, so that a text which breaks off early cannot pass.
    EXPECT_EQ(i, 3u);
    EXPECT_EQ(lights->lights.Count(), 3u);
    // A loaded map keeps no barriers.
    ASSERT_TRUE(MapGet()->collision);
    EXPECT_EQ(MapGet()->collision->barriers.Count(), 0u);
}

// The bloat reads the barriers for the path build.
unsigned s_barriers, s_vertices;
TEST(MapEnvBloat, BarriersReachTheBloatState) {
    const maptest::Generated& g = maptest::Generate();
    ASSERT_FALSE(g.strip.empty());
    // The lambda captures nothing and leaves its counts in file-level variables. A state without
    // collision data counts as 0, which fails the checks at the end instead of crashing inside the
    // bloat.
    MapSetBloatStateHook([](const MapBloatState& state) {
        s_barriers = state.collision ? state.collision->barriers.Count() : 0;
        s_vertices = state.collision ? state.collision->vertices.Count() : 0;
    });
    TArray<uint8_t> out;
    maptest::Progress progress;
    const bool bloated = MapDataBloat(maptest::GENERATED_NAME, (unsigned)g.strip.size(), g.strip.data(),
                                      MAP_TYPE_CLIENT, MAP_STAGE_BLOAT, &progress.progress, &out, nullptr, nullptr);
    // Removed before the assertion, which could return from the test and leave the hook in place
    // for later bloats.
    MapSetBloatStateHook(nullptr);
    ASSERT_TRUE(bloated);
    EXPECT_EQ(s_barriers, 3u);
    EXPECT_EQ(s_vertices, 6u);
}

}  // namespace
