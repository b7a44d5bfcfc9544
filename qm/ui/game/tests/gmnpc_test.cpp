// The NPC window: one answer a line, by the speaker's kind; the bottom row;
// the close link; the web address's button answered when its prompt is, and
// a prompt this window did not open left alone.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "base/rtl/tests/logcapture.h"
#include "engine/controls/ctlbtn.h"
#include "engine/text/text.h"
#include "qm/ui/game/gmnpc.h"
#include "qm/ui/ui.h"

namespace {

std::vector<std::pair<uint32_t, uint32_t>> s_answers;

class GmNpcWindow : public testing::Test {
protected:
    void SetUp() override {
        FrameCoreStart(800, 600);
        m_root = FrameCreate(0, 0, 1, FrameDefProc, 0, nullptr);
        s_answers.clear();
        GmNpcSetAnswerSink([](uint32_t message, uint32_t id) { s_answers.push_back({message, id}); });
    }
    void TearDown() override {
        GmNpcSetAnswerSink(nullptr);
        FrameCoreStop();
    }
    FrameId Open(uint32_t kind) {
        const GmNpcLine line = {kind, 0, TextEncodeLiteral(L"Well met.")};
        return FrameCreate(m_root, 0, 25, GmNpcInteractProc, (uintptr_t)&line, nullptr);
    }
    static void Button(uint32_t type, uint32_t id, uint32_t extra = 0) {
        GmNpcButton b = {type, TextEncodeLiteral(L"Answer"), id, extra};
        FrameBroadcast(GM_NPC_MSG_BUTTON, &b, sizeof(b));
    }
    // The column's buttons are the page's children from 0x100.
    static void ClickColumn(FrameId window, unsigned index) {
        FrameSendMsg(FrameGetChild(FrameGetChild(window, 2), 0x100 + index), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    }
    static void Prompt(unsigned msg) { FrameBroadcast(msg, nullptr, 0); }
    FrameId m_root = 0;
};

using Answers = std::vector<std::pair<uint32_t, uint32_t>>;

}  // namespace

TEST_F(GmNpcWindow, OneAnswerALineAsTheSpeakersKindSends) {
    const struct {
        uint32_t kind, message;
    } cases[] = {{1, 0x41}, {0, 0x59}};
    for (const auto& c : cases) {
        s_answers.clear();
        const FrameId window = Open(c.kind);
        ASSERT_TRUE(window);
        Button(0, 11);
        Button(5, 12);
        ClickColumn(window, 0);
        ClickColumn(window, 1);  // a second, quick click: nothing more
        ClickColumn(window, 0);
        EXPECT_EQ(s_answers, (Answers{{c.message, 11}})) << c.kind;
        FrameDestroy(window);
    }
}

TEST_F(GmNpcWindow, TheBottomRowAndTheCloseLink) {
    const FrameId window = Open(1);
    Button(GM_NPC_TYPE_BOTTOM, 40);
    EXPECT_FALSE(FrameGetChild(FrameGetChild(window, 2), 0x100)) << "not in the column";
    const FrameId bottom = FrameGetChild(window, 0x100);
    ASSERT_TRUE(bottom);
    Button(0, GM_NPC_ID_CLOSE);
    ClickColumn(window, 0);  // closes and sends nothing
    EXPECT_TRUE(s_answers.empty());
    const FrameId again = Open(1);
    Button(GM_NPC_TYPE_BOTTOM, 41);
    FrameSendMsg(FrameGetChild(again, 0x100), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    EXPECT_EQ(s_answers, (Answers{{0x41, 41}}));
}

TEST_F(GmNpcWindow, TheAddressButtonAnswersWhenItsPromptDoes) {
    for (unsigned prompt : {UI_MSG_URL_DECLINED, UI_MSG_URL_OPENED}) {
        s_answers.clear();
        const FrameId window = Open(1);
        Button(GM_NPC_TYPE_URL, 70, 3);
        Prompt(prompt);  // a prompt it did not open: no answer, none with id 0
        EXPECT_TRUE(s_answers.empty());
        ClickColumn(window, 0);
        EXPECT_TRUE(s_answers.empty()) << "waits for the prompt";
        Prompt(prompt);
        Prompt(prompt);
        EXPECT_EQ(s_answers, (Answers{{0x41, 70}})) << prompt;
        FrameDestroy(window);
    }
    // An address the client does not know: refused, and the line still open.
    CLogCapture log;
    s_answers.clear();
    const FrameId window = Open(1);
    Button(GM_NPC_TYPE_URL, 71, 5000);
    Button(0, 72);
    ClickColumn(window, 0);
    EXPECT_EQ(log.Count(L"GmNpc: button 71 names no web address (5000)"), 1u);
    ClickColumn(window, 1);
    EXPECT_EQ(s_answers, (Answers{{0x41, 72}}));
}
