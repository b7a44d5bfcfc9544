// The login screen on the frame system without a device: the login frame
// under a parent of the test's own, its login dialog and login control, and
// the network client started without a login library or server, whose posted
// results the test hands to the frames as the event system would. Results the
// services would send are posted the same way.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/rtl/mem.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctlpage.h"
#include "engine/frame/frmdrawi.h"
#include "engine/frame/frmint.h"
#include "engine/gr/grmodeli.h"
#include "qm/const/consteula.h"
#include "qm/net/cli/netcli.h"
#include "qm/ui/account/actaccount.h"
#include "qm/ui/account/actlogin.h"
#include "qm/ui/account/actos.h"
#include "qm/ui/account/tests/actnettest.h"
#include "qm/ui/controls/tests/uictldevice.h"
#include "qm/ui/tests/uitest.h"
#include "qm/ui/uimsgbox.h"

namespace {

// Drives the login frame as a player and a server would, then checks what its parent hears and
// what state the dialogs are left in. The fixture builds a parent whose procedure records the
// frame's notifications in g_seen, with the login frame below it. Tests type and click through the
// helpers, which queues the network client's own answer in g_actPosted, and then either deliver
// that answer or post a result of their choosing. A finished login shows as one entry in g_seen,
// and a failed or held one as none. The rule tests at the start need no frames at all.
struct Seen {
    unsigned notifyId;
    NetCliLoginResult record;  // notification 6
    int region;                // notification 7
};
// Global because ParentProc is a plain function with no way to reach the fixture. SetUp empties
// it, and loops that run several logins clear it themselves between rounds.
std::vector<Seen> g_seen;

// The login frame's parent: it keeps what the frame reports.
int ParentProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // The frame system's own notifications (creation, size) are not the frame's.
    if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY && ((const FrameMsgNotify*)p1)->notifyId >= FRAME_NOTIFY_EX) {
        const FrameMsgNotify& n = *(const FrameMsgNotify*)p1;
        // The region starts at -2, so an entry that carried no region can be told from one that
        // reported -1 or a real region.
        Seen seen = {n.notifyId, {}, -2};
        if (n.notifyId == ACT_FR_LOGIN_NOTIFY_LOGGED_IN)
            seen.record = *(const NetCliLoginResult*)n.notifyParam;
        else if (n.notifyId == ACT_FR_LOGIN_NOTIFY_CREATE_ACCOUNT)
            seen.region = *(const int*)n.notifyParam;
        // The record and region were copied out of notifyParam above, so the entry stays valid
        // after the sender's data is gone.
        g_seen.push_back(seen);
    }
    return FrameDefProc(hdr, p1, p2);
}

// A step dialog of the test's own that answers nothing.
int StepProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // Such a dialog lets a test see that a step opened, and the test then sends the step's
    // notifications itself, so no answer depends on a real dialog's controls.
    return FrameDefProc(hdr, p1, p2);
}

