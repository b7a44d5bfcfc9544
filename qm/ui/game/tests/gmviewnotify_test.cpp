// The view's notification table on a view frame of the tests' own: the
// notifications broadcast as their senders do reach their windows, chat
// lines, camera moves, texts over agents and screen effects; payloads that
// are too short or carry values out of range are dropped with a log line.
#include "qm/ui/tests/uitest.h"

#include <string>
#include <vector>

#include "base/rtl/tests/logcapture.h"
#include "engine/gr/grdevice.h"
#include "engine/services/postproc/postprocmanager.h"
#include "engine/text/text.h"
#include "qm/agentview/avmsg.h"
#include "qm/char/cli/charcli.h"
#include "qm/char/cli/charcliparty.h"
#include "qm/comm/commcli.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/pref/pref.h"
#include "qm/ui/dialog/dlgopt.h"
#include "qm/ui/game/gmcamint.h"
#include "qm/ui/game/gmviewdlg.h"
#include "qm/ui/game/gmviewdlgtest.h"
#include "qm/ui/game/gmviewint.h"
#include "qm/ui/game/gmviewnotify.h"
#include "qm/party/cli/partycli.h"
#include "qm/ui/game/gmviewnotifyint.h"

// The recording back-end's device (grrecorder.h, whose names meet the UI tests').
HGrDevice CreateQuietDevice();

namespace {

std::vector<std::wstring> g_chat;       // "channel:coded text"
std::vector<std::string> g_made;        // windows the stand-in procedures were made as
std::vector<unsigned> g_viewMessages;   // what reached the view
uint32_t g_missionFlags;
bool g_gameMaster;
std::vector<std::wstring> g_chatSent;
std::vector<std::wstring> g_friends;

int ChatProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == COMM_MSG_LOCAL_TEXT) {
        const CommCliTextMsg* m = (const CommCliTextMsg*)p1;
        g_chat.push_back(std::to_wstring(m->channel) + L":" + (m->text ? m->text : L"(none)"));
    }
    return FrameDefProc(hdr, p1, p2);
}

int ViewProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId >= FRAME_MSG_UI_NOTIFY_FIRST) {
        g_viewMessages.push_back(hdr->msgId);
        GmViewNotify(hdr->frameId, hdr->msgId, p1, p2);
    }
    return FrameDefProc(hdr, p1, p2);
}

int StandInProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CREATE)
        g_made.push_back(std::to_string(FrameGetChildCode(hdr->frameId)));
    return FrameDefProc(hdr, p1, p2);
}

const unsigned DIALOGS[] = {DLG_AUTO_TOURN,   DLG_PARTY_SEARCH, DLG_VOTE,        DLG_NPC_INTERACT, DLG_VENDOR,
                            DLG_VENDOR_NPC_INTERACT, DLG_INV_UPGRADE, DLG_SALVAGE, DLG_TRADE,  DLG_SKILL_PLACE,
                            DLG_INV_ACCOUNT,  DLG_HELP_GUIDE,   DLG_DYE,         DLG_DECK_BUILDER, DLG_MAP_WINDOW};

std::wstring Chat(unsigned channel, const wchar_t coded[]) {
    return std::to_wstring(channel) + L":" + coded;
}

class GmViewNotifyTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        g_chat.clear();
        g_made.clear();
        g_viewMessages.clear();
        g_chatSent.clear();
        g_friends.clear();
        g_missionFlags = 0;
        g_gameMaster = false;
        UiHooks ui = UiTestHooks();
        ui.missionIsGameMaster = [] { return g_gameMaster; };
        UiSetHooks(&ui);
        GmViewNotifyHooks hooks = {};
        hooks.missionFlags = [] { return g_missionFlags; };
        hooks.chatSend = [](const wchar_t line[]) { g_chatSent.push_back(line); };
        hooks.friendAdd = [](const wchar_t name[], const wchar_t alias[], unsigned category) {
            g_friends.push_back(std::wstring(name) + L"/" + alias + L"/" + std::to_wstring(category));
        };
        GmViewSetNotifyHooks(&hooks);
        for (unsigned window = 0; window < GMVIEW_PROCS; ++window)
            GmViewSetNotifyProc(window, StandInProc);
        for (unsigned dialog : DIALOGS)
            GmViewDialogsTestSetProc(dialog, StandInProc);
        IGmView() = {};
        m_view = FrameCreate(0, 0, 6, ViewProc, 0, L"GmView");
        FrameSetRect(m_view, {0, 0}, {1024, 768});
        IGmView().frame = m_view;
        GmViewRegisterBroadcasts(m_view);
        m_listener = FrameCreate(0, FRAME_STYLE_HIDDEN, 0, ChatProc, 0);
        FrameRegisterBroadcast(m_listener, COMM_MSG_LOCAL_TEXT);
        MissionCliSetMap(MISSION_MAP_OUTPOST);
    }
    void TearDown() override {
        FrameDestroy(m_listener);
        FrameDestroy(m_view);
        IGmView() = {};
        for (unsigned dialog : DIALOGS)
            GmViewDialogsTestSetProc(dialog, nullptr);
        for (unsigned window = 0; window < GMVIEW_PROCS; ++window)
            GmViewSetNotifyProc(window, nullptr);
        GmViewSetNotifyHooks(nullptr);
        GmCamReset();
        CharCliPlayerClearAll();
        MissionCliSetPlayerId(0);
        MissionCliSetObserver(false);
        MissionCliSetMap(MISSION_MAP_NONE);
        UiTest::TearDown();
    }
    template <typename T>
    static void Send(unsigned id, const T& record) {
        FrameBroadcast(id, (void*)&record, sizeof(record));
        TextFreeScratch();
    }
    static void SendValue(unsigned id, uintptr_t value) {
        FrameBroadcast(id, (void*)value, 0);
        TextFreeScratch();
    }
    bool Has(unsigned code) const { return FrameGetChild(m_view, code) != 0; }

    FrameId m_view = 0, m_listener = 0;
};

struct Words2 {
    uint32_t w[2];
};
struct Words4 {
    uint32_t w[4];
};
struct Words6 {
    uint32_t w[6];
};

}  // namespace

// Every id of the table reaches the view once it is registered; the skill
// events only while the game master's log is on, the party's change by the
// way the client takes part.
TEST_F(GmViewNotifyTest, RegistrationFollowsTheViewsState) {
    for (unsigned id : {0x10000001u, 0x10000034u, 0x10000112u, 0x100001b9u, 0x1000019fu, 0x100000a2u}) {
        g_viewMessages.clear();
        FrameBroadcast(id, nullptr, 0);
        EXPECT_EQ(g_viewMessages.size(), 1u) << std::hex << id;
    }
    for (unsigned id : {0x10000023u, 0x10000027u, 0x10000129u}) {
        g_viewMessages.clear();
        FrameBroadcast(id, nullptr, 0);
        EXPECT_TRUE(g_viewMessages.empty()) << std::hex << id;
    }
    // No id is registered twice: each reaches the view once at most. Zeros
    // make a record no row can read past, its pointers null.
    static uint32_t zeros[64];
    for (unsigned id = 0x10000001; id < 0x100001c0; ++id) {
        g_viewMessages.clear();
        FrameBroadcast(id, zeros, sizeof(zeros));
        EXPECT_LE(std::count(g_viewMessages.begin(), g_viewMessages.end(), id), 1) << std::hex << id;
    }
    g_chat.clear();
    const Words2 event = {{0, 5}};
    GmViewSetSkillLog(m_view, true);
    Send(0x10000024, event);
    Send(0x10000026, event);
    GmViewSetSkillLog(m_view, false);
    Send(0x10000024, event);
    ASSERT_EQ(g_chat.size(), 2u);
    EXPECT_EQ(g_chat[0].rfind(L"5:", 0), 0u);
    // Observing: the observed party's change in place of the player's.
    FrameDestroy(m_view);
    MissionCliSetObserver(true);
    m_view = FrameCreate(0, 0, 6, ViewProc, 0, L"GmView");
    IGmView().frame = m_view;
    GmViewRegisterBroadcasts(m_view);
    g_viewMessages.clear();
    FrameBroadcast(0x10000112, nullptr, 0);
    FrameBroadcast(0x10000129, nullptr, 0);
    // (The map window it opens stores its open state, which the view hears as a preference change.)
    EXPECT_EQ(std::count(g_viewMessages.begin(), g_viewMessages.end(), 0x10000112u), 0);
    EXPECT_EQ(std::count(g_viewMessages.begin(), g_viewMessages.end(), 0x10000129u), 1);
}

