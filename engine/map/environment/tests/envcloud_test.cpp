// The cloud layers: the disc, the layers' alpha near their altitude (a layer
// the camera stands in no longer hides the next), their scroll, and the
// alpha textures made from the terrain's heights.
#include <gtest/gtest.h>

#include "base/rtl/tests/logcapture.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grmodeli.h"
#include "engine/map/environment/tests/envtest.h"
#include "engine/map/terrain/terrain.h"

namespace {

using namespace envtest;

const float VIEW[3] = {0, 1, 0};

TEST(EnvClouds, Disc) {
    HGrGeoset disc = CloudBuildDome();
    const GrGeosetData* data = IGrGeosetFromHandle(disc)->m_data;
    ASSERT_EQ(data->m_vertexCount, 168u);
    EXPECT_EQ(IGrGeosetGetIndexCount(IGrGeosetFromHandle(disc)), 6u * 23 * 6);
    const EnvVertex* v = (const EnvVertex*)data->m_vertices.Ptr();
    const uint32_t alpha[7] = {255, 247, 226, 191, 141, 77, 0};
    for (unsigned d = 0; d < 7; ++d) {
        EXPECT_EQ(v[24 * d].color, alpha[d] << 24 | 0xFFFFFFu) << d;
        EXPECT_NEAR(v[24 * d].x, 28072.0f * (float)d / 6, 1e-2f) << d;
        EXPECT_EQ(v[24 * d].z, 0.0f);
        EXPECT_NEAR(v[24 * d].u, 0.5f * (float)d / 6, 1e-6f) << d;
    }
    HandleClose(HandleToRec(disc));
}

// Two cloud regions at the target, the heavier at 2000, the other at 3000.
Chunk TwoLayers() {
    Chunk c;
    c.tables[CLOUDS] = {Clouds(255, 0, 1600, 51, 128, NO_NAME), Clouds(255, 0, 2000, 0, 0, 4),
                        Clouds(128, 0, 3000, 0, 0, 4)};
    c.regions = {Circle({1}, 0, 0, 600, 600), Circle({2}, 0, 0, 0, 1000)};
    return c;
}

unsigned AlphaOf(HGrModel model) {
    return IGrModelFromHandle(model)->Submodel(0).colour >> 24;
}

// The alpha of a layer is full from 500 units off its altitude, fades to 0
// at it; a layer whose alpha is 0 is left out and the next one still drawn.
TEST(EnvClouds, LayerAlphaNearItsAltitude) {
    Environment* env = Load(TwoLayers().Write());
    ASSERT_TRUE(env);
    const float target[3] = {0, 500, 0};  // weights 1 and 0.75: 4 / 7 and 3 / 7
    EnvUpdate(env, nullptr, 0.02f, target, VIEW);
    const EnvClouds& clouds = env->clouds;
    ASSERT_EQ(clouds.select.entries.Count(), 2u);
    ASSERT_TRUE(clouds.layers[0] && clouds.layers[1]);
    struct Case {
        float altitude;
        bool first, second;
        unsigned firstAlpha;
    } cases[] = {{0, true, true, (unsigned)(255 * 4.0f / 7)},
                 {2000, false, true, 0},
                 {2250, true, true, (unsigned)(255 * 0.25f * 4 / 7)},
                 {3000, true, false, (unsigned)(255 * 4.0f / 7)}};
    for (const Case& c : cases) {
        const float eye[3] = {0, 0, -c.altitude};
        TArray<HGrModel> list;
        EnvRender(env, eye, &list);
        bool first = false, second = false;
        for (HGrModel m : list) {
            first |= m == clouds.layers[0];
            second |= m == clouds.layers[1];
        }
        EXPECT_EQ(first, c.first) << c.altitude;
        EXPECT_EQ(second, c.second) << c.altitude;
        if (c.first) {
            EXPECT_EQ(AlphaOf(clouds.layers[0]), c.firstAlpha) << c.altitude;
        }
    }
    EnvDestroy(env);
}

// The scroll: the weighted scroll speeds along the base wind.
TEST(EnvClouds, ScrollWithTheWind) {
    Environment* env = EnvCreateDefault(MAP);
    const float target[3] = {0, 0, 0};
    EnvUpdate(env, nullptr, 2.0f, target, VIEW);
    EXPECT_FLOAT_EQ(env->clouds.scroll[0], 0.5f * 2 * 1 * 0.01f);  // wind (1, 0, 0)
    EXPECT_EQ(env->clouds.scroll[1], 0.0f);
    EnvDestroy(env);
}

// Alpha textures: one a distinct height of the records with a texture and a
// fade band; five at most; white with the terrain's alpha at each texel.
TEST(EnvClouds, AlphaTextures) {
    Terrain* terrain = TrnCreateDefault({MAP[0], MAP[1], MAP[2], MAP[3]}, 0);  // altitude 100 everywhere
    ASSERT_TRUE(terrain);
    Chunk c;
    c.tables[CLOUDS] = {
        Clouds(255, 0, 1600, 51, 128, NO_NAME), Clouds(255, 64, 1000, 0, 0, 4),  // band 500: opaque below 500
        Clouds(255, 128, 120, 0, 0, 4),                                          // band 120: 1 - 100 / 120
        Clouds(255, 64, 100, 0, 0, 4),                                           // at the cloud height: clear
        Clouds(255, 0, 1500, 0, 0, 4),                                           // no band: none
        Clouds(255, 64, 1000, 0, 0, 4),                                          // the same height again: shared
        Clouds(255, 64, 2000, 0, 0, 4),         Clouds(255, 64, 3000, 0, 0, 4), Clouds(255, 64, 4000, 0, 0, 4)};
    for (uint16_t i = 1; i < 9; ++i)
        c.regions.push_back(Circle({i}, 0, 0, 0, 10));
    const Bytes bytes = c.Write();
    CLogCapture log;
    Environment* env = EnvLoad(MAP, (unsigned)bytes.size(), bytes.data(), DefaultNames().c_str(), terrain, nullptr);
    ASSERT_TRUE(env);
    EXPECT_EQ(log.Count(L"Maps can have a maximum of 5 cloud alpha textures."), 1u);
    const EnvClouds& clouds = env->clouds;
    const float heights[5] = {1000, 120, 100, 2000, 3000};
    const unsigned alphas[5] = {255, (unsigned)(255 * (1 - 100.0f / 120)), 0, 255, 255};
    const float uv[2] = {0.5f, 0.5f};
    for (unsigned slot = 0; slot < 5; ++slot) {
        ASSERT_TRUE(clouds.alphaTextures[slot]) << slot;
        EXPECT_EQ(clouds.alphaHeights[slot], heights[slot]) << slot;
        EXPECT_NEAR(GrTextureSampleAlpha(clouds.alphaTextures[slot], uv, 0), alphas[slot], 1) << slot;
    }
    EnvDestroy(env);
    TrnDestroy(terrain);
}

}  // namespace
