// The Game frame's screen machine on the frame system without a device:
// screens by notification, the state query, requests and failures.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/frame/frmint.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/text/text.h"
#include "qm/ui/controls/uimsgdlg.h"
#include "qm/ui/tests/uitest.h"
#include "qm/ui/ui.h"
#include "qm/ui/uigame.h"
#include "qm/ui/uimsgbox.h"

namespace {

// Holds the pointers the message carried, not the texts. Element 0 also tells the tests whether a
// login was sent at all: null means none since it was last cleared.
const wchar_t* g_autoLogin[3];
// A copy of the text, because the start info's password is expected to be empty again by the time
// CreateGame returns.
std::wstring g_autoLoginPassword;
std::wstring g_characterName;

// The pregame stand-in, recording the automatic login it was sent.
int RecordingPregameProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == UI_PREGAME_MSG_AUTO_LOGIN) {
        // Copies three pointers, so p1 must point to at least that many.
        memcpy(g_autoLogin, p1, sizeof(g_autoLogin));
        // Element 1 must not be null here, as a std::wstring cannot be made from a null pointer.
        g_autoLoginPassword = g_autoLogin[1];
    }
    return UiPregameStandInProc(hdr, p1, p2);
}

// Gives each test a root frame that owns the root's dialogs, with the Game frame as its child. The
// Game frame is not made in SetUp: a test first changes the start info, hooks or key table as it
// needs, then calls CreateGame. Until then m_game is 0.
class UiGameTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        UiHooks hooks = UiTestHooks();
        hooks.pregameProc = RecordingPregameProc;
        // The lambda captures nothing and writes to a global. A null name is kept as an empty
        // string, since assigning null to a std::wstring is undefined.
        hooks.missionSetCharacterName = [](const wchar_t name[]) { g_characterName = name ? name : L""; };
        // The hooks must be in place before CreateGame, as the pregame and its automatic login
        // come while the Game frame is made.
        UiSetHooks(&hooks);
        g_characterName.clear();
        // Clearing element 0 is enough, as it is the one the tests check for a login.
        g_autoLogin[0] = nullptr;
        g_autoLoginPassword.clear();
        m_root = FrameCreate(0, 0, 0, FrameDefProc, 0, L"Root");
        FramePushClass(m_root, UiRootDialogsProc, 0);
    }
    void TearDown() override {
        FrameDestroy(m_root);
        UiTest::TearDown();
    }
    // Code 2 keeps the Game frame clear of the root's dialogs, which the tests find at codes 0
    // (options) and 1 (quit).
    void CreateGame() { m_game = FrameCreate(m_root, 0, 2, UiGameProc, 0, L"Game"); }
    FrameId Child(unsigned code) const { return FrameGetChild(m_game, code); }
    void Broadcast(unsigned msg, void* data = nullptr) { FrameBroadcast(msg, data, 0); }
    // Ticks are sent by hand, so a test decides exactly how many have passed.
    void Tick() { FrameBroadcastInternal(FRAME_MSG_TICK, nullptr, nullptr); }
    void Exit(uint32_t requested, uint32_t toCharacters) {
        uint32_t words[2] = {requested, toCharacters};
        Broadcast(UI_MSG_EXIT_REQUEST, words);
    }
    // The shortest way into the game. The order matters: the first broadcast replaces the pregame
    // with the loading screen, and the agent's report then turns loading into the game view.
    void ToGame() {
        uint32_t words[3] = {1, 2, 3};
        Broadcast(UI_MSG_LOADING_BEGINS, words);
        Broadcast(UI_MSG_AGENT_INIT_REPORTING);
    }
    FrameId m_root = 0, m_game = 0;
};