class ActLoginTest : public ActNetTest {
protected:
    void SetUp() override {
        ActNetTest::SetUp();
        g_seen.clear();
        m_parent = FrameCreate(0, 0, 0, ParentProc, 0, L"Pregame");
        m_frame = FrameCreate(m_parent, 128, 0, ActFrLoginProc, 0, L"ActFrLogin");
    }
    // The frames go first, while their procedures are still set. The step procedures are set per
    // dialog number and not per frame, so a StepProc left behind would reach the next test. The
    // login dialog's own row is skipped because the tests do not replace it.
    void TearDown() override {
        FrameDestroyChildren(FrameGetRootId());
        for (unsigned d = 0; d < ACT_LOGIN_DIALOGS; ++d)
            if (d != ACT_LOGIN_DLG_LOGIN)
                ActFrLoginSetDialogProc(d, nullptr);
        ActNetTest::TearDown();
    }
    // Gives a round a fresh login frame, which is needed after a successful login because that
    // leaves the frame disabled. The parent and g_seen are kept, and frame ids taken from the old
    // frame must not be used afterwards.
    void Recreate() {
        FrameDestroy(m_frame);
        m_frame = FrameCreate(m_parent, 128, 0, ActFrLoginProc, 0, L"ActFrLogin");
    }
    // This and the lookups below search again from m_frame on every call, so they stay right after
    // Recreate.
    FrameId Dialog() const { return ActFrLoginGetDialog(m_frame, ACT_LOGIN_DLG_LOGIN); }
    FrameId Holder() const { return FrameGetChild(Dialog(), ACT_DLG_LOGIN_CHILD_PAGES); }
    // The login control sits two levels below the holder: the holder's child 0 is a page control,
    // and that control's page 0 is the frame with the fields.
    FrameId Control() const { return CtlPageGetPageFrame(FrameGetChild(Holder(), 0), 0); }
    FrameId Field(unsigned code) const { return FrameGetChild(Control(), code); }
    FrameId LoginButton() const { return FrameGetChild(Dialog(), ACT_DLG_LOGIN_CHILD_LOGIN); }
    std::wstring Text(unsigned code) const {
        wchar_t text[ACT_PASSWORD_EDIT_CHARS] = {};
        CtlEditGetText(Field(code), ACT_PASSWORD_EDIT_CHARS, text);
        return text;
    }
    // As the player does it: the edit's text, then its change notification.
    void Type(unsigned code, const wchar_t text[]) {
        CtlEditSetText(Field(code), text);
        FrameNotify(Field(code), CTL_EDIT_NOTIFY_CHANGED, 0, nullptr);
    }
    // Posts a full login record for any error code. Its agreement version is the current one, so a
    // passed login is not held at the agreement step unless a test builds its own record. The
    // frames have handled the event when this returns, so tests check their state straight away.
    static void PostLogin(unsigned error, const wchar_t account[] = L"player@example.com") {
        NetCliLoginResult result = {};
        result.error = error;
        wcscpy(result.accountName, account);
        wcscpy(result.secondName, L"Guard Name");
        result.loginByte = AcceptedAgreement();
        PostEvent(NETCLI_RESULT_LOGIN, &result, sizeof(result));
    }
    // The agreement version the account accepted: the current one of its
    // territory (none set: 0) unless a test says otherwise.
    static unsigned AcceptedAgreement() { return ConstEulaGet(0).version; }
    // The click also makes the client queue its own failure, since it has no login library. That
    // result waits in g_actPosted until Deliver, which leaves the test free to post another one
    // first.
    void StartLogin() {
        Type(ACT_CTL_LOGIN_CHILD_ACCOUNT, L"player@example.com");
        Type(ACT_CTL_LOGIN_CHILD_PASSWORD, L"secret");
        Click(LoginButton());
    }
    FrameId Box() const { return FrameGetChild(Dialog(), ACT_DLG_LOGIN_CHILD_BOX); }
    // Needs the box to be open; otherwise Box() is 0 and there is no frame to notify from.
    void ConfirmBox() { FrameNotify(Box(), UI_MSGBOX_NOTIFY_CONFIRMED, 0, nullptr); }

    FrameId m_parent = 0;
    FrameId m_frame = 0;
};

TEST(ActLoginRules, CompleteCredentials) {
    struct Case {
        const wchar_t* account;
        const wchar_t* password;
        bool complete;
    };
    // Completeness is about empty fields, not valid addresses: "a@b" with a password is complete.
    // An account name without an at sign also enables the button and is refused after the click.
    const Case cases[] = {
        {L"", L"", false},
        {L"", L"secret", false},
        {L"a@b", L"", false},
        {L"a@b", L"secret", true},
        {L"domain\\user", L"", true},  // a backslash name needs no password
    };
    for (const Case& c : cases)
        EXPECT_EQ(ActLoginIsComplete(c.account, c.password), c.complete) << c.account;
}

TEST(ActLoginRules, SuffixTerritory) {
    struct Case {
        unsigned loginTerritory;
        unsigned language;
        int serverRegion;
        unsigned suffix;
    };
    // The three inputs are tried in turn: login territory, then language, then server region. In
    // {0, 6, -1} no territory is chosen, so language 6 gives 3; in {0, 0, 4} only the region is
    // left and gives 4. ACT_ACCOUNT_NO_TERRITORY counts as no choice, like 0.
    const Case cases[] = {
        {2, 0, -1, 6}, {1, 0, -1, 5}, {0, 1, -1, 1}, {0, 6, -1, 3}, {0, 8, -1, 4},
        {ACT_ACCOUNT_NO_TERRITORY, 0, 3, 3}, {0, 0, 4, 4}, {0, 0, 1, 1}, {0, 0, 0, 7}, {0, 0, 5, 7}, {0, 0, -1, 7},
        {1, 1, 4, 5},  // the chosen territory wins over language and region
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ActAccountSuffixTerritory(c.loginTerritory, c.language, c.serverRegion), c.suffix)
            << c.loginTerritory << " " << c.language << " " << c.serverRegion;
        // Territory 7 is the result when nothing matched, and it is the one value in the table
        // without a suffix string.
        EXPECT_EQ(ActAccountSuffix(c.suffix) != nullptr, c.suffix != 7);
    }
}

TEST(ActLoginRules, TerritoryChoiceAndListVisibility) {
    // The language is the first argument here but the second in ActLoginTerritoryListShown below.
    // Language 7 and regions 5 and 6 pick a territory of their own, and the other inputs fall back
    // to 7.
    EXPECT_EQ(ActLoginTerritoryFor(7, 0), 5);
    EXPECT_EQ(ActLoginTerritoryFor(0, 5), 5);
    EXPECT_EQ(ActLoginTerritoryFor(0, 6), 6);
    EXPECT_EQ(ActLoginTerritoryFor(0, 1), 7);
    EXPECT_EQ(ActLoginTerritoryFor(0, -1), 7);
    EXPECT_TRUE(ActLoginTerritoryListShown(0, 7));  // Simplified Chinese shows it anywhere
    EXPECT_TRUE(ActLoginTerritoryListShown(5, 0));
    EXPECT_TRUE(ActLoginTerritoryListShown(6, 0));
    EXPECT_FALSE(ActLoginTerritoryListShown(0, 0));
    EXPECT_FALSE(ActLoginTerritoryListShown(-1, 1));
}

