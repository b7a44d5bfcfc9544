// The world's clicks on the generated map with agent views on it: what a
// click selects, what it reports to the game server (read as the stand-in
// game server reads it), when the world action follows, the walk on a
// click on nothing, and the click pressure's hint on the missions that
// teach clicking.
#include <gtest/gtest.h>

#include <vector>

#include "engine/gr/grxform.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/char/cli/charclimsg.h"
#include "qm/char/cli/tests/charclichannel.h"
#include "qm/const/constint.h"
#include "qm/const/constmission.h"
#include "qm/party/cli/partycli.h"
#include "qm/ui/game/gmcam.h"
#include "qm/ui/game/gmcoreaction.h"
#include "qm/ui/game/gmviewinput.h"
#include "qm/ui/game/gmviewint.h"
#include "qm/ui/game/gmviewinputtest.h"
#include "qm/ui/game/gmwalk.h"
#include "qm/ui/game/tests/gmcamtest.h"
#include "tools/standin/servers/siworld.h"

namespace {

using gmcamtest::CamMapTest;
using gmcamtest::HERO;
using gmcamtest::PLAYER;
using Words = std::vector<uint32_t>;

const AgentId FOE = 41;
const float X0 = 200, Y0 = 100;
const unsigned TEACHING_MISSION = 12;

struct Performed {
    unsigned kind;
    AgentId agent;
    bool single;
    bool operator==(const Performed&) const = default;
};

AgentId s_picked = 0;
unsigned s_kind = 2;
bool s_reportKey = false;
std::vector<Performed> s_performed;
std::vector<Words> s_called;
std::vector<UiMsgGameSelect> s_selects;
std::vector<UiMsgHint> s_hints;

const GmViewInputHooks HOOKS = {
    [](AgentId) { return s_kind; },
    [](unsigned kind, AgentId agent, bool single) { s_performed.push_back({kind, agent, single}); },
    [] { return s_reportKey; },
    [](unsigned type, AgentId agent) { s_called.push_back({type, agent}); },
    nullptr,
    nullptr,
    nullptr,
};

int ViewProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == UI_MSG_GAME_SELECT || hdr->msgId == UI_MSG_GAME_SELECT_PLAYER)
        s_selects.push_back(*(const UiMsgGameSelect*)p1);
    if (hdr->msgId == UI_MSG_HINT)
        s_hints.push_back(*(const UiMsgHint*)p1);
    if (hdr->msgId >= FRAME_MSG_EX && GmViewInputMessage(hdr->frameId, hdr->msgId, p1))
        return 0;
    return FrameDefProc(hdr, p1, p2);
}

// The mission table with one mission of the kind and flags.
void LoadMission(unsigned mission, uint32_t kind, uint32_t flags) {
    std::vector<uint8_t> chunk;
    const auto word = [&](uint32_t w) {
        for (unsigned i = 0; i < 4; ++i)
            chunk.push_back((uint8_t)(w >> 8 * i));
    };
    word(1);
    word(mission);
    for (unsigned i = 0; i < CONST_MISSION_WORDS; ++i)
        word(i == CONST_MISSION_WORD_KIND ? kind : i == CONST_MISSION_WORD_FLAGS ? flags : 0);
    ASSERT_TRUE(IConstMissionsLoad(chunk.data(), (unsigned)chunk.size()));
}

