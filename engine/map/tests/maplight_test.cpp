// Placed map lights: the chunk's records as graphics lights, and chunks that
// add no light, from buffers that end at a no-access page.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/gr/img/tests/imgtest_guard.h"
#include "engine/map/maplight.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Record {
    int32_t x, y, z;
    uint32_t nearDist, farDist;
    uint8_t b, g, r, code;
};

void Put(Bytes* out, uint32_t v, unsigned bytes) {
    for (unsigned i = 0; i < bytes; ++i)
        out->push_back((uint8_t)(v >> (8 * i)));
}

Bytes Chunk(const std::vector<Record>& records) {
    Bytes out = {'L', 'I', 'T', 'E', 2};
    Put(&out, (uint32_t)records.size(), 2);
    for (const Record& r : records) {
        for (uint32_t v : {(uint32_t)r.x, (uint32_t)r.y, (uint32_t)r.z, r.nearDist, r.farDist})
            Put(&out, v, 4);
        out.insert(out.end(), {r.b, r.g, r.r, r.code});
    }
    return out;
}

TEST(MapLights, RecordsBecomeLights) {
    MapLights* lights = MapLightsCreate();
    const Bytes chunk = Chunk({{-10, 20, -30, 0x80000000u, 0xFFFFFFFFu, 1, 2, 3, 255}, {0, 0, 0, 5, 6, 9, 9, 9, 0}});
    ASSERT_TRUE(MapLightsImport(lights, (unsigned)chunk.size(), chunk.data()));
    ASSERT_EQ(lights->records.Count(), 2u);
    const MapLight& a = lights->records[0];
    EXPECT_EQ(a.x, -10.0f);
    EXPECT_EQ(a.z, -30.0f);
    EXPECT_EQ(a.color, 0x030201u);
    EXPECT_EQ(a.intensity, 29.765625f);
    EXPECT_EQ(a.nearDist, 2147483648.0f);  // unsigned: far and farther
    EXPECT_EQ(a.farDist, 4294967296.0f);
    EXPECT_EQ(lights->records[1].intensity, -30.0f);  // a light that darkens
    const CGrLight* light = IGrLightFromHandle(lights->lights[0]);
    EXPECT_EQ(light->m_type, (uint32_t)GR_LIGHT_OMNI);
    EXPECT_EQ(light->m_position.y, 20.0f);
    EXPECT_FLOAT_EQ(light->m_color[0], 1 * 29.765625f / 255);  // blue
    EXPECT_FLOAT_EQ(light->m_color[2], 3 * 29.765625f / 255);  // red
    EXPECT_EQ(light->m_farDist, 4294967296.0f);
    MapLightsDestroy(lights);
    MapLightsDestroy(nullptr);
}

TEST(MapLights, ChunksThatAddNoLight) {
    MapLights* lights = MapLightsCreate();
    const Bytes none = Chunk({});
    EXPECT_TRUE(MapLightsImport(lights, (unsigned)none.size(), none.data()));
    const Bytes whole = Chunk({{1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 2, 3, 4, 5, 6, 7, 8, 9}});
    for (size_t length = 0; length < whole.size(); ++length) {
        imgtest::CGuarded buffer(length);
        memcpy(buffer.Ptr(), whole.data(), length);
        EXPECT_FALSE(MapLightsImport(lights, (unsigned)length, buffer.Ptr())) << length;
    }
    Bytes version = whole;
    version[4] = 1;
    EXPECT_FALSE(MapLightsImport(lights, (unsigned)version.size(), version.data()));
    Bytes hostile = whole;
    hostile[5] = hostile[6] = 0xFF;
    EXPECT_FALSE(MapLightsImport(lights, (unsigned)hostile.size(), hostile.data()));
    EXPECT_EQ(lights->records.Count(), 0u);
    EXPECT_EQ(lights->lights.Count(), 0u);
    MapLightsDestroy(lights);
}

}  // namespace
