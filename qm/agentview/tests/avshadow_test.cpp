// Agent shadows on the recording device, which answers that it has render
// targets: blob or projected by size and by the proximity pass, the swap of
// textures through a fade out and in on a driven clock, a priority shadow's
// texture at once, the quality's groups, the extent that grows at once and
// shrinks after 500 updates, the colour by distance and by the frame's
// light, and fades.
#include <algorithm>
#include <cmath>

#include "base/rtl/rtlmath.h"
#include "engine/gr/grdevice.h"
#include "engine/map/environment/envint.h"
#include "engine/map/mapint.h"
#include "engine/map/mapoverlayint.h"
#include "qm/agentview/avshadowint.h"
#include "qm/agentview/tests/avtest.h"
#include "qm/pref/pref.h"
#include "qm/pref/prefint.h"

namespace {

using namespace avtest;

const float STEP = 1.0f / 16;  // a quarter of the swap's fade: exact in binary

class AvShadow : public AvTest {
protected:
    void SetUp() override {
        AvTest::SetUp();
        AvShadowDestroy();
        GrDeviceSetMode(m_dev, GR_MODE_HIDDEN);
        GrDeviceSetModeMetric(m_dev, GR_MODE_HIDDEN, GR_METRIC_CAPS, (int)CAPS_RENDER_TARGETS);
        m_quality = AvShadowGetQuality();
        AvShadowInit();
    }
    void TearDown() override {
        for (HShadow s : m_shadows)
            HandleClose(HandleToRec(s));
        AvShadowSetQuality(m_quality);
        AvTest::TearDown();
    }
    // A shadow of a new model at the point, and the model.
    HShadow Make(Coord3f at, bool priority = false, float scale = 1) {
        HModel model = Model("agent.mdl", at);
        ModelSetScale(model, scale);
        m_models2.push_back(model);
        m_shadows.push_back(AvShadowCreate(model, at, priority));
        return m_shadows.back();
    }
    HModel ModelOf(HShadow shadow) {
        for (size_t i = 0; i < m_shadows.size(); ++i)
            if (m_shadows[i] == shadow)
                return m_models2[i];
        return nullptr;
    }
    static CShadow* Of(HShadow shadow) { return AvShadowFromHandle(shadow); }
    bool Update(HShadow shadow, float seconds, float distance = 100, bool* animated = nullptr) {
        return AvShadowUpdate(shadow, ModelOf(shadow), Of(shadow)->m_position, 0, seconds, 1, distance, animated);
    }
    void Move(HShadow shadow, Coord3f to) { Of(shadow)->m_position = to; }
    // Frames of updates for every shadow until the seconds have passed, the
    // transition finished where it may.
    void Run(float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += STEP) {
            for (HShadow s : m_shadows)
                Update(s, STEP);
            AvShadowFinishTransition();
        }
    }
    // At quality 2, the one shadow near the focus agent, given the texture.
    HShadow Projected() {
        AvShadowSetQuality(2);
        AddView(1, 0, 0);
        const HShadow shadow = Make({100, 0, 0});
        AvShadowUpdateProximity(1);
        Run(0.5f);
        EXPECT_EQ(Of(shadow)->m_textureIndex, 0);
        return shadow;
    }
    static bool Round(HShadow shadow) {
        return MapOverlayFromHandle(Of(shadow)->m_overlay)->m_flags & MAP_OVERLAY_ROUND;
    }

    unsigned m_quality = 0;
    std::vector<HShadow> m_shadows;
    std::vector<HModel> m_models2;
};