class Clicks : public CamMapTest {
protected:
    void SetUp() override {
        CamMapTest::SetUp();
        ASSERT_TRUE(m_channel.Ready());
        AddAgent(HERO, X0, Y0, 1, 0, 80, true);
        AddAgent(FOE, X0 + 200, Y0, -1, 0);
        AgentSetConnection(m_channel.Conn());
        IGmView() = {};
        m_view = FrameCreate(0, 0, 6, ViewProc, 0);
        IGmView().frame = m_view;
        GmViewInputCreate(m_view);
        FrameRegisterBroadcast(m_view, UI_MSG_HINT);
        GmViewInputSetHooks(&HOOKS);
        GmViewInputTestSetPick([](uint32_t, const float[2]) { return s_picked; });
        s_picked = 0;
        s_kind = 2;
        s_reportKey = false;
        s_performed.clear();
        s_called.clear();
        s_selects.clear();
        s_hints.clear();
        GmWalkShutdown();
        GmWalkSetPlayer(PLAYER);
        // Onto the hero from above and behind: the centre of the view is its ground.
        const float ground = gmcamtest::Ground(X0, Y0);
        GrTransformIdentity(GR_TRANSFORM_VIEW);
        GrTransformIdentity(GR_TRANSFORM_PROJECTION);
        GrTransformLookAt(GR_TRANSFORM_VIEW, {X0 - 400, Y0 - 400, ground - 400}, {X0, Y0, ground}, {0, 0, -1});
        GrTransformPerspectiveFov(GR_TRANSFORM_PROJECTION, 1.2f, 48000, 4.0f / 3, GR_PERSPECTIVE_VERTICAL);
        Sent();
    }
    void TearDown() override {
        GmWalkShutdown();
        GmViewInputSetHooks(nullptr);
        GmViewInputTestSetPick(nullptr);
        AgentSetConnection(nullptr);
        MissionCliSetObserver(false);
        IConstMissionsReset();
        IGmView() = {};
        CamMapTest::TearDown();
    }
    std::vector<Words> Sent() { return m_channel.Sent(standin::WorldClientDefs()); }
    // The left button pressed alone at the centre of the view.
    void Click(AgentId under, bool doubleClick = false) {
        s_picked = under;
        FrameMsgMouse m = {};
        m.button = 0;
        m.doubleClick = doubleClick ? 1 : 0;
        m.buttonState = 1;
        GmViewOnMouseButton(m_view, m);
    }

    CCharChannel m_channel;
    FrameId m_view = 0;
};

}  // namespace

// A click selects the agent under the cursor through the selection request
// (2, or 3 for a double click) and acts on it; an agent of another side is
// not reported to the server.
TEST_F(Clicks, AClickSelectsTheAgentAndActs) {
    Click(FOE);
    ASSERT_EQ(s_selects.size(), 1u);
    EXPECT_EQ(s_selects[0].selectFlags, 2u);
    EXPECT_EQ(s_selects[0].agent, FOE);
    EXPECT_EQ(AvSelectGetTarget(), FOE);
    EXPECT_EQ(s_performed, (std::vector<Performed>{{2, FOE, true}}));
    Click(FOE, true);
    EXPECT_EQ(s_selects.back().selectFlags, 3u);
    EXPECT_EQ(s_performed.back(), (Performed{2, FOE, false}));
    EXPECT_TRUE(Sent().empty()) << "not of the own side";
}

// With single clicks set not to act, a click selects only; a double click acts.
TEST_F(Clicks, WithSingleClicksIdleOnlyADoubleClickActs) {
    IGmView().flags |= GMVIEW_FLAG_SINGLE_CLICK_IDLE;
    Click(FOE);
    EXPECT_EQ(AvSelectGetTarget(), FOE);
    EXPECT_TRUE(s_performed.empty());
    Click(FOE, true);
    EXPECT_EQ(s_performed, (std::vector<Performed>{{2, FOE, false}}));
}

// The player's own agent is its player's: reported as the player (0x4a),
// and no action on itself. While observing every agent is of the own side:
// an agent without a player is reported as the agent (0x48), and an
// observer does not act.
TEST_F(Clicks, OwnSideSelectionsAreReported) {
    Click(HERO);
    EXPECT_EQ(AvSelectGetTarget(), HERO);
    EXPECT_EQ(Sent(), (std::vector<Words>{{CHAR_C_SELECT_PLAYER, PLAYER}}));
    EXPECT_TRUE(s_performed.empty());
    MissionCliSetObserver(true);
    Click(FOE);
    EXPECT_EQ(AvSelectGetTarget(), FOE);
    EXPECT_EQ(Sent(), (std::vector<Words>{{CHAR_C_SELECT_AGENT, FOE}}));
    EXPECT_TRUE(s_performed.empty());
}

// Of the own party, another player's agent is reported as its player (0x4a)
// and a henchman as the agent (0x48); before the party neither, and never
// an agent of no one's side.
TEST_F(Clicks, TheOwnPartysMembersAreReported) {
    const uint32_t ALLY = 12;
    const AgentId ALLY_AGENT = 42, HENCHMAN = 43;
    AddAgent(ALLY_AGENT, X0, Y0 + 200);
    AddAgent(HENCHMAN, X0, Y0 - 200);
    CharCliPlayerSetAgent(ALLY, ALLY_AGENT);
    Click(ALLY_AGENT);
    Click(HENCHMAN);
    EXPECT_TRUE(Sent().empty());
    const uint32_t players[] = {PLAYER, ALLY}, henchmen[] = {HENCHMAN};
    ASSERT_TRUE(PartyCliSetOwnParty({2, 0, 1, players, nullptr, henchmen}));
    Click(ALLY_AGENT);
    Click(HENCHMAN);
    Click(FOE);
    EXPECT_EQ(Sent(), (std::vector<Words>{{CHAR_C_SELECT_PLAYER, ALLY}, {CHAR_C_SELECT_AGENT, HENCHMAN}}));
    PartyCliClear();
    CharCliPlayerSetAgent(ALLY, 0);
}

