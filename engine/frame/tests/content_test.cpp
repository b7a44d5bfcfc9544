// Content layers: rebuilding, opacity down the tree, fades, the caret layer,
// the dimmer of modal frames, and a frame that invalidates itself while it builds.
#include <cmath>
#include <cwchar>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "engine/frame/tests/drawtest.h"

namespace {

class Content : public DrawTest {
protected:
    // A caret quad in layer 7.
    static BuildFunc Caret() {
        return [](FrameId id, const FrameMsgBuildContent& msg) {
            if (msg.invalidLayers & 1u << FRAME_LAYER_CARET)
                FrameAddColorRect(id, {0, 0, 2, 10}, 0xFFFFFFFF, 0xFFFFFFFF, FRAME_LAYER_CARET);
        };
    }
};

TEST_F(Content, EveryFrameBuildsBeforeItsFirstDrawAndOnlyWhenInvalid) {
    const FrameId id = Box({10, 20}, {100, 50});
    Render();
    ASSERT_EQ(m_built[id].size(), 1u);
    const FrameMsgBuildContent& msg = m_built[id][0];
    EXPECT_EQ(msg.invalidLayers, FRAME_LAYERS_ALL);
    EXPECT_EQ(msg.clientWidth, 100);
    EXPECT_EQ(msg.clientHeight, 50);
    EXPECT_EQ(msg.frame.x1, 100);
    EXPECT_EQ(msg.client.y1, 50);
    EXPECT_EQ(Layer(id, 0).size(), 1u);  // the default fill

    Render();
    EXPECT_EQ(m_built[id].size(), 1u);
    FrameInvalidateLayers(id, 1u << 4);
    Render();
    ASSERT_EQ(m_built[id].size(), 2u);
    EXPECT_EQ(m_built[id][1].invalidLayers, 1u << 4);
    EXPECT_EQ(Layer(id, 0).size(), 1u);  // layer 0 kept, no second fill
}

// Models enter a layer only while that layer is being built.
TEST_F(Content, AddingOutsideTheRebuildIsFatal) {
    const FrameId id = Box({10, 20}, {100, 50});
    Render();
    EXPECT_DEATH(FrameAddColorRect(id, {0, 0, 5, 5}, 0xFFFFFFFF, 0xFFFFFFFF, 4), "s_layerInvalid & 1 << layer");
    m_builders[id] = [](FrameId self, const FrameMsgBuildContent&) {
        FrameAddColorRect(self, {0, 0, 5, 5}, 0xFFFFFFFF, 0xFFFFFFFF, 5);
    };
    FrameInvalidateLayers(id, 1u << 4);
    EXPECT_DEATH(Render(), "s_layerInvalid & 1 << layer");
}

TEST_F(Content, AnEmptyClientRectangleWaitsWithItsMask) {
    const FrameId id = Box({10, 20}, {0, 50});
    Render();
    EXPECT_TRUE(m_built[id].empty());
    EXPECT_EQ(FrameFromId(id)->m_content.m_invalid, FRAME_LAYERS_ALL);
    FrameSetSize(id, {40, 50});
    Render();
    ASSERT_EQ(m_built[id].size(), 1u);
    EXPECT_EQ(m_built[id][0].invalidLayers, FRAME_LAYERS_ALL);
}

// A move places the models again; a resize builds them again.
TEST_F(Content, MovesKeepModelsAndResizesRebuild) {
    const FrameId id = Box({10, 20}, {100, 50});
    Render();
    const HGrModel fill = Layer(id, 0)[0];
    FrameMoveTo(id, {30, 40});
    Render();
    EXPECT_EQ(m_built[id].size(), 1u);
    EXPECT_EQ(Layer(id, 0)[0], fill);
    FrameSetSize(id, {60, 50});
    Render();
    EXPECT_EQ(m_built[id].size(), 2u);
}

// The mended fault: a frame that invalidates its own layers each time it
// builds kept the pass rebuilding it forever. Now it builds a bounded number
// of times per render and goes on at the next.
TEST_F(Content, SelfInvalidationIsBoundedPerRender) {
    const FrameId loop = Box({10, 20}, {100, 50});
    const FrameId other = Box({200, 20}, {100, 50});
    m_builders[loop] = [](FrameId self, const FrameMsgBuildContent&) { FrameInvalidateLayers(self, 1u << 3); };
    Render();
    EXPECT_EQ(m_built[loop].size(), FR_CONTENT_REBUILDS_PER_PASS);
    EXPECT_EQ(m_built[other].size(), 1u);
    EXPECT_EQ(FrameFromId(loop)->m_content.m_invalid, 1u << 3);
    Render();
    EXPECT_EQ(m_built[loop].size(), 2 * FR_CONTENT_REBUILDS_PER_PASS);

    // Once it stops, it is drawn like any other.
    m_builders[loop] = {};
    Render();
    EXPECT_EQ(FrameFromId(loop)->m_content.m_invalid, 0u);
}

// A frame that keeps invalidating itself is reported once when it starts and
// once when it first has to wait, not at every build and render; a new loop
// after a build that settled is reported again.
TEST_F(Content, ARebuildLoopIsLoggedOncePerLoop) {
    const FrameId loop = Box({10, 20}, {100, 50});
    Render();
    LogQueue* log = LogQueueCreate(0);
    auto warnings = [log] {
        std::vector<std::wstring> lines;
        int severity;
        while (const wchar_t* line = LogQueueGet(log, &severity))
            if (severity == LOG_WARNING && !wcsncmp(line, L"Frame: ", 7))
                lines.push_back(line);
        return lines;
    };
    const std::wstring cyclical = L"Frame: Cyclical model invalidation detected (layers:8)";
    const std::wstring waits = L"Frame: " + std::to_wstring(FR_CONTENT_REBUILDS_PER_PASS) + L" rebuilds of frame " +
                               std::to_wstring(loop) + L" in one render; the rest waits (layers:8)";
    for (int episode = 0; episode < 2; ++episode) {
        SCOPED_TRACE(episode);
        m_builders[loop] = [](FrameId self, const FrameMsgBuildContent&) { FrameInvalidateLayers(self, 1u << 3); };
        FrameInvalidateLayers(loop, 1u << 3);
        for (int render = 0; render < 4; ++render)
            Render();
        EXPECT_EQ(warnings(), (std::vector<std::wstring>{cyclical, waits}));
        m_builders[loop] = {};
        Render();
        EXPECT_EQ(FrameFromId(loop)->m_content.m_invalid, 0u);
        EXPECT_TRUE(warnings().empty());
    }
    LogQueueDestroy(log);
}

// Children invalidated during a rebuild build in the same pass.
TEST_F(Content, InvalidationsDuringTheRebuildJoinTheSamePass) {
    const FrameId parent = Box({10, 20}, {300, 200});
    const FrameId child = Box({10, 10}, {50, 50}, parent);
    Render();
    m_builders[parent] = [child](FrameId, const FrameMsgBuildContent&) { FrameInvalidateContent(child); };
    FrameInvalidateContent(parent);
    Render();
    EXPECT_EQ(m_built[parent].size(), 2u);
    EXPECT_EQ(m_built[child].size(), 2u);
}

TEST_F(Content, OpacityMultipliesDownTheTreeIntoModelAlpha) {
    const FrameId parent = Box({10, 20}, {300, 200});
    const FrameId child = Box({10, 10}, {50, 50}, parent);
    const FrameId popup = FrameCreate(parent, FRAME_STYLE_POPUP, 0, PlainProc, 0);
    FrameSetRect(popup, {10, 10}, {50, 50});
    Render();
    FrameSetOpacity(parent, 0.5f);
    FrameSetOpacity(child, 0.5f);
    EXPECT_EQ(Colour(Layer(parent, 0)[0]) >> 24, 128u);
    EXPECT_EQ(Colour(Layer(child, 0)[0]) >> 24, 64u);
    EXPECT_EQ(Colour(Layer(popup, 0)[0]) >> 24, 255u);
    EXPECT_EQ(FrameGetOpacity(child), 0.5f);

    // Models built later take the alpha at once.
    FrameInvalidateContent(child);
    Render();
    EXPECT_EQ(Colour(Layer(child, 0)[0]) >> 24, 64u);
}

TEST_F(Content, CustomOpacityGetsTheMessageInsteadOfAlpha) {
    const FrameId id = Box({10, 20}, {100, 50});
    FrameSetCustomOpacity(id, true);
    Render();
    std::vector<float> seen;
    g_script = [&seen](const FrameMsgHdr* hdr, void* p1, void*, int*) {
        if (hdr->msgId == FRAME_MSG_OPACITY)
            seen.push_back(*(const float*)p1);
        return false;
    };
    FrameSetOpacity(id, 0.25f);
    EXPECT_EQ(seen, std::vector<float>{0.25f});
    EXPECT_EQ(Colour(Layer(id, 0)[0]) >> 24, 255u);
}

// From 0.2, a fade of 0.5 to 1 over 2 s starts 1.2 s before the source and
// ends after 3.2 s.
TEST_F(Content, AFadeFromOffTheSourceKeepsItsRate) {
    const FrameId id = Box({10, 20}, {100, 50});
    Render();
    FrameSetOpacity(id, 0.2f);
    FrameFadeOpacity(id, 0.5f, 1, 2, 0);
    EXPECT_FLOAT_EQ(FrameFromId(id)->m_content.m_fadeElapsed, -1.2f);
    FrContentTick(1.2f);
    EXPECT_NEAR(FrameGetOpacity(id), 0.5f, 1e-5);
    FrContentTick(1.0f);
    EXPECT_NEAR(FrameGetOpacity(id), 0.75f, 1e-5);
    FrContentTick(0.9f);
    EXPECT_LT(FrameGetOpacity(id), 1);
    FrContentTick(0.1f);
    EXPECT_EQ(FrameGetOpacity(id), 1);
    EXPECT_FALSE(FrameFromId(id)->m_content.m_fadeLink.IsLinked());

    // Already at the target: it ends at the next pass.
    FrameFadeOpacity(id, 0.5f, 1, 2, 0);
    FrContentTick(0.001f);
    EXPECT_FALSE(FrameFromId(id)->m_content.m_fadeLink.IsLinked());
}

TEST_F(Content, SettingTheOpacityDuringAFadeRetimesIt) {
    const FrameId id = Box({10, 20}, {100, 50});
    Render();
    FrameFadeOpacity(id, 0, 1, 2, FRAME_FADE_FROM_SOURCE);
    FrContentTick(0.5f);
    FrameSetOpacity(id, 0.75f);
    EXPECT_FLOAT_EQ(FrameFromId(id)->m_content.m_fadeElapsed, 1.5f);
    FrContentTick(0.25f);
    EXPECT_NEAR(FrameGetOpacity(id), 0.875f, 1e-5);
}

TEST_F(Content, AFadeWithTheDestroyFlagDestroysAtTheNextPass) {
    const FrameId id = Box({10, 20}, {100, 50});
    Render();
    FrameFadeOpacity(id, 1, 0.5f, 0.5f, FRAME_FADE_DESTROY | FRAME_FADE_FOCUS);
    FrContentTick(0.5f);
    EXPECT_TRUE(FrameIsValid(id));
    EXPECT_TRUE(FrameHasFocus(id));
    FrContentTick(0.016f);
    EXPECT_FALSE(FrameIsValid(id));
}

// Layer 7 shows only on the focused frame: 0.5 s on, 0.5 s off, on again at
// every focus change.
TEST_F(Content, TheCaretBlinksOnTheFocusedFrameOnly) {
    const FrameId a = Box({10, 20}, {100, 50}, 0, 0, Caret());
    const FrameId b = Box({200, 20}, {100, 50}, 0, 0, Caret());
    Render();
    const HGrModel caretA = Layer(a, FRAME_LAYER_CARET)[0], caretB = Layer(b, FRAME_LAYER_CARET)[0];
    EXPECT_EQ(Visible(caretA), 0u);
    EXPECT_EQ(Visible(caretB), 0u);

    FrameSetFocus(a);
    EXPECT_NE(Visible(caretA), 0u);
    FrContentTick(0.4f);
    EXPECT_NE(Visible(caretA), 0u);
    FrContentTick(0.2f);
    EXPECT_EQ(Visible(caretA), 0u);
    FrContentTick(0.6f);
    EXPECT_NE(Visible(caretA), 0u);
    FrContentTick(0.6f);
    EXPECT_EQ(Visible(caretA), 0u);

    FrameSetFocus(b);
    EXPECT_EQ(Visible(caretA), 0u);
    EXPECT_NE(Visible(caretB), 0u);
    // Rebuilt while focused and on: shown at once.
    FrameInvalidateLayers(b, 1u << FRAME_LAYER_CARET);
    Render();
    EXPECT_NE(Visible(Layer(b, FRAME_LAYER_CARET)[0]), 0u);
}

// The dimmer covers the root behind the modal frame's layer 0 and eases to alpha 51.
TEST_F(Content, AModalFramesDimmerRisesToAlpha51) {
    const FrameId modal = Box({100, 100}, {200, 100}, 0, FRAME_STYLE_MODAL | FRAME_STYLE_POPUP);
    FrameLayoutPass();
    FrContentTick(0);  // builds; the dimmer starts at 0
    TArray<HGrModel> layer0;
    ASSERT_TRUE(FrContentCollectLayer(FrameFromId(modal), 0, &layer0));
    ASSERT_EQ(layer0.Count(), 2u);
    const HGrModel dimmer = layer0[0];
    EXPECT_EQ(layer0[1], Layer(modal, 0)[0]);
    EXPECT_EQ(Colour(dimmer) >> 24, 0u);
    const std::vector<FrameModelVertex> v = Vertices(dimmer);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].x, 0);
    EXPECT_EQ(v[0].y, 0);
    EXPECT_EQ(v[3].x, 1024);
    EXPECT_EQ(v[3].y, 768);

    FrContentTick(0.125f);
    EXPECT_EQ(Colour(dimmer) >> 24, (uint32_t)std::lround(255 * 0.2 * 0.75));
    FrContentTick(0.125f);
    EXPECT_EQ(Colour(dimmer) >> 24, 51u);
    FrContentTick(1);
    EXPECT_EQ(Colour(dimmer) >> 24, 51u);

    FrameDestroy(modal);  // the last modal frame takes the shared material
}

}  // namespace