// Records that are too short, values out of range and the cases the view
// must refuse: each is dropped with one log line and changes nothing.
TEST_F(GmViewNotifyTest, BadPayloadsAreDroppedWithALogLine) {
    CLogCapture log;
    struct Case {
        unsigned id;
        std::vector<uint32_t> words;
        const wchar_t* why;
    };
    const Case cases[] = {
        {0x10000001, {132}, L"feature is out of range"},
        {0x1000003a, {1, 2, 0, 3}, L"no such hero behaviour"},
        {0x10000034, {4, 0x3F800000}, L"no such screen effect"},
        {0x10000034, {0, 0x7FC00000}, L"strength is no number"},
        {0x10000070, {0x3F800000}, L"a record of 4 bytes, 8 wanted"},
        {0x100000d3, {}, L"a record of 0 bytes, 160 wanted"},
        {0x1000000d, {0x1000000, 0, 0, 0, 0, 0, 0, 0}, L"cannot name a window"},
        {0x1000019d, {0, 7}, L"no source item"},
        {0x1000019d, {7, 0}, L"no target agent"},
        {0x100001a0, {77}, L"trade partner is gone"},
        {0x10000023 + 1, {1, 3422}, L"skill is out of range"},
    };
    GmViewSetSkillLog(m_view, true);
    unsigned drops = 0;
    for (const Case& c : cases) {
        FrameBroadcast(c.id, c.words.empty() ? nullptr : (void*)c.words.data(), unsigned(c.words.size() * 4));
        ++drops;
        EXPECT_TRUE(log.Saw(c.why)) << std::hex << c.id;
        EXPECT_EQ(log.Count(L"dropped"), drops) << std::hex << c.id;
    }
    // Records with their pointers missing.
    const GmNoteStatusChange noRecord = {nullptr, 0, 0};
    Send(0x10000089, noRecord);
    Send(0x100000d8, noRecord);
    EXPECT_EQ(log.Count(L"no record"), 2u);
    // A text that does not end inside its record shows no announcement.
    const wchar_t text[3] = {L'a', L'b', L'c'};
    FrameBroadcast(UI_MSG_ANNOUNCEMENT, (void*)text, sizeof(text));
    EXPECT_TRUE(log.Saw(L"text does not end in its record"));
    EXPECT_FALSE(DialogGetFrame(m_view, DLG_ANNOUNCEMENT));
    // A second trade while one runs.
    GmViewOpenDialog(m_view, DLG_TRADE, true, 0);
    g_made.clear();
    Send(0x10000160, Words2{{1, 2}});
    EXPECT_TRUE(log.Saw(L"a trade runs already"));
    // A query without a place for its answer.
    FrameBroadcast(0x1000019b, nullptr, 0);
    EXPECT_TRUE(log.Saw(L"0x1000019b dropped: the answer has nowhere to go"));
    // A guild invitation whose name runs past its field.
    std::vector<uint16_t> invite(80, 'x');
    FrameBroadcast(0x100000d3, invite.data(), unsigned(invite.size() * 2));
    EXPECT_TRUE(log.Saw(L"a name does not end in its field"));
    EXPECT_TRUE(g_chat.empty());
    EXPECT_TRUE(g_made.empty());
}