TEST_F(UiGameTest, StartsOnThePregame) {
    CreateGame();
    ASSERT_TRUE(Child(UI_GAME_CHILD_PREGAME));
    EXPECT_EQ(UiGetState(), (unsigned)UI_STATE_PREGAME_LOGIN);
    // The message goes to the pregame child alone, yet UiGetState changes with it: while the
    // pregame is up, the state is the pregame's own.
    FrameSendMsg(Child(UI_GAME_CHILD_PREGAME), UI_PREGAME_MSG_SET_STATE, (void*)UI_STATE_PREGAME_CHAR_LIST, nullptr);
    EXPECT_EQ(UiGetState(), (unsigned)UI_STATE_PREGAME_CHAR_LIST);
    FrameDestroy(m_game);
    EXPECT_EQ(UiGetState(), (unsigned)UI_STATE_NONE);
}

TEST_F(UiGameTest, AutomaticLoginOnceThenThePasswordIsGone) {
    // The start info is handed out read-only, hence the cast. It must be filled before CreateGame,
    // which sends the login.
    UiStartInfo* info = const_cast<UiStartInfo*>(UiGetStartInfo());
    wcscpy(info->email, L"player@example.org");
    wcscpy(info->password, L"secret");
    wcscpy(info->characterName, L"Ayla");
    CreateGame();
    ASSERT_TRUE(g_autoLogin[0]);
    EXPECT_EQ(std::wstring(g_autoLogin[0]), L"player@example.org");
    EXPECT_EQ(g_autoLoginPassword, L"secret");
    EXPECT_EQ(std::wstring(info->password), L"");
    // Back to the pregame: no second automatic login.
    g_autoLogin[0] = nullptr;
    UiGameEnterPregame(m_game);
    EXPECT_EQ(g_autoLogin[0], nullptr);
    // The start info is shared and outlives the Game frame. Emptying these fields keeps the login
    // out of later tests.
    info->email[0] = info->characterName[0] = 0;
}

// The scene raises the select screen's play record as the notification's
// parameter, as the screen gave it. (The login record goes the same way; the
// program's road test shows it, as the login needs the services.)
TEST_F(UiGameTest, TheScenesPlayRecordComesAsTheParameter) {
    CreateGame();
    UiCharSelectPlayInfo play = {};
    wcscpy(play.name, L"Brannoc Vale");
    play.summaryBytes = 8;  // the appearance alone: no destination
    play.statusOverride = 1;
    // Drops what creation asked for, so the comparison below covers the notification's requests
    // alone.
    g_asked.clear();
    FrameNotify(Child(UI_GAME_CHILD_PREGAME), 12, (uintptr_t)&play, nullptr);
    EXPECT_EQ(g_characterName, L"Brannoc Vale");
    EXPECT_EQ(g_asked, std::vector<std::string>{"redirect 1 0"});
    EXPECT_TRUE(Child(UI_GAME_CHILD_CONNECTING));
}

TEST_F(UiGameTest, LoadingThenGameViewThenLeaving) {
    CreateGame();
    uint32_t words[3] = {1, 2, 3};
    Broadcast(UI_MSG_LOADING_BEGINS, words);
    EXPECT_EQ(UiGetState(), (unsigned)UI_STATE_LOADING);
    EXPECT_FALSE(Child(UI_GAME_CHILD_PREGAME));
    Broadcast(UI_MSG_AGENT_INIT_REPORTING);
    EXPECT_EQ(UiGetState(), (unsigned)UI_STATE_GAME);
    EXPECT_FALSE(Child(UI_GAME_CHILD_LOADING));  // told, and gone
    Exit(1, 1);
    EXPECT_EQ(UiGetState(), (unsigned)UI_STATE_GAME_LEAVING);
    EXPECT_EQ(UiGameGetFlags(), UI_GAME_LEAVING);
    uint32_t reason = 0;
    // A reason of 0 is a plain departure: back to the pregame without an error box. A reason of 44
    // brings the box in a later test.
    Broadcast(UI_MSG_GAME_LEFT, &reason);
    EXPECT_EQ(UiGetState(), (unsigned)UI_STATE_PREGAME_LOGIN);
    EXPECT_FALSE(Child(UI_GAME_CHILD_ERROR_LEFT));
}