// A character too big for a texture always has a blob: radius x scale of 150
// (the model's 30 at scale 5) or height x scale of 200 (80 at scale 2.5).
TEST_F(AvShadow, BigCharactersHaveBlobs) {
    AvShadowSetQuality(4);
    AddView(1, 0, 0);
    const HShadow wide = Make({100, 0, 0}, false, 5);
    const HShadow tall = Make({120, 0, 0}, false, 2.5f);
    const HShadow fits = Make({140, 0, 0}, false, 2.4f);
    AvShadowUpdateProximity(1);
    Run(1);
    EXPECT_EQ(Of(wide)->m_textureIndex, -1);
    EXPECT_EQ(Of(tall)->m_textureIndex, -1);
    EXPECT_GE(Of(fits)->m_textureIndex, 0);
    EXPECT_TRUE(Round(wide));
    // Its radius: three quarters of the model's, at most 150.
    EXPECT_FLOAT_EQ(MapOverlayFromHandle(Of(wide)->m_overlay)->m_radius, std::min(0.75f * 5 * RADIUS, 150.0f));
    EXPECT_FLOAT_EQ(MapOverlayFromHandle(Of(tall)->m_overlay)->m_radius, 0.75f * 2.5f * RADIUS);
    EXPECT_FALSE(Round(fits));
}

// Quality 2 has one texture: the shadow nearest the focus takes it; when
// another comes nearer both fade out over 0.25 s, swap and fade in again.
TEST_F(AvShadow, TheNearestTakesTheTextureThroughAFade) {
    AvShadowSetQuality(2);
    AddView(1, 0, 0);
    const HShadow a = Make({100, 0, 0});
    const HShadow b = Make({500, 0, 0});
    EXPECT_EQ(Of(a)->m_textureIndex, -1);  // the group's texture is kept for the first pass
    AvShadowUpdateProximity(1);
    EXPECT_TRUE(Of(a)->m_inProximityTransition);
    EXPECT_EQ(Of(a)->m_fadeRate, 4);
    EXPECT_FALSE(Of(b)->m_inProximityTransition);
    Run(0.125f);
    EXPECT_EQ(Of(a)->m_opacity, 0.5f);
    AvShadowUpdateProximity(1);  // no new pass while one runs
    Run(0.125f);
    // Faded out: the next update's finish gives it the texture and it fades in.
    EXPECT_EQ(Of(a)->m_textureIndex, 0);
    EXPECT_EQ(Of(a)->m_fadeRate, -4);
    Run(0.25f);
    EXPECT_EQ(Of(a)->m_opacity, 1);
    EXPECT_EQ(Of(a)->m_fadeRate, 0);
    EXPECT_FALSE(Round(a));
    EXPECT_TRUE(Round(b));

    Move(a, {600, 0, 0});
    Move(b, {50, 0, 0});
    AvShadowUpdateProximity(1);
    EXPECT_TRUE(Of(a)->m_inProximityTransition);
    EXPECT_TRUE(Of(b)->m_inProximityTransition);
    Run(0.1875f);
    EXPECT_EQ(Of(a)->m_textureIndex, 0);  // not yet swapped
    Run(STEP);
    EXPECT_EQ(Of(a)->m_textureIndex, -1);
    EXPECT_EQ(Of(b)->m_textureIndex, 0);
    EXPECT_EQ(Of(a)->m_opacity, 0);
    Run(0.25f);
    EXPECT_EQ(Of(a)->m_opacity, 1);
    EXPECT_EQ(Of(b)->m_opacity, 1);
    EXPECT_TRUE(Round(a));
    EXPECT_FALSE(Round(b));
}

// A priority shadow (the focus agent's) takes its texture at once, from the
// one nearest, without a fade; closing a shadow gives its texture back.
TEST_F(AvShadow, APriorityShadowTakesItsTextureAtOnce) {
    const HShadow a = Projected();
    ASSERT_FALSE(HasFailure());
    const HShadow focus = Make({900, 0, 0}, true);
    EXPECT_EQ(Of(focus)->m_textureIndex, 0);
    EXPECT_EQ(Of(a)->m_textureIndex, -1);
    EXPECT_EQ(Of(focus)->m_opacity, 1);
    EXPECT_EQ(Of(focus)->m_fadeRate, 0);
    EXPECT_EQ(Of(a)->m_fadeRate, 0);
    HandleClose(HandleToRec(focus));
    m_shadows.erase(std::find(m_shadows.begin(), m_shadows.end(), focus));
    EXPECT_EQ(AvShadowGet().m_freeIndices[0].Count(), 1u);
}

