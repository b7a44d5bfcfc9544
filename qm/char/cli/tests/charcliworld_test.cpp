// The way into a map through the message layer, from the stand-in game
// server's messages (tools/standin/servers/siworld.h) encoded by the
// client's receive table: the map's entry fills the mission client, agents
// arrive and move, the player gets its agent, which reports itself ready
// once; everything the server may get wrong on the way is dropped with a
// log line and the connection kept.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/char/cli/charcliworld.h"
#include "qm/char/cli/tests/charclichannel.h"
#include "qm/mission/cli/missioncli.h"
#include "tools/standin/servers/siredirect.h"
#include "tools/standin/servers/siselect.h"
#include "tools/standin/servers/sitexts.h"
#include "tools/standin/servers/siworld.h"

namespace {

using namespace standin;

const uint32_t CHAR = QM_AGENTDEF_CHAR, TEAM = 0x6E6F6E63;
const float NAN_F = std::numeric_limits<float>::quiet_NaN();
const float INF_F = std::numeric_limits<float>::infinity();

std::vector<std::string> g_calls;

const CharCliWorldHooks s_recorder = {
    [](unsigned mission, unsigned kind) { g_calls.push_back("enter " + std::to_string(mission) + " " + std::to_string(kind)); },
    [](AgentId a, uint32_t def, uint32_t object) {
        // Whose the agent is, as the views ask when they hear of it.
        const uint32_t player = CharCliAgentGetPlayer(a);
        g_calls.push_back("create " + std::to_string(a) + " " + std::to_string(def) + " " + std::to_string(object) +
                          (player ? " of " + std::to_string(player) : ""));
    },
    [](AgentId a) { g_calls.push_back("remove " + std::to_string(a)); },
    [](AgentId a) { g_calls.push_back("ready " + std::to_string(a)); },
    // The program leaves the map at once, as the recorder does.
    [](unsigned mission, unsigned kind) {
        g_calls.push_back("transfer " + std::to_string(mission) + " " + std::to_string(kind));
        CharCliWorldLeave();
    },
};

MsgBuilder Agent(uint32_t agent, float x, float y, float vx = 0, uint32_t object = WORLD_CLASS_FIGURE,
                 uint32_t player = 0) {
    return WorldAgent(agent, x, y, 0, vx, 0, 1, 0, CHAR, object, TEAM, player);
}

MsgBuilder Enter(uint32_t mission = WORLD_MISSION, uint32_t kind = WORLD_MAP_KIND, uint32_t language = 0,
                 uint32_t player = WORLD_PLAYER) {
    return WorldMapEnter(mission, kind, WORLD_DISTRICT, language, player);
}

class CharCliWorld : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_channel.Ready());
        const float rect[4] = {-3072, -3072, 3072, 3072};
        AgentSetWorldBounds(rect);
        CharCliSetWorldHooks(&s_recorder);
        g_calls.clear();
        m_log = LogQueueCreate(0);
    }
    void TearDown() override {
        CharCliWorldLeave();
        CharCliSetWorldHooks(nullptr);
        LogQueueDestroy(m_log);
    }
    void Send(const MsgBuilder& msg) { ASSERT_TRUE(m_channel.Send(msg)) << "the connection stays"; }
    std::vector<std::string> Take() {
        std::vector<std::string> calls;
        calls.swap(g_calls);
        return calls;
    }
    unsigned Dropped() {
        unsigned n = 0;
        int severity;
        while (const wchar_t* line = LogQueueGet(m_log, &severity))
            n += wcsstr(line, L"message dropped") != nullptr || wcsstr(line, L"refused") != nullptr;
        return n;
    }
    // Entered, with the player's agent at its place.
    void Entered() {
        Send(Enter());
        Send(Agent(WORLD_AGENT_PLAYER, WORLD_PLAYER_X, WORLD_PLAYER_Y, 0, WORLD_CLASS_PLAYER));
        Send(WorldPlayerAgent(WORLD_PLAYER, WORLD_AGENT_PLAYER));
        Take();
        Dropped();
    }

    CCharChannel m_channel;
    LogQueue* m_log = nullptr;
};

}  // namespace