// A redirect from the map: the next map's loading begins while the game
// view stands. The view goes and the world is left once, before the loading
// screen; the next map's ready agent makes the view again.
TEST_F(UiGameTest, LoadingFromTheGameViewLeavesTheMapFirst) {
    // Static because the hook's lambda captures nothing and still has to reach them. They keep
    // their values between runs, so the list is cleared below.
    static std::vector<std::string> s_left;
    static FrameId s_game;
    // Starts from the hooks now set rather than fresh test hooks, so those from SetUp stay in
    // force.
    UiHooks hooks = UiGetHooks();
    // Notes whether the view still stood at the moment of the call. One entry reading "no view"
    // therefore proves both the order and that the world was left once.
    hooks.leaveWorld = [] { s_left.push_back(FrameGetChild(s_game, UI_GAME_CHILD_GAME_VIEW) ? "view" : "no view"); };
    UiSetHooks(&hooks);
    s_left.clear();
    CreateGame();
    s_game = m_game;
    ToGame();
    ASSERT_TRUE(Child(UI_GAME_CHILD_GAME_VIEW));
    ASSERT_EQ(UiGetState(), (unsigned)UI_STATE_GAME);
    EXPECT_TRUE(s_left.empty());
    uint32_t words[3] = {0, 0, 0};
    Broadcast(UI_MSG_LOADING_BEGINS, words);
    EXPECT_EQ(s_left, std::vector<std::string>{"no view"});
    EXPECT_FALSE(Child(UI_GAME_CHILD_GAME_VIEW));
    EXPECT_EQ(UiGetState(), (unsigned)UI_STATE_LOADING);
    EXPECT_EQ(UiGameGetFlags(), 0u);
    Broadcast(UI_MSG_AGENT_INIT_REPORTING);
    EXPECT_EQ(UiGetState(), (unsigned)UI_STATE_GAME);
    // Still the one entry from before: entering the next map does not leave the world again.
    EXPECT_EQ(s_left.size(), 1u);
}

TEST_F(UiGameTest, ExitWithoutCharacterSelectLogsOutOnLeaving) {
    CreateGame();
    ToGame();
    Exit(1, 0);
    EXPECT_EQ(UiGameGetFlags(), UI_GAME_LEAVING | UI_GAME_LOGOUT_ON_LEAVE);
    // A later request replaces the earlier choice instead of adding to it: asking for character
    // select takes the logout flag off again.
    Exit(1, 1);
    EXPECT_EQ(UiGameGetFlags(), UI_GAME_LEAVING);
}

TEST_F(UiGameTest, GameLeftForAReasonShowsAnErrorBox) {
    CreateGame();
    ToGame();
    uint32_t reason = 44;
    Broadcast(UI_MSG_GAME_LEFT, &reason);
    EXPECT_EQ(UiGetState(), (unsigned)UI_STATE_PREGAME_LOGIN);
    EXPECT_TRUE(Child(UI_GAME_CHILD_ERROR_LEFT));
}

TEST_F(UiGameTest, LoadingIsIgnoredDuringAHomeRedirect) {
    CreateGame();
    // The redirect keeps the pregame but disables it, with the connecting child shown beside it.
    FrameNotify(Child(UI_GAME_CHILD_PREGAME), 14, 0, nullptr);
    EXPECT_TRUE(UiGameGetFlags() & UI_GAME_HOME_REDIRECT);
    EXPECT_TRUE(Child(UI_GAME_CHILD_HOME_CONNECTING));
    EXPECT_FALSE(FrameIsEnabled(Child(UI_GAME_CHILD_PREGAME)));
    uint32_t words[3] = {1, 2, 3};
    Broadcast(UI_MSG_LOADING_BEGINS, words);
    EXPECT_FALSE(Child(UI_GAME_CHILD_LOADING));
    // Character creation comes while the pregame prepares it.
    FrameSendMsg(Child(UI_GAME_CHILD_PREGAME), UI_PREGAME_MSG_SET_STATE,
                 (void*)UI_STATE_PREGAME_CHAR_CREATE_PREPARE, nullptr);
    Broadcast(UI_MSG_CHAR_CREATE_READY);
    EXPECT_FALSE(Child(UI_GAME_CHILD_HOME_CONNECTING));
    EXPECT_TRUE(Child(UI_GAME_CHILD_PREGAME));
    EXPECT_EQ(UiGetState(), (unsigned)UI_STATE_CHAR_CREATE);
}