TEST_F(ActLoginTest, CreationMakesTheChildrenAndShowsTheLoginDialog) {
    EXPECT_TRUE(FrameGetChild(m_frame, ACT_FR_LOGIN_CHILD_HIDE_UI));
    EXPECT_TRUE(FrameGetChild(m_frame, ACT_FR_LOGIN_CHILD_OPTIONS));
    EXPECT_TRUE(FrameGetChild(m_frame, ACT_FR_LOGIN_CHILD_BOTTOM_BAR));
    ASSERT_TRUE(Dialog());
    // A dialog's child code is a base plus its dialog number, which is why codes up to the base
    // plus ACT_LOGIN_DIALOGS cover the frame's dialogs.
    EXPECT_EQ(FrameGetChildCode(Dialog()), ACT_FR_LOGIN_CHILD_DIALOG + ACT_LOGIN_DLG_LOGIN);
    EXPECT_TRUE(FrameIsShown(Dialog()));
    EXPECT_TRUE(FrameIsEnabled(Dialog()));
    for (unsigned code : {ACT_CTL_LOGIN_CHILD_ACCOUNT, ACT_CTL_LOGIN_CHILD_PASSWORD, ACT_CTL_LOGIN_CHILD_SECURITY,
                          ACT_CTL_LOGIN_CHILD_REMEMBER})
        EXPECT_TRUE(Field(code)) << code;
    EXPECT_FALSE(FrameIsEnabled(LoginButton()));  // nothing typed yet
    EXPECT_EQ(FrameGetFocus(), Field(ACT_CTL_LOGIN_CHILD_ACCOUNT));
}

// The logo is the frame's own content; the dialog's field holds the focus,
// so nothing of the frame may hide with the caret.
TEST_F(ActLoginTest, TheLogoShowsWithoutTheKeyboardFocus) {
    FrameSetRect(m_parent, {0, 0}, {800, 600});
    // Only the frame's own content is built: its children wait, hidden.
    for (unsigned code = 0; code < ACT_FR_LOGIN_CHILD_DIALOG + ACT_LOGIN_DIALOGS; ++code)
        if (const FrameId child = FrameGetChild(m_frame, code))
            FrameShow(child, false);
    FrameLayoutPass();
    FrContentTick(0.016f);
    // The check means something only while the focus is elsewhere, so the test stops if the frame
    // itself has it.
    ASSERT_NE(FrameGetFocus(), m_frame);
    const CFrameContent& content = FrameFromId(m_frame)->m_content;
    unsigned models = 0;
    for (unsigned layer = 0; layer < content.m_layers.Count(); ++layer) {
        for (HGrModel model : content.m_layers[layer]) {
            ++models;
            EXPECT_NE(IGrModelFromHandle(model)->m_submodel[0].visible, 0u) << "layer " << layer;
        }
    }
    // Without this count, a frame that built no models would pass, since the loop above would have
    // nothing to check.
    EXPECT_GE(models, 1u);
}

TEST_F(ActLoginTest, TheLoginButtonFollowsTheCredentials) {
    struct Step {
        unsigned field;
        const wchar_t* text;
        bool enabled;
    };
    // The steps build on each other. The fourth enables the button with the password still empty
    // from the third, because a backslash name needs none; the fifth empties the account and
    // disables it again.
    const Step steps[] = {
        {ACT_CTL_LOGIN_CHILD_ACCOUNT, L"player@example.com", false},
        {ACT_CTL_LOGIN_CHILD_PASSWORD, L"secret", true},
        {ACT_CTL_LOGIN_CHILD_PASSWORD, L"", false},
        {ACT_CTL_LOGIN_CHILD_ACCOUNT, L"domain\\player", true},
        {ACT_CTL_LOGIN_CHILD_ACCOUNT, L"", false},
    };
    for (const Step& s : steps) {
        Type(s.field, s.text);
        EXPECT_EQ(FrameIsEnabled(LoginButton()), s.enabled) << s.field;
    }
}

