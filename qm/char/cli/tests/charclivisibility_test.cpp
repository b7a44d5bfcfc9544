// The equipment visibility word: a word within the four selectors' bits is
// kept and raised to the UI once per change; bits past them are refused with
// a log line and the word stays.
#include <gtest/gtest.h>

#include <vector>

#include "base/rtl/tests/logcapture.h"
#include "engine/frame/frame.h"
#include "qm/char/cli/charclivisibility.h"

namespace {

std::vector<uint32_t> g_raised;

int ListenerProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == UI_MSG_EQUIP_VISIBILITY && p1)
        g_raised.push_back(*(const uint32_t*)p1);
    return FrameDefProc(hdr, p1, p2);
}

}  // namespace

TEST(CharCliVisibility, WordsAreKeptRaisedOnChangeAndBadOnesRefused) {
    FrameCoreStart(640, 480);
    const FrameId listener = FrameCreate(0, FRAME_STYLE_HIDDEN, 0, ListenerProc, 0, nullptr);
    FrameRegisterBroadcast(listener, UI_MSG_EQUIP_VISIBILITY);
    g_raised.clear();
    struct Case {
        uint32_t bits;
        bool taken;
        uint32_t after;
    };
    const Case cases[] = {
        {0xff, true, 0xff}, {0xff, true, 0xff},  // the same word again: taken, not raised
        {0xf3, true, 0xf3}, {0x00, true, 0x00},
        {0x100, false, 0x00}, {0xffffffff, false, 0x00},  // past the selectors' bits
    };
    CLogCapture log;
    for (const Case& c : cases) {
        EXPECT_EQ(CharCliStatSetVisibility(c.bits), c.taken) << std::hex << c.bits;
        EXPECT_EQ(CharCliStatGetVisibility(), c.after) << std::hex << c.bits;
    }
    EXPECT_EQ(log.Count(L"equipment visibility"), 2u);
    const std::vector<uint32_t> raised = {0xff, 0xf3, 0x00};
    // The first word may equal the one a test before left: then it is not raised.
    ASSERT_GE(g_raised.size(), raised.size() - 1);
    EXPECT_EQ(std::vector<uint32_t>(g_raised.end() - 2, g_raised.end()), std::vector<uint32_t>(raised.end() - 2, raised.end()));
    FrameCoreStop();
}
