// The observed agents' dots, without a device: a dot 7 frame units each way
// at the zoom, dimmed categories at half brightness (alpha kept), the fourth
// category on the second half of the dot image; a double click selects with
// flags 3, a single click with 6.
#include <gtest/gtest.h>

#include "qm/ui/game/mapwindow/gmmapagent.h"

namespace {

TEST(GmMapAgentDots, QuadsByCategory) {
    const struct {
        unsigned flags;
        float zoom;
        uint32_t colour;
        float ua;
    } cases[] = {
        {0, 1, 0xff80c0fe, 0},
        {GM_MAP_AGENT_DIMMED, 1, 0xff40607f, 0},  // each of red, green and blue halved
        {GM_MAP_AGENT_SECOND, 2, 0xff80c0fe, 0.5f},
        {GM_MAP_AGENT_DIMMED | GM_MAP_AGENT_SECOND, 0.5f, 0xff40607f, 0.5f},
    };
    for (const auto& c : cases) {
        GmMapAgentVertex v[4];
        GmMapAgentQuad(0xff80c0fe, c.flags, 100, -50, c.zoom, v);
        const float s = 7 / c.zoom;
        EXPECT_EQ(v[0].x, 100 - s) << c.flags;
        EXPECT_EQ(v[0].y, -50 + s);
        EXPECT_EQ(v[3].x, 100 + s);
        EXPECT_EQ(v[3].y, -50 - s);
        for (const GmMapAgentVertex& vertex : v)
            EXPECT_EQ(vertex.colour, c.colour) << c.flags;
        EXPECT_EQ(v[0].u, c.ua);
        EXPECT_EQ(v[1].u, c.ua + 0.5f);
        EXPECT_EQ(v[0].v, 0);
        EXPECT_EQ(v[2].v, 0.484375f) << "the dot's lower edge short of the image's middle";
    }
}

TEST(GmMapAgentDots, ClickSelectFlags) {
    EXPECT_EQ(GmMapAgentSelectFlags(true), 3u);
    EXPECT_EQ(GmMapAgentSelectFlags(false), 6u);
}

TEST(GmMapAgentDots, NoAgentsWithoutViews) {
    float zoom = 1;
    CMapCameraFloating camera(&zoom);
    camera.Init(0, 0, {1000, 1000, 1100, 1100}, {0, 0, 100000, 100000});
    camera.SetVisibleSize(400, 300);
    CMapAgentLayer layer(&camera, 0);
    layer.Update(0.1f);
    EXPECT_EQ(layer.Count(), 0u);
    EXPECT_EQ(layer.FindAgent(0, 0), 0u);
}

}  // namespace
