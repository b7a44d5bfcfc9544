// The screen effects through the character channel, as the stand-in game
// server writes them: raised to the UI with their kind and strength, or
// refused with a log line.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/rtl/tests/logcapture.h"
#include "engine/frame/frame.h"
#include "qm/char/cli/charcli.h"
#include "qm/char/cli/charclimsg.h"
#include "qm/char/cli/tests/charclichannel.h"
#include "tools/standin/servers/siscreen.h"

namespace {

// Filled by ListenerProc and emptied in SetUp; it is global because a frame procedure has no
// access to the fixture.
std::vector<std::string> g_effects;

// The payload is eight bytes, a 32-bit kind followed by a float strength. Copying them out avoids
// assuming how p1 is aligned. std::to_string writes six decimals, so 0.5 becomes "0.500000".
int ListenerProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == UI_MSG_SCREEN_EFFECT) {
        EXPECT_EQ(FrameGetBroadcastBytes(), 8u);
        uint32_t kind;
        float strength;
        memcpy(&kind, p1, 4);
        memcpy(&strength, (const uint8_t*)p1 + 4, 4);
        g_effects.push_back(std::to_string(kind) + " " + std::to_string(strength));
    }
    return FrameDefProc(hdr, p1, p2);
}

// Plays server messages into the client and listens on a hidden frame. The frame core must start
// before the listener is created.
class CharCliScreen : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_channel.Ready());
        g_effects.clear();
        FrameCoreStart(640, 480);
        const FrameId listener = FrameCreate(0, FRAME_STYLE_HIDDEN, 0, ListenerProc, 0, nullptr);
        FrameRegisterBroadcast(listener, UI_MSG_SCREEN_EFFECT);
    }
    void TearDown() override { FrameCoreStop(); }
    void Send(const standin::MsgBuilder& msg) { ASSERT_TRUE(m_channel.Send(msg)); }
    CCharChannel m_channel;
};

}  // namespace

// Of eight effects three are raised and five logged. Kinds 0 to 3 pass and 4 does not; the
// strength must be finite and not negative, and 0 is allowed. 1e30 is finite, but its square
// exceeds the largest float, about 3.4e38.
TEST_F(CharCliScreen, EffectsReachTheUiAndBadOnesAreDropped) {
    CLogCapture log;
    Send(standin::ScreenEffect(2, 0.5f));
    Send(standin::ScreenEffect(0, 0));
    Send(standin::ScreenEffect(4, 1));
    Send(standin::ScreenEffect(1, NAN));
    Send(standin::ScreenEffect(3, 1));
    Send(standin::ScreenEffect(1, 1e30f));  // squared by the view, it would overflow
    Send(standin::ScreenEffect(0, -0.5f));
    Send(standin::ScreenEffect(1, INFINITY));
    EXPECT_EQ(g_effects, (std::vector<std::string>{"2 0.500000", "0 0.000000", "3 1.000000"}));
    EXPECT_EQ(log.Count(L"CharCli: screen effect"), 5u);
    // The stand-in's definition is the client's.
    standin::Defs defs;
    standin::AddScreenDefs(&defs);
    const std::vector<uint32_t>* ours = defs.Find(CHAR_S_SCREEN_EFFECT);
    const std::vector<uint32_t>* clients = CCharChannel::ClientReceives().Find(CHAR_S_SCREEN_EFFECT);
    // Find returns pointers, so both are checked before the comparison reads through them.
    ASSERT_TRUE(ours && clients);
    EXPECT_EQ(*ours, *clients);
}
