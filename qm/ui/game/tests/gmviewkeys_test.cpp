// The game view's key commands on the generated map with agent views: the
// selection keys by their filters and the shift that turns them round, the
// party's slots and cycle as selection requests, the keys held while down,
// the order in which a key is offered (nothing during a cinematic, only the
// world map's key while the world map fills the screen), the game master's
// keys and the chat lines they send, the drags the view accepts and the
// rule of a single item's drop after a trade.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rtl/tests/logcapture.h"
#include "base/rtl/time.h"
#include "qm/char/cli/charcli.h"
#include "qm/item/cli/itemcli.h"
#include "qm/party/cli/partycli.h"
#include "qm/ui/game/gmcam.h"
#include "qm/ui/game/gmviewinput.h"
#include "qm/ui/game/gmviewint.h"
#include "qm/ui/game/tests/gmcamtest.h"

namespace {

using gmcamtest::CamMapTest;
using gmcamtest::HERO;
using gmcamtest::PLAYER;

const AgentId NEAR_FOE = 41, FAR_FOE = 42, MATE = 43;
const uint32_t MATE_PLAYER = 12;
const float X0 = 200, Y0 = 100;
const unsigned SHIFT = 0x4, CTRL_SHIFT = 0x6;

bool s_gameMaster = false;
std::vector<std::wstring> s_chat;
std::vector<std::string> s_requests;

const GmViewInputHooks HOOKS = {
    nullptr, nullptr, nullptr, nullptr, [] { return s_gameMaster; }, nullptr,
    [](const wchar_t line[]) { s_chat.push_back(line); },
};

int ViewProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == UI_MSG_GAME_SELECT || hdr->msgId == UI_MSG_GAME_SELECT_PLAYER) {
        const UiMsgGameSelect& m = *(const UiMsgGameSelect*)p1;
        s_requests.push_back((hdr->msgId == UI_MSG_GAME_SELECT ? "agent " : "player ") + std::to_string(m.agent) +
                             " flags " + std::to_string(m.selectFlags));
    }
    if (GmViewInputMessage(hdr->frameId, hdr->msgId, p1))
        return 0;
    return FrameDefProc(hdr, p1, p2);
}

// A view of the type standing on the ground.
void AddView(AgentId id, float x, float y, uint32_t type) {
    AgentState s = {};
    s.id = id;
    s.point = {x, y, 0, 0};
    s.direction[0] = 1;
    s.def = QM_AGENTDEF_CHAR;
    s.teamToken = gmcamtest::TEAM;
    ASSERT_TRUE(AgentSync(s));
    AgentView* view = new AgentView(id, type);
    ASSERT_TRUE(ManagerAdd(view));
    view->m_position.z = view->QueryGround({x, y, 0, 0}, nullptr);
    view->m_height = 80;
}

class Keys : public CamMapTest {
protected:
    void SetUp() override {
        CamMapTest::SetUp();
        // The player's own agent is a gadget here, so that the foes' filters
        // pass over it and the items' filter finds it.
        AddView(HERO, X0, Y0, AV_TYPE_GADGET);
        CharCliPlayerSetAgent(PLAYER, HERO);
        AvSetFocusAgent(HERO);
        AddView(NEAR_FOE, X0 + 200, Y0, AV_TYPE_CHAR);
        AddView(FAR_FOE, X0 + 500, Y0, AV_TYPE_CHAR);
        AddView(MATE, X0, Y0 + 300, AV_TYPE_GADGET);
        CharCliPlayerSetAgent(MATE_PLAYER, MATE);
        IGmView() = {};
        m_view = FrameCreate(0, 0, 6, ViewProc, 0);
        IGmView().frame = m_view;
        GmViewInputCreate(m_view);
        GmViewInputSetHooks(&HOOKS);
        s_gameMaster = false;
        s_chat.clear();
        s_requests.clear();
    }
    void TearDown() override {
        GmViewInputSetHooks(nullptr);
        PartyCliClear();
        ItemCliClear();
        MissionCliSetMap(MISSION_MAP_OUTPOST);
        IGmView() = {};
        CamMapTest::TearDown();
    }
    bool Down(unsigned key, unsigned modifiers = 0) {
        return GmViewOnKeyDown(m_view, {key, 0, modifiers});
    }
    void Up(unsigned key) { GmViewOnKeyUp(m_view, {key, 0, 0}); }
    FrameId m_view = 0;
};

}  // namespace

