// The action and stat bars on the recording device: what each layer holds
// after the base's values and the bars' own messages, skin fades, pulses,
// the overlay, arrows, highlights and the dimmed style; the mission bar's
// colour fades, marker and arrows.
#include <gtest/gtest.h>

#include <vector>

#include "engine/controls/ctlprogress.h"
#include "engine/controls/tests/ctltest.h"
#include "engine/frame/frmint.h"
#include "qm/ui/controls/uictlprogress.h"

namespace {

class UiCtlBarTest : public ControlTest {
protected:
    // A bar whose client rectangle is (4, 2)-(204, 18) of the action bar's margins.
    FrameId Action() { return Make(UiCtlProgressActionProc, {100, 100}, {208, 20}); }
    FrameId Stat(unsigned style = 0) { return Make(UiCtlProgressStatProc, {100, 100}, {204, 20}, style); }
    static void Send(FrameId id, unsigned msg, uintptr_t value) { FrameSendMsg(id, msg, (void*)value, nullptr); }
    static void Tick(FrameId id, float seconds) {
        float payload[2] = {seconds, seconds};
        CMsgSend(FrameFromId(id), FRAME_MSG_TICK, payload, nullptr);
    }
    // Builds what changed without a tick: the fades stand still.
    static void Draw() {
        EventRenderOut out = {};
        FrSysRender(&out);
    }
    // The x of every other vertex of a submodel (the strips' pairs), in any vertex format.
    static std::vector<float> Xs(HGrModel model, unsigned submodel = 0) {
        const GrGeosetData* data = IGrModelFromHandle(model)->m_submodel[submodel].geoset->m_data;
        std::vector<float> xs;
        for (unsigned i = 0; i < data->m_vertexCount; i += 2) {
            float x;
            memcpy(&x, data->m_vertices.Ptr() + i * data->m_vertexSize, sizeof(x));
            xs.push_back(x);
        }
        return xs;
    }
    static unsigned Submodels(HGrModel model) { return IGrModelFromHandle(model)->m_submodel.Count(); }
    static unsigned Alpha(HGrModel model) { return Colour(model) >> 24; }
};

TEST_F(UiCtlBarTest, ActionFillFollowsTheValueAndSkinFourIsTheFallback) {
    const FrameId bar = Action();
    Send(bar, UI_CTL_PROGRESS_ACTION_MSG_SKIN, 1);
    Send(bar, CTL_PROGRESS_MSG_SET_CURRENT, 50);
    Render();
    // Half of 194 from the client's left edge: the image's edge at 101..107, its last column from 177 on.
    std::vector<HGrModel> fill = Layer(bar, 4);
    ASSERT_EQ(fill.size(), 1u);
    EXPECT_EQ(Xs(fill[0]), (std::vector<float>{4, 177, 204}));
    EXPECT_EQ(Layer(bar, 8).size(), 1u);  // the border
    EXPECT_TRUE(Layer(bar, 9).empty());   // no pulse
    // Skin 4 switches at once to magenta and purple split at the value.
    Send(bar, UI_CTL_PROGRESS_ACTION_MSG_SKIN, 4);
    Render();
    fill = Layer(bar, 4);
    ASSERT_EQ(fill.size(), 1u);
    EXPECT_EQ(Submodels(fill[0]), 2u);
    EXPECT_TRUE(Layer(bar, 5).empty());
    // The split at the value; a maximum of 0 fills nothing.
    EXPECT_EQ(Xs(fill[0], 0), (std::vector<float>{4, 104}));
    EXPECT_EQ(Xs(fill[0], 1), (std::vector<float>{104, 204}));
    Send(bar, CTL_PROGRESS_MSG_SET_MAX, 0);
    Render();
    EXPECT_EQ(Xs(Layer(bar, 4)[0], 0), (std::vector<float>{4, 4}));
}

TEST_F(UiCtlBarTest, ActionSkinChangeCrossFadesOverThreeTenths) {
    const FrameId bar = Action();
    Send(bar, UI_CTL_PROGRESS_ACTION_MSG_SKIN, 0);  // from the fallback: at once
    Render();
    EXPECT_TRUE(Layer(bar, 5).empty());
    Send(bar, UI_CTL_PROGRESS_ACTION_MSG_SKIN, 0);  // the same skin: nothing
    Send(bar, UI_CTL_PROGRESS_ACTION_MSG_SKIN, 1);
    Draw();
    std::vector<HGrModel> fade = Layer(bar, 5);
    ASSERT_EQ(fade.size(), 1u);
    EXPECT_EQ(Alpha(fade[0]), 255u);  // the old skin still whole
    Tick(bar, 0.15f);
    EXPECT_EQ(Alpha(fade[0]), 128u);  // half way by the smooth step
    Tick(bar, 0.2f);
    Draw();
    EXPECT_TRUE(Layer(bar, 5).empty());
}

TEST_F(UiCtlBarTest, PulseRisesFallsAndEnds) {
    const FrameId bar = Action();
    Render();
    Send(bar, UI_CTL_PROGRESS_ACTION_MSG_PULSE0, 0);
    Draw();
    std::vector<HGrModel> pulse = Layer(bar, 9);
    ASSERT_EQ(pulse.size(), 1u);
    EXPECT_EQ(Alpha(pulse[0]), 0u);
    Tick(bar, 0.1f);
    EXPECT_EQ(Alpha(pulse[0]), 128u);  // rising
    Tick(bar, 0.55f);
    EXPECT_NEAR(Alpha(pulse[0]), 147, 1);  // falling: 0.45 s of the second
    Tick(bar, 0.6f);
    Draw();
    EXPECT_TRUE(Layer(bar, 9).empty());
    // A new pulse starts again from nothing.
    Send(bar, UI_CTL_PROGRESS_ACTION_MSG_PULSE1, 0);
    Draw();
    ASSERT_EQ(Layer(bar, 9).size(), 1u);
    EXPECT_EQ(Alpha(Layer(bar, 9)[0]), 0u);
}

TEST_F(UiCtlBarTest, ActionOpacityReachesEveryModel) {
    const FrameId bar = Action();
    Send(bar, UI_CTL_PROGRESS_ACTION_MSG_SKIN, 2);
    Render();
    FrameSetOpacity(bar, 0.5f);
    Render();
    for (unsigned layer : {4u, 8u})
        for (HGrModel model : Layer(bar, layer))
            EXPECT_EQ(Alpha(model), 128u) << layer;
}

TEST_F(UiCtlBarTest, StatOverlayAboveTheLoweredMaximum) {
    const FrameId bar = Stat();
    Send(bar, UI_CTL_PROGRESS_STAT_MSG_SKIN, 0);
    Send(bar, CTL_PROGRESS_MSG_SET_CURRENT, 80);
    Render();
    EXPECT_TRUE(Layer(bar, 5).empty());  // the default lowers nothing
    Send(bar, UI_CTL_PROGRESS_STAT_MSG_LOWERED_MAX, 40);
    Render();
    const std::vector<HGrModel> overlay = Layer(bar, 5);
    ASSERT_EQ(overlay.size(), 1u);
    // Filled to 40 of 100 over the client's 200 units from x 2: the edge at round(2 + 0.4 x 201) = 82.
    EXPECT_EQ(Xs(overlay[0]), (std::vector<float>{2, 76, 94, 202}));
    // While it shows a skin change does not cross-fade.
    Send(bar, UI_CTL_PROGRESS_STAT_MSG_SKIN, 1);
    Draw();
    ASSERT_EQ(Layer(bar, 5).size(), 1u);
    EXPECT_EQ(Xs(Layer(bar, 5)[0]), (std::vector<float>{2, 76, 94, 202}));
    EXPECT_EQ(Alpha(Layer(bar, 5)[0]), 255u);
}

TEST_F(UiCtlBarTest, StatTeamColourOnOtherSkinsIsTheFallback) {
    const FrameId bar = Stat();
    Send(bar, UI_CTL_PROGRESS_STAT_MSG_TEAM_COLOR, 3);
    Send(bar, UI_CTL_PROGRESS_STAT_MSG_SKIN, 2);
    Render();
    ASSERT_EQ(Layer(bar, 4).size(), 1u);
    EXPECT_EQ(Submodels(Layer(bar, 4)[0]), 2u);
    Send(bar, UI_CTL_PROGRESS_STAT_MSG_SKIN, 5);
    Render();
    EXPECT_EQ(Submodels(Layer(bar, 4)[0]), 1u);  // the team's tinted image
}

TEST_F(UiCtlBarTest, StatArrowsHighlightsAndDimming) {
    const FrameId bar = Stat(UI_CTL_PROGRESS_STAT_STYLE_DIM);
    Send(bar, UI_CTL_PROGRESS_STAT_MSG_SKIN, 3);
    Send(bar, UI_CTL_PROGRESS_STAT_MSG_ARROWS, (uintptr_t)-3);
    Send(bar, UI_CTL_PROGRESS_STAT_MSG_HIGHLIGHT0, 1);
    Render();
    const std::vector<HGrModel> arrows = Layer(bar, 8);
    ASSERT_EQ(arrows.size(), 3u);
    // Leftward from the centre, each left of the one before.
    EXPECT_GT(Xs(arrows[0])[0], Xs(arrows[1])[0]);
    EXPECT_GT(Xs(arrows[1])[0], Xs(arrows[2])[0]);
    EXPECT_LE(Xs(arrows[0]).back(), 102.0f);
    EXPECT_EQ(Layer(bar, 9).size(), 1u);
    for (unsigned layer : {4u, 6u, 8u, 9u})
        for (HGrModel model : Layer(bar, layer))
            EXPECT_EQ(Alpha(model), 60u) << layer;
    Send(bar, UI_CTL_PROGRESS_STAT_MSG_HIGHLIGHT0, 0);
    Render();
    EXPECT_TRUE(Layer(bar, 9).empty());
}

TEST_F(UiCtlBarTest, ARateMovesTheBarWithoutAFadeOrPulse) {
    const FrameProc procs[] = {UiCtlProgressActionProc, UiCtlProgressStatProc, UiCtlProgressMissionProc};
    for (FrameProc proc : procs) {
        const FrameId bar = Make(proc, {100, 100}, {204, 20});
        Send(bar, CTL_PROGRESS_MSG_SET_MAX, 100);
        const float rate = 10;
        FrameSendMsg(bar, CTL_PROGRESS_MSG_SET_RATE, (void*)&rate, nullptr);
        for (unsigned second = 0; second < 3; ++second)
            Render(1000);
        // Three seconds at ten a second (the frame clock smooths each step a little).
        EXPECT_NEAR(FrameAsk<unsigned>(bar, CTL_PROGRESS_MSG_GET_CURRENT), 30u, 2u);
        // Down to nothing, and still there.
        const float down = -50;
        FrameSendMsg(bar, CTL_PROGRESS_MSG_SET_RATE, (void*)&down, nullptr);
        Render(1000);
        EXPECT_EQ(FrameAsk<unsigned>(bar, CTL_PROGRESS_MSG_GET_CURRENT), 0u);
        Render(1000);
        Send(bar, CTL_PROGRESS_MSG_SET_CURRENT, 40);
        Render(1000);
        EXPECT_EQ(FrameAsk<unsigned>(bar, CTL_PROGRESS_MSG_GET_CURRENT), 40u);
        FrameDestroy(bar);
    }
}

TEST_F(UiCtlBarTest, MissionColoursFadeFromWhatIsOnScreen) {
    const struct {
        unsigned msg;
        unsigned layer;
    } cases[] = {{UI_CTL_PROGRESS_MISSION_MSG_FILL_COLOR, 4}, {UI_CTL_PROGRESS_MISSION_MSG_BORDER_COLOR, 8}};
    for (const auto& c : cases) {
        const FrameId bar = Make(UiCtlProgressMissionProc, {100, 100}, {204, 20});
        Send(bar, CTL_PROGRESS_MSG_SET_CURRENT, 50);
        Render();
        ASSERT_EQ(Layer(bar, c.layer).size(), 1u) << c.layer;
        const HGrModel model = Layer(bar, c.layer)[0];
        EXPECT_EQ(Colour(model), 0xFFFFFFFFu) << c.layer;
        const uint32_t red = 0xFFFF0000, blue = 0xFF0000FF;
        FrameSendMsg(bar, c.msg, (void*)&red, nullptr);
        Tick(bar, 0);
        EXPECT_EQ(Colour(model), 0xFFFFFFFFu) << c.layer;  // time left 0.5: the start colour
        Tick(bar, 0.25f);
        EXPECT_EQ(Colour(model), 0xFFFF7F7Fu) << c.layer;  // half way by the smooth step
        // A new colour mid-fade starts from the one on screen, not from red.
        FrameSendMsg(bar, c.msg, (void*)&blue, nullptr);
        Tick(bar, 0);
        EXPECT_EQ(Colour(model), 0xFFFF7F7Fu) << c.layer;
        Tick(bar, 0.6f);
        EXPECT_EQ(Colour(model), blue) << c.layer;  // time left 0: the target exactly
        // A rebuilt model takes the colour reached.
        Send(bar, CTL_PROGRESS_MSG_SET_CURRENT, 60);
        FrameInvalidateLayers(bar, 1u << c.layer);
        Render();
        EXPECT_EQ(Colour(Layer(bar, c.layer)[0]), blue) << c.layer;
        FrameDestroy(bar);
    }
}

TEST_F(UiCtlBarTest, MissionMarkerArrowsMarginsAndMeasure) {
    const FrameId bar = Make(UiCtlProgressMissionProc, {100, 100}, {204, 20});
    Send(bar, CTL_PROGRESS_MSG_SET_CURRENT, 50);
    Render();
    EXPECT_EQ(Layer(bar, 5).size(), 1u);  // the marker strip
    EXPECT_TRUE(Layer(bar, 6).empty());   // no arrows
    Send(bar, UI_CTL_PROGRESS_MISSION_MSG_ARROWS, 2);
    EXPECT_TRUE(LayerInvalid(bar, 6));
    Render();
    EXPECT_EQ(Layer(bar, 6).size(), 2u);
    Send(bar, UI_CTL_PROGRESS_MISSION_MSG_ARROWS, 2);  // unchanged: nothing to rebuild
    EXPECT_FALSE(LayerInvalid(bar, 6));
    const FrameRect margins = FrameGetMargins(bar);
    EXPECT_EQ(margins.x0, 2);
    EXPECT_EQ(margins.y0, 2);
    EXPECT_EQ(margins.x1, 2);
    EXPECT_EQ(margins.y1, 2);
    const FrameVec2 size = MeasureMsg(bar, {300, 50});
    EXPECT_FLOAT_EQ(size.x, 300);
    EXPECT_FLOAT_EQ(size.y, FrameGetFontHeight(bar) + 2);
    // The base's caption is not shown: the bar has no text layer.
    Send(bar, CTL_PROGRESS_MSG_INVALIDATE, CTL_PROGRESS_PART_TEXT);
    for (unsigned layer = 0; layer < FRAME_CONTENT_LAYERS; ++layer)
        EXPECT_FALSE(LayerInvalid(bar, layer)) << layer;
}

using UiCtlBarDeath = UiCtlBarTest;

TEST_F(UiCtlBarDeath, MissionColourWithoutOne) {
    const FrameId bar = Make(UiCtlProgressMissionProc, {100, 100}, {204, 20});
    EXPECT_EXIT(Send(bar, UI_CTL_PROGRESS_MISSION_MSG_BORDER_COLOR, 0), testing::ExitedWithCode(1), "borderColor");
    EXPECT_EXIT(Send(bar, UI_CTL_PROGRESS_MISSION_MSG_FILL_COLOR, 0), testing::ExitedWithCode(1), "fillColor");
}

TEST_F(UiCtlBarDeath, SkinsOutOfRange) {
    const FrameId action = Action();
    EXPECT_EXIT(Send(action, UI_CTL_PROGRESS_ACTION_MSG_SKIN, 5), testing::ExitedWithCode(1),
                "skin <= UI_CTL_PROGRESS_ACTION_SKINS");
    const FrameId stat = Stat();
    EXPECT_EXIT(Send(stat, UI_CTL_PROGRESS_STAT_MSG_SKIN, 10), testing::ExitedWithCode(1),
                "skin <= UI_CTL_PROGRESS_STAT_SKINS");
    EXPECT_EXIT(Send(stat, UI_CTL_PROGRESS_STAT_MSG_TEAM_COLOR, 9), testing::ExitedWithCode(1), "colorId <= COLOR_IDS");
}

}  // namespace
