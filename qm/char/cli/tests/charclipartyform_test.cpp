// Forming a party on the game connection: the party requests and the hero
// requests go out as the stand-in game server reads them, and its reports of
// invitations, state, ready flags and notices reach the party client; a
// name stays the literal text it came as, a notice without text is dropped.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "qm/char/cli/charcliparty.h"
#include "qm/char/cli/tests/charclichannel.h"
#include "qm/party/cli/partycli.h"
#include "tools/standin/servers/sipartyform.h"
#include "tools/standin/servers/sipartyform2.h"
#include "tools/standin/servers/siparty.h"
#include "tools/standin/servers/sitexts.h"
#include "tools/standin/servers/siworld.h"

namespace {

using Words = std::vector<uint32_t>;

class CharCliPartyForm : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_channel.Ready());
        AgentSetConnection(m_channel.Conn());
    }
    void TearDown() override {
        AgentSetConnection(nullptr);
        PartyCliClear();
    }
    CCharChannel m_channel;
};

std::wstring NameIn(const Words& sent) {
    std::vector<wchar_t> room(standin::PARTY_NAME_ROOM, 0);
    for (size_t i = 0; i < room.size() && 2 + 2 * i <= (sent.size() - 1) * 4; ++i) {
        uint16_t c;
        memcpy(&c, (const uint8_t*)(sent.data() + 1) + 2 * i, 2);
        room[i] = c;
    }
    return std::wstring(room.data());
}

}  // namespace

TEST_F(CharCliPartyForm, RequestsGoOutAsTheServerReadsThem) {
    const uint32_t players[] = {7, 8};
    ASSERT_TRUE(PartyCliSetOwnParty({2, 0, 0, players, nullptr, nullptr}));
    PartyCliRequestA3(41);
    PartyCliRequestA5(41);
    PartyCliRequestA4(42);
    PartyCliRequestA6(5);
    PartyCliRequestA7(8);
    PartyCliRequestKickHenchman(5);
    PartyCliRequestKickPlayer(8);
    PartyCliRequestA2(1);
    PartyCliRequestB6(true);
    CharCliHeroRequestAdd(1);
    CharCliHeroRequestKick(CHAR_HEROES_ALL);
    ASSERT_TRUE(PartyCliLeave());
    EXPECT_EQ(m_channel.Sent(standin::WorldClientDefs()),
              (std::vector<Words>{{0xa3, 41}, {0xa5, 41}, {0xa4, 42}, {0xa6, 5}, {0xa7, 8}, {0xaf, 5}, {0xb0, 8},
                                  {0xa2, 1}, {0xb6, 1}, {0x23, 1}, {0x24, 38}, {0xa9}}));
    ASSERT_TRUE(PartyCliInviteByName(L"Mira Vale"));
    const std::vector<Words> sent = m_channel.Sent(standin::WorldClientDefs());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][0], 0xa8u);
    EXPECT_EQ(NameIn(sent[0]), L"Mira Vale");
}

TEST_F(CharCliPartyForm, TheServersReportsReachThePartyClient) {
    ASSERT_TRUE(m_channel.Send(standin::PartyInvite(41, PARTY_INVITE_IN, 2, L"Odo <Fenn>")));
    ASSERT_TRUE(m_channel.Send(standin::PartyInvite(42, PARTY_INVITE_OUT, 1, L"")));  // dropped
    ASSERT_TRUE(m_channel.Send(standin::PartyNotice(0, 1, L"")));                     // dropped
    ASSERT_NE(PartyCliFindInvite(PARTY_INVITE_IN, 41), nullptr);
    EXPECT_STREQ(PartyCliFindInvite(PARTY_INVITE_IN, 41)->leader, L"Odo <Fenn>");
    EXPECT_EQ(PartyCliGetInviteCount(PARTY_INVITE_OUT), 0u);
    ASSERT_TRUE(m_channel.Send(standin::PartyInviteEnd(41, 2)));
    EXPECT_EQ(PartyCliGetInviteCount(PARTY_INVITE_IN), 0u);

    ASSERT_TRUE(m_channel.Send(standin::PartyState(PARTY_STATE_LEADER | PARTY_STATE_MODE)));
    EXPECT_TRUE(PartyCliIsLeader());
    EXPECT_TRUE(PartyCliIsFlag4());
    ASSERT_TRUE(m_channel.Send(standin::WorldPartyRecords(3, {7, 8}, {}, {}, {})));
    ASSERT_TRUE(m_channel.Send(standin::PartyPlayerReady(8, 1)));
    EXPECT_TRUE(PartyCliGetPlayerReady(PARTY_OWN, 8));
    EXPECT_FALSE(PartyCliGetPlayerReady(PARTY_OWN, 7));
}

namespace {

unsigned s_failed = 0;
PartyCliRequestFailed s_lastFailed = {};
std::wstring s_lastFailedText;
int FailedCounter(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == PARTY_MSG_REQUEST_FAILED && FrameGetBroadcastBytes() == sizeof(PartyCliRequestFailed)) {
        ++s_failed;
        s_lastFailed = *static_cast<const PartyCliRequestFailed*>(p1);
        s_lastFailedText = s_lastFailed.coded ? s_lastFailed.coded : L"";
    }
    return FrameDefProc(hdr, p1, p2);
}

}  // namespace

// The start requests go out as the server reads them; the lock requests only
// from the leader in the lock's state, else refused on the spot; the
// server's refusal reaches the UI.
TEST_F(CharCliPartyForm, TheStartRequestsAndTheirRefusal) {
    FrameCoreStart(800, 600);
    FrameRegisterBroadcast(FrameCreate(0, 0, 1, FailedCounter, 0), PARTY_MSG_REQUEST_FAILED);
    s_failed = 0;
    PartyCliRequest9F();  // not the leader: refused
    PartyCliRequestA0();
    EXPECT_EQ(s_failed, 2u);
    ASSERT_TRUE(m_channel.Send(standin::PartyState(PARTY_STATE_LEADER)));
    PartyCliRequest9F();
    PartyCliRequestA0();  // not locked: refused
    ASSERT_TRUE(m_channel.Send(standin::PartyState(PARTY_STATE_LEADER | PARTY_STATE_LOCKED | PARTY_STATE_BUILDING)));
    EXPECT_TRUE(PartyCliIsBuilding());
    PartyCliRequest9F();  // locked: refused
    PartyCliRequestA0();
    PartyCliRequestA1();
    PartyCliRequestAA();
    PartyCliRequestAC(true);
    PartyCliRequestAC(false);
    PartyCliRequestB5(12);
    EXPECT_EQ(s_failed, 4u);
    EXPECT_EQ(m_channel.Sent(standin::WorldClientDefs()),
              (std::vector<Words>{{0x9f}, {0xa0}, {0xa1}, {0xaa}, {0xac, 1}, {0xac, 0}, {0xb5, 12}}));
    EXPECT_EQ(s_lastFailed.code, 0u);
    EXPECT_EQ(s_lastFailed.coded, nullptr);
    // The server's refusal carries its notice code and coded text.
    ASSERT_TRUE(m_channel.Send(standin::PartyRequestFailed(62, standin::CodedLiteral(L"No mission"))));
    EXPECT_EQ(s_failed, 5u);
    EXPECT_EQ(s_lastFailed.code, 62u);
    EXPECT_EQ(s_lastFailedText, standin::CodedLiteral(L"No mission"));
    FrameCoreStop();
}