// The foes' keys take the foes' filter (0x2000001 off game maps, 0x2008 on
// one), the items' keys 0x1000600; shift turns next and previous round; 227
// clears the target, 302 clears the selection.
TEST_F(Keys, SelectionKeysByTheirFilters) {
    struct Case {
        unsigned key, modifiers;
        AgentId target;
    } cases[] = {
        {147, 0, NEAR_FOE},    {149, 0, FAR_FOE},  {149, 0, NEAR_FOE}, {149, SHIFT, FAR_FOE},
        {158, SHIFT, NEAR_FOE}, {158, 0, FAR_FOE}, {227, 0, 0},        {195, 0, HERO},
        {147, 0, NEAR_FOE},    {302, 0, 0},        {160, 0, HERO},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Down(c.key, c.modifiers)) << c.key;
        EXPECT_EQ(AvSelectGetTarget(), c.target) << c.key << " " << c.modifiers;
    }
    MissionCliSetMap(MISSION_MAP_GAME);
    AvSelectSetTarget(0);
    Down(147);
    EXPECT_EQ(AvSelectGetTarget(), NEAR_FOE);
    // 300: the next foe from a foe.
    Down(300);
    EXPECT_EQ(AvSelectGetTarget(), FAR_FOE);
    EXPECT_FALSE(Down(139 - 1 + 2000)) << "not a command";
}

// Party slots and the cycle go out as requests that only select: a player
// by its player id, a hero by its agent; slots past the list do nothing.
TEST_F(Keys, PartyKeysRequestSelections) {
    const uint32_t players[] = {PLAYER, MATE_PLAYER}, heroes[] = {NEAR_FOE};
    ASSERT_TRUE(PartyCliSetOwnParty({2, 1, 0, players, heroes, nullptr}));
    Down(150);
    Down(151);
    Down(152);
    Down(153);
    Down(159);
    EXPECT_EQ(s_requests, (std::vector<std::string>{"player 9 flags 4", "player 12 flags 4", "agent 41 flags 4",
                                                    "agent 40 flags 4"}))
        << "slot 3 is past the list; 159 names entry 0's agent";
    EXPECT_EQ(AvSelectGetTarget(), HERO);
    // From the selection (the hero's entry) forward and back, wrapping.
    s_requests.clear();
    Down(202);
    Down(202);
    Down(202);
    Down(203, SHIFT);
    Down(203);
    EXPECT_EQ(s_requests, (std::vector<std::string>{"player 12 flags 4", "agent 41 flags 4", "player 9 flags 4",
                                                    "player 12 flags 4", "player 9 flags 4"}));
}

// Held keys set their flags while down and give the preference back on release.
TEST_F(Keys, HeldKeys) {
    Down(208);
    EXPECT_TRUE(GmViewGetFlags() & GMVIEW_FLAG_SUPPRESS);
    Up(208);
    EXPECT_FALSE(GmViewGetFlags() & GMVIEW_FLAG_SUPPRESS);
    Down(137);
    EXPECT_TRUE(GmViewGetFlags() & GMVIEW_FLAG_HIGHLIGHT_A);
    Down(304);
    EXPECT_TRUE(GmViewGetFlags() & GMVIEW_FLAG_HIGHLIGHT_B);
    Up(304);
    EXPECT_FALSE(GmViewGetFlags() & (GMVIEW_FLAG_HIGHLIGHT_A | GMVIEW_FLAG_HIGHLIGHT_B));
    Down(176);
    EXPECT_TRUE(GmCamIsUserHold());
    Up(176);
    EXPECT_FALSE(GmCamIsUserHold());
}

// Nothing during a cinematic; while the world map fills the screen nothing
// but its own key.
TEST_F(Keys, CinematicAndWorldMap) {
    AvCinematicBegin();
    Down(147);
    AvCinematicEnd();
    EXPECT_EQ(AvSelectGetTarget(), 0u);
    IGmView().flags |= GMVIEW_FLAG_WORLD_MAP_FULL;
    CLogCapture log;
    Down(147);
    EXPECT_EQ(AvSelectGetTarget(), 0u);
    EXPECT_TRUE(Down(140));
    EXPECT_TRUE(log.Saw(L"GmView: world view opening")) << "its own key toggles the world view";
}