TEST_F(CharCliWorld, TheMapIsEnteredItsAgentsArriveAndThePlayersAgentReportsItselfReadyOnce) {
    EXPECT_FALSE(CharCliWorldIsEntered());
    Send(Enter(WORLD_MISSION, MISSION_MAP_OUTPOST, 3));
    EXPECT_TRUE(CharCliWorldIsEntered());
    EXPECT_EQ(MissionCliGetMission(), WORLD_MISSION);
    EXPECT_EQ(MissionCliGetMap(), (unsigned)MISSION_MAP_OUTPOST);
    EXPECT_EQ(MissionCliGetDistrict(), WORLD_DISTRICT);
    EXPECT_EQ(MissionCliGetDistrictLanguage(), 3u);
    EXPECT_EQ(MissionCliGetPlayerId(), WORLD_PLAYER);

    Send(WorldClass(WORLD_CLASS_PLAYER, 0, 0x1234, 2, 20));
    EXPECT_EQ(CharCliClassGetData(WORLD_CLASS_PLAYER).appearance, 0x1234u);
    EXPECT_EQ(CharCliClassGetData(WORLD_CLASS_PLAYER).level, 20u);
    Send(Agent(WORLD_AGENT_PLAYER, 100, -200, 0, WORLD_CLASS_PLAYER));
    Send(Agent(WORLD_AGENT_WALKING, 300, -200, 50));
    // A move of an agent the world holds makes nothing new.
    Send(Agent(WORLD_AGENT_WALKING, 320, -200, -50));
    float x = 0, y = 0;
    ASSERT_TRUE(AgentGetPosition(&x, &y, WORLD_AGENT_WALKING));
    EXPECT_FLOAT_EQ(x, 320);
    float v[2] = {};
    ASSERT_TRUE(AgentGetVelocity(v, WORLD_AGENT_WALKING));
    EXPECT_FLOAT_EQ(v[0], -50);
    EXPECT_EQ(CharCliAgentGetControlled(), 0u);
    Send(WorldPlayerAgent(WORLD_PLAYER, WORLD_AGENT_PLAYER));
    EXPECT_EQ(CharCliAgentGetControlled(), WORLD_AGENT_PLAYER);
    Send(WorldAgentReady(WORLD_AGENT_PLAYER));
    EXPECT_TRUE(CharCliWorldIsAgentReady());
    Send(WorldAgentRemove(WORLD_AGENT_WALKING));
    EXPECT_FALSE(AgentIsValid(WORLD_AGENT_WALKING));
    EXPECT_EQ(Take(), (std::vector<std::string>{"enter 0 0", "create 1 1 12289", "create 3 1 12290", "ready 1",
                                                "remove 3"}));
    EXPECT_EQ(Dropped(), 0u);

    CharCliWorldLeave();
    EXPECT_FALSE(CharCliWorldIsEntered());
    EXPECT_FALSE(AgentIsValid(WORLD_AGENT_PLAYER));
    EXPECT_EQ(MissionCliGetMap(), (unsigned)MISSION_MAP_NONE);
    EXPECT_EQ(MissionCliGetPlayerId(), 0u);
    EXPECT_EQ(CharCliAgentGetControlled(), 0u);
    // The next entry starts afresh.
    Entered();
    Send(WorldAgentReady(WORLD_AGENT_PLAYER));
    EXPECT_EQ(Take(), std::vector<std::string>{"ready 1"});
}