// The chat lines the rows post, as the texts and channels they name.
TEST_F(GmViewNotifyTest, RowsPostTheirChatLines) {
    CharCliPlayerSetName(5, L"Ayla");
    CharCliPlayerSetAgent(5, 50);
    // A hero's behaviour: text 1643 {name, mode text}; the agent without a view says text 3.
    Send(0x1000003a, Words4{{1, 50, 0, 2}});
    const TextParam speech[] = {{TEXT_PARAM_SEGMENT1, 0, TextEncodeId(3)}, {TEXT_PARAM_SEGMENT1 + 1, 0, TextEncodeId(56361)}, {}};
    EXPECT_EQ(g_chat.at(0), Chat(11, TextEncodeParams(1643, speech)));
    // The character client's own report of a hero's stance reaches the row
    // whole (its record had been too short for it); a pet's is no hero's.
    ASSERT_TRUE(CharCliHeroOrdersArrived(50, 1, 0));
    const TextParam guard[] = {{TEXT_PARAM_SEGMENT1, 0, TextEncodeId(3)}, {TEXT_PARAM_SEGMENT1 + 1, 0, TextEncodeId(56360)}, {}};
    ASSERT_EQ(g_chat.size(), 2u);
    EXPECT_EQ(g_chat.at(1), Chat(11, TextEncodeParams(1643, guard)));
    g_chat.pop_back();
    CharCliHeroOrdersClear();
    // A party's error goes to the errors' channel as it came.
    // One refused here has no text and says nothing.
    const std::wstring coded = TextEncodeId(777);
    Send(0x10000117, GmNotePartyError{62, coded.c_str()});
    Send(0x10000117, GmNotePartyError{0, nullptr});
    ASSERT_EQ(g_chat.size(), 2u);
    EXPECT_EQ(g_chat.at(1), Chat(7, coded.c_str()));
    // The guild invitations by their kind: the names are literal text.
    std::vector<uint16_t> invite(160 / 2, 0);
    const std::wstring inviter = L"Bo<b>", guild = L"Hall";
    std::copy(inviter.begin(), inviter.end(), invite.begin());
    std::copy(guild.begin(), guild.end(), invite.begin() + 74 / 2);
    for (uint32_t kind : {0u, 1u, 2u, 3u}) {
        invite[39 * 2] = (uint16_t)kind;
        FrameBroadcast(0x100000d3, invite.data(), unsigned(invite.size() * 2));
    }
    const TextParam joined[] = {{TEXT_PARAM_SEGMENT1, 0, TextEncodeLiteral(inviter.c_str())}, {}};
    const TextParam invited[] = {{TEXT_PARAM_SEGMENT1, 0, TextEncodeLiteral(guild.c_str())},
                                 {TEXT_PARAM_SEGMENT1 + 1, 0, TextEncodeLiteral(inviter.c_str())}, {}};
    ASSERT_EQ(g_chat.size(), 5u) << "kind 3 posts nothing";
    EXPECT_EQ(g_chat[2], Chat(10, TextEncodeParams(32919, joined)));
    EXPECT_EQ(g_chat[3], Chat(10, TextEncodeParams(1844, invited)));
    EXPECT_EQ(g_chat[4], Chat(10, TextEncodeParams(32920, invited)));
    // The examine mode only for the game master, its state said in plain words.
    FrameBroadcast(0x10000192, nullptr, 0);
    EXPECT_EQ(g_chat.size(), 5u);
    g_gameMaster = true;
    FrameBroadcast(0x10000192, nullptr, 0);
    const TextParam enabled[] = {{TEXT_PARAM_STR1, 0, L"Examine mode enabled."}, {}};
    EXPECT_EQ(g_chat.at(5), Chat(10, TextEncodeParams(8, enabled)));
    EXPECT_TRUE(IGmView().flags & 0x8);
    // In examine mode a new selection asks with the whole id.
    Send(AV_MSG_SELECTION_CHANGED, Words6{{1234567, 1, 0, 0, 0, 0}});
    ASSERT_EQ(g_chatSent.size(), 1u);
    EXPECT_EQ(g_chatSent[0], L"/.examine 1234567");
    FrameBroadcast(0x10000192, nullptr, 0);
    const TextParam disabled[] = {{TEXT_PARAM_STR1, 0, L"Examine mode disabled."}, {}};
    EXPECT_EQ(g_chat.at(6), Chat(10, TextEncodeParams(8, disabled)));
    // The hero mission's notice.
    g_missionFlags = 0x40000;
    Send(0x10000038, GmViewHeroAgent{16, 50});
    const TextParam mission[] = {{TEXT_PARAM_SEGMENT1, 0, TextEncodeId(82779)}, {}};
    EXPECT_EQ(g_chat.at(7), Chat(10, TextEncodeParams(82876, mission)));
    TextFreeScratch();
}