TEST_F(UiGameTest, DownloadModeOnTheSecondTickOnly) {
    CreateGame();
    g_asked.clear();
    Tick();
    EXPECT_TRUE(g_asked.empty());
    Tick();
    EXPECT_EQ(g_asked, (std::vector<std::string>{"download mode 1", "manifests"}));
    Tick();
    EXPECT_EQ(g_asked.size(), 2u);
}

TEST_F(UiGameTest, RequestsOfUnknownOrHiddenMissionsGoToMissionZero) {
    CreateGame();
    // Each row gives the mission asked for, the type reported for it and the mission expected in
    // the request. Mission 33 appears twice to show that the type alone decides: type 21 sends 0,
    // type 5 sends 33.
    const struct {
        unsigned mission, type, sent;
    } cases[] = {{900, 0, 0}, {877, 0, 0}, {33, 21, 0}, {33, 5, 33}};
    for (const auto& c : cases) {
        g_missionType = c.type;
        UiCharacterChoice choice = {};
        choice.mission = c.mission;
        // From the second row on, the connecting child of the row before is still up, so this also
        // covers a request made over a pending one.
        UiGameEnterWorld(m_game, choice);
        EXPECT_EQ(g_redirected.kind, (unsigned)UI_REQUEST_BY_MISSION) << c.mission;
        EXPECT_EQ(g_redirected.mission, c.sent) << c.mission;
        EXPECT_TRUE(Child(UI_GAME_CHILD_CONNECTING));
    }
}

TEST_F(UiGameTest, RequestNotificationsAndTheParty) {
    CreateGame();
    // The words are mission, territory, language and district. All four differ, so a swapped pair
    // would fail the checks.
    uint32_t district[4] = {12, 2, 3, 4};
    Broadcast(UI_MSG_REQUEST_DISTRICT, district);
    EXPECT_EQ(g_redirected.mission, 12u);
    EXPECT_EQ(g_redirected.territory, 2);
    EXPECT_EQ(g_redirected.language, 3);
    EXPECT_EQ(g_redirected.district, 4u);
    g_sendsToParty = true;
    g_asked.clear();
    Broadcast(UI_MSG_REQUEST_DEFAULT);
    // With the party taking the request, no redirect is recorded beside it, yet it is still
    // remembered as the last request.
    EXPECT_EQ(g_asked, std::vector<std::string>{"party 2 1"});
    EXPECT_EQ(UiGameGetLastRequest().kind, (unsigned)UI_REQUEST_DEFAULT);
}

TEST_F(UiGameTest, ConnectionResults) {
    CreateGame();
    UiGameSendRequest(m_game, UiGameRequestByMission(5), 0);
    ASSERT_TRUE(Child(UI_GAME_CHILD_CONNECTING));
    // Code 0 is success: the connecting child goes, no error appears and the pregame is enabled
    // again.
    UiConnectionResult result = {};
    Broadcast(UI_MSG_CONNECTION_RESULT, &result);
    EXPECT_FALSE(Child(UI_GAME_CHILD_CONNECTING));
    EXPECT_FALSE(Child(UI_GAME_CHILD_ERROR));
    EXPECT_TRUE(FrameIsEnabled(Child(UI_GAME_CHILD_PREGAME)));
    result.code = 58;
    Broadcast(UI_MSG_CONNECTION_RESULT, &result);
    EXPECT_TRUE(Child(UI_GAME_CHILD_ERROR));
    // A stored game offers to reconnect instead.
    g_gameKeyMatches = true;
    result.code = 5;
    Broadcast(UI_MSG_CONNECTION_RESULT, &result);
    EXPECT_TRUE(Child(UI_GAME_CHILD_RECONNECT));
}

