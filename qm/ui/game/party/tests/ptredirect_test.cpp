// The redirect panel: the leader reads that the party may go and has the
// button that sends the redirect request; the others read that the leader
// decides, without the button, and a change of lead turns one into the other.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "qm/party/cli/partycli.h"
#include "qm/ui/game/party/party.h"

namespace {

std::vector<uint32_t>& RedirectSent() {
    static std::vector<uint32_t> s_sent;
    return s_sent;
}
void RedirectHook(const void* msg, unsigned bytes) {
    uint32_t id = 0;
    memcpy(&id, msg, bytes < 4 ? bytes : 4);
    RedirectSent().push_back(id);
}

class PtRedirect : public testing::Test {
protected:
    void SetUp() override {
        RedirectSent().clear();
        PartyCliSetSendHook(RedirectHook);
        FrameCoreStart(800, 600);
        PartyCliOnState(PARTY_STATE_LEADER);
        m_panel = FrameCreate(0, 0, 90, GmPartyRedirectProc, 0);
        ASSERT_TRUE(m_panel);
    }
    void TearDown() override {
        FrameCoreStop();
        PartyCliClear();
        PartyCliSetSendHook(nullptr);
    }
    FrameId Button() const { return FrameGetChild(m_panel, 0); }
    std::wstring Text() const {
        TArray<wchar_t> coded;
        CtlTextGetCodedText(FrameGetChild(m_panel, 1), &coded);
        return coded.Count() ? std::wstring(coded.Ptr()) : std::wstring();
    }
    FrameId m_panel = 0;
};

}  // namespace

TEST_F(PtRedirect, TheLeaderGoesTheOthersWait) {
    EXPECT_TRUE(FrameIsShown(m_panel));
    EXPECT_TRUE(FrameIsShown(Button()));
    EXPECT_EQ(Text(), TextEncodeId(1224));
    FrameNotify(Button(), CTL_BTN_NOTIFY_CLICKED, 0, nullptr);
    EXPECT_EQ(RedirectSent(), std::vector<uint32_t>{PARTY_C_REDIRECT});

    PartyCliOnState(0);
    EXPECT_FALSE(FrameIsShown(Button()));
    EXPECT_EQ(Text(), TextEncodeId(1225));
    PartyCliOnState(PARTY_STATE_LEADER);
    EXPECT_TRUE(FrameIsShown(Button()));
    EXPECT_EQ(Text(), TextEncodeId(1224));
}