TEST_F(ActLoginTest, TheCredentialsBlockKeepsAHundredPasswordCharacters) {
    Type(ACT_CTL_LOGIN_CHILD_ACCOUNT, L"player@example.com");
    Type(ACT_CTL_LOGIN_CHILD_SECURITY, L"Guard Name");
    const std::wstring longPassword(300, L'p');
    Type(ACT_CTL_LOGIN_CHILD_PASSWORD, longPassword.c_str());
    ActCredentials block;
    // Filled with a non-zero pattern so that bytes the dialog leaves untouched show up in the zero
    // check at the end.
    MemSet(&block, 0xCC, sizeof(block));
    FrameSendMsg(Dialog(), ACT_DLG_LOGIN_MSG_GET_CREDENTIALS, &block, nullptr);
    EXPECT_STREQ(block.account, L"player@example.com");
    // Building the string stops at the first zero, so equality also proves that a terminator
    // follows the hundredth character: 300 go in and 100 come out.
    EXPECT_EQ(std::wstring(block.password), longPassword.substr(0, 100));
    EXPECT_STREQ(block.security, L"Guard Name");
    // Zero-filled past what was copied.
    for (unsigned i = 101; i < ACT_PASSWORD_CHARS; ++i)
        ASSERT_EQ(block.password[i], 0) << i;
}

TEST_F(ActLoginTest, TheSuffixLabelComesAndGoesWithTheAtSign) {
    // Login territory 1 (the first Chinese item) has a domain.
    FrameSendMsg(Holder(), ACT_CTL_LOGIN_MSG_SET_TERRITORY, (void*)1, nullptr);
    const FrameId edit = Field(ACT_CTL_LOGIN_CHILD_ACCOUNT);
    Type(ACT_CTL_LOGIN_CHILD_ACCOUNT, L"player");
    EXPECT_TRUE(FrameGetChild(edit, ACT_ACCOUNT_CHILD_SUFFIX));
    wchar_t name[ACT_ACCOUNT_CHARS];
    // The first message argument carries the buffer's size in characters, cast to a pointer, and
    // the second is the buffer to fill.
    FrameSendMsg(edit, ACT_ACCOUNT_MSG_GET_NAME, (void*)(uintptr_t)ACT_ACCOUNT_CHARS, name);
    // Login territory 1 maps to suffix territory 5, as in the rule table above. The name handed on
    // joins the typed part and the label, so "player" alone is enough for the player to type.
    EXPECT_EQ(std::wstring(name), std::wstring(L"player") + ActAccountSuffix(5));
    Type(ACT_CTL_LOGIN_CHILD_ACCOUNT, L"player@");
    EXPECT_FALSE(FrameGetChild(edit, ACT_ACCOUNT_CHILD_SUFFIX));
    Type(ACT_CTL_LOGIN_CHILD_ACCOUNT, L"player");
    EXPECT_TRUE(FrameGetChild(edit, ACT_ACCOUNT_CHILD_SUFFIX));
    // Item 0 (any other territory) has none where the language and region name none.
    FrameSendMsg(Holder(), ACT_CTL_LOGIN_MSG_SET_TERRITORY, (void*)0, nullptr);
    EXPECT_FALSE(FrameGetChild(edit, ACT_ACCOUNT_CHILD_SUFFIX));
}

TEST_F(ActLoginTest, TabWalksTheFields) {
    struct Case {
        unsigned from;
        unsigned to;
    };
    // The three moves form a ring, with the security field leading back to the account.
    for (const Case& c : {Case{ACT_CTL_LOGIN_CHILD_ACCOUNT, ACT_CTL_LOGIN_CHILD_PASSWORD},
                          Case{ACT_CTL_LOGIN_CHILD_PASSWORD, ACT_CTL_LOGIN_CHILD_SECURITY},
                          Case{ACT_CTL_LOGIN_CHILD_SECURITY, ACT_CTL_LOGIN_CHILD_ACCOUNT}}) {
        FrameNotify(Field(c.from), CTL_EDIT_NOTIFY_TAB, 0, nullptr);
        EXPECT_EQ(FrameGetFocus(), Field(c.to)) << c.from;
    }
    FrameEnable(Field(ACT_CTL_LOGIN_CHILD_SECURITY), false);
    FrameNotify(Field(ACT_CTL_LOGIN_CHILD_PASSWORD), CTL_EDIT_NOTIFY_TAB, 0, nullptr);
    EXPECT_EQ(FrameGetFocus(), Field(ACT_CTL_LOGIN_CHILD_ACCOUNT));
}

TEST_F(ActLoginTest, TheScenesAutomaticLoginLogsInWithItsPassword) {
    Type(ACT_CTL_LOGIN_CHILD_ACCOUNT, L"player@example.com");
    // Only the account was typed into the dialog, so the password has to come from this message.
    const wchar_t* login[3] = {L"player@example.com", L"secret", L"Hero"};
    FrameSendMsg(m_frame, ACT_FR_LOGIN_MSG_AUTO_LOGIN, login, nullptr);
    EXPECT_FALSE(FrameIsEnabled(Dialog()));
    // One queued result shows that the login reached the network client, which answers at once
    // when it has no login library.
    ASSERT_EQ(g_actPosted.size(), 1u);
    EXPECT_EQ(g_actPosted[0].code, NETCLI_RESULT_LOGIN);
}