TEST_F(UiGameTest, OptionsKeyTogglesAndTheGameKeyWaitsForTheGame) {
    CreateGame();
    // Key 193 does nothing on the pregame; once in the game it opens the same dialog at code 0
    // that key 141 toggles in either place.
    UiRootKeyCommand(m_root, 193);
    EXPECT_FALSE(FrameGetChild(m_root, 0));
    UiRootKeyCommand(m_root, 141);
    EXPECT_TRUE(FrameGetChild(m_root, 0));
    UiRootKeyCommand(m_root, 141);
    EXPECT_FALSE(FrameGetChild(m_root, 0));
    ToGame();
    UiRootKeyCommand(m_root, 193);
    EXPECT_TRUE(FrameGetChild(m_root, 0));
    // Loading closes the root's dialogs.
    uint32_t words[3] = {};
    Broadcast(UI_MSG_LOADING_BEGINS, words);
    EXPECT_FALSE(FrameGetChild(m_root, 0));
}

unsigned g_keyNamed;

TEST_F(UiGameTest, OptionsCaptionNamesTheFirstKeyThatOpensIt) {
    UiHooks hooks = UiTestHooks();
    hooks.keyGetName = [](unsigned key) -> const wchar_t* {
        g_keyNamed = key;
        return TextEncodeId(1);  // the caption keeps it until it is decoded
    };
    UiSetHooks(&hooks);
    unsigned table[PREF_KEYS], original[PREF_KEYS];
    FrameGetKeyRemapTable(PREF_KEYS, table);
    // The remap table is not part of the frames made here, so a copy is kept to put back at the
    // end.
    memcpy(original, table, sizeof(table));
    // Two slots get the same command, so the caption has to choose between them.
    table[40] = 141;
    table[50] = 141;
    FrameSetKeyRemapTable(PREF_KEYS, table);
    CreateGame();
    // Reset after CreateGame, so that only a key named while the dialog opens counts.
    g_keyNamed = 0;
    UiRootKeyCommand(m_root, 141);
    const FrameId options = FrameGetChild(m_root, 0);
    ASSERT_TRUE(options);
    unsigned first = 0;
    // Works out the expected slot from the table, as a slot below 40 may already hold 141. If none
    // does, the loop passes 0 to 39, sets first to 40 and stops before 50. Slot 0 cannot be found,
    // because 0 stands for nothing found yet.
    for (unsigned slot = 0; slot < PREF_KEYS && !first; ++slot)
        first = table[slot] == 141 ? slot : 0;
    EXPECT_EQ(g_keyNamed, first);
    FrameSetKeyRemapTable(PREF_KEYS, original);
}

TEST_F(UiGameTest, QuitDialogInTheGameAsksForCharacterSelect) {
    CreateGame();
    ToGame();
    UiRootKeyCommand(m_root, 135);
    const FrameId quit = FrameGetChild(m_root, 1);
    ASSERT_TRUE(quit);
    EXPECT_TRUE(FrameGetChild(quit, DLG_MSG_BTN_CANCEL));  // only in the game
    // Sends the dialog's own No notification in place of a click. The dialog closes and the game
    // starts to leave, just as after an exit request.
    FrameNotify(quit, DLG_MSG_NOTIFY_NO, 0, nullptr);
    EXPECT_FALSE(FrameIsValid(quit));
    EXPECT_EQ(UiGetState(), (unsigned)UI_STATE_GAME_LEAVING);
    // No quit dialog while leaving.
    UiRootKeyCommand(m_root, 135);
    EXPECT_FALSE(FrameGetChild(m_root, 1));
}

}  // namespace
