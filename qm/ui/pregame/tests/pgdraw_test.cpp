// The scene's drawing: what each frame collects and in which order, the
// light the characters stand in, the stage variant the device chooses and the
// wind that sways the stage.
#include <cmath>

#include "engine/frame/frmdraw.h"
#include "engine/gr/grlight.h"
#include "engine/gr/grmodeli.h"
#include "qm/char/cli/charcliappear.h"
#include "qm/ui/pregame/tests/pgtest.h"

using namespace pgtest;

namespace {

const uint32_t APPEARANCE = CharCliAppearanceEncode(CHAR_APPEARANCE_PROFESSION, 2);

// A metric of the device's mode (windowed: a quiet device has none until told).
void SetDeviceMetric(unsigned metric, int value) {
    GrDeviceSetMode(nullptr, GR_MODE_WINDOWED);
    GrDeviceSetModeMetric(nullptr, GR_MODE_WINDOWED, metric, value);
}

}  // namespace

TEST_F(Scene, EachFrameDrawsTheStageThenTheSky) {
    PregameScene* s = Create(false);
    UiCharModel* ann = AddCharacter(Entry(L"Ann", APPEARANCE));
    PregameRenderUpdate(s, 0.1f);
    const HModel* m = s->m_models;
    const HModel stage[] = {m[PREGAME_MODEL_SCENE], m[PREGAME_MODEL_STATIC_1], m[PREGAME_MODEL_STATIC_2],
                            m[PREGAME_MODEL_VARIANT_A]};
    struct Case {
        const wchar_t* selected;  // null: none
        bool withMarker;
    } cases[] = {{nullptr, false}, {L"Ann", true}};
    for (const Case& c : cases) {
        if (c.selected)
            Notify(UI_PREGAME_CHILD_SELECT, 15, (uintptr_t)c.selected);
        m_script.animated.clear();
        FrameMsgViewport msg = {0.05f, 0, 0, 1, 1};
        Deliver(FRAME_MSG_VIEWPORT, &msg);
        std::vector<HModel> want(std::begin(stage), std::end(stage));
        if (c.withMarker) {
            want.push_back(m[PREGAME_MODEL_ANCHOR]);
            want.push_back(m[PREGAME_MODEL_MARKER]);
        }
        want.push_back(m[PREGAME_MODEL_SKY]);
        std::vector<HModel> got;
        for (const auto& a : m_script.animated) {
            got.push_back(a.first);
            EXPECT_EQ(a.second, 0.0f);  // the stage keeps still; the model clock moves it
        }
        EXPECT_EQ(got, want) << (c.selected ? "selected" : "none");
        // The lists are emptied, never freed.
        EXPECT_EQ(s->m_modelList.Count(), 0u);
        EXPECT_EQ(s->m_reflectionList.Count(), 0u);
    }
    // The character is not animated again by the draw: its models from the update are drawn.
    EXPECT_EQ(UiCharModelGetRenderCount(ann), 1u);
}

TEST_F(Scene, TheDeviceChoosesTheStageVariant) {
    PregameScene* s = Create(true);
    struct Case {
        uint32_t caps;
        int detail;
        bool variantB;
    } cases[] = {
        {0x10000, 2, true}, {0x10000, 3, true}, {0x10000, 1, false}, {0x10000, 0, false},
        {0xFFFEFFFF, 3, false}, {0, 2, false},
    };
    for (const Case& c : cases) {
        SetDeviceMetric(GR_METRIC_CAPS, (int)c.caps);
        SetDeviceMetric(GR_METRIC_DETAIL, c.detail);
        EXPECT_EQ(PregameUseVariantB(), c.variantB) << c.caps << " " << c.detail;
        m_script.animated.clear();
        PregameSceneDraw(s);
        ASSERT_GE(m_script.animated.size(), 4u);
        EXPECT_EQ(m_script.animated[3].first, s->m_models[c.variantB ? PREGAME_MODEL_VARIANT_B : PREGAME_MODEL_VARIANT_A]);
    }
}

TEST_F(Scene, CharactersStandInTheirOwnLight) {
    PregameScene* s = Create(false);
    UiCharModel* ann = AddCharacter(Entry(L"Ann", APPEARANCE));
    TArray<HGrModel> models;
    PregameRenderUpdate(s, 0.1f);
    UiCharModelAppendModels(ann, &models);
    ASSERT_EQ(models.Count(), 1u);
    EXPECT_EQ(IGrModelFromHandle(models[0])->m_lightZone, IGrLightZoneFromHandle(s->m_charLightZone));
    // The stage is lit by the default zone.
    s->m_modelList.SetCount(0);
    UiModelSysGet().animate(s->m_models[PREGAME_MODEL_SCENE], 0, &s->m_modelList);
    ASSERT_EQ(s->m_modelList.Count(), 1u);
    EXPECT_NE(IGrModelFromHandle(s->m_modelList[0])->m_lightZone, IGrLightZoneFromHandle(s->m_charLightZone));
    s->m_modelList.SetCount(0);
}

TEST_F(Scene, TheWindSwaysWithTheViewportClock) {
    // At rest the wind blows along y at full strength; it keeps that strength as it turns.
    const Coord3f start = PregameSway(0);
    EXPECT_NEAR(start.x, 0, 1e-6);
    EXPECT_NEAR(start.y, 5.6, 1e-5);
    EXPECT_EQ(start.z, 0.0f);
    for (float t : {0.3f, 1.0f, 7.5f, 100.0f}) {
        const Coord3f v = PregameSway(t);
        EXPECT_NEAR(std::sqrt(Dot(v, v)), 5.6, 1e-4) << t;
        EXPECT_NEAR(v.x / v.y, std::sin(2.223 * t) / std::sin(3.223 * t + 0.1243123), 1e-3) << t;
    }
    PregameScene* s = Create(true);
    FrameMsgViewport msg = {0.25f, 0, 0, 1, 1};
    Deliver(FRAME_MSG_VIEWPORT, &msg);
    Deliver(FRAME_MSG_VIEWPORT, &msg);
    EXPECT_EQ(s->m_swayTime, 0.5f);
    const Coord3f wind = ModelGetWind(), want = PregameSway(0.5f);
    EXPECT_EQ(wind.x, want.x);
    EXPECT_EQ(wind.y, want.y);
}
