// The marked-up text control: decoding, anchors as text buttons, listed
// anchors, images from files and anchored images, colours and the coded text.
// The test decoder answers coded text c as "[c]".
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "engine/controls/ctlimg.h"
#include "engine/controls/ctltextbtn.h"
#include "engine/controls/ctltextml.h"
#include "engine/controls/tests/ctltest.h"

namespace {

class TextMl : public ControlTest {
protected:
    FrameId Text(const wchar_t coded[], unsigned style = 0, FrameVec2 size = {400, 200}) {
        const FrameId id = Make(CtlTextMlProc, {10, 300}, size, style, (uintptr_t)coded);
        DeliverDecodes();
        Render();
        return id;
    }
    static std::vector<FrameId> Children(FrameId id, unsigned code) {
        std::vector<FrameId> children;
        for (FrameId c = FrameGetRelated(id, 1, 0); c; c = FrameGetRelated(id, 5, c))
            if (FrameGetChildCode(c) == code)
                children.push_back(c);
        return children;
    }
    static std::wstring AnchorText(FrameId id, unsigned anchor) {
        wchar_t buffer[256];
        CtlTextMlGetAnchorText(id, anchor, 256, buffer);
        return buffer;
    }
};

}  // namespace

// An anchor that wraps over two lines gives two buttons of one id; their
// texts join, and a click on either reports the id.
TEST_F(TextMl, AnAnchorOverTwoLines) {
    const FrameId id = Text(L"see <a=7 text=quest:12>the old mill by the river</a> now", 0, {90, 200});
    const std::vector<FrameId> buttons = Children(id, CTL_TEXTML_CHILD_ANCHOR);
    ASSERT_EQ(buttons.size(), 2u);
    wchar_t line1[64], line2[64];
    CtlTextBtnGetText(buttons[0], line1, 64);
    CtlTextBtnGetText(buttons[1], line2, 64);
    EXPECT_EQ(std::wstring(line1) + L" " + line2, L"the old mill by the river");
    EXPECT_EQ(AnchorText(id, 7), std::wstring(line1) + line2);
    wchar_t param[64];
    CtlTextMlGetAnchorParam(id, 7, 64, param);
    EXPECT_STREQ(param, L"quest:12");
    EXPECT_EQ(AnchorText(id, 8), L"");
    const FrameRect first = RectOf(buttons[0]), second = RectOf(buttons[1]);
    EXPECT_GT(first.y0, second.y0) << "the second line below the first";
    Click(CentreOf(buttons[1]));
    Click(CentreOf(buttons[0]));
    EXPECT_EQ(Params(id, CTL_TEXTML_NOTIFY_ANCHOR), (std::vector<uintptr_t>{7, 7}));
    // The anchor buttons take the anchor's colours.
    uint32_t colour = 0;
    FrameSendMsg(buttons[0], CTL_TEXTBTN_MSG_GET_NORMAL_COLOR, &colour, nullptr);
    EXPECT_EQ(colour, CTL_TEXTML_ANCHOR_COLOR);
}

// Listed anchors leave no gap and no buttons; the parent gets each anchor
// snippet with its id, in text order.
TEST_F(TextMl, ListedAnchors) {
    std::vector<std::pair<uint32_t, std::wstring>> listed;
    g_onNotify = [&](const FrameMsgNotify& n) {
        if (n.notifyId != CTL_TEXTML_NOTIFY_ANCHORS)
            return;
        const CtlTextMlAnchorList* list = (const CtlTextMlAnchorList*)n.notifyParam;
        for (unsigned i = 0; i < list->count; ++i)
            listed.push_back({list->entries[i].anchorId, list->entries[i].text});
    };
    const FrameId id = Text(L"a<a=1>one<b>two</b></a>b<a=2>three</a>", CTL_TEXTML_STYLE_LIST_ANCHORS);
    EXPECT_EQ(listed, (std::vector<std::pair<uint32_t, std::wstring>>{{1, L"one"}, {1, L"two"}, {2, L"three"}}));
    EXPECT_TRUE(Children(id, CTL_TEXTML_CHILD_ANCHOR).empty());
    const FrameId plain = Text(L"a<u></u>b<u></u>");
    EXPECT_EQ(MeasureMsg(id, {400, 200}), MeasureMsg(plain, {400, 200})) << "the anchors take no room";
}