// What the server may send wrong on entry: each is dropped with a log line,
// the state left as it was, the connection kept.
TEST_F(CharCliWorld, BadEntryMessagesAreDroppedWithALogLine) {
    struct Case {
        const char* what;
        std::vector<MsgBuilder> before;  // sent first, taken as they come
        MsgBuilder msg;
    } cases[] = {
        {"mission past the table", {}, Enter(MISSION_NONE)},
        {"mission far past the table", {}, Enter(0xFFFFFFFF)},
        {"map kind none", {}, Enter(WORLD_MISSION, MISSION_MAP_NONE)},
        {"map kind past the kinds", {}, Enter(WORLD_MISSION, 77)},
        {"district language past the languages", {}, Enter(WORLD_MISSION, 0, MISSION_LANGUAGES + 1)},
        {"player 0", {}, Enter(WORLD_MISSION, 0, 0, 0)},
        {"player at 0x1000000", {}, Enter(WORLD_MISSION, 0, 0, 0x1000000)},
        {"a second entry", {Enter()}, Enter(1)},
        {"an agent outside a map", {}, Agent(5, 0, 0)},
        {"agent 0", {Enter()}, Agent(0, 0, 0)},
        {"agent at 0x1000000", {Enter()}, Agent(0x1000000, 0, 0)},
        {"agent past 0x1000000", {Enter()}, Agent(0x1000001, 0, 0)},
        {"agent at the world's limit", {Enter()}, Agent(AGENT_ID_LIMIT, 0, 0)},
        {"a position of no number", {Enter()}, Agent(5, NAN_F, 0)},
        {"an endless position", {Enter()}, Agent(5, 0, -INF_F)},
        {"a speed of no number", {Enter()}, Agent(5, 0, 0, NAN_F)},
        {"an agent changing its class", {Enter(), Agent(5, 0, 0)}, Agent(5, 0, 0, 0, WORLD_CLASS_PLAYER)},
        {"an agent of a player at 0x1000000", {Enter()}, Agent(5, 0, 0, 0, WORLD_CLASS_FIGURE, 0x1000000)},
        {"an agent changing its player", {Enter(), Agent(5, 0, 0, 0, WORLD_CLASS_FIGURE, 8)},
         Agent(5, 0, 0, 0, WORLD_CLASS_FIGURE, 9)},
        {"an agent taking a player", {Enter(), Agent(5, 0, 0)}, Agent(5, 0, 0, 0, WORLD_CLASS_FIGURE, 8)},
        {"the player's agent unknown", {Enter()}, WorldPlayerAgent(WORLD_PLAYER, 9)},
        {"an agent of player 0", {Enter(), Agent(5, 0, 0)}, WorldPlayerAgent(0, 5)},
        {"a ready report of an unknown agent", {Enter()}, WorldAgentReady(9)},
        {"a ready report of an agent not the player's", {Enter(), Agent(5, 0, 0)}, WorldAgentReady(5)},
        {"the removal of an unknown agent", {Enter()}, WorldAgentRemove(9)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const MsgBuilder& msg : c.before)
            Send(msg);
        Take();
        EXPECT_EQ(Dropped(), 0u);
        const bool entered = CharCliWorldIsEntered();
        const unsigned mission = MissionCliGetMission(), player = MissionCliGetPlayerId();
        Send(c.msg);
        EXPECT_EQ(Dropped(), 1u);
        EXPECT_TRUE(Take().empty());
        EXPECT_EQ(CharCliWorldIsEntered(), entered);
        EXPECT_EQ(MissionCliGetMission(), mission);
        EXPECT_EQ(MissionCliGetPlayerId(), player);
        EXPECT_FALSE(CharCliWorldIsAgentReady());
        CharCliWorldLeave();
    }
}

