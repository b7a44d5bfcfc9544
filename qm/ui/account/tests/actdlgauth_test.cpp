// The re-authentication dialog: the account fixed in its login control,
// Log in waiting for the password, and the login's results: passed, given
// up, or refused with the box whose confirmation lets the player try again.
#include <gtest/gtest.h>

#include <cwchar>
#include <vector>

#include "engine/controls/ctldef.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctlpage.h"
#include "qm/ui/account/actlogin.h"
#include "qm/ui/account/tests/actnettest.h"
#include "qm/ui/uimsgbox.h"

namespace {

std::vector<unsigned> g_notices;

int ParentProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY && ((const FrameMsgNotify*)p1)->notifyId >= FRAME_NOTIFY_EX)
        g_notices.push_back(((const FrameMsgNotify*)p1)->notifyId);
    return FrameDefProc(hdr, p1, p2);
}

class ActDlgAuthTest : public ActNetTest {
protected:
    void SetUp() override {
        ActNetTest::SetUp();
        g_notices.clear();
        m_parent = FrameCreate(0, 0, 0, ParentProc, 0, L"Parent");
        m_dialog = FrameCreate(m_parent, 0, 0, ActDlgAuthProc, 0, L"ActDlgAuth");
    }
    FrameId Child(unsigned code) const { return FrameGetChild(m_dialog, code); }
    FrameId Field(unsigned code) const {
        const FrameId holder = Child(ACT_DLG_AUTH_CHILD_LOGIN_PAGE);
        return FrameGetChild(CtlPageGetPageFrame(FrameGetChild(holder, 0), 0), code);
    }
    // The password typed; the account's field holds the logged-in account's
    // name (no login has run here, so the dialog found none to show).
    void TypePassword() {
        CtlEditSetText(Field(ACT_CTL_LOGIN_CHILD_ACCOUNT), L"player@example.com");
        CtlEditSetText(Field(ACT_CTL_LOGIN_CHILD_PASSWORD), L"secret");
        FrameNotify(Field(ACT_CTL_LOGIN_CHILD_PASSWORD), CTL_EDIT_NOTIFY_CHANGED, 0, nullptr);
    }
    static void PostLogin(unsigned error) {
        NetCliLoginResult result = {};
        result.error = error;
        wcscpy(result.accountName, L"player@example.com");
        PostEvent(NETCLI_RESULT_LOGIN, &result, sizeof(result));
    }
    FrameId m_parent = 0, m_dialog = 0;
};

}  // namespace

TEST_F(ActDlgAuthTest, LogInWaitsForThePasswordWithTheAccountFixed) {
    EXPECT_TRUE(FrameTestStyles(m_dialog, 0x30));
    EXPECT_FALSE(FrameIsEnabled(Field(ACT_CTL_LOGIN_CHILD_ACCOUNT))) << "the account is the logged-in one";
    EXPECT_FALSE(FrameGetChild(CtlPageGetPageFrame(FrameGetChild(Child(ACT_DLG_AUTH_CHILD_LOGIN_PAGE), 0), 0),
                               ACT_CTL_LOGIN_CHILD_REMEMBER))
        << "no remember box";
    EXPECT_FALSE(FrameIsEnabled(Child(ACT_DLG_AUTH_CHILD_LOGIN)));
    TypePassword();
    EXPECT_TRUE(FrameIsEnabled(Child(ACT_DLG_AUTH_CHILD_LOGIN)));
    Click(Child(ACT_DLG_AUTH_CHILD_CANCEL));
    EXPECT_EQ(g_notices, (std::vector<unsigned>{ACT_DLG_AUTH_NOTIFY_CANCELLED}));
}

// Each result of the login: 0 passes (6), 1 was given up (the dialog usable
// again), the others show their box; a result with no login under way is
// not this dialog's.
TEST_F(ActDlgAuthTest, TheLoginsResults) {
    PostLogin(0);
    EXPECT_TRUE(g_notices.empty()) << "no login under way";
    const struct {
        unsigned error;
        unsigned box;  // 0: none
        bool passed;
    } cases[] = {
        {0, 0, true},
        {1, 0, false},
        {11, ACT_DLG_AUTH_CHILD_BOX_FOCUS, false},
        {3039, ACT_DLG_AUTH_CHILD_BOX_OTHER, false},
        {8, ACT_DLG_AUTH_CHILD_BOX_ACCOUNT, false},
        {57, ACT_DLG_AUTH_CHILD_BOX_ACCOUNT, false},
    };
    for (const auto& c : cases) {
        g_notices.clear();
        TypePassword();
        Click(Child(ACT_DLG_AUTH_CHILD_LOGIN));
        ASSERT_TRUE(Child(ACT_DLG_AUTH_CHILD_WAIT)) << c.error;
        EXPECT_FALSE(FrameIsEnabled(m_dialog)) << c.error;
        PostLogin(c.error);
        EXPECT_FALSE(Child(ACT_DLG_AUTH_CHILD_WAIT)) << c.error;
        EXPECT_EQ(!g_notices.empty() && g_notices.back() == ACT_DLG_AUTH_NOTIFY_DONE, c.passed) << c.error;
        if (c.box) {
            const FrameId box = Child(c.box);
            ASSERT_TRUE(box) << c.error;
            EXPECT_FALSE(FrameIsEnabled(m_dialog)) << c.error;
            FrameNotify(box, UI_MSGBOX_NOTIFY_CONFIRMED, 0, nullptr);
            EXPECT_FALSE(Child(c.box)) << c.error;
        }
        EXPECT_TRUE(c.passed || FrameIsEnabled(m_dialog)) << c.error << ": the player may try again";
        FrameEnable(m_dialog, true);
    }
}
