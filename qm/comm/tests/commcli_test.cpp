// Local chat lines reach the UI as a notification; lines the log cannot
// show are refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rtl/tests/logcapture.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "qm/comm/commcli.h"

namespace {

struct Line {
    uint32_t channel;
    std::wstring text;
};
std::vector<Line> g_lines;

int ListenerProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == COMM_MSG_LOCAL_TEXT) {
        const CommCliTextMsg* m = (const CommCliTextMsg*)p1;
        g_lines.push_back({m->channel, m->text});
    }
    return FrameDefProc(hdr, p1, p2);
}

class CommCliTest : public testing::Test {
protected:
    void SetUp() override {
        g_lines.clear();
        FrameCoreStart(640, 480);
        const FrameId listener = FrameCreate(0, FRAME_STYLE_HIDDEN, 0, ListenerProc, 0, nullptr);
        FrameRegisterBroadcast(listener, COMM_MSG_LOCAL_TEXT);
    }
    void TearDown() override { FrameCoreStop(); }
};

}  // namespace

TEST_F(CommCliTest, LinesReachTheUi) {
    const wchar_t* text = TextEncodeLiteral(L"TargetPos: (1, 2, 3)");
    ASSERT_TRUE(CommCliPostText(10, text));
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_EQ(g_lines[0].channel, 10u);
    EXPECT_EQ(g_lines[0].text, std::wstring(text));
}

TEST_F(CommCliTest, RefusedLines) {
    CLogCapture log;
    EXPECT_FALSE(CommCliPostText(COMM_TYPES, TextEncodeLiteral(L"x")));
    EXPECT_FALSE(CommCliPostText(0, L"plain"));  // coded text begins with a value word
    EXPECT_FALSE(CommCliPostText(0, nullptr));
    EXPECT_TRUE(g_lines.empty());
    EXPECT_EQ(log.Count(L"Comm: local line on channel"), 3u);
}
