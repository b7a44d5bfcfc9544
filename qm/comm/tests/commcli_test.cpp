// Local chat lines reach the UI as a notification; lines the log cannot
// show are refused.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/rtl/tests/logcapture.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "net/msg/msgchannel.h"
#include "qm/comm/commcli.h"

namespace {

// Owns a copy of the text, because the broadcast record only points at it.
struct Line {
    uint32_t channel;
    std::wstring text;
};
std::vector<Line> g_lines;

// Records local lines and hands every message on to the default procedure, so the frame otherwise
// behaves normally.
int ListenerProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == COMM_MSG_LOCAL_TEXT) {
        const CommCliTextMsg* m = (const CommCliTextMsg*)p1;
        g_lines.push_back({m->channel, m->text});
    }
    return FrameDefProc(hdr, p1, p2);
}

class CommCliTest : public testing::Test {
protected:
    // The list is a global and is emptied for each test. The listener comes after the frame core's
    // start and receives the broadcast only because it registers for that message id.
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
    // The size check right after this call relies on the broadcast reaching the listener before
    // CommCliPostText returns.
    ASSERT_TRUE(CommCliPostText(10, text));
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_EQ(g_lines[0].channel, 10u);
    EXPECT_EQ(g_lines[0].text, std::wstring(text));
}

TEST_F(CommCliTest, RefusedLines) {
    // The capture must exist before the calls whose log lines it counts.
    CLogCapture log;
    // COMM_TYPES itself is the first channel out of range; its text is valid, so only the channel
    // can cause the refusal.
    EXPECT_FALSE(CommCliPostText(COMM_TYPES, TextEncodeLiteral(L"x")));
    EXPECT_FALSE(CommCliPostText(0, L"plain"));  // coded text begins with a value word
    EXPECT_FALSE(CommCliPostText(0, nullptr));
    EXPECT_TRUE(g_lines.empty());
    EXPECT_EQ(log.Count(L"Comm: local line on channel"), 3u);
}

namespace {

// One shape for all three server records: second holds the coded sender or the plain name, third
// the tag, and both stay empty for a player line, which fills player instead.
struct Raised {
    unsigned id;
    uint32_t channel;
    std::wstring text, second, third;
    uint32_t player = 0;
};
std::vector<Raised> g_raised;

int LineListenerProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case COMM_MSG_LINE_CODED_SENDER: {
        const CommCliSenderMsg* m = (const CommCliSenderMsg*)p1;
        // The sender can be turned into a string without a null test here, since OnLineCoded
        // points it into the message. The omitted player keeps its default of 0.
        g_raised.push_back({hdr->msgId, m->channel, m->text, m->sender, L""});
        break;
    }
    case COMM_MSG_LINE_NAMED: {
        const CommCliNamedMsg* m = (const CommCliNamedMsg*)p1;
        g_raised.push_back({hdr->msgId, m->channel, m->text, m->name, m->tag});
        break;
    }
    case COMM_MSG_LINE_PLAYER: {
        const CommCliPlayerMsg* m = (const CommCliPlayerMsg*)p1;
        g_raised.push_back({hdr->msgId, m->channel, m->text, L"", L"", m->player});
        break;
    }
    default: break;
    }
    return FrameDefProc(hdr, p1, p2);
}

// The unpacked structure of a server line as the message layer hands it on:
// the id, the comm type, then each field's room.
std::vector<uint8_t> Unpacked(uint32_t id, uint32_t channel, const std::vector<std::pair<std::wstring, unsigned>>& texts,
                              const std::vector<uint32_t>& words = {}) {
    // The id and the comm type take the first 8 bytes, so the first text lands at offset 8, where
    // the handlers expect it.
    std::vector<uint8_t> m(8);
    memcpy(m.data(), &id, 4);
    memcpy(m.data() + 4, &channel, 4);
    for (const auto& [text, room] : texts) {
        // The old size is the new field's offset and must be taken before the resize. The data
        // pointer is fetched again afterwards because growing may move the buffer.
        const size_t at = m.size();
        m.resize(at + room * 2);
        // The text and its terminator must fit the given room; resize has already zeroed whatever
        // remains of it.
        memcpy(m.data() + at, text.c_str(), (text.size() + 1) * 2);
    }
    for (uint32_t w : words) {
        const size_t at = m.size();
        m.resize(at + 4);
        memcpy(m.data() + at, &w, 4);
    }
    return m;
}