// Quality 0 or 1 makes every shadow a blob at once; the groups follow the
// quality: 1, 9 and 32 textures, drawn through the one shared target, which
// exists while there are groups.
TEST_F(AvShadow, TheQualityChoosesTheGroups) {
    struct Case {
        unsigned quality, textures;
    };
    const Case cases[] = {{2, 1}, {3, 9}, {4, 32}, {1, 0}, {0, 0}, {3, 9}};
    AddView(1, 0, 0);
    const HShadow a = Make({100, 0, 0});
    for (const Case& c : cases) {
        AvShadowSetQuality(c.quality);
        EXPECT_EQ(AvShadowGet().m_texture.Count(), c.textures) << c.quality;
        EXPECT_EQ(AvShadowRenderTarget() != nullptr, c.textures > 0) << c.quality;
        AvShadowUpdateProximity(1);
        Run(0.5f);
        EXPECT_EQ(Of(a)->m_textureIndex >= 0, c.textures > 0) << c.quality;
    }
    AvShadowSetQuality(4);
    Run(0.5f);
    AvShadowUpdateProximity(1);
    Run(0.125f);
    AvShadowSetQuality(1);  // during a transition: cancelled, the shadow whole at once
    EXPECT_EQ(Of(a)->m_textureIndex, -1);
    EXPECT_EQ(Of(a)->m_opacity, 1);
    EXPECT_EQ(Of(a)->m_fadeRate, 0);
    EXPECT_FALSE(Of(a)->m_inProximityTransition);
}

// The projected area takes in the animated model at once (10 more than it
// needs) and shrinks back to the largest size seen only after 500 updates.
TEST_F(AvShadow, TheAreaGrowsAtOnceAndShrinksAfter500Updates) {
    const HShadow a = Projected();
    ASSERT_FALSE(HasFailure());
    auto measure = [&](float* r, float* h) {
        TArray<HGrModel> models;
        ModelAnimate(ModelOf(a), 0, &models, MODEL_ANIMATE_FIXED_LOD | MODEL_ANIMATE_HIDE_CLOUDS);
        float range[2];
        GrModelsGetExtent(models.Count(), models.Ptr(), Of(a)->m_position, r, range);
        *h = Of(a)->m_position.z - range[0];
    };
    ModelSetScale(ModelOf(a), 1.5f);  // a growth: the count of updates starts again
    Update(a, 0.01f);
    float r, h;
    measure(&r, &h);
    EXPECT_FLOAT_EQ(Of(a)->m_extent, r + 10);
    EXPECT_FLOAT_EQ(Of(a)->m_height, h + 10);
    uint32_t light[MAP_SHADOW_INFO_VALUES];
    MapGetShadowInfo(1, light);
    const float e = std::clamp(MathBitsFloat(light[4]), 0.69813174f, 1.4835298f);
    const float* rect = MapOverlayFromHandle(Of(a)->m_overlay)->m_rect;
    EXPECT_FLOAT_EQ(rect[0], -(r + 10));
    EXPECT_NEAR(rect[2], r + 10 + (h + 10) * std::cos(e) / std::sin(e), 1e-3);

    ModelSetScale(ModelOf(a), 0.5f);
    float small, low;
    measure(&small, &low);
    for (unsigned i = 0; i < 499; ++i)
        Update(a, 0.01f);
    EXPECT_FLOAT_EQ(Of(a)->m_extent, r + 10);
    Update(a, 0.01f);
    EXPECT_FLOAT_EQ(Of(a)->m_extent, small);
    EXPECT_FLOAT_EQ(Of(a)->m_height, low);
    ModelSetScale(ModelOf(a), 1.5f);
    Update(a, 0.01f);
    EXPECT_FLOAT_EQ(Of(a)->m_extent, r + 10);
}

