// Text requests: one pending decode per frame and param, answered by message
// 54, cancelled by a newer request or the frame's end.
#include <string>

#include "engine/frame/tests/frmtexttest.h"

namespace {

// The fixture replaces the text decoder with a fake that either answers inside the call or keeps
// each request in g_decodes until Finish delivers it. The script set in SetUp writes every ready
// message to g_ready as "param=text", so one comparison checks which texts arrived and in what
// order. Cancelling marks a stored decode but leaves it in place, so its index still names the
// same request. All of this state is global, which is why SetUp resets it for each test.
struct Decode {
    std::wstring coded;
    FrameTextResultFunc resultFunc;
    void* param;
    bool cancelled;
};
std::vector<Decode> g_decodes;
bool g_answerAtOnce;

// The coded text is copied into the stored entry, so a late answer does not depend on the caller's
// pointer. In the immediate case the answer is a temporary that ends with the call, so the
// receiver must copy what it wants to keep.
void FakeDecode(const wchar_t coded[], FrameTextResultFunc resultFunc, void* param) {
    if (g_answerAtOnce) {
        resultFunc((std::wstring(L"now:") + coded).c_str(), param);
        return;
    }
    g_decodes.push_back({coded, resultFunc, param, false});
}

// A request is known only by its callback and param together; every stored decode with that pair
// is marked.
void FakeCancel(FrameTextResultFunc resultFunc, void* param) {
    for (Decode& decode : g_decodes) {
        if (decode.resultFunc == resultFunc && decode.param == param)
            decode.cancelled = true;
    }
}

std::vector<std::wstring> g_ready;

class FrameTextRequests : public FrameTextTest {
protected:
    void SetUp() override {
        FrameTextTest::SetUp();
        g_decodes.clear();
        g_ready.clear();
        g_answerAtOnce = false;
        const FrameTextDecoder decoder = {FakeDecode, FakeCancel};
        FrameTextSetDecoder(&decoder);
        g_script = [](const FrameMsgHdr* hdr, void* p1, void*, int*) {
            if (hdr->msgId == FRAME_MSG_TEXT_READY) {
                const auto* ready = (const FrameMsgTextReady*)p1;
                g_ready.push_back(std::to_wstring(ready->param) + L"=" + ready->text);
            }
            return false;
        };
    }
    void TearDown() override {
        FrameTextTest::TearDown();  // every request still pending goes with its frame
        EXPECT_EQ(FrTextPendingRequests(), 0u);
    }

    // Delivers every decode that was not cancelled.
    static void Finish() {
        std::vector<Decode> decodes;
        // Emptying the global list first keeps the loop valid if a callback leads to another
        // request: that one is appended to g_decodes and waits for the next Finish.
        decodes.swap(g_decodes);
        for (const Decode& decode : decodes) {
            if (!decode.cancelled)
                decode.resultFunc((L"text:" + decode.coded).c_str(), decode.param);
        }
    }
};

}  // namespace

TEST_F(FrameTextRequests, ANewerRequestOfTheSameParamReplacesThePendingOne) {
    FrameId id = Create();
    FrameRequestText(id, L"first", 7);
    FrameRequestText(id, L"other", 8);
    FrameRequestText(id, L"second", 7);
    EXPECT_EQ(FrTextPendingRequests(), 2u);
    ASSERT_EQ(g_decodes.size(), 3u);
    EXPECT_TRUE(g_decodes[0].cancelled);
    Finish();
    // Entry 0 is skipped as cancelled, so param 8 (entry 1) arrives before param 7 (entry 2).
    EXPECT_EQ(g_ready, (std::vector<std::wstring>{L"8=text:other", L"7=text:second"}));
    EXPECT_EQ(CountSeen(id, FRAME_MSG_TEXT_READY), 2u);
    EXPECT_EQ(FrTextPendingRequests(), 0u);
}

TEST_F(FrameTextRequests, ADestroyedFrameCancelsItsRequests) {
    FrameId gone = Create(), kept = Create();
    FrameRequestText(gone, L"a", 1);
    FrameRequestText(gone, L"b", 2);
    FrameRequestText(kept, L"c", 1);
    FrameDestroy(gone);
    // Both frames used param 1, so this also shows that requests are told apart by frame.
    EXPECT_EQ(FrTextPendingRequests(), 1u);
    Finish();
    EXPECT_EQ(g_ready, (std::vector<std::wstring>{L"1=text:c"}));
}

TEST_F(FrameTextRequests, ATextReadyAtOnceArrivesBeforeTheRequestReturns) {
    g_answerAtOnce = true;
    FrameId id = Create();
    FrameRequestText(id, L"cached", 3);
    EXPECT_EQ(g_ready, (std::vector<std::wstring>{L"3=now:cached"}));
    EXPECT_EQ(FrTextPendingRequests(), 0u);
}

// A window's caption and hotkey go through the same decoder; until it answers
// they read empty, and a frame that goes takes its pending decodes with it.
TEST_F(FrameTextRequests, TitlesAndHotkeysAreDecodedByTheTextDecoder) {
    FrameId window = Create(), gone = Create();
    FrameSetTitle(window, L"\x0108\x0101");
    FrameSetHotkey(window, L"\x0109");
    FrameSetTitle(gone, L"\x010A");
    EXPECT_STREQ(FrameGetTitle(window), L"");
    ASSERT_EQ(g_decodes.size(), 3u);
    FrameDestroy(gone);
    // Entry 2 is the title of the destroyed frame; entries 0 and 1 are the window's title and
    // hotkey.
    EXPECT_TRUE(g_decodes[2].cancelled);
    Finish();
    EXPECT_STREQ(FrameGetTitle(window), L"text:\x0108\x0101");
    EXPECT_STREQ(FrameGetHotkey(window), L"text:\x0109");
    EXPECT_TRUE(g_ready.empty());  // no message 54 for a caption

    FrameSetHotkey(window, L"");  // nothing to decode
    EXPECT_STREQ(FrameGetHotkey(window), L"");
    EXPECT_EQ(FrTextPendingRequests(), 0u);
}
