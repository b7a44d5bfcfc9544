// The text operations of the controls: the request form, building into a
// list, measuring and the text message.
#include "engine/frame/frmtext.h"
#include "engine/frame/tests/drawtest.h"

namespace {

// Tests the text calls that controls use, with a stub in place of the real model builder. The stub
// counts its calls in this variable, so a test can tell laying out and measuring from building.
// Text is either added to a frame's layer during its build message, built into a list the caller
// owns, measured, or sent as a message for a script to answer.
unsigned s_built;

// Returns a real quad and not a made-up handle, because a model added to a layer goes through an
// actual render.
HGrModel QuadText(HGrFont, const wchar_t[], unsigned, float, const float[3], const FrameRect& box, uint32_t,
                  unsigned) {
    ++s_built;
    return DrawTestWhiteQuad(box);
}

class TextApi : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        s_built = 0;
        FrameTextSetModelBuilder(QuadText);
    }
    void TearDown() override {
        // The builder is global, so the stub is taken out before the base fixture closes down.
        FrameTextSetModelBuilder(nullptr);
        DrawTest::TearDown();
    }
};

TEST_F(TextApi, TheRequestFormAlwaysAddsToTheTextLayer) {
    TArray<HGrModel> kept;
    // The callback runs during Render and writes to kept by reference, so the list has to outlive
    // that call.
    const FrameId id = Box({0, 0}, {200, 200}, 0, 0, [&kept](FrameId self, const FrameMsgBuildContent& msg) {
        if (msg.invalidLayers & 1u << FRAME_LAYER_TEXT) {
            const FrameMsgText request = {L"Kept", 0, msg.client, FRAME_TEXT_STYLE_DEFAULT, 0, 0, 0, &kept};
            FrameAddTextEx(self, request);
        }
    });
    Render();
    ASSERT_EQ(kept.Count(), 1u);
    const std::vector<HGrModel> layer = Layer(id, FRAME_LAYER_TEXT);
    ASSERT_EQ(layer.size(), 1u);
    // The layer and the list may hold different handles to one model, so the objects behind them
    // are compared.
    EXPECT_EQ(IGrModelFromHandle(layer[0]), IGrModelFromHandle(kept[0]));
    for (unsigned other = 0; other < FRAME_CONTENT_LAYERS; ++other) {
        if (other == FRAME_LAYER_TEXT)
            continue;
        for (HGrModel model : Layer(id, other))
            EXPECT_NE(IGrModelFromHandle(model), IGrModelFromHandle(kept[0])) << other;
    }
    // The list's handle is the caller's and is closed separately from the layer's.
    GrModelClose(kept[0]);
}

TEST_F(TextApi, BuiltTextStaysWithTheCaller) {
    const FrameId id = Box({0, 0}, {200, 200});
    Render();
    TArray<HGrModel> list;
    // Two lines give two models; the return value, the list and the stub's counter must agree.
    EXPECT_EQ(FrameBuildText(id, L"One\nTwo", 0, {0, 0, 200, 200}, FRAME_TEXT_STYLE_DEFAULT, 0, 0, &list), 2u);
    EXPECT_EQ(list.Count(), 2u);
    EXPECT_EQ(s_built, 2u);
    EXPECT_TRUE(Layer(id, FRAME_LAYER_TEXT).empty());
    for (HGrModel model : list)
        GrModelClose(model);
}

TEST_F(TextApi, MeasuringBuildsNothingAndEmptyTextMeasuresZero) {
    const FrameId id = Box({0, 0}, {200, 200});
    const FrameVec2 one = FrameMeasureText(id, L"Word", FRAME_TEXT_ONE_LINE, {0, 0, 200, 200}, FRAME_TEXT_STYLE_DEFAULT);
    EXPECT_GT(one.x, 0);
    EXPECT_EQ(one.y, FrameGetFontHeight(id));
    const FrameVec2 two = FrameMeasureText(id, L"Word\nWord", 0, {0, 0, 200, 200}, FRAME_TEXT_STYLE_DEFAULT);
    // The width is that of the widest line, so a second equal line adds height alone.
    EXPECT_EQ(two.x, one.x);
    EXPECT_GT(two.y, one.y);
    EXPECT_EQ(s_built, 0u);
    const FrameVec2 none = FrameMeasureText(id, L"", 0, {0, 0, 200, 200}, FRAME_TEXT_STYLE_DEFAULT);
    EXPECT_EQ(none.x, 0);
    EXPECT_EQ(none.y, 0);
    // The caller's own outputs are filled as well.
    unsigned chars = 0;
    // The flag says which output is wanted; the pointers not asked for may be null.
    FrameTextParams params = {FRAME_TEXT_PARAM_CHARS, nullptr, &chars, nullptr, nullptr};
    FrameMeasureText(id, L"Word", 0, {0, 0, 200, 200}, FRAME_TEXT_STYLE_DEFAULT, &params);
    EXPECT_EQ(chars, 4u);
}

TEST_F(TextApi, TheTextMessageCarriesTheRequest) {
    const FrameId id = Box({0, 0}, {200, 200});
    FrameMsgText seen = {};
    unsigned seenId = 0;
    g_script = [&](const FrameMsgHdr* hdr, void* p1, void*, int* result) {
        // Ordinary frame messages share this script, so ids below FRAME_MSG_EX are left to their
        // normal handling.
        if (hdr->msgId < FRAME_MSG_EX)
            return false;
        seenId = hdr->msgId;
        // The request is copied, as its pointer is good only during the call. The text inside can
        // still be read later because it is a literal.
        seen = *(const FrameMsgText*)p1;
        *result = 7;
        return true;
    };
    TArray<HGrModel> list;
    const int answer = FrameSendTextMsg(id, FRAME_MSG_EX + 3, L"Hello", FRAME_TEXT_CENTRE, {1, 2, 3, 4}, 2, 0x10,
                                        0xFF102030, 99, &list);
    EXPECT_EQ(answer, 7);
    EXPECT_EQ(seenId, FRAME_MSG_EX + 3);
    EXPECT_STREQ(seen.text, L"Hello");
    EXPECT_EQ(seen.flags, FRAME_TEXT_CENTRE);
    EXPECT_EQ(seen.rect.x0, 1);
    EXPECT_EQ(seen.rect.y1, 4);
    EXPECT_EQ(seen.style, 2u);
    EXPECT_EQ(seen.effect, 0x10u);
    EXPECT_EQ(seen.colour, 0xFF102030u);
    EXPECT_EQ(seen.userData, 99u);
    EXPECT_EQ(seen.outList, &list);
    // Ids below FRAME_MSG_EX are refused by an assertion, which keeps text requests apart from the
    // system's own messages.
    EXPECT_DEATH(FrameSendTextMsg(id, FRAME_MSG_EX - 1, L"x", 0, {}, 0, 0, 0, 0, nullptr), "msgId >= FRAME_MSG_EX");
}

}  // namespace