// Covers the check between the click and the network: the box opens, no wait appears and nothing
// is queued. Confirming the box then gives the dialog back with the password emptied.
TEST_F(ActLoginTest, AnAccountNameThatIsNoAddressNeverReachesTheNetwork) {
    Type(ACT_CTL_LOGIN_CHILD_ACCOUNT, L"no-at-sign");
    Type(ACT_CTL_LOGIN_CHILD_PASSWORD, L"secret");
    Click(LoginButton());
    EXPECT_TRUE(Box());
    EXPECT_FALSE(FrameGetChild(Dialog(), ACT_DLG_LOGIN_CHILD_WAIT));
    EXPECT_TRUE(g_actPosted.empty());
    ConfirmBox();
    EXPECT_TRUE(FrameIsEnabled(Dialog()));
    EXPECT_EQ(Text(ACT_CTL_LOGIN_CHILD_PASSWORD), L"");
}

TEST_F(ActLoginTest, WithoutTheLoginLibraryTheErrorBoxShowsAndTheDialogComesBack) {
    StartLogin();
    EXPECT_FALSE(FrameIsEnabled(Dialog()));
    EXPECT_TRUE(FrameGetChild(Dialog(), ACT_DLG_LOGIN_CHILD_WAIT));
    ASSERT_EQ(g_actPosted.size(), 1u);
    ASSERT_EQ(g_actPosted[0].code, NETCLI_RESULT_LOGIN);
    NetCliLoginResult result;
    // The size is asserted before the copy, so memcpy cannot read past a shorter event.
    ASSERT_EQ(g_actPosted[0].data.size(), sizeof(result));
    memcpy(&result, g_actPosted[0].data.data(), sizeof(result));
    EXPECT_EQ(result.error, NETCLI_ERROR_NO_PORTAL);
    // Until this call the frames have not seen the client's answer, which is why the wait was
    // still open above.
    Deliver();
    EXPECT_FALSE(FrameGetChild(Dialog(), ACT_DLG_LOGIN_CHILD_WAIT));
    ASSERT_TRUE(Box());
    EXPECT_FALSE(FrameIsEnabled(Dialog()));  // until the box is confirmed
    ConfirmBox();
    EXPECT_TRUE(FrameIsEnabled(Dialog()));
    EXPECT_EQ(Text(ACT_CTL_LOGIN_CHILD_PASSWORD), L"");
    EXPECT_EQ(Text(ACT_CTL_LOGIN_CHILD_ACCOUNT), L"player@example.com");
    EXPECT_TRUE(g_seen.empty());
}

TEST_F(ActLoginTest, LoginFailuresByCode) {
    struct Case {
        unsigned error;
        bool box;              // the error box that restores on confirmation
        bool usableAtOnce;     // restored without a confirmation
        unsigned otherBoxCode; // 3039 shows as 247 in a box of its own
    };
    const Case cases[] = {
        {NETCLI_ERROR_PORTAL_42, true, false, 0},      // wrong password
        {NETCLI_ERROR_AUTH_UNREACHABLE, true, false, 0},  // server down
        {NETCLI_ERROR_CONNECTION_LOST, true, false, 0},   // server dropped mid-login
        {8, true, false, 0},
        {NETCLI_ERROR_CANCELLED, false, true, 0},
        {3039, false, true, 10},
    };
    // All rows run on the same frame, so each failure must leave the dialog ready for the next
    // StartLogin.
    for (const Case& c : cases) {
        StartLogin();
        // Drops the answer the client queued itself, leaving the posted error as the one result of
        // this login.
        g_actPosted.clear();
        PostLogin(c.error);
        EXPECT_FALSE(FrameGetChild(Dialog(), ACT_DLG_LOGIN_CHILD_WAIT)) << c.error;
        EXPECT_EQ(Box() != 0, c.box) << c.error;
        EXPECT_EQ(FrameIsEnabled(Dialog()), c.usableAtOnce) << c.error;
        if (c.otherBoxCode) {
            EXPECT_TRUE(FrameGetChild(Dialog(), c.otherBoxCode)) << c.error;
        }
        if (c.box)
            ConfirmBox();
        EXPECT_TRUE(FrameIsEnabled(Dialog())) << c.error;
        EXPECT_EQ(Text(ACT_CTL_LOGIN_CHILD_PASSWORD), L"") << c.error;
        EXPECT_TRUE(g_seen.empty()) << c.error;
        // The 3039 box does not hold the dialog back, so it is still open here and the test
        // removes it by hand.
        if (const FrameId other = c.otherBoxCode ? FrameGetChild(Dialog(), c.otherBoxCode) : 0)
            FrameDestroy(other);
    }
}

TEST_F(ActLoginTest, ACutLoginResultIsRefusedAndTheWaitGoesOn) {
    StartLogin();
    // Four bytes where a whole NetCliLoginResult is expected. The value 0 would mean a passed
    // login, so it has to be the size that gets the event refused.
    const uint32_t cut = 0;
    PostEvent(NETCLI_RESULT_LOGIN, &cut, sizeof(cut));
    EXPECT_TRUE(FrameGetChild(Dialog(), ACT_DLG_LOGIN_CHILD_WAIT));
    EXPECT_FALSE(Box());
    // The wait's cancel cancels the login.
    FrameNotify(FrameGetChild(Dialog(), ACT_DLG_LOGIN_CHILD_WAIT), 7, 0, nullptr);
    // After the cancel the wait stays open but disabled, so the player cannot cancel twice.
    EXPECT_FALSE(FrameIsEnabled(FrameGetChild(Dialog(), ACT_DLG_LOGIN_CHILD_WAIT)));
}