// The dialogs the rows open, close and toggle, and what the view remembers
// of vendors, upgrades and salvage.
TEST_F(GmViewNotifyTest, RowsOpenAndCloseTheirDialogs) {
    FrameBroadcast(0x10000041, nullptr, 0);
    EXPECT_TRUE(DialogGetFrame(m_view, DLG_AUTO_TOURN));
    FrameBroadcast(0x1000016a, nullptr, 0);
    EXPECT_FALSE(DialogGetFrame(m_view, DLG_AUTO_TOURN));
    FrameBroadcast(0x100001a8, nullptr, 0);
    EXPECT_TRUE(DialogGetFrame(m_view, DLG_PARTY_SEARCH));
    Send(0x10000128, Words2{{1, 0}});
    EXPECT_FALSE(DialogGetFrame(m_view, DLG_PARTY_SEARCH));
    Send(0x1000006d, Words2{{3, 4}});
    EXPECT_TRUE(DialogGetFrame(m_view, DLG_VOTE));
    FrameBroadcast(0x10000196, nullptr, 0);
    EXPECT_TRUE(DialogGetFrame(m_view, DLG_HELP_GUIDE));
    SendValue(0x1000018d, 2);
    EXPECT_TRUE(DialogGetFrame(m_view, DLG_DECK_BUILDER));
    SendValue(0x1000018d, 2);
    EXPECT_FALSE(DialogGetFrame(m_view, DLG_DECK_BUILDER));
    // An NPC interaction closes the vendors, opens its dialog and remembers its agent;
    // one without text closes it.
    GmViewOpenDialog(m_view, DLG_VENDOR, true, 0);
    const GmNoteWordsText npc = {0, 88, TextEncodeId(5)};
    Send(0x100000a4, npc);
    EXPECT_FALSE(DialogGetFrame(m_view, DLG_VENDOR));
    EXPECT_TRUE(DialogGetFrame(m_view, DLG_NPC_INTERACT));
    EXPECT_EQ(IGmView().vendorAgent, 88u);
    const GmNoteWordsText empty = {0, 88, L""};
    Send(0x100000a4, empty);
    EXPECT_FALSE(DialogGetFrame(m_view, DLG_NPC_INTERACT));
    // The action reset closes the vendors unless the selection is the vendor's agent.
    GmViewOpenDialog(m_view, DLG_VENDOR, true, 0);
    Send(0x100000a3, Words2{{0, 0}});
    EXPECT_TRUE(DialogGetFrame(m_view, DLG_SKILL_PLACE));
    GmViewOpenDialog(m_view, DLG_VENDOR, true, 0);
    FrameBroadcast(0x1000004f, nullptr, 0);
    EXPECT_TRUE(DialogGetFrame(m_view, DLG_VENDOR)) << "the selection (none) is the vendor's agent (none)";
    IGmView().vendorAgent = 9;
    FrameBroadcast(0x1000004f, nullptr, 0);
    EXPECT_FALSE(DialogGetFrame(m_view, DLG_VENDOR));
    // An upgrade: the applied item, the inspection's answer, then the dialog with the four words.
    Send(0x100001a1, Words4{{0, 3, 700, 701}});
    Send(0x10000106, Words2{{0, 55}});
    const uint32_t upgrade[] = {700, 3, 55, 701};
    EXPECT_TRUE(std::equal(upgrade, upgrade + 4, IGmView().upgrade));
    FrameBroadcast(0x10000107, nullptr, 0);
    EXPECT_TRUE(DialogGetFrame(m_view, DLG_INV_UPGRADE));
    FrameBroadcast(0x10000108, nullptr, 0);
    EXPECT_FALSE(DialogGetFrame(m_view, DLG_INV_UPGRADE));
    Send(0x10000100, Words2{{800, 801}});
    EXPECT_EQ(IGmView().salvage[0], 800u);
    EXPECT_EQ(IGmView().salvage[1], 801u);
    GmViewOpenDialog(m_view, DLG_SALVAGE, true, 0);
    FrameBroadcast(0x100000fc, nullptr, 0);
    EXPECT_FALSE(DialogGetFrame(m_view, DLG_SALVAGE));
    // The storage window is made anew with its record.
    FrameBroadcast(0x10000040, nullptr, 0);
    FrameBroadcast(0x10000040, nullptr, 0);
    EXPECT_TRUE(DialogGetFrame(m_view, DLG_INV_ACCOUNT));
    // The announcement: its dialog with the text.
    const wchar_t* coded = TextEncodeLiteral(L"News");
    FrameBroadcast(UI_MSG_ANNOUNCEMENT, (void*)coded, unsigned((wcslen(coded) + 1) * sizeof(wchar_t)));
    EXPECT_TRUE(DialogGetFrame(m_view, DLG_ANNOUNCEMENT));
    TextFreeScratch();
}