class CommCliLinesTest : public CommCliTest {
protected:
    // The base set-up runs first because it starts the frame core that the second listener needs.
    void SetUp() override {
        CommCliTest::SetUp();
        g_raised.clear();
        // Static, so it outlives the fixture object that is made anew for each test.
        static bool s_registered = false;
        if (!s_registered)
            CommCliChannelRegister();  // once a process: the tables must be valid definitions
        s_registered = true;
        // Acquired after the registration, so that the channel can find the comm definitions.
        m_channel = MsgChannelAcquire(0, 0, nullptr);
        const FrameId listener = FrameCreate(0, FRAME_STYLE_HIDDEN, 1, LineListenerProc, 0, nullptr);
        for (unsigned id : {COMM_MSG_LINE_CODED_SENDER, COMM_MSG_LINE_NAMED, COMM_MSG_LINE_PLAYER})
            FrameRegisterBroadcast(listener, id);
    }
    // Undoes SetUp in reverse: the channel goes before the frame core stops.
    void TearDown() override {
        MsgChannelRelease(m_channel);
        CommCliTest::TearDown();
    }
    // Looks the handler up by the message's own id, so the receive table's pairing of ids and
    // handlers is tested too. The unpacking is bypassed: the bytes are already in unpacked form.
    void Deliver(const std::vector<uint8_t>& m) {
        uint32_t id;
        memcpy(&id, m.data(), 4);
        const MsgRecvDef* def = MsgChannelGetRecvDef(m_channel, id);
        // A failed ASSERT leaves only Deliver, not the test that called it.
        ASSERT_TRUE(def);
        EXPECT_EQ(def->dispatch(m.data(), 0), 1) << "a chat line never drops the connection";
    }
    MsgChannel* m_channel = nullptr;
};

}  // namespace

// The name contains markup characters and must arrive unchanged, while the messages stay in coded
// form. The entries in g_raised follow the order of delivery: named, coded sender, player.
TEST_F(CommCliLinesTest, ServerLinesAreRaisedWithTheirNamesAsPlainText) {
    const std::wstring coded = TextEncodeLiteral(L"<b>hi</b>");
    Deliver(Unpacked(COMM_S_LINE_NAMED, 3, {{coded, COMM_MESSAGE_CHARS}, {L"<c=#f00>Ada", COMM_NAME_CHARS},
                                            {L"[X]", COMM_TAG_CHARS}}));
    Deliver(Unpacked(COMM_S_LINE_CODED, 10, {{coded, COMM_MESSAGE_CHARS}, {coded, COMM_SENDER_CHARS}}));
    Deliver(Unpacked(COMM_S_LINE_PLAYER, 1, {{coded, COMM_MESSAGE_CHARS}}, {7}));
    ASSERT_EQ(g_raised.size(), 3u);
    EXPECT_EQ(g_raised[0].id, COMM_MSG_LINE_NAMED);
    EXPECT_EQ(g_raised[0].channel, 3u);
    EXPECT_EQ(g_raised[0].text, coded);
    EXPECT_EQ(g_raised[0].second, L"<c=#f00>Ada");
    EXPECT_EQ(g_raised[0].third, L"[X]");
    EXPECT_EQ(g_raised[1].id, COMM_MSG_LINE_CODED_SENDER);
    EXPECT_EQ(g_raised[1].second, coded);
    EXPECT_EQ(g_raised[2].id, COMM_MSG_LINE_PLAYER);
    EXPECT_EQ(g_raised[2].player, 7u);
}

TEST_F(CommCliLinesTest, LinesTheLogCannotTakeAreDroppedWithALogLine) {
    CLogCapture log;
    const std::wstring coded = TextEncodeLiteral(L"hi");
    // Four lines with one defect each: a channel just past the end, the largest channel value, an
    // uncoded message and an uncoded sender.
    Deliver(Unpacked(COMM_S_LINE_PLAYER, COMM_TYPES, {{coded, COMM_MESSAGE_CHARS}}, {7}));
    Deliver(Unpacked(COMM_S_LINE_NAMED, 0xFFFFFFFF, {{coded, COMM_MESSAGE_CHARS}, {L"Ada", COMM_NAME_CHARS},
                                                      {L"", COMM_TAG_CHARS}}));
    Deliver(Unpacked(COMM_S_LINE_CODED, 0, {{L"plain", COMM_MESSAGE_CHARS}, {coded, COMM_SENDER_CHARS}}));
    Deliver(Unpacked(COMM_S_LINE_CODED, 0, {{coded, COMM_MESSAGE_CHARS}, {L"plain", COMM_SENDER_CHARS}}));
    EXPECT_TRUE(g_raised.empty());
    // The two equal counts show that each drop logs one line and that no other comm line was
    // logged.
    EXPECT_EQ(log.Count(L"Comm: "), 4u);
    EXPECT_EQ(log.Count(L"dropped"), 4u);
}

TEST_F(CommCliLinesTest, SentLinesAreKeptNewestFirstWithoutAConnection) {
    CLogCapture log;
    for (int i = 0; i < 20; ++i)
        CommCliSendChat(std::to_wstring(i).c_str(), 0);
    EXPECT_EQ(std::wstring(CommCliGetSent(0)), L"19");
    EXPECT_EQ(std::wstring(CommCliGetSent(15)), L"4");
    EXPECT_EQ(CommCliGetSent(16), nullptr);
    EXPECT_EQ(log.Count(L"no game connection"), 20u);
    // 200 characters are cut to 138, and the kept copy is the cut one.
    CommCliSendChat(std::wstring(200, L'x').c_str(), 0);
    EXPECT_EQ(std::wstring(CommCliGetSent(0)).size(), COMM_LINE_CHARS);
}