// The game master's keys with Ctrl and Shift only; their chat lines, and
// the examine line of every selection while examining, with the whole id.
TEST_F(Keys, GameMasterKeysAndChatLines) {
    Down(41, CTRL_SHIFT);
    EXPECT_TRUE(s_chat.empty()) << "not a game master";
    s_gameMaster = true;
    Down(41, SHIFT);
    Down(41, CTRL_SHIFT);
    Down(90, CTRL_SHIFT);
    EXPECT_EQ(s_chat, (std::vector<std::wstring>{L"/.write", L"/.hotkey 1 4"}));
    s_chat.clear();
    IGmView().flags |= GMVIEW_FLAG_EXAMINE;
    const AgentId distant = 123456;
    AddView(distant, X0 - 300, Y0, AV_TYPE_CHAR);
    UiMsgGameSelect select = {UiMsgGameSelect::FLAG_NO_INTERACT, distant};
    FrameBroadcast(UI_MSG_GAME_SELECT, &select, sizeof(select));
    EXPECT_EQ(s_chat, (std::vector<std::wstring>{L"/.examine 123456"}));
    // The free camera toggles.
    Down(70, CTRL_SHIFT);
    EXPECT_TRUE(GmCamGetModeFlag(CAM_MODE_FREE));
    Down(70, CTRL_SHIFT);
    EXPECT_FALSE(GmCamGetModeFlag(CAM_MODE_FREE));
}

// What the view accepts of each drag kind, on a game map and off it.
TEST_F(Keys, DragsOverTheWorld) {
    ItemCliSetItem(5, {});
    ItemCliData noDrop = {};
    noDrop.flags = 0x100;
    ItemCliSetItem(6, noDrop);
    const uint32_t record8[] = {0, 0, 8}, record1[] = {0, 0, 1};
    struct Case {
        unsigned map, kind;
        uintptr_t value;
        int effect;
    } cases[] = {
        {MISSION_MAP_GAME, 0, 0, 1},     {MISSION_MAP_GAME, 3, 10, 5},    {MISSION_MAP_OUTPOST, 3, 10, 0},
        {MISSION_MAP_GAME, 5, 5, 5},     {MISSION_MAP_GAME, 5, 6, 0},     {MISSION_MAP_OUTPOST, 5, 5, 0},
        {MISSION_MAP_GAME, 7, 0, 5},     {MISSION_MAP_GAME, 9, 0, 9},     {MISSION_MAP_GAME, 10, 0, 10},
        {MISSION_MAP_OUTPOST, 8, (uintptr_t)record1, 5}, {MISSION_MAP_OUTPOST, 8, (uintptr_t)record8, -1},
        {MISSION_MAP_GAME, 8, (uintptr_t)record1, -1},   {MISSION_MAP_GAME, 15, 0, 0}, {MISSION_MAP_GAME, 99, 0, -1},
    };
    for (const Case& c : cases) {
        MissionCliSetMap(c.map);
        int effect = -1;
        FrameMsgDrag m = {0.5f, 0.25f, c.kind, (void*)c.value, {}, 0, 0};
        m.accepted.word = &effect;
        EXPECT_TRUE(GmViewInputMessage(m_view, FRAME_MSG_DRAG_OVER, &m));
        EXPECT_EQ(effect, c.effect) << c.map << " " << c.kind;
    }
    EXPECT_EQ(IGmView().cursor[0], 0.5f) << "a drag onto an agent moves the cursor";
    EXPECT_TRUE(GmViewGetFlags() & GMVIEW_FLAG_DRAG_HOVER);
}

// A single item dropped within a minute of trading is confirmed first; later
// it drops at once; a stack is split first.
TEST_F(Keys, AnItemDroppedAfterATrade) {
    ItemCliSetItem(5, {});
    IGmView().tradeTime = TimeGetMs() - 1000;
    EXPECT_EQ(GmViewDropItem(m_view, 5, 1), GMVIEW_DROP_CONFIRM_TRADED);
    IGmView().tradeTime = TimeGetMs() - 60001;
    EXPECT_EQ(GmViewDropItem(m_view, 5, 1), GMVIEW_DROP_AT_ONCE);
    EXPECT_EQ(GmViewDropItem(m_view, 5, 3), GMVIEW_DROP_SPLIT);
    EXPECT_EQ(GmViewDropItem(m_view, 77, 1), GMVIEW_DROP_NONE);
}