// Texts over agents: floaters, bubbles and their ends; chat lines of
// channels 1 and 11 bubble over their speaker, channel 3 only from a
// player's line, none where the mission hides them; an NPC line for a
// window the player hid goes to the chat and so bubbles too.
TEST_F(GmViewNotifyTest, TextsOverAgents) {
    AvFloatingText floater = {};
    floater.agent = 12;
    Send(AV_MSG_FLOATING_TEXT, floater);
    EXPECT_TRUE(Has(0x1000000 + 12));
    SendValue(0x1000000e, 12);
    EXPECT_FALSE(Has(0x1000000 + 12));
    const GmViewMonologue said = {30, TextEncodeId(9), 3000, 0};
    Send(0x10000017, said);
    Send(0x10000017, said);
    EXPECT_EQ(g_made.size(), 3u);
    EXPECT_TRUE(Has(0x2000000 + 30));
    Send(0x10000018, Words2{{30, 0}});
    EXPECT_FALSE(Has(0x2000000 + 30));
    const wchar_t* line = TextEncodeId(10);
    for (uint32_t channel : {1u, 3u, 11u}) {
        const GmNoteChatLine chat = {channel, line, 0, 40 + channel, 0};
        Send(0x1000007f, chat);
    }
    EXPECT_TRUE(Has(0x2000000 + 41));
    EXPECT_FALSE(Has(0x2000000 + 43));
    EXPECT_TRUE(Has(0x2000000 + 51));
    const GmNoteChatLine quiet = {1, line, 0, 60, 1};
    Send(0x1000007f, quiet);
    EXPECT_FALSE(Has(0x2000000 + 60));
    CharCliPlayerSetName(6, L"Cato");
    CharCliPlayerSetAgent(6, 66);
    const GmNotePlayerLine player = {3, line, 6};
    Send(0x10000081, player);
    EXPECT_TRUE(Has(0x2000000 + 66));
    MissionCliSetMap(MISSION_MAP_GAME);
    g_missionFlags = GM_MISSION_FLAG_NO_BUBBLES;
    const GmNoteChatLine hidden = {11, line, 0, 70, 0};
    Send(0x1000007f, hidden);
    EXPECT_FALSE(Has(0x2000000 + 70));
    g_missionFlags = 0;
    // The second NPC dialogue window hidden by the player: the line is a chat line.
    GmViewSetControlShown(m_view, 93, false, GMVIEW_SHOW_CUSTOMIZE);
    const GmNoteNpcLine npc = {{80, nullptr, line, 0}, 0};
    Send(0x1000000c, npc);
    EXPECT_TRUE(Has(0x2000000 + 80));
    TextFreeScratch();
}

// The camera's rows: shakes, the marker and the followed agent, the
// cinematic's start and end with the HUD and the bubbles' registration.
TEST_F(GmViewNotifyTest, CameraRows) {
    const float shake[] = {2, 0.5f};
    Send(0x10000070, shake);
    EXPECT_GT(GmCamGet()->shakeTime, 0);
    SendValue(0x1000006f, 0);
    const float smooth[] = {1, 0.25f, 3};
    Send(0x10000071, smooth);
    EXPECT_GT(GmCamGet()->smoothPeriod, 0);
    FrameBroadcast(0x10000075, nullptr, 0);
    EXPECT_TRUE(GmCamGetModeFlag(CAM_MODE_CINEMATIC));
    EXPECT_FALSE(GmViewIsControlShown(85));
    const GmViewMonologue said = {30, TextEncodeId(9), 3000, 0};
    Send(0x10000017, said);
    EXPECT_FALSE(Has(0x2000000 + 30)) << "no bubbles during a cinematic";
    FrameBroadcast(0x10000079, nullptr, 0);
    EXPECT_FALSE(GmCamGetModeFlag(CAM_MODE_CINEMATIC));
    EXPECT_TRUE(GmViewIsControlShown(85));
    EXPECT_TRUE(IGmView().flags & 0x10);
    Send(0x10000017, said);
    EXPECT_TRUE(Has(0x2000000 + 30));
    // The cinematic camera asks where the camera looks.
    Coord3f eye = {9, 9, 9}, target = {9, 9, 9};
    float fov = 0;
    struct {
        Coord3f* eye;
        Coord3f* target;
        float* fov;
    } query = {&eye, &target, &fov};
    Send(0x1000006e, query);
    EXPECT_NE(fov, 0);
    TextFreeScratch();
}

