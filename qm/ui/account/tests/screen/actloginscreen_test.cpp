// The login screen on the Direct3D 9 device under Wine, under a parent frame
// of the test's own, driven by real mouse and key input through the game
// window: the account name and password typed into their fields, the remember
// box and the Login button clicked. The network client runs without a login
// library and its results reach the screen through the test: its own refusal
// (error 248) first, whose error box, confirmed with Enter, leaves the dialog
// usable with the password cleared; then, in place of that refusal, the
// services' answers: a wrong password (242), a lost connection (7), no
// server (58), and at last a success that reaches the parent with the login
// record. The pictures are kept beside this test (by ImageMagick, when
// it is here).
// The test archive of the preference tests (art files are looked up in the
// program's default archive) and the installation's settings of the UI tests.
#include "qm/ui/tests/uitest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctlpage.h"
#include "engine/controls/tests/screen/screenfixture.h"
#include "engine/event/event.h"
#include "engine/text/text.h"
#include "qm/const/consteula.h"
#include "qm/net/cli/netcli.h"
#include "qm/net/cli/netcliapi.h"
#include "qm/pref/pref.h"
#include "qm/ui/account/actlogin.h"
#include "qm/ui/ui.h"
#include "qm/ui/uimsgbox.h"

namespace {

const FrameVec2 SCREEN = {640, 480};  // the fixture's screen, in root units

struct Screen {
    FrameId parent, frame;
};
Screen s_screen;
std::vector<unsigned> s_notified;
NetCliLoginResult s_record;
std::vector<unsigned> s_postedCodes;  // what the network client posted, kept back

bool KeepBack(uintptr_t, unsigned, unsigned code, const void*, unsigned) {
    if (code >= NETCLI_EVENT_FIRST_RESULT)
        s_postedCodes.push_back(code);
    return true;
}

// The pre-game scene's place: it keeps what the login frame reports.
int ParentProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefDlgProc; return 0;
    case FRAME_MSG_CHILD_NOTIFY: {
        const FrameMsgNotify& n = *(const FrameMsgNotify*)p1;
        if (n.notifyId < FRAME_NOTIFY_EX)
            break;
        s_notified.push_back(n.notifyId);
        if (n.notifyId == ACT_FR_LOGIN_NOTIFY_LOGGED_IN)
            s_record = *(const NetCliLoginResult*)n.notifyParam;
        break;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

// No string files here: the screen's own texts read in English.
struct Label {
    unsigned id;
    const wchar_t* text;
};
const Label LABELS[] = {
    {171, L"Account name"}, {172, L"Password"}, {173, L"Log in"}, {174, L"Create account"},
    {177, L"Forgot password?"}, {1345, L"Options"}, {89049, L"Security character"},
    {89050, L"The name of one of your characters"}, {89051, L"Remember"}, {82770, L"Network diagnostics"},
    {50513, L"Hide interface"}, {47364, L"Territory"}, {89218, L"Login"}, {24, L"Cancel"}, {342, L"Waiting"},
    {25, L"OK"},
};
void Decode(const wchar_t coded[], FrameTextResultFunc result, void* param) {
    for (const Label& label : LABELS) {
        if (!wcscmp(coded, TextEncodeId(label.id))) {
            result(label.text, param);
            return;
        }
    }
    result(L"Quillmoor", param);
}
void CancelNothing(FrameTextResultFunc, void*) {}

void Build() {
    static const FrameTextDecoder decoder = {Decode, CancelNothing};
    FrameTextSetDecoder(&decoder);
    PrefInit();
    UiContextCreate();
    NetCliConfig config;
    config.post = KeepBack;
    config.shutdownWaitMs = 1000;
    static const uint8_t s_group[MSG_GROUP_BYTES] = {};  // no connection is made
    config.group = s_group;
    s_postedCodes.clear();
    NetCliInit(config);
    s_notified.clear();
    s_screen.parent = FrameCreate(0, 0, 0, ParentProc, 0, L"Pregame");
    FrameSetRect(s_screen.parent, {0, 0}, SCREEN);
    s_screen.frame = FrameCreate(s_screen.parent, 128, 0, ActFrLoginProc, 0, L"ActFrLogin");
    FrameSetRect(s_screen.frame, {0, 0}, SCREEN);
}

void Close() {
    FrameDestroy(s_screen.parent);
    NetCliShutdown();
    UiContextDestroy();
    PrefShutdown();
    FrameTextSetDecoder(nullptr);
}

class ActLoginScreen : public ScreenFixture {
protected:
    ActLoginScreen() : ScreenFixture(Build, Close) {}

    FrameId Dialog() {
        TestInContext in(m_live);
        return ActFrLoginGetDialog(s_screen.frame, ACT_LOGIN_DLG_LOGIN);
    }
    FrameId DialogChild(unsigned code) {
        TestInContext in(m_live);
        return FrameGetChild(ActFrLoginGetDialog(s_screen.frame, ACT_LOGIN_DLG_LOGIN), code);
    }
    FrameId Field(unsigned code) {
        TestInContext in(m_live);
        const FrameId holder = FrameGetChild(ActFrLoginGetDialog(s_screen.frame, ACT_LOGIN_DLG_LOGIN),
                                             ACT_DLG_LOGIN_CHILD_PAGES);
        return FrameGetChild(CtlPageGetPageFrame(FrameGetChild(holder, 0), 0), code);
    }
    std::wstring Text(FrameId edit) {
        TestInContext in(m_live);
        wchar_t text[ACT_PASSWORD_EDIT_CHARS] = {};
        CtlEditGetText(edit, ACT_PASSWORD_EDIT_CHARS, text);
        return text;
    }
    bool Enabled(FrameId id) {
        TestInContext in(m_live);
        return FrameIsEnabled(id);
    }
    // Keys as the keyboard sends them; a character that needs Shift comes as
    // the character message the translation would make.
    void Type(const wchar_t text[]) {
        for (const wchar_t* c = text; *c; ++c) {
            const SHORT scan = VkKeyScanW(*c);
            if (scan & 0x100) {
                m_window.Post(WM_CHAR, *c, 1);
                ASSERT_TRUE(Step());
                continue;
            }
            const unsigned vk = scan & 0xFF;
            m_window.KeyDown(vk);
            ASSERT_TRUE(Step());
            m_window.KeyUp(vk);
        }
        Steps(1);
    }
    void TypeInto(unsigned field, const wchar_t text[]) {
        m_window.Click(Centre(Field(field)));
        Steps(2);
        ASSERT_EQ(Focus(), Field(field));
        Type(text);
    }
    void PostLogin(unsigned error) {
        TestInContext in(m_live);
        NetCliLoginResult result = {};
        result.error = error;
        wcscpy(result.accountName, L"player@example.com");
        result.loginByte = ConstEulaGet(0).version;  // the agreement in force, accepted
        EventPost(m_live, 0, NETCLI_RESULT_LOGIN, &result, sizeof(result));
    }
    void Save(const ScreenShot& shot, const char name[]) {
        if (ImageJudgeAvailable()) {
            EXPECT_TRUE(ImageJudgeConvert(shot.file, "bmp", (std::string(LOGIN_SCREEN_DIR "/") + name).c_str()));
        }
    }
};

TEST_F(ActLoginScreen, ALoginTypedIntoTheFields) {
    Steps(4);
    const FrameId account = Field(ACT_CTL_LOGIN_CHILD_ACCOUNT);
    const FrameId password = Field(ACT_CTL_LOGIN_CHILD_PASSWORD);
    const FrameId login = DialogChild(ACT_DLG_LOGIN_CHILD_LOGIN);
    ASSERT_TRUE(account && password && login);
    EXPECT_EQ(Focus(), account);
    EXPECT_FALSE(Enabled(login));

    // A backslash counts as the at sign, and is typed without Shift.
    TypeInto(ACT_CTL_LOGIN_CHILD_ACCOUNT, L"quillmoor\\player");
    TypeInto(ACT_CTL_LOGIN_CHILD_PASSWORD, L"secret");
    EXPECT_EQ(Text(account), L"quillmoor\\player");
    EXPECT_EQ(Text(password), L"secret");
    EXPECT_TRUE(Enabled(login));
    unsigned remembered;
    {
        TestInContext in(m_live);
        remembered = PrefGetFlag(PREF_FLAG_EMAIL_ADDRESS);
    }
    m_window.Click(Centre(Field(ACT_CTL_LOGIN_CHILD_REMEMBER)));
    Steps(3);
    {
        TestInContext in(m_live);
        EXPECT_EQ(PrefGetFlag(PREF_FLAG_EMAIL_ADDRESS), remembered ? 0u : 1u);
    }
    const ScreenShot typed = Capture();
    ASSERT_TRUE(typed.IsComplete());
    {
        FrameId button;
        {
            TestInContext in(m_live);
            button = FrameGetChild(s_screen.frame, ACT_FR_LOGIN_CHILD_HIDE_UI);
        }
        const FrameRect hide = RectOf(button);
        // Left of its caption, inside its face.
        ExpectAt(typed, {hide.x0 + (hide.x1 - hide.x0) / 10, (hide.y0 + hide.y1) / 2}, CTL_BTN_FACE_NORMAL & 0xFFFFFF,
                 "the hide-interface button's face");
    }
    Save(typed, "login-screen.png");

    // Without a login library the network client refuses at once.
    m_window.Click(Centre(login));
    Steps(2);
    ASSERT_EQ(s_postedCodes, std::vector<unsigned>{NETCLI_RESULT_LOGIN});
    EXPECT_TRUE(DialogChild(ACT_DLG_LOGIN_CHILD_WAIT));
    PostLogin(NETCLI_ERROR_NO_PORTAL);
    Steps(3);
    const FrameId box = DialogChild(ACT_DLG_LOGIN_CHILD_BOX);
    ASSERT_TRUE(box);
    EXPECT_FALSE(DialogChild(ACT_DLG_LOGIN_CHILD_WAIT));
    EXPECT_FALSE(Enabled(Dialog()));
    const ScreenShot refused = Capture();
    ASSERT_TRUE(refused.IsComplete());
    Save(refused, "login-error.png");
    m_window.Key(VK_RETURN);
    Steps(3);
    EXPECT_FALSE(DialogChild(ACT_DLG_LOGIN_CHILD_BOX));
    EXPECT_TRUE(Enabled(Dialog()));
    EXPECT_EQ(Text(password), L"");
    EXPECT_EQ(Text(account), L"quillmoor\\player");
    EXPECT_EQ(Focus(), password);
    EXPECT_TRUE(s_notified.empty());

    // The services' refusals: each box, confirmed, gives the dialog back.
    for (unsigned error : {NETCLI_ERROR_PORTAL_42, NETCLI_ERROR_CONNECTION_LOST, NETCLI_ERROR_AUTH_UNREACHABLE}) {
        Type(L"wrong");
        m_window.Click(Centre(login));
        Steps(2);
        PostLogin(error);
        Steps(3);
        EXPECT_TRUE(DialogChild(ACT_DLG_LOGIN_CHILD_BOX)) << error;
        m_window.Key(VK_RETURN);
        Steps(3);
        EXPECT_TRUE(Enabled(Dialog())) << error;
        EXPECT_EQ(Text(password), L"") << error;
    }

    // A success reaches the parent with the record, and the frame stays disabled.
    Type(L"secret");
    m_window.Click(Centre(login));
    Steps(2);
    EXPECT_TRUE(DialogChild(ACT_DLG_LOGIN_CHILD_WAIT));
    PostLogin(NETCLI_ERROR_NONE);
    Steps(3);
    ASSERT_EQ(s_notified.size(), 1u);
    EXPECT_EQ(s_notified[0], ACT_FR_LOGIN_NOTIFY_LOGGED_IN);
    EXPECT_STREQ(s_record.accountName, L"player@example.com");
    EXPECT_FALSE(Enabled(s_screen.frame));
}

}  // namespace