// The overlay's colour: v x (255 - d x the shadow colour's channel), with
// d = min(1 - L / 255 + the darkness offset, 0.75) from the sun's light, and
// v falling from 1 at 1000 units to 0 at 1500 (2500 at the highest shadow
// preference); beyond, the shadow does not show.
TEST_F(AvShadow, TheColourFollowsDistanceAndLight) {
    AvShadowSetQuality(0);
    const HShadow a = Make({100, 0, 0});
    uint32_t light[MAP_SHADOW_INFO_VALUES];
    MapGetShadowInfo(0, light);
    auto byte = [](uint32_t c, unsigned shift) { return (float)((c >> shift) & 0xFF); };
    const float l = (0.212671f * byte(light[2], 16) + 0.71516f * byte(light[2], 8) + 0.072169f * byte(light[2], 0)) *
                    MathBitsFloat(light[3]);
    const float d = std::min(1 - l / 255 + MathBitsFloat(light[1]), 0.75f);
    auto expected = [&](float v) {
        uint32_t color = 0xFF000000;
        for (unsigned shift : {16u, 8u, 0u})
            color |= (uint32_t)std::nearbyint(std::clamp(v * (255 - d * byte(light[0], shift)), 0.0f, 255.0f))
                     << shift;
        return color;
    };
    struct Case {
        float distance;
        int preference;
        float v;
    };
    const int kept = PrefGetEnum(PREF_ENUM_SHADOW_QUALITY);
    const Case cases[] = {{500, 2, 1}, {1000, 2, 1}, {1250, 2, 0.5f}, {1400, 2, 0.2f}, {1500, 2, 0},
                          {1800, 2, 0},  {1750, 4, 0.5f}, {2350, 4, 0.1f}, {2500, 4, 0}};
    for (const Case& c : cases) {
        PrefSetEnumInternal(PREF_ENUM_SHADOW_QUALITY, c.preference, false);
        EXPECT_EQ(Update(a, 0.01f, c.distance), c.v > 0) << c.distance;
        EXPECT_EQ(MapOverlayFromHandle(Of(a)->m_overlay)->m_color, expected(c.v)) << c.distance;
    }
    PrefSetEnumInternal(PREF_ENUM_SHADOW_QUALITY, kept, false);
}

// The sun's light is the frame's: one that changes while the shadows
// update reaches them in the next frame. A shadow colour of black takes
// nothing from the ground.
TEST_F(AvShadow, TheLightIsReadOnceAFrame) {
    AvShadowSetQuality(0);
    const HShadow a = Make({100, 0, 0}), b = Make({140, 0, 0});
    auto color = [](HShadow s) { return MapOverlayFromHandle(Of(s)->m_overlay)->m_color; };
    Frame(0.01f);
    Update(a, 0.01f);
    ASSERT_NE(color(a), 0xFFFFFFFFu);
    EnvLightValues& light = MapGet()->environment->applied.light;
    const EnvLightValues kept = light;
    light.ambientColor = 0;
    Update(b, 0.01f);
    EXPECT_EQ(color(b), color(a));
    Frame(0.01f);
    Update(b, 0.01f);
    EXPECT_EQ(color(b), 0xFFFFFFFFu);
    light = kept;
}

// AvShadowFade over 5 s: half gone at 2.5 s, gone at 5 s and after; over 0 s
// the shadow is only whole again.
TEST_F(AvShadow, AFadeOnRequest) {
    AvShadowSetQuality(0);
    const HShadow a = Make({100, 0, 0});
    AvShadowFade(a, 5);
    for (unsigned i = 0; i < 25; ++i)
        EXPECT_TRUE(Update(a, 0.1f));
    EXPECT_NEAR(Of(a)->m_opacity, 0.5f, 1e-4);
    for (unsigned i = 0; i < 24; ++i)
        Update(a, 0.1f);
    EXPECT_FALSE(Update(a, 0.2f));
    EXPECT_EQ(Of(a)->m_fadeRate, 0);
    EXPECT_FALSE(Update(a, 1));  // stays gone once the fade has ended
    AvShadowFade(a, 0);
    EXPECT_EQ(Of(a)->m_fadeRate, 0);
    EXPECT_TRUE(Update(a, 0.1f));
    EXPECT_EQ(MapOverlayFromHandle(Of(a)->m_overlay)->m_color >> 24, 0xFFu);
}

TEST_F(AvShadow, AnInvalidQualityIsFatal) {
    EXPECT_DEATH(AvShadowSetQuality(5), "No valid case for switch variable 'value'");
}

}  // namespace