// The screen effects' rows of post-processing: the kind's row at the
// strength (squared for kinds 1-3), blended in over a second; strength 0
// ends them; nothing while post-processing is off.
TEST_F(GmViewNotifyTest, ScreenEffects) {
    const struct {
        uint32_t kind;
        float strength;
    } green = {2, 0.5f}, off = {2, 0};
    Send(0x10000034, green);
    PostProcUpdate(5);
    PostProcOutputs out;
    PostProcGetOutputs(&out);
    EXPECT_EQ(out.tint[0], 0) << "post-processing is off";
    HGrDevice device = CreateQuietDevice();
    GrDeviceSetDefault(device);
    PostProcInitCaps();
    Send(0x10000034, green);
    PostProcUpdate(5);
    PostProcGetOutputs(&out);
    // The transition closes in on its target.
    EXPECT_NEAR(out.tint[0], 0.25f, 1e-3f) << "t = 0.5 squared times the tint amount 1";
    EXPECT_NEAR(out.color[0], 0x43 / 255.0f, 1e-3f);
    EXPECT_NEAR(out.color[1], 0x95 / 255.0f, 1e-3f);
    EXPECT_NEAR(out.zoom[0], 0.25f * 0.6f, 1e-3f);
    Send(0x10000034, off);
    PostProcUpdate(5);
    PostProcGetOutputs(&out);
    EXPECT_NEAR(out.tint[0], 0, 1e-3f);
    PostProcShutdown();
    GrDeviceClose(device);
}

// The queries the view answers: whether actions are suppressed, the
// customisable windows for the Customize page.
TEST_F(GmViewNotifyTest, QueriesAreAnswered) {
    uint32_t answer = 7;
    FrameBroadcast(0x1000019b, &answer, sizeof(answer));
    EXPECT_EQ(answer, 0u);
    IGmView().flags |= 0x10000;
    EXPECT_EQ(FrameAsk<uint32_t>(m_view, 0x1000019b, 9), 1u);
    DlgCustomizeRequest request = {};
    FrameBroadcast(UI_MSG_CUSTOMIZE_REQUEST, &request, sizeof(request));
    EXPECT_EQ(request.parent, m_view);
    ASSERT_EQ(request.count, 26u);
    EXPECT_EQ(request.childCodes[0], 11u);
    EXPECT_EQ(request.flags[0], DLG_CUSTOMIZE_NO_BOX) << "code 11 is always shown";
    EXPECT_EQ(request.flags[1], 0u);
    EXPECT_EQ(request.windowPrefs[0], 3u);
    EXPECT_EQ(request.firstFreeCode, 135u);
}

// The flag preferences the view follows.
TEST_F(GmViewNotifyTest, FlagPreferencesSetTheViewsFlags) {
    Send(PREF_MSG_FLAG_CHANGED, PrefMsg{21, 0});
    EXPECT_TRUE(IGmView().flags & 0x80);
    Send(PREF_MSG_FLAG_CHANGED, PrefMsg{21, 1});
    EXPECT_FALSE(IGmView().flags & 0x80);
    Send(PREF_MSG_FLAG_CHANGED, PrefMsg{23, 0});
    EXPECT_TRUE(IGmView().flags & GMVIEW_FLAG_NO_GROUND_WALK);
    Send(PREF_MSG_FLAG_CHANGED, PrefMsg{89, 1});
    Send(PREF_MSG_FLAG_CHANGED, PrefMsg{90, 1});
    EXPECT_EQ(IGmView().flags & 0xC000, 0xC000u);
    SendValue(0x10000185, 31);
    EXPECT_TRUE(IGmView().flags & 0x2);
    SendValue(0x10000185, 0);
    EXPECT_FALSE(IGmView().flags & 0x2);
}