TEST_F(ActLoginTest, ASuccessfulLoginReachesTheParentWithTheRecord) {
    // Must be on before the login, because it decides whether the names are stored when the login
    // succeeds.
    PrefSetFlag(PREF_FLAG_EMAIL_ADDRESS, 1);
    StartLogin();
    // Posted ahead of the login result, as the e-mail status must be known when success picks the
    // next step.
    PostValue(NETCLI_RESULT_LOGIN_TYPE, 1);  // e-mail status 1 goes straight on
    PostLogin(NETCLI_ERROR_NONE);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].notifyId, ACT_FR_LOGIN_NOTIFY_LOGGED_IN);
    EXPECT_STREQ(g_seen[0].record.accountName, L"player@example.com");
    EXPECT_FALSE(FrameIsEnabled(m_frame));
    EXPECT_FALSE(FrameIsEnabled(Dialog()));
    EXPECT_EQ(Text(ACT_CTL_LOGIN_CHILD_PASSWORD), L"");  // not kept once it served
    EXPECT_STREQ(PrefGetString(PREF_STRING_EMAIL), L"player@example.com");
    // StartLogin leaves the security field alone, so this name can only have come from the
    // record's secondName.
    EXPECT_STREQ(PrefGetString(PREF_STRING_SECURITY_CHARACTER_NAME), L"Guard Name");
}

TEST_F(ActLoginTest, WithoutRememberingTheStoredNamesAreEmptied) {
    PrefSetFlag(PREF_FLAG_EMAIL_ADDRESS, 1);
    PrefSetString(PREF_STRING_EMAIL, L"old@example.com");
    // The order leaves an old name stored with remembering off, so the login has something to
    // empty. The names in the login record must not be stored either.
    PrefSetFlag(PREF_FLAG_EMAIL_ADDRESS, 0);
    StartLogin();
    PostLogin(NETCLI_ERROR_NONE);
    EXPECT_STREQ(PrefGetString(PREF_STRING_EMAIL), L"");
    EXPECT_STREQ(PrefGetString(PREF_STRING_SECURITY_CHARACTER_NAME), L"");
}