// With the world actions the view installs: a double click on a live
// character goes to it (0x39); a single click while single clicks idle only
// selects.
TEST_F(Clicks, TheWorldActionsGoToACharacter) {
    GmViewInputSetHooks(GmCoreActionHooks());
    IGmView().flags |= GMVIEW_FLAG_SINGLE_CLICK_IDLE;
    EXPECT_EQ(GmCoreActionGetKind(FOE), 1u);
    Click(FOE);
    EXPECT_TRUE(Sent().empty());
    Click(FOE, true);
    EXPECT_EQ(Sent(), (std::vector<Words>{{CHAR_C_WORLD_ACTION_1, FOE}}));
}

// The requests that only select, the basic kinds and the suppression.
TEST_F(Clicks, SelectionRequestsByTheirFlags) {
    UiMsgGameSelect only = {UiMsgGameSelect::FLAG_NO_INTERACT, FOE};
    FrameBroadcast(UI_MSG_GAME_SELECT, &only, sizeof(only));
    EXPECT_EQ(AvSelectGetTarget(), FOE);
    EXPECT_TRUE(s_performed.empty());
    // A key's action (no click flags): kind 3 acts as 3, basic as 1; kinds 1
    // and 4 stay basic.
    s_kind = 3;
    GmViewSelect(FOE, false, 0);
    GmViewSelect(FOE, true, 0);
    s_kind = 4;
    GmViewSelect(FOE, true, 0);
    EXPECT_EQ(s_performed, (std::vector<Performed>{{3, FOE, false}, {1, FOE, false}, {4, FOE, false}}));
    // Suppressed, a click selects and neither acts nor reports.
    s_performed.clear();
    IGmView().flags |= GMVIEW_FLAG_SUPPRESS;
    MissionCliSetObserver(false);
    Click(HERO);
    Click(FOE, true);
    EXPECT_EQ(AvSelectGetTarget(), FOE);
    EXPECT_TRUE(s_performed.empty());
    EXPECT_TRUE(Sent().empty());
    // A player's request selects the player's agent.
    IGmView().flags &= ~GMVIEW_FLAG_SUPPRESS;
    UiMsgGameSelect player = {UiMsgGameSelect::FLAG_NO_INTERACT, PLAYER};
    FrameBroadcast(UI_MSG_GAME_SELECT_PLAYER, &player, sizeof(player));
    EXPECT_EQ(AvSelectGetTarget(), HERO);
    EXPECT_EQ(Sent(), (std::vector<Words>{{CHAR_C_SELECT_PLAYER, PLAYER}}));
}

// With the report key held a double click calls the target instead of acting.
TEST_F(Clicks, TheReportKeyCallsTheTarget) {
    s_reportKey = true;
    Click(FOE);
    EXPECT_EQ(s_performed, (std::vector<Performed>{{2, FOE, true}})) << "a single click acts";
    Click(FOE, true);
    EXPECT_EQ(s_called, (std::vector<Words>{{10, FOE}}));
    EXPECT_EQ(s_performed.size(), 1u);
}

// A click on nothing walks to the ground under it, unless the player turned
// that off or actions are suppressed.
TEST_F(Clicks, AClickOnNothingWalks) {
    Click(0);
    EXPECT_TRUE(s_selects.empty());
    std::vector<Words> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][0], CHAR_C_MOVE_TO_GROUND_POINT);
    GmViewOnMouseButton(m_view, {0, 0, 0, 0, 0, 0, 0});  // the release's state: nothing
    GmWalkLeftButtonUp();
    for (const uint32_t flag : {GMVIEW_FLAG_NO_GROUND_WALK, GMVIEW_FLAG_SUPPRESS}) {
        GmWalkShutdown();
        GmWalkSetPlayer(PLAYER);
        IGmView().flags = flag;
        Click(0);
        EXPECT_TRUE(Sent().empty()) << flag;
    }
}