namespace {

unsigned g_unspent, g_total;
const wchar_t* g_heroName;

const wchar_t* KeyName(unsigned key) {
    return TextEncodeLiteral((L"key " + std::to_wstring(key)).c_str());
}

}  // namespace

// Unspent attribute points are told only when there are more than 9 and
// more than half of all; in the hero's own name when it has one.
TEST_F(GmViewNotifyTest, UnspentAttributePointsAreTold) {
    UiHooks ui = UiTestHooks();
    ui.keyGetName = KeyName;
    UiSetHooks(&ui);
    GmViewNotifyHooks hooks = {};
    hooks.attributePoints = [](uint32_t, unsigned* unspent, unsigned* total) {
        *unspent = g_unspent;
        *total = g_total;
        return true;
    };
    hooks.heroName = [](uint32_t) { return g_heroName; };
    GmViewSetNotifyHooks(&hooks);
    CharCliPlayerSetName(5, L"Ayla");
    CharCliPlayerSetAgent(5, 50);
    const struct {
        unsigned unspent, total;
        const wchar_t* heroName;
        bool told;
    } cases[] = {
        {10, 19, nullptr, true},   {10, 20, nullptr, false}, {9, 0, nullptr, false},
        {12, 0, L"Kell", true},    {100, 250, L"Kell", false},
    };
    for (const auto& c : cases) {
        g_chat.clear();
        g_unspent = c.unspent;
        g_total = c.total;
        g_heroName = c.heroName;
        Send(0x10000038, GmViewHeroAgent{3, 50});
        SCOPED_TRACE(c.unspent);
        ASSERT_EQ(g_chat.size(), c.told ? 1u : 0u);
        if (!c.told)
            continue;
        // The attributes' command 143 is bound to K by default.
        const TextParam points[] = {{TEXT_PARAM_NUM1, c.unspent}, {TEXT_PARAM_SEGMENT1, 0, KeyName('K')}, {}};
        const std::wstring text = TextEncodeParams(56362, points);
        const wchar_t* name = TextEncodeLiteral(c.heroName ? c.heroName : L"Ayla");
        const TextParam speech[] = {{TEXT_PARAM_SEGMENT1, 0, name}, {TEXT_PARAM_SEGMENT1 + 1, 0, text.c_str()}, {}};
        EXPECT_EQ(g_chat[0], Chat(11, TextEncodeParams(1643, speech)));
        TextFreeScratch();
    }
}

// The party's players on the map join the local party list by their
// names; the controlled character's player and players without a
// character there do not.
TEST_F(GmViewNotifyTest, PartyPlayersBecomeLocalFriends) {
    GmViewNotifyHooks hooks = {};
    hooks.friendAdd = [](const wchar_t name[], const wchar_t alias[], unsigned category) {
        g_friends.push_back(std::wstring(name) + L"/" + alias + L"/" + std::to_wstring(category));
    };
    hooks.partyPlayers = [](uint32_t party, uint32_t players[], unsigned max) {
        const uint32_t mine[] = {5, 6, 7};
        EXPECT_EQ(party, 4u);
        EXPECT_GE(max, 3u);
        std::copy(mine, mine + 3, players);
        return 3u;
    };
    GmViewSetNotifyHooks(&hooks);
    CharCliPlayerSetName(5, L"Ayla");
    CharCliPlayerSetAgent(5, 50);
    CharCliPlayerSetName(6, L"Bo");  // not on the map
    CharCliPlayerSetName(7, L"Cato");
    CharCliPlayerSetAgent(7, 70);
    MissionCliSetPlayerId(7);
    SendValue(0x10000112, 4);
    EXPECT_EQ(g_friends, (std::vector<std::wstring>{L"Ayla/Ayla/3"}));
    g_friends.clear();
    CharCliPlayerSetAgent(6, 60);
    const PartyCliPlayer joined = {6, 0, 0};
    Send(0x10000121, PartyCliAddNote{PARTY_OWN, &joined});
    EXPECT_EQ(g_friends, (std::vector<std::wstring>{L"Bo/Bo/3"}));
    GmViewAddFriend(5, GMVIEW_FRIENDS_LOCAL);
    EXPECT_EQ(g_friends.back(), L"Ayla/Ayla/4");
}
