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
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlpage.h"
#include "engine/controls/ctlview.h"
#include "engine/controls/tests/screen/screenfixture.h"
#include "engine/event/event.h"
#include "engine/text/text.h"
#include "base/rtl/log.h"
#include "base/services/riff.h"
#include "qm/const/consteula.h"
#include "qm/const/consttable.h"
#include "qm/net/cli/netcli.h"
#include "qm/net/cli/netcliapi.h"
#include "qm/net/cli/tests/netclistandin.h"
#include "tools/standin/servers/siroadrun.h"
#include "tools/standin/siauth.h"
#include "qm/pref/pref.h"
#include "qm/ui/account/actlogin.h"
#include "qm/ui/ui.h"
#include "qm/ui/uimsgbox.h"
#include "testpaths.h"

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
    {25, L"OK"}, {82, L"Agreement"}, {83, L"Accept"}, {84, L"Decline"}, {58760, L"Matrix card"},
    {58761, L"Type the codes of the marked cells"}, {31, L"Submit"}, {61655, L"Clear"},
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

// With a stand-in to log in to: the network client against it, through the
// stand-in login library (else the client runs without one and the test
// hands the screen its results).
CNetCliStandin* s_standin;
unsigned s_standinPort;

void Build() {
    static const FrameTextDecoder decoder = {Decode, CancelNothing};
    FrameTextSetDecoder(&decoder);
    PrefInit();
    UiContextCreate();
    s_postedCodes.clear();
    if (s_standin) {
        ASSERT_TRUE(s_standin->Start(s_standinPort));
        // An earlier test's account leaves with its logout, as a player's does.
        NetCliLogout();
    } else {
        NetCliConfig config;
        config.post = KeepBack;
        config.shutdownWaitMs = 1000;
        static const uint8_t s_group[MSG_GROUP_BYTES] = {};  // no connection is made
        config.group = s_group;
        NetCliInit(config);
    }
    s_notified.clear();
    s_screen.parent = FrameCreate(0, 0, 0, ParentProc, 0, L"Pregame");
    FrameSetRect(s_screen.parent, {0, 0}, SCREEN);
    s_screen.frame = FrameCreate(s_screen.parent, 128, 0, ActFrLoginProc, 0, L"ActFrLogin");
    FrameSetRect(s_screen.frame, {0, 0}, SCREEN);
}

