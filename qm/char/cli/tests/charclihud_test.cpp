// An agent's speech, the mission clock's row and the character's experience
// through the character channel, as the stand-in game server writes them:
// raised to the UI, or refused with a log line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rtl/tests/logcapture.h"
#include "engine/frame/frame.h"
#include "qm/char/cli/charcli.h"
#include "qm/char/cli/charclimsg.h"
#include "qm/char/cli/tests/charclichannel.h"
#include "tools/standin/servers/sihud.h"
#include "tools/standin/servers/sitexts.h"

namespace {

// What the listener saw, in the order raised. It is a global because the frame procedure is a
// plain function that cannot reach the fixture; SetUp empties it for each test.
std::vector<std::string> g_raised;

// Makes wide text comparable as plain bytes: control characters and those from 0x80 up become
// dots, one for one, and a null pointer gives an empty string.
std::string Narrow(const wchar_t* text) {
    std::string out;
    for (; text && *text; ++text)
        out += *text < 0x80 && *text >= 0x20 ? (char)*text : '.';
    return out;
}

int ListenerProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case UI_MSG_SPEECH: {
        // The local struct mirrors the payload behind p1. Its fields must keep the order and sizes
        // of the sender's, since the copy takes sizeof(m) bytes blindly; shorten is copied but not
        // recorded.
        struct {
            uint32_t agent;
            const wchar_t* text;
            uint32_t ms, shorten;
        } m;
        memcpy(&m, p1, sizeof(m));
        g_raised.push_back("speech " + std::to_string(m.agent) + " " + Narrow(m.text) + " " + std::to_string(m.ms));
        break;
    }
    case UI_MSG_MISSION_CLOCK: {
        struct {
            uint32_t boxed, noClock;
            const wchar_t* text;
        } m;
        memcpy(&m, p1, sizeof(m));
        g_raised.push_back("clock " + std::to_string(m.boxed) + " " + std::to_string(m.noClock) + " " + Narrow(m.text));
        break;
    }
    // Here p1 is the number itself and no pointer, so it is cast and must not be read through.
    case UI_MSG_STAT_CHANGED: g_raised.push_back("stat " + std::to_string((uintptr_t)p1)); break;
    default: break;
    }
    return FrameDefProc(hdr, p1, p2);
}

class CharCliHud : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_channel.Ready());
        g_raised.clear();
        // The frame core must run before the listener is created, and the listener has to register
        // for each message it is to record.
        FrameCoreStart(640, 480);
        const FrameId listener = FrameCreate(0, FRAME_STYLE_HIDDEN, 0, ListenerProc, 0, nullptr);
        for (unsigned msg : {UI_MSG_SPEECH, UI_MSG_MISSION_CLOCK, UI_MSG_STAT_CHANGED})
            FrameRegisterBroadcast(listener, msg);
    }
    void TearDown() override { FrameCoreStop(); }
    void Send(const standin::MsgBuilder& msg) { ASSERT_TRUE(m_channel.Send(msg)); }
    CCharChannel m_channel;
};

}  // namespace

TEST_F(CharCliHud, SpeechAndTheClockReachTheUiAndBadOnesAreDropped) {
    // The capture has to exist before the first message is sent, or the refusals would not be
    // counted.
    CLogCapture log;
    const std::wstring hello = standin::CodedLiteral(L"Hello");
    Send(standin::HudSpeech(2, hello));
    Send(standin::HudSpeech(0, hello));
    Send(standin::HudSpeech(0x1000000, hello));  // no agent can have a text
    Send(standin::HudSpeech(2, L"plain, not coded"));
    Send(standin::HudSpeech(2, L""));
    Send(standin::HudMissionClock(1, 0, standin::CodedLiteral(L"Hold")));
    Send(standin::HudMissionClock(0, 1, L""));
    // The literal's markers read as dots here.
    ASSERT_EQ(g_raised.size(), 2u);
    EXPECT_EQ(g_raised[0].substr(0, 10), "speech 2 .");
    EXPECT_NE(g_raised[0].find("Hello"), std::string::npos);
    // The record ends with the speech's ms, so the last two characters show that it arrived as 0.
    EXPECT_EQ(g_raised[0].substr(g_raised[0].size() - 2), " 0");
    EXPECT_EQ(g_raised[1].substr(0, 10), "clock 1 0 ");
    // Of the five speeches only the first is raised. The four refused are agent 0, agent
    // 0x1000000, the text that is not coded and the empty one; the clock row with the empty text
    // is the single refusal below.
    EXPECT_EQ(log.Count(L"CharCli: speech of agent"), 4u);
    EXPECT_EQ(log.Count(L"CharCli: the mission clock's row dropped"), 1u);
}

TEST_F(CharCliHud, TheExperienceIsKeptAndEachChangeBroadcast) {
    CharCliExperience e;
    Send(standin::HudExperience(1500, 3, 1000, 3000));
    ASSERT_TRUE(CharCliGetExperience(&e));
    EXPECT_EQ(e.experience, 1500u);
    EXPECT_EQ(e.level, 3u);
    EXPECT_EQ(e.levelStart, 1000u);
    EXPECT_EQ(e.levelEnd, 3000u);
    Send(standin::HudExperience(1600, 3, 1000, 3000));  // the level as it was
    Send(standin::HudExperience(3100, 4, 3000, 0xFFFFFFFF));
    // Stat 0 comes with every message, stat 9 only where the level and its bounds differ from
    // those held. From 1500 to 1600 the level stays 3 with bounds 1000 and 3000, so that message
    // adds a lone stat 0; the step to level 4 adds both.
    EXPECT_EQ(g_raised, (std::vector<std::string>{"stat 0", "stat 9", "stat 0", "stat 0", "stat 9"}));
}

TEST_F(CharCliHud, TheStandInsDefinitionsAreTheClients) {
    standin::Defs defs;
    standin::AddHudDefs(&defs);
    for (uint32_t id : {(uint32_t)CHAR_S_SPEECH, (uint32_t)CHAR_S_MISSION_CLOCK, (uint32_t)CHAR_S_EXPERIENCE}) {
        const std::vector<uint32_t>* ours = defs.Find(id);
        const std::vector<uint32_t>* clients = CCharChannel::ClientReceives().Find(id);
        ASSERT_TRUE(ours && clients) << id;
        EXPECT_EQ(*ours, *clients) << id;
    }
}
