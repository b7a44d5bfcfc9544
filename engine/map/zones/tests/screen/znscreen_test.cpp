// Level 0 of the generated ground cover drawn by the Direct3D 9 back-end
// under Wine: the windows populated around a camera over zone A, each 4 x 4
// block of cells one merged model over the atlas of the level-0 textures
// (grass green, flowers magenta, the model that does not load white), read
// back and kept beside this test: without light maps on the fixed-function
// material (zones-screen.png), and lit by the terrain chunks' light maps
// once the terrain has built them (zones-screen-lit.png).
#include <cmath>

#include "engine/gr/grtexturei.h"
#include "engine/map/terrain/trntables.h"
#include "engine/map/zones/tests/zntest.h"
#include "engine/model/tests/screen/mdlscreen.h"

namespace {

using namespace mdlscreen;

const float EYE[3] = {-300, -700, -450}, TARGET[3] = {-300, -200, -100};

// Near a colour of the level-0 textures (DXT3 keeps 5-6-5 colours).
bool Near(uint32_t pixel, uint32_t colour, int tolerance = 24) {
    for (unsigned shift : {0u, 8u, 16u}) {
        const int a = (int)((pixel >> shift) & 0xFF), b = (int)((colour >> shift) & 0xFF);
        if (std::abs(a - b) > tolerance)
            return false;
    }
    return true;
}

class ZoneScreen : public testing::Test {
protected:
    // One device for the program, as the back-end is installed for the whole
    // process, and one sun: merged models made after a sun is closed and
    // another made do not show on this back-end.
    static void SetUpTestSuite() {
        TrnBuildTables();
        s_dev = CreateDevice();
        s_sun = LookFrom({EYE[0], EYE[1], EYE[2]}, {TARGET[0], TARGET[1], TARGET[2]}, {0, 1, 0}, {0.2f, 0.6f, 0.8f});
    }
    static void TearDownTestSuite() {
        GrLightClose(s_sun);
        if (s_dev)
            GrDeviceClose(s_dev);
        s_dev = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(zntest::Generate().ok);
        ASSERT_TRUE(s_dev);
        m_dev = s_dev;
        GrDeviceSetDefault(m_dev);
        m_terrain = TrnCreateDefault(TrnRect{zntest::MAP[0], zntest::MAP[1], zntest::MAP[2], zntest::MAP[3]}, 0);
    }
    void TearDown() override {
        if (m_zones)
            ZnDestroy(m_zones);
        TrnDestroy(m_terrain);
        GrDeviceFlush(m_dev);
        mdltest::ForgetRecords();
    }
    // The zones loaded and updated for the camera, once their atlas holds the
    // textures (read from their files at once and copied in); the clusters
    // alone drawn and read back.
    std::vector<uint32_t> Draw() {
        const zntest::Generated& g = zntest::Generate();
        m_zones = ZnLoad(zntest::MAP, 0, (unsigned)g.bloat.size(), g.bloat.data(), g.fileList.data());
        EXPECT_TRUE(m_zones);
        if (!m_zones)
            return {};
        ZnSetTerrain(m_zones, m_terrain);
        ZnUpdate(m_zones, EYE, TARGET, nullptr);
        EXPECT_GT(m_zones->visibleClusters[0].Count(), 20u);
        const CIGrTexture2dData* atlas = zntest::FinishAtlas(m_zones);
        for (int i = 0; i < 2; ++i)
            GrDeviceEndFrame(m_dev);
        EXPECT_TRUE(atlas->m_bits);
        EXPECT_FALSE(atlas->m_modHead);
        // Level 0 alone: the other levels' models (placeholders here) are the model system's picture.
        TArray<HGrModel> models;
        ZnGetRenderModels(m_zones, 0, 0.02f, 0.01f, 1, &models);
        models.Trunc(0);
        for (ZoneCluster* cluster : m_zones->visibleClusters[0])
            models.Add(cluster->model);
        return DrawList(m_dev, &models);
    }
    static HGrDevice s_dev;
    static HGrLight s_sun;
    HGrDevice m_dev = nullptr;
    Terrain* m_terrain = nullptr;
    Zones* m_zones = nullptr;
};

HGrDevice ZoneScreen::s_dev;
HGrLight ZoneScreen::s_sun;

// The level-0 colours show in the picture: grass, flowers and the placeholder.
void ExpectColours(const std::vector<uint32_t>& pixels) {
    unsigned grass = 0, flowers = 0, ghosts = 0;
    for (uint32_t p : pixels) {
        grass += Near(p, 0x30C020);
        flowers += Near(p, 0xF040C0);
        ghosts += Near(p, 0xFFFFFF);
    }
    EXPECT_GT(grass, WIDTH * HEIGHT / 20);
    EXPECT_GT(flowers, WIDTH * HEIGHT / 20);
    EXPECT_GT(ghosts, WIDTH * HEIGHT / 200);
}

TEST_F(ZoneScreen, Level0ClustersOverTheAtlas) {
    const std::vector<uint32_t> pixels = Draw();
    ASSERT_EQ(pixels.size(), WIDTH * HEIGHT);
    SavePng(pixels, "zones-screen.png");
    for (const ZoneCluster* cluster : m_zones->visibleClusters[0])
        EXPECT_FALSE(cluster->flags & CLUSTER_FLAG_MULTITEXTURED);
    ExpectColours(pixels);
    EXPECT_EQ(pixels[0], BACKGROUND);  // the sky above the ground cover
}

// The default terrain's light maps are fully lit: through them the atlas
// keeps its colours.
TEST_F(ZoneScreen, Level0ClustersLitByTheLightMap) {
    // The terrain's chunks around the camera built and lit first.
    TrnSetBudget(m_terrain, 2);
    for (int i = 0; i < 4; ++i)
        TrnUpdate(m_terrain, EYE, TARGET, 1);
    const std::vector<uint32_t> pixels = Draw();
    ASSERT_EQ(pixels.size(), WIDTH * HEIGHT);
    SavePng(pixels, "zones-screen-lit.png");
    for (const ZoneCluster* cluster : m_zones->visibleClusters[0])
        EXPECT_TRUE(cluster->flags & CLUSTER_FLAG_MULTITEXTURED);
    ExpectColours(pixels);
}

}  // namespace
