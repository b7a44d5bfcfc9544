// Level 0 merged: the generated map's level-0 models in the atlas (the one
// that does not load as the white placeholder, the unused definition's not
// at all), one cluster model per 4 x 4 block that holds instances, and the
// clusters' fade with distance.
#include "engine/map/zones/tests/zntest.h"

namespace {

class ZoneClusters : public zntest::CZonesFixture {};

TEST_F(ZoneClusters, TheAtlasHoldsTheReferencedLevel0Models) {
    ASSERT_TRUE(Load());
    const ::ZoneClusters& set = m_zones->clusterSet;
    ASSERT_TRUE(set.atlas);
    // grass 32 x 32, flower 32 x 16, the placeholder of ghost 16 x 16: an atlas of class 5, 64 x 32.
    ASSERT_EQ(set.models.Count(), 5u);
    for (unsigned number = 1; number <= 3; ++number)
        EXPECT_TRUE(set.models[number].geoset) << number;
    EXPECT_FALSE(set.models[4].geoset);  // unused.mdl: no zone asks for it
    const struct {
        unsigned number;
        float width, height;
    } sizes[] = {{1, 32, 32}, {2, 32, 16}, {3, 16, 16}};
    for (const auto& s : sizes) {
        const ZoneClusterModel& m = set.models[s.number];
        EXPECT_EQ(m.texRows[0][0], s.width / 64) << s.number;
        EXPECT_EQ(m.texRows[1][1], s.height / 32) << s.number;
        EXPECT_EQ(m.texRows[0][1], 0);
        EXPECT_EQ(m.texRows[1][0], 0);
        // On a multiple of its own size.
        EXPECT_EQ(std::fmod(m.texRows[0][2] * 64, s.width), 0) << s.number;
        EXPECT_EQ(std::fmod(m.texRows[1][2] * 32, s.height), 0) << s.number;
    }
}

// Once copied into the atlas the level-0 textures go: grass and flower from
// their files, which the copies waited for, and the placeholder's white. The
// zones keep the atlas alone.
TEST_F(ZoneClusters, TheLevel0TexturesGoOnceCopied) {
    const unsigned before = IGrTextureLiveCount();
    ASSERT_TRUE(Load());
    const CIGrTexture2dData* atlas = zntest::FinishAtlas(m_zones);
    EXPECT_TRUE(atlas->m_bits);
    EXPECT_FALSE(atlas->m_modHead);  // every copy ran
    EXPECT_EQ(IGrTextureLiveCount(), before + 1);
}

TEST_F(ZoneClusters, BlocksWithInstancesHaveAModel) {
    ASSERT_TRUE(Load());
    const float eye[3] = {0, 0, -500}, target[3] = {0, 300, -100};
    ZnUpdate(m_zones, eye, target, nullptr);
    ZoneLevel& level = m_zones->levels[0];
    unsigned withModel = 0;
    for (int y = level.window.y0; y < level.window.y1; y += 4) {
        for (int x = level.window.x0; x < level.window.x1; x += 4) {
            bool instances = false;
            for (int cy = y; cy < y + 4; ++cy) {
                for (int cx = x; cx < x + 4; ++cx) {
                    const uint32_t word = *ZnCellSlot(&level, cx, cy);
                    for (unsigned i = 0; i < ZnSlotCount(word); ++i)
                        instances = instances || ZnCellProps(m_zones, word)[i].texture;
                }
            }
            const ZoneCluster* cluster = ZnBlockCluster(m_zones, x, y);
            EXPECT_EQ(cluster->model != nullptr, instances) << x << "," << y;
            if (cluster->model) {
                ++withModel;
                EXPECT_EQ(cluster->alpha, 255);
                EXPECT_EQ(cluster->centre[0], 96.0f * (float)x + 192);
                EXPECT_EQ(cluster->centre[1], 96.0f * (float)y + 192);
                // The light map's offset: the west and south edges of the block's chunk.
                EXPECT_EQ(cluster->lightOffset[0], -3072 * std::floor((96.0f * (float)x) / 3072));
                EXPECT_EQ(cluster->lightOffset[1], -3072 * std::floor((96.0f * (float)y) / 3072));
            }
        }
    }
    EXPECT_GT(withModel, 30u);
    EXPECT_EQ(m_zones->visibleClusters[0].Count(), withModel);
    TArray<HGrModel> models;
    ZnGetRenderModels(m_zones, 0, 0.1f, 0.01f, 1, &models);
    EXPECT_GT(models.Count(), withModel / 2);
}

TEST_F(ZoneClusters, FadeWithDistance) {
    ASSERT_TRUE(Load());
    const float eye[3] = {0, 0, -500}, target[3] = {0, 300, -100};
    ZnUpdate(m_zones, eye, target, nullptr);
    ZoneCluster* cluster = m_zones->visibleClusters[0][0];
    // D = 96 (1920 / 96 + 3) = 2208: whole to D - 768, none from D.
    const struct {
        float distance;
        uint8_t alpha;
    } cases[] = {{0, 255}, {1440, 255}, {1824, 128}, {2207, 0}, {2208, 0}, {3000, 0}, {1600, 202}};
    for (const auto& c : cases) {
        m_zones->camera[0] = cluster->centre[0] + c.distance;
        m_zones->camera[1] = cluster->centre[1];
        ZnClusterUpdateFade(m_zones, cluster);
        EXPECT_EQ(cluster->alpha, c.alpha) << c.distance;
    }
}

}  // namespace