void Close() {
    FrameDestroy(s_screen.parent);
    if (s_standin)
        s_standin->Stop();
    else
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
            EXPECT_TRUE(ImageJudgeConvert(shot.file, "bmp", (std::string(LOGIN_SCREEN_DIR) + "/" + name).c_str()));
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

// --- the login's steps against the stand-in authentication server

const unsigned AGREEMENT_FILE = 0x00FE4321;  // the agreement's text for territory 2, every language

// The archive the program's files are read from: the agreement's text in it,
// for the rest of the run.
bool AgreementArchive() {
    static bool s_open = [] {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        const std::wstring path = std::wstring(temp) + L"qm_actroad_" + std::to_wstring(GetCurrentProcessId()) + L".dat";
        DeleteFileW(path.c_str());
        unsigned error = 0;
        HArchive archive = FileArchiveOpen(path.c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, &error);
        if (!archive)
            return false;
        const std::wstring text = L"\xFEFFQuillmoor end-user agreement\nYou agree to play fair.\nThat is all.";
        HFile file = FileOpen(archive, AGREEMENT_FILE, 0, FILE_OPEN_WRITE, &error);
        const bool written = file && FileWrite(file, text.c_str(), (unsigned)(text.size() * 2));
        if (file)
            HandleClose(HandleToRec(file));
        FileArchiveSetDefault(archive);
        return written;
    }();
    return s_open;
}

// The constant tables name the agreement's file for the stand-in's territory.
void LoadAgreementTable() {
    std::vector<uint8_t> chunk;
    auto put = [&](uint32_t v) {
        for (unsigned i = 0; i < 4; ++i)
            chunk.push_back((uint8_t)(v >> (8 * i)));
    };
    put(1);
    put(standin::ROAD_TERRITORY);
    for (unsigned language = 0; language < CONST_EULA_LANGUAGES; ++language)
        put(AGREEMENT_FILE);
    HRiff riff = RiffCreate(CONST_TABLES_RIFF_TYPE);
    RiffBeginChunk(riff, CONST_CHUNK_EULA)->Append(chunk.data(), (unsigned)chunk.size());
    RiffEndChunk(riff, CONST_CHUNK_EULA);
    TArray<uint8_t> bytes;
    RiffSerialize(riff, &bytes);
    RiffClose(riff);
    ASSERT_TRUE(ConstTablesLoadData(bytes.Ptr(), bytes.Count()));
}

// The login results the dialog logged ("OnAccountLogin err=N").
std::vector<unsigned> s_loginErrors;
void KeepLoginErrors(int, const wchar_t text[]) {
    const wchar_t* at = wcsstr(text, L"OnAccountLogin err=");
    if (at)
        s_loginErrors.push_back((unsigned)wcstoul(at + wcslen(L"OnAccountLogin err="), nullptr, 10));
}

class ActLoginRoad : public ActLoginScreen {
protected:
    void SetUp() override { Begin(true); }
    void Begin(bool serverUp) {
        ASSERT_TRUE(AgreementArchive());
        static const bool s_logging = (LogAddHandler(KeepLoginErrors), true);
        (void)s_logging;
        s_loginErrors.clear();
        m_servers = std::make_unique<standin::RoadServers>();
        if (serverUp) {
            s_standinPort = m_servers->AuthPort();
        } else {
            // A port that served a moment ago and no longer listens.
            standin::Server gone(standin::AuthClientDefs(), standin::AuthServerDefs());
            s_standinPort = gone.Port();
        }
        m_standin = std::make_unique<CNetCliStandin>();
        s_standin = m_standin.get();
        LoadAgreementTable();
        ActLoginScreen::SetUp();
    }
    void TearDown() override {
        ActLoginScreen::TearDown();
        s_standin = nullptr;
        m_standin.reset();
        m_servers.reset();
        ConstTablesReset();
    }
    // The account's field emptied, then both fields typed, and Login.
    void LogIn(const wchar_t account[], const wchar_t password[]) {
        const FrameId field = Field(ACT_CTL_LOGIN_CHILD_ACCOUNT);
        m_window.Click(Centre(field));
        Steps(2);
        for (size_t n = Text(field).size(); n > 0; --n) {
            m_window.Key(VK_BACK);
            ASSERT_TRUE(Step());
        }
        Type(account);
        TypeInto(ACT_CTL_LOGIN_CHILD_PASSWORD, password);
        m_window.Click(Centre(DialogChild(ACT_DLG_LOGIN_CHILD_LOGIN)));
        Steps(2);
    }
    // Steps until it holds (or gives up).
    template <class F>
    bool Until(F done) {
        for (unsigned i = 0; i < 400; ++i) {
            if (done())
                return true;
            if (!Step())
                return false;
        }
        return done();
    }
    bool Saw(const std::string& step) {
        return Until([&] {
            for (const std::string& seen : m_servers->Steps())
                if (seen == step)
                    return true;
            return false;
        });
    }
    FrameId StepDialog(unsigned dialog) {
        TestInContext in(m_live);
        return ActFrLoginGetDialog(s_screen.frame, dialog);
    }
    FrameId FrameChild(unsigned code) {
        TestInContext in(m_live);
        return FrameGetChild(s_screen.frame, code);
    }
    // A refusal's box, confirmed with Enter: the dialog is usable again, the password gone.
    void ConfirmRefusal(unsigned error) {
        ASSERT_TRUE(Until([&] { return !s_loginErrors.empty(); }));
        EXPECT_EQ(s_loginErrors, std::vector<unsigned>{error});
        s_loginErrors.clear();
        Steps(2);
        EXPECT_TRUE(DialogChild(ACT_DLG_LOGIN_CHILD_BOX)) << error;
        EXPECT_FALSE(Enabled(Dialog())) << error;
        m_window.Key(VK_RETURN);
        Steps(3);
        EXPECT_FALSE(DialogChild(ACT_DLG_LOGIN_CHILD_BOX)) << error;
        EXPECT_TRUE(Enabled(Dialog())) << error;
        EXPECT_EQ(Text(Field(ACT_CTL_LOGIN_CHILD_PASSWORD)), L"") << error;
    }

    std::unique_ptr<standin::RoadServers> m_servers;
    std::unique_ptr<CNetCliStandin> m_standin;
};

TEST_F(ActLoginRoad, TheServicesRefusalsShowTheirBoxesAndTheScreenStaysUsable) {
    Steps(4);
    // The stand-in login library refuses the password.
    LogIn(L"player@example.com", L"wrong");
    ConfirmRefusal(NETCLI_ERROR_PORTAL_42);
    Save(Capture(), "login-refused-road.png");
    // The server closes the connection mid-login.
    LogIn(standin::ROAD_DROP_ACCOUNT, L"secret");
    ConfirmRefusal(NETCLI_ERROR_CONNECTION_LOST);
    EXPECT_EQ(m_servers->Steps(), std::vector<std::string>{"login dropped"});
    // And then a login that passes reaches the parent.
    LogIn(L"player@example.com", L"secret");
    ASSERT_TRUE(Until([&] { return !s_notified.empty(); }));
    EXPECT_EQ(s_loginErrors, std::vector<unsigned>{NETCLI_ERROR_NONE});
    EXPECT_EQ(s_notified, std::vector<unsigned>{ACT_FR_LOGIN_NOTIFY_LOGGED_IN});
    EXPECT_STREQ(s_record.accountName, L"player@example.com");
}

// A server that asks for a cell off the card is refused before the dialog
// opens: the login shows its error box and the screen stays usable.
TEST_F(ActLoginRoad, AMatrixCardCellOffTheCardShowsTheErrorBox) {
    Steps(4);
    LogIn(standin::ROAD_BAD_MATRIX_ACCOUNT, L"secret");
    ConfirmRefusal(NETCLI_ERROR_MATRIX_CELLS);
    EXPECT_FALSE(StepDialog(ACT_LOGIN_DLG_MATRIX_CARD));
    EXPECT_TRUE(s_notified.empty());
}

class ActLoginNoServer : public ActLoginRoad {
protected:
    void SetUp() override { Begin(false); }
};

TEST_F(ActLoginNoServer, ALoginWithNoServerReports58AndTheScreenStaysUsable) {
    Steps(4);
    LogIn(L"player@example.com", L"secret");
    ConfirmRefusal(NETCLI_ERROR_AUTH_UNREACHABLE);
    EXPECT_TRUE(s_notified.empty());
}

TEST_F(ActLoginRoad, AnOlderAgreementIsShownAndItsAcceptanceReachesTheServices) {
    Steps(4);
    LogIn(standin::ROAD_EULA_ACCOUNT, L"secret");
    ASSERT_TRUE(Until([&] { return StepDialog(ACT_LOGIN_DLG_EULA) != 0; }));
    Steps(6);
    const FrameId eula = StepDialog(ACT_LOGIN_DLG_EULA);
    EXPECT_FALSE(FrameIsShown(Dialog()));
    FrameId accept, page;
    unsigned lines = 0;
    {
        TestInContext in(m_live);
        accept = FrameGetChild(eula, ACT_EULA_CHILD_ACCEPT);
        page = 0;
        FrameSendMsg(FrameGetChild(eula, ACT_EULA_CHILD_TEXT), CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
        for (FrameId line = CtlFrameListGetItem(page, CTL_FRAMELIST_RELATION_FIRST, 0); line;
             line = CtlFrameListGetItem(page, CTL_FRAMELIST_RELATION_NEXT, FrameGetChildCode(line)))
            ++lines;
    }
    EXPECT_EQ(lines, 3u) << "a list item per line of the text";
    EXPECT_TRUE(Enabled(accept));
    Save(Capture(), "login-agreement.png");
    m_window.Click(Centre(accept));
    ASSERT_TRUE(Saw("agreement 23"));
    ASSERT_TRUE(Until([&] { return !s_notified.empty(); }));
    EXPECT_EQ(s_notified, std::vector<unsigned>{ACT_FR_LOGIN_NOTIFY_LOGGED_IN});
    EXPECT_FALSE(StepDialog(ACT_LOGIN_DLG_EULA));
}

TEST_F(ActLoginRoad, TheMatrixCardsCodesPassAndAWrongAnswerLogsOut) {
    Steps(4);
    // A wrong answer, typed: the server refuses it; confirming the box logs out.
    LogIn(standin::ROAD_MATRIX_ACCOUNT, L"secret");
    ASSERT_TRUE(Until([&] { return StepDialog(ACT_LOGIN_DLG_MATRIX_CARD) != 0; }));
    Steps(4);
    FrameId matrix = StepDialog(ACT_LOGIN_DLG_MATRIX_CARD);
    Type(L"599172");
    Save(Capture(), "login-matrix-card.png");
    FrameId submit;
    {
        TestInContext in(m_live);
        submit = FrameGetChild(matrix, ACT_MATRIX_CHILD_SUBMIT);
    }
    m_window.Click(Centre(submit));
    ASSERT_TRUE(Saw("matrix card refused"));
    ASSERT_TRUE(Until([&] { return FrameChild(ACT_FR_LOGIN_CHILD_ERRORBOX) != 0; }));
    Steps(2);
    m_window.Key(VK_RETURN);
    Steps(3);
    EXPECT_FALSE(StepDialog(ACT_LOGIN_DLG_MATRIX_CARD));
    EXPECT_TRUE(FrameIsShown(Dialog()));
    EXPECT_TRUE(Enabled(Dialog()));
    EXPECT_TRUE(s_notified.empty());

    // Again, the codes entered on the keypad, whose digits stand where its layout put them.
    s_loginErrors.clear();
    LogIn(standin::ROAD_MATRIX_ACCOUNT, L"secret");
    ASSERT_TRUE(Until([&] { return StepDialog(ACT_LOGIN_DLG_MATRIX_CARD) != 0; }));
    Steps(4);
    matrix = StepDialog(ACT_LOGIN_DLG_MATRIX_CARD);
    for (const wchar_t digit : standin::RoadMatrixAnswer()) {
        FrameId key;
        {
            TestInContext in(m_live);
            key = FrameGetChild(FrameGetChild(matrix, ACT_MATRIX_CHILD_KEYPAD), (unsigned)(digit - L'0'));
        }
        m_window.Click(Centre(key));
        Steps(2);
    }
    FrameId edit;
    {
        TestInContext in(m_live);
        submit = FrameGetChild(matrix, ACT_MATRIX_CHILD_SUBMIT);
        edit = FrameGetChild(matrix, ACT_MATRIX_CHILD_EDIT);
    }
    EXPECT_EQ(Text(edit), standin::RoadMatrixAnswer());
    m_window.Click(Centre(submit));
    ASSERT_TRUE(Saw("matrix card accepted"));
    ASSERT_TRUE(Until([&] { return !s_notified.empty(); }));
    EXPECT_EQ(s_notified, std::vector<unsigned>{ACT_FR_LOGIN_NOTIFY_LOGGED_IN});
    EXPECT_FALSE(StepDialog(ACT_LOGIN_DLG_MATRIX_CARD));
}

}  // namespace