// Five clicks without an action (kind 0) on a mission of kind 7 or 11 show
// the hint once, then counting starts again; the counter decays by the
// view's ticks elsewhere. Other missions and missions with the flag count nothing.
TEST_F(Clicks, ClickPressureShowsTheHintOnTeachingMissions) {
    s_kind = 0;
    struct Case {
        uint32_t kind, flags;
        unsigned hints;
    } cases[] = {{7, 0, 1}, {11, 0, 1}, {8, 0, 0}, {7, 0x40000, 0}};
    for (const Case& c : cases) {
        LoadMission(TEACHING_MISSION, c.kind, c.flags);
        MissionCliSetMission(TEACHING_MISSION);
        s_hints.clear();
        IGmView().clickPressure = 0;
        for (unsigned i = 0; i < 9; ++i)
            Click(FOE);
        ASSERT_EQ(s_hints.size(), c.hints) << c.kind << " " << c.flags;
        if (c.hints) {
            EXPECT_EQ(s_hints[0].hint, 0x10000000u);
            EXPECT_EQ(s_hints[0].text, 2243u);
            EXPECT_EQ(s_hints[0].milliseconds, 15000u);
            EXPECT_EQ(s_hints[0].kind, 18u);
            EXPECT_FLOAT_EQ(IGmView().clickPressure, 4.0f) << "counting again";
        }
    }
    // Hidden by the player, the hint stays away.
    LoadMission(TEACHING_MISSION, 7, 0);
    s_hints.clear();
    IGmView().clickPressure = 0;
    IGmView().hidden[95] = 1u << GMVIEW_SHOW_CUSTOMIZE;
    for (unsigned i = 0; i < 5; ++i)
        Click(FOE);
    EXPECT_TRUE(s_hints.empty());
}

// The middle and right buttons drag the camera; nothing is picked while the
// world map fills the screen or a cinematic runs.
TEST_F(Clicks, OtherButtonsDragTheCameraAndNothingClicksUnderTheWorldMap) {
    FrameMsgMouse right = {};
    right.button = 2;
    right.buttonState = 4;
    GmViewOnMouseButton(m_view, right);
    EXPECT_EQ(GmCamGetModeParam(CAM_MODE_DRAG), 1);
    GmCamSetMode(CAM_MODE_DRAG, 0);
    IGmView().flags |= GMVIEW_FLAG_WORLD_MAP_FULL;
    Click(FOE);
    GmViewOnMouseButton(m_view, right);
    EXPECT_EQ(GmCamGetModeParam(CAM_MODE_DRAG), 0);
    IGmView().flags = 0;
    AvCinematicBegin();
    Click(FOE);
    AvCinematicEnd();
    EXPECT_TRUE(s_selects.empty());
    EXPECT_EQ(AvSelectGetTarget(), 0u);
}

// Characters by their relation to the player: a single click on an ally,
// an animal, a minion or a spirit (1, 2, 4, 5) only selects it, on a foe (3)
// or a neutral (6) it acts; a double click acts on each.
TEST_F(Clicks, ASingleClickOnAFriendOnlySelectsIt) {
    const uint32_t CLASS = 0x2101;
    CharCliClassSet(CLASS, {0, 0, 1, 10});
    struct Case {
        AgentId agent;
        uint32_t team;
        unsigned relation;
        bool singleActs;
    } cases[] = {
        {50, 0x656E656D /* another team */, 3, true},
        {51, gmcamtest::TEAM, 4, false},
        {52, AGENT_TEAM_NONE, 6, true},
    };
    for (const Case& c : cases) {
        AgentState s = {};
        s.id = c.agent;
        s.point = {X0 + 100, Y0 + 100, 0, 0};
        s.direction[0] = 1;
        s.def = QM_AGENTDEF_CHAR;
        s.defObject = CLASS;
        s.teamToken = c.team;
        ASSERT_TRUE(AgentSync(s));
        AvCharCreate(c.agent, CLASS);
        ASSERT_EQ(AvCharGetAllegiance(c.agent), c.relation) << c.agent;
        s_performed.clear();
        Click(c.agent);
        EXPECT_EQ(AvSelectGetTarget(), c.agent);
        EXPECT_EQ(s_performed.size(), c.singleActs ? 1u : 0u) << c.relation;
        Click(c.agent, true);
        ASSERT_FALSE(s_performed.empty());
        EXPECT_EQ(s_performed.back(), (Performed{2, c.agent, false})) << c.relation;
    }
}