TEST_F(TextMl, CodedTextColoursAndFilter) {
    const FrameId id = Text(L"hello");
    TArray<wchar_t> text;
    CtlTextMlGetCodedText(id, &text);
    EXPECT_STREQ(text.Ptr(), L"hello") << "only the coded text, not the display text behind it";
    CtlTextMlGetText(id, &text);
    EXPECT_STREQ(text.Ptr(), L"[hello]");
    EXPECT_EQ(Params(id, CTL_TEXTML_NOTIFY_READY), (std::vector<uintptr_t>{0}));

    Render();
    const uint32_t hover = CTL_TEXTML_ANCHOR_HOVER_COLOR;
    CtlTextMlSetColorPtr(id, &hover);
    EXPECT_FALSE(LayerInvalid(id, FRAME_LAYER_TEXT)) << "the colour it had: nothing invalidated";
    const uint32_t red = 0xFFFF0000;
    CtlTextMlSetTextColor(id, &red);
    EXPECT_TRUE(LayerInvalid(id, FRAME_LAYER_TEXT));

    // A filter sees each new display text first and may change it.
    g_onNotify = [](const FrameMsgNotify& n) {
        if (n.notifyId == CTL_TEXTML_NOTIFY_FILTER)
            ((TArray<wchar_t>*)n.notifyData)->Assign(L"***", 4);
    };
    CtlTextMlSetTextFilter(id, true);
    FrameSendMsg(id, CTL_TEXTML_MSG_REFILTER, nullptr, nullptr);
    CtlTextMlGetText(id, &text);
    EXPECT_STREQ(text.Ptr(), L"") << "pending again";
    DeliverDecodes();
    CtlTextMlGetText(id, &text);
    EXPECT_STREQ(text.Ptr(), L"***");
}

// Images by index come from the files given with the text; without them the
// tag is logged and takes no room. An anchored image reports presses.
TEST_F(TextMl, ImagesFromFiles) {
    LogQueue* log = LogQueueCreate(0);
    const FrameId id = Text(L"");
    const wchar_t* files[] = {L"first.tga"};
    const CtlTextMlImages images = {L"x<img=0 size=(32,32)>y<a=9><img=0 size=(16,16)></a>", 1, files};
    FrameSendMsg(id, CTL_TEXTML_MSG_SET_IMAGES, (void*)&images, nullptr);
    DeliverDecodes();
    Render();
    const std::vector<FrameId> plain = Children(id, CTL_TEXTML_CHILD_IMAGE);
    const std::vector<FrameId> anchored = Children(id, CTL_TEXTML_CHILD_ANCHOR_IMAGE);
    ASSERT_EQ(plain.size(), 1u);
    ASSERT_EQ(anchored.size(), 1u);
    EXPECT_EQ(RectOf(plain[0]).x1 - RectOf(plain[0]).x0, 32);
    Click(CentreOf(anchored[0]));
    EXPECT_EQ(Params(id, CTL_TEXTML_NOTIFY_ANCHOR), (std::vector<uintptr_t>{9}));
    Click(CentreOf(plain[0]));
    EXPECT_EQ(Params(id, CTL_TEXTML_NOTIFY_ANCHOR).size(), 1u) << "an image outside anchors takes no input";

    CtlTextMlSetCodedText(id, L"x<img=0 size=(32,32)>y");
    DeliverDecodes();
    int severity;
    while (LogQueueGet(log, &severity)) {
    }
    Render();
    EXPECT_TRUE(Children(id, CTL_TEXTML_CHILD_IMAGE).empty());
    bool logged = false;
    while (const wchar_t* line = LogQueueGet(log, &severity))
        logged |= wcsstr(line, L"only 0 image filenames") != nullptr;
    EXPECT_TRUE(logged);
    LogQueueDestroy(log);
}

// A control measures what it lays out; nothing while decoding is pending.
TEST_F(TextMl, Measuring) {
    const FrameId id = Make(CtlTextMlProc, {10, 300}, {400, 200}, 0, (uintptr_t)L"one<br>two");
    EXPECT_EQ(MeasureMsg(id, {400, 200}), (FrameVec2{0, 0}));
    DeliverDecodes();
    const float font = FrameGetFontHeight(id);
    const FrameVec2 two = MeasureMsg(id, {400, 200});
    EXPECT_EQ(two.y, 2 * font);
    EXPECT_GT(two.x, 0);
    const FrameId single = Text(L"one two three four five six seven", CTL_TEXTML_STYLE_SINGLE_LINE, {60, 200});
    EXPECT_EQ(MeasureMsg(single, {60, 200}).y, font) << "single line: no wrapping";
}