// A transfer is taken only in the map, once its player's agent is ready:
// during the load, a second time (the map is left) or to a map the client
// does not know it is dropped with a log line, and the map stays entered
// where it was.
TEST_F(CharCliWorld, AMapTransferIsTakenOnlyFromAReadyMapToAKnownOne) {
    const MsgBuilder outpost = WorldMapTransfer(WORLD_MISSION, MISSION_MAP_OUTPOST, WORLD_DISTRICT, 0);
    struct Case {
        const char* what;
        bool ready;  // the player's agent reported itself before
        MsgBuilder msg;
    } cases[] = {
        {"while the map loads", false, outpost},
        {"mission past the table", true, WorldMapTransfer(MISSION_NONE, 0, WORLD_DISTRICT, 0)},
        {"mission far past the table", true, WorldMapTransfer(0xFFFFFFFF, 0, WORLD_DISTRICT, 0)},
        {"map kind none", true, WorldMapTransfer(WORLD_MISSION, MISSION_MAP_NONE, WORLD_DISTRICT, 0)},
        {"map kind past the kinds", true, WorldMapTransfer(WORLD_MISSION, 77, WORLD_DISTRICT, 0)},
        {"district language past the languages", true,
         WorldMapTransfer(WORLD_MISSION, 0, WORLD_DISTRICT, MISSION_LANGUAGES + 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Entered();
        if (c.ready)
            Send(WorldAgentReady(WORLD_AGENT_PLAYER));
        Take();
        Send(c.msg);
        EXPECT_EQ(Dropped(), 1u);
        EXPECT_TRUE(Take().empty());
        EXPECT_TRUE(CharCliWorldIsEntered());
        EXPECT_EQ(CharCliWorldIsAgentReady(), c.ready);
        EXPECT_TRUE(AgentIsValid(WORLD_AGENT_PLAYER));
        CharCliWorldLeave();
    }

    SCOPED_TRACE("outside a map, then taken once, the second dropped");
    Send(outpost);
    EXPECT_EQ(Dropped(), 1u);
    Entered();
    Send(WorldAgentReady(WORLD_AGENT_PLAYER));
    Take();
    Send(outpost);
    EXPECT_EQ(Take(), std::vector<std::string>{"transfer 0 0"});
    EXPECT_EQ(Dropped(), 0u);
    EXPECT_FALSE(CharCliWorldIsEntered());
    EXPECT_EQ(AgentGetCount(), 0u);
    Send(outpost);
    EXPECT_EQ(Dropped(), 1u);
    EXPECT_TRUE(Take().empty());
    // The next map's entry follows on the same connection.
    Entered();
    Send(WorldAgentReady(WORLD_AGENT_PLAYER));
    EXPECT_EQ(Take(), std::vector<std::string>{"ready 1"});
}

// A player's character names its player as it arrives: the player holds it
// before the views hear of it; saying it again, or saying nothing, changes
// nothing.
TEST_F(CharCliWorld, APlayersCharacterArrivesAsThatPlayers) {
    Send(Enter());
    Send(Agent(WORLD_AGENT_PLAYER, 100, -200, 0, WORLD_CLASS_PLAYER, WORLD_PLAYER));
    Send(Agent(4, 120, -200, 0, WORLD_CLASS_PLAYER, 8));
    Send(Agent(WORLD_AGENT_STANDING, 300, -200));
    Send(Agent(WORLD_AGENT_PLAYER, 110, -200, 0, WORLD_CLASS_PLAYER, WORLD_PLAYER));
    Send(Agent(4, 130, -200, 0, WORLD_CLASS_PLAYER));
    EXPECT_EQ(Take(), (std::vector<std::string>{"enter 0 0", "create 1 1 12289 of 7", "create 4 1 12289 of 8",
                                                "create 2 1 12290"}));
    EXPECT_EQ(Dropped(), 0u);
    EXPECT_EQ(CharCliAgentGetControlled(), WORLD_AGENT_PLAYER);
    EXPECT_EQ(CharCliAgentGetPlayer(4), 8u);
    EXPECT_EQ(CharCliAgentGetPlayer(WORLD_AGENT_STANDING), 0u);
}

TEST_F(CharCliWorld, ASecondReadyReportIsDropped) {
    Entered();
    Send(WorldAgentReady(WORLD_AGENT_PLAYER));
    EXPECT_EQ(Take(), std::vector<std::string>{"ready 1"});
    Send(WorldAgentReady(WORLD_AGENT_PLAYER));
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(Dropped(), 1u);
    EXPECT_TRUE(CharCliWorldIsAgentReady());
}

// The server names a character of no player's: the name is its own from
// then on. A name for an agent past the limit, or one that is not coded
// text, is refused and the connection stays.
TEST_F(CharCliWorld, TheServerNamesACharacter) {
    Entered();
    Send(Agent(WORLD_AGENT_STANDING, 300, -200));
    Send(WorldAgentName(WORLD_AGENT_STANDING, CodedLiteral(WORLD_FIGURE_NAME)));
    EXPECT_EQ(std::wstring(CharCliAgentGetName(WORLD_AGENT_STANDING)), CodedLiteral(WORLD_FIGURE_NAME));
    EXPECT_EQ(Dropped(), 0u);
    Send(WorldAgentName(AGENT_ID_LIMIT, CodedLiteral(L"Nobody")));
    Send(WorldAgentName(WORLD_AGENT_STANDING, std::wstring(1, (wchar_t)1)));
    EXPECT_EQ(Dropped(), 2u);
    EXPECT_EQ(std::wstring(CharCliAgentGetName(WORLD_AGENT_STANDING)), CodedLiteral(WORLD_FIGURE_NAME));
}

// The player's flags hold on the map they came on, and go with it.
TEST_F(CharCliWorld, ThePlayersFlagsHoldUntilTheMapIsLeft) {
    Send(MsgBuilder(CHAR_S_PLAYER_FLAGS).V(MISSION_PLAYER_FLAG_2));
    EXPECT_EQ(Dropped(), 1u) << "no map to hold them";
    EXPECT_FALSE(MissionCliIsFlag2());
    Entered();
    Send(MsgBuilder(CHAR_S_PLAYER_FLAGS).V(MISSION_PLAYER_FLAG_2 | MISSION_PLAYER_GAME_MASTER));
    EXPECT_TRUE(MissionCliIsFlag2());
    EXPECT_TRUE(MissionCliIsGameMaster());
    EXPECT_FALSE(MissionCliIsFlag1());
    CharCliWorldLeave();
    EXPECT_FALSE(MissionCliIsFlag2());
    EXPECT_FALSE(MissionCliIsGameMaster());
}