TEST_F(ActLoginTest, TheRememberBoxSetsThePreference) {
    const FrameId remember = Field(ACT_CTL_LOGIN_CHILD_REMEMBER);
    // The test takes the preference as it finds it, so it compares against this value. Two clicks
    // bring it back and leave no trace for later tests.
    const unsigned initial = PrefGetFlag(PREF_FLAG_EMAIL_ADDRESS);
    unsigned checked = 0;
    FrameSendMsg(remember, CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
    EXPECT_EQ(checked, initial);  // the box starts from the preference
    Click(remember);
    EXPECT_EQ(PrefGetFlag(PREF_FLAG_EMAIL_ADDRESS), initial ? 0u : 1u);
    Click(remember);
    EXPECT_EQ(PrefGetFlag(PREF_FLAG_EMAIL_ADDRESS), initial);
}

TEST_F(ActLoginTest, EmailStatesThatHoldTheLoginAtTheValidationStep) {
    ActFrLoginSetDialogProc(ACT_LOGIN_DLG_VALIDATION_ERROR, StepProc);
    struct Case {
        uint32_t status;
        bool held;
    };
    // Statuses 2 and 3 open the validation step and keep g_seen empty until it is answered; status
    // 4 goes straight to the parent. Both ways end in the same notification.
    for (const Case& c : {Case{2, true}, Case{3, true}, Case{4, false}}) {
        StartLogin();
        PostValue(NETCLI_RESULT_LOGIN_TYPE, c.status);
        PostLogin(NETCLI_ERROR_NONE);
        const FrameId step = ActFrLoginGetDialog(m_frame, ACT_LOGIN_DLG_VALIDATION_ERROR);
        EXPECT_EQ(step != 0, c.held) << c.status;
        EXPECT_EQ(g_seen.size(), c.held ? 0u : 1u) << c.status;
        if (step) {
            EXPECT_FALSE(FrameIsShown(Dialog()));
            // "Later": on to the agreement step, which the accepted version passes.
            FrameNotify(step, 8, 0, nullptr);
            EXPECT_FALSE(ActFrLoginGetDialog(m_frame, ACT_LOGIN_DLG_VALIDATION_ERROR));
            ASSERT_EQ(g_seen.size(), 1u);
        }
        EXPECT_EQ(g_seen[0].notifyId, ACT_FR_LOGIN_NOTIFY_LOGGED_IN);
        g_seen.clear();
        // The finished login left the frame disabled, so the next status needs a new one. The step
        // procedure set above carries over, as it does not belong to a frame.
        Recreate();
    }
}

TEST_F(ActLoginTest, TheMatrixCardStepWaitsForTheAnswer) {
    ActFrLoginSetDialogProc(ACT_LOGIN_DLG_MATRIX_CARD, StepProc);
    StartLogin();
    NetCliLoginResult result = {};
    wcscpy(result.accountName, L"player@example.com");
    // Keeps the agreement step out of the way, so that the matrix card alone holds this login.
    result.loginByte = AcceptedAgreement();
    // This field alone makes the matrix card step open; the record is otherwise that of a passed
    // login.
    result.extraPresent = 1;
    PostEvent(NETCLI_RESULT_LOGIN, &result, sizeof(result));
    const FrameId matrix = ActFrLoginGetDialog(m_frame, ACT_LOGIN_DLG_MATRIX_CARD);
    ASSERT_TRUE(matrix);
    EXPECT_TRUE(g_seen.empty());
    // A refused answer shows the error box; confirming it logs out and shows the login dialog.
    const uint32_t refused = 5;
    PostEvent(ACT_EVENT_MATRIX_CARD_RESULT, &refused, sizeof(refused));
    // This box is a child of the login frame and not of the login dialog, so Box() would not find
    // it.
    const FrameId box = FrameGetChild(m_frame, ACT_FR_LOGIN_CHILD_ERRORBOX);
    ASSERT_TRUE(box);
    FrameNotify(box, UI_MSGBOX_NOTIFY_CONFIRMED, 0, nullptr);
    EXPECT_FALSE(ActFrLoginGetDialog(m_frame, ACT_LOGIN_DLG_MATRIX_CARD));
    EXPECT_TRUE(FrameIsShown(Dialog()));
    EXPECT_TRUE(FrameIsEnabled(Dialog()));
    EXPECT_TRUE(g_seen.empty());
    // An accepted answer finishes the login.
    Recreate();
    StartLogin();
    // The same record again opens the step on the new frame; this time the answer is 0, which lets
    // the login through.
    PostEvent(NETCLI_RESULT_LOGIN, &result, sizeof(result));
    const uint32_t accepted = 0;
    PostEvent(ACT_EVENT_MATRIX_CARD_RESULT, &accepted, sizeof(accepted));
    EXPECT_FALSE(ActFrLoginGetDialog(m_frame, ACT_LOGIN_DLG_MATRIX_CARD));
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].notifyId, ACT_FR_LOGIN_NOTIFY_LOGGED_IN);
}

TEST_F(ActLoginTest, AnAgreementNotYetAcceptedOpensItsStep) {
    ActFrLoginSetDialogProc(ACT_LOGIN_DLG_EULA, StepProc);
    // The version is unsigned and 1 is taken from it below, so a version of 0 would wrap to a huge
    // number instead of giving an older one.
    ASSERT_NE(AcceptedAgreement(), 0u);  // territory 0 has an agreement
    struct Case {
        unsigned answer;  // 6 accepted, 7 declined
        bool loggedIn;
    };
    for (const Case& c : {Case{6, true}, Case{7, false}}) {
        // Comes first in the round, so declining starts from a fresh frame and not from the one
        // that accepting left disabled.
        Recreate();
        StartLogin();
        NetCliLoginResult result = {};
        wcscpy(result.accountName, L"player@example.com");
        result.loginByte = AcceptedAgreement() - 1;  // an older version
        PostEvent(NETCLI_RESULT_LOGIN, &result, sizeof(result));
        const FrameId eula = ActFrLoginGetDialog(m_frame, ACT_LOGIN_DLG_EULA);
        ASSERT_TRUE(eula) << c.answer;
        EXPECT_FALSE(FrameIsShown(Dialog()));
        EXPECT_TRUE(g_seen.empty());
        // The notification carries the agreement version that the player answered for, along with
        // the answer.
        FrameNotify(eula, c.answer, AcceptedAgreement(), nullptr);
        EXPECT_FALSE(ActFrLoginGetDialog(m_frame, ACT_LOGIN_DLG_EULA)) << c.answer;
        EXPECT_EQ(g_seen.size(), c.loggedIn ? 1u : 0u) << c.answer;
        if (!c.loggedIn) {
            // Declined: logged out, and the login dialog is back with the password cleared.
            EXPECT_TRUE(FrameIsShown(Dialog()));
            EXPECT_TRUE(FrameIsEnabled(Dialog()));
            EXPECT_EQ(Text(ACT_CTL_LOGIN_CHILD_PASSWORD), L"");
        }
        g_seen.clear();
    }
}

