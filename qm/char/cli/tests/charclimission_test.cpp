// The account features and the mission effect through the game connection,
// as the stand-in game server writes them: features reach the account
// client, the mission effect's counters are raised to the UI, a mission's
// progress is kept; features, missions and progress out of range are
// dropped with a log line while the connection stays.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/rtl/tests/logcapture.h"
#include "engine/frame/frame.h"
#include "qm/account/cli/accountcli.h"
#include "qm/char/cli/charclimission.h"
#include "qm/char/cli/charcliworld.h"
#include "qm/char/cli/tests/charclichannel.h"
#include "qm/const/constmission.h"
#include "tools/standin/servers/sifeatures.h"
#include "tools/standin/servers/simissionfx.h"

namespace {

// Broadcasts in order of arrival, as text: counters 3 and 2 become "3 2", a feature report gets a
// prefix and a third number, as in "feature 101 0 2". It is a global because the frame procedure
// is a plain function with no pointer to the fixture; SetUp empties it so one test's entries never
// reach the next.
std::vector<std::string> g_heard;

int ListenerProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if ((hdr->msgId == UI_MSG_MISSION_COUNTERS || hdr->msgId == UI_MSG_ACCOUNT_FEATURE) && p1) {
        const uint32_t* w = (const uint32_t*)p1;
        std::string heard = std::to_string(w[0]) + " " + std::to_string(w[1]);
        // The third word is read for a feature report alone; the counters are taken as two words.
        if (hdr->msgId == UI_MSG_ACCOUNT_FEATURE)
            heard = "feature " + heard + " " + std::to_string(w[2]);
        g_heard.push_back(heard);
    }
    return FrameDefProc(hdr, p1, p2);
}

class CharCliMissionTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_channel.Ready());
        AgentSetConnection(m_channel.Conn());
        g_heard.clear();
        // The frame core has to run before the listener is created, and the listener is registered
        // for both messages before a test sends anything, so no broadcast is missed.
        FrameCoreStart(640, 480);
        const FrameId listener = FrameCreate(0, FRAME_STYLE_HIDDEN, 0, ListenerProc, 0, nullptr);
        FrameRegisterBroadcast(listener, UI_MSG_MISSION_COUNTERS);
        FrameRegisterBroadcast(listener, UI_MSG_ACCOUNT_FEATURE);
        AccountCliFeatureClear();
    }
    void TearDown() override {
        CharCliWorldLeave();
        AccountCliFeatureClear();
        FrameCoreStop();
        AgentSetConnection(nullptr);
    }
    // Encoded by the stand-in's own layouts of these messages.
    bool Send(const standin::MsgBuilder& msg) {
        // Built on the first call and shared by both tests, since the layouts do not change.
        static const standin::Defs s_defs = [] {
            standin::Defs defs;
            standin::FeaturesServerDefs(&defs);
            standin::MissionFxServerDefs(&defs);
            return defs;
        }();
        uint32_t id;
        // The message's first four bytes are its id, which selects the layout to encode by. An id
        // without a layout, or an empty encoding, returns false, so the caller's ASSERT_TRUE stops
        // the test.
        memcpy(&id, msg.Ptr(), 4);
        const std::vector<uint32_t>* def = s_defs.Find(id);
        if (!def)
            return false;
        std::vector<uint8_t> wire = standin::Encode(*def, id, msg.Ptr(), msg.Size());
        return !wire.empty() && m_channel.SendWire(std::move(wire));
    }
    CCharChannel m_channel;
};

}  // namespace

TEST_F(CharCliMissionTest, FeaturesCountersAndProgressArrive) {
    ASSERT_TRUE(Send(standin::FeatureMsg(standin::FEATURE_STYLIST, 0, 2)));
    ASSERT_TRUE(Send(standin::FeatureMsg(standin::FEATURE_STYLIST, 1, 1)));
    ASSERT_TRUE(Send(standin::FeatureMsg(standin::FEATURE_STYLIST_SEX, 0, 1)));
    EXPECT_EQ(AccountCliGetFeatureAvailable(standin::FEATURE_STYLIST), 1u);
    EXPECT_EQ(AccountCliGetFeatureAvailable(standin::FEATURE_STYLIST_SEX), 1u);
    ASSERT_TRUE(Send(standin::MissionFxCounters(3, 2)));
    ASSERT_TRUE(Send(standin::MissionFxProgress(7, 3)));
    // Four entries for five messages: the progress report raises neither of the two broadcasts
    // listened for.
    EXPECT_EQ(g_heard, (std::vector<std::string>{"feature 101 0 2", "feature 101 1 1", "feature 102 0 1", "3 2"}));
    EXPECT_EQ(CharCliMissionCounterGetFirst(), 3u);
    EXPECT_EQ(CharCliMissionCounterGetSecond(), 2u);
    EXPECT_EQ(CharCliMissionGetState(7), 3u);
    // The counters go with the map; the progress stays.
    CharCliWorldLeave();
    EXPECT_EQ(CharCliMissionCounterGetFirst(), 0u);
    EXPECT_EQ(CharCliMissionGetState(7), 3u);
    // Leaving the world keeps progress, so TearDown does not reset it either. Mission 7 is put
    // back to 0 here because the next test expects to read 0 for it.
    ASSERT_TRUE(Send(standin::MissionFxProgress(7, 0)));
}

TEST_F(CharCliMissionTest, OutOfRangeReportsAreDroppedAndTheConnectionStays) {
    CLogCapture log;
    // Each report has one value just out of range: the other test has second values 0 and 1 and
    // progress 3 accepted, so 2 and 4 are the first refused.
    ASSERT_TRUE(Send(standin::FeatureMsg(ACCOUNT_FEATURES, 0, 1)));
    ASSERT_TRUE(Send(standin::FeatureMsg(101, 2, 1)));
    ASSERT_TRUE(Send(standin::MissionFxProgress(MISSIONS, 1)));
    ASSERT_TRUE(Send(standin::MissionFxProgress(7, 4)));
    EXPECT_EQ(log.Count(L"Account: feature"), 2u);
    EXPECT_EQ(log.Count(L"CharCli: progress"), 2u);
    EXPECT_TRUE(g_heard.empty());
    EXPECT_EQ(CharCliMissionGetState(7), 0u);
    // A good report after the four bad ones proves the connection still delivers.
    ASSERT_TRUE(Send(standin::MissionFxCounters(1, 0)));
    EXPECT_EQ(g_heard, (std::vector<std::string>{"1 0"}));
}