TEST_F(ActLoginTest, CreateAccountReportsTheRegion) {
    Click(FrameGetChild(Dialog(), ACT_DLG_LOGIN_CHILD_CREATE));
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].notifyId, ACT_FR_LOGIN_NOTIFY_CREATE_ACCOUNT);
    // With no region announced by the server, the button reports the machine's own; once a value
    // is posted, the next click reports that one.
    EXPECT_EQ(g_seen[0].region, ActLocalRegion());
    PostValue(NETCLI_RESULT_SERVER_VALUE, 1);
    Click(FrameGetChild(Dialog(), ACT_DLG_LOGIN_CHILD_CREATE));
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[1].region, 1);
}

TEST_F(ActLoginTest, TheRatingNoticeFollowsTheAnnouncedRegion) {
    PostValue(NETCLI_RESULT_SERVER_VALUE, ACT_REGION_KOREA);
    const FrameId notice = FrameGetChild(m_frame, ACT_FR_LOGIN_CHILD_RATING);
    ASSERT_TRUE(notice);
    EXPECT_TRUE(FrameGetChild(m_frame, ACT_FR_LOGIN_CHILD_RATING_REASON));
    EXPECT_TRUE(FrameGetChild(m_frame, ACT_FR_LOGIN_CHILD_RATING_TEXT));
    PostValue(NETCLI_RESULT_SERVER_VALUE, ACT_REGION_KOREA);
    // The same frame id proves that the notice was not destroyed and rebuilt for an unchanged
    // region.
    EXPECT_EQ(FrameGetChild(m_frame, ACT_FR_LOGIN_CHILD_RATING), notice);  // up to date: kept
    PostValue(NETCLI_RESULT_SERVER_VALUE, ACT_REGION_NORTH_AMERICA);
    EXPECT_FALSE(FrameGetChild(m_frame, ACT_FR_LOGIN_CHILD_RATING));
    EXPECT_FALSE(FrameGetChild(m_frame, ACT_FR_LOGIN_CHILD_RATING_TEXT));
}

// Expects the preference to be off at the start, since the first click must give 1; the second
// click leaves it off again.
TEST_F(ActLoginTest, TheHideInterfaceBoxSetsThePreference) {
    const FrameId hide = FrameGetChild(m_frame, ACT_FR_LOGIN_CHILD_HIDE_UI);
    Click(hide);
    EXPECT_EQ(PrefGetFlag(PREF_FLAG_AUTO_HIDE_UI), 1u);
    Click(hide);
    EXPECT_EQ(PrefGetFlag(PREF_FLAG_AUTO_HIDE_UI), 0u);
}

TEST_F(ActLoginTest, HidingTheDialogClearsThePassword) {
    Type(ACT_CTL_LOGIN_CHILD_PASSWORD, L"secret");
    // Hiding alone empties the field, with no login under way. The validation and agreement steps
    // hide this dialog as well, so no password stays behind them.
    FrameShow(Dialog(), false);
    EXPECT_EQ(Text(ACT_CTL_LOGIN_CHILD_PASSWORD), L"");
}

using ActLoginDeathTest = ActLoginTest;

// The statements run in a child process, so the assertion does not end the test run. The strings
// are matched against the assertion's message, so rewording either condition breaks the test.
// Google Test runs suites whose name ends in DeathTest before the others.
TEST_F(ActLoginDeathTest, ASecondDialogOfARowIsAnAssertion) {
    EXPECT_DEATH(ActFrLoginCreateDialog(m_frame, ACT_LOGIN_DLG_LOGIN, 0, 0), "FrameGetChild");
    // ACT_LOGIN_DIALOGS is one past the last dialog number, the smallest value that must be
    // refused.
    EXPECT_DEATH(ActFrLoginCreateDialog(m_frame, ACT_LOGIN_DIALOGS, 0, 0), "dialog < DIALOGS");
}

}  // namespace

// Several game accounts: the choice opens in place of an error box, and the
// chosen account's login result is still the login dialog's.
TEST_F(ActLoginTest, SeveralGameAccountsOpenTheChoice) {
    ActFrLoginSetDialogProc(ACT_LOGIN_DLG_CHOOSE_ACCOUNT, StepProc);
    StartLogin();
    PostLogin(NETCLI_ERROR_TOO_MANY_ACCOUNTS);
    const FrameId choose = ActFrLoginGetDialog(m_frame, ACT_LOGIN_DLG_CHOOSE_ACCOUNT);
    ASSERT_TRUE(choose);
    EXPECT_FALSE(Box());
    EXPECT_FALSE(FrameIsShown(Dialog()));
    // The chosen account's name travels as a pointer in an integer argument; a string literal
    // stays valid for as long as the frames may read it.
    FrameNotify(choose, ACT_CHOOSE_NOTIFY_CHOSEN, (uintptr_t)L"second", nullptr);
    EXPECT_FALSE(ActFrLoginGetDialog(m_frame, ACT_LOGIN_DLG_CHOOSE_ACCOUNT));
    // There is no second StartLogin: the choice keeps the login under way, and the dialog, though
    // hidden, still takes this result and finishes.
    PostLogin(NETCLI_ERROR_NONE);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].notifyId, ACT_FR_LOGIN_NOTIFY_LOGGED_IN);
}
