// The characters of the map: class records, each agent's record with its
// name, appearance and equipment, the relation rule and the title tiers.
#include <gtest/gtest.h>

#include <string>

#include "engine/agent/agent.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcli.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/mission/cli/missioncli.h"

namespace {

const uint32_t TEAM_A = 0x74656D61, TEAM_B = 0x74656D62;

// Makes the agent or, if the id is already in the world, updates it; Relations uses the latter to
// take the player's team away. A failed ASSERT_TRUE leaves only this helper, and the calling test
// goes on.
void Agent(AgentId id, uint32_t team, uint32_t classId) {
    AgentState s = {};
    s.id = id;
    s.def = QM_AGENTDEF_CHAR;
    s.defObject = classId;
    s.teamToken = team;
    ASSERT_TRUE(AgentSync(s));
}

class CharCliAgents : public testing::Test {
protected:
    // The stores are shared by the whole process, so records, players, agents and the player id
    // left here would reach the next test.
    void TearDown() override {
        CharCliAgentClearAll();
        CharCliPlayerClearAll();
        AgentDestroyAll(0);
        MissionCliSetPlayerId(0);
    }
};

}  // namespace

TEST_F(CharCliAgents, ClassesTheServerHasNotNamedAreEmpty) {
    // An unknown class yields an empty record instead of null: no flags and level 255, which
    // callers can read as not known.
    const CharCliClass& none = CharCliClassGetData(77);
    EXPECT_EQ(none.flags, 0u);
    EXPECT_EQ(none.level, 255u);
    CharCliClassSet(77, {CHAR_CLASS_HERO, 0x1234, 4, 20});
    CharCliClassSet(77, {CHAR_CLASS_HENCHMAN, 0x1234, 4, 21});  // a second word replaces the first
    EXPECT_EQ(CharCliClassGetData(77).flags, CHAR_CLASS_HENCHMAN);
    EXPECT_EQ(CharCliClassGetData(77).level, 21u);
    // The agent's defObject is its class id, which is how agent 5 finds class 77 and its
    // appearance 0x1234.
    Agent(5, TEAM_A, 77);
    EXPECT_EQ(CharCliAgentGetClassData(5).appearance, 0x1234u);
    EXPECT_EQ(CharCliAgentGetClassData(6).level, 255u);  // no such agent
}

TEST_F(CharCliAgents, RecordsOfAgents) {
    CharCliAgentRecord record = {};
    record.name = TextEncodeLiteral(L"Brannoc");
    record.hasAppearance = true;
    record.appearance.appearance = 0xabcd;
    record.equipModel[4] = 0x00020003;
    record.equipColor[4] = 9;
    record.props[1] = 3456;
    record.ownList = true;
    // Agent 12 is not in the agent world: these records are kept apart from it, so one can be
    // stored without an AgentSync.
    ASSERT_TRUE(CharCliAgentSet(12, record));
    EXPECT_EQ(std::wstring(CharCliAgentGetName(12)), std::wstring(TextEncodeLiteral(L"Brannoc")));
    ASSERT_TRUE(CharCliAgentGetAppearance(12));
    EXPECT_EQ(CharCliAgentGetAppearance(12)->appearance, 0xabcdu);
    EXPECT_EQ(CharCliAgentGetEquipModel(12, 4), 0x00020003u);
    EXPECT_EQ(CharCliAgentGetEquipColor(12, 4), 9u);
    // A slot past the end reads as 0, the same as an empty slot.
    EXPECT_EQ(CharCliAgentGetEquipModel(12, CHAR_EQUIP_SLOTS), 0u);
    EXPECT_EQ(CharCliAgentGetProp(12, 1), 3456u);
    EXPECT_EQ(CharCliAgentGetProp(12, 2), 0u);
    EXPECT_TRUE(CharCliIsInOwnList(12));
    EXPECT_FALSE(CharCliIsInOwnList(13));
    EXPECT_FALSE(CharCliAgentGetAppearance(13));
    CharCliAgentForget(12);
    EXPECT_FALSE(CharCliIsInOwnList(12));

    // A player's agent without a name of its own has its player's.
    CharCliPlayerSetName(3, L"Aria");
    CharCliPlayerSetAgent(3, 14);
    EXPECT_EQ(CharCliAgentGetPlayer(14), 3u);
    EXPECT_EQ(std::wstring(CharCliAgentGetName(14)), std::wstring(TextEncodeLiteral(L"Aria")));
    // An agent with neither a record nor a player gets the coded empty text and not null, so the
    // result can be used as a string.
    EXPECT_EQ(std::wstring(CharCliAgentGetName(15)), std::wstring(TextEncodeLiteral(L"")));
    MissionCliSetPlayerId(3);
    // The controlled name comes by way of the mission client's player id, here 3, and is the plain
    // name, not the coded text CharCliAgentGetName returns.
    EXPECT_STREQ(CharCliControlledGetName(), L"Aria");

    // What the store cannot hold is refused whole.
    const wchar_t notCoded[] = {0x0001, 0};
    record.name = notCoded;
    EXPECT_FALSE(CharCliAgentSet(16, record));
    // The refused record still had hasAppearance set, so a null here shows that no part of it was
    // stored.
    EXPECT_FALSE(CharCliAgentGetAppearance(16));
    record.name = nullptr;
    // Agent ids run from 1 to AGENT_ID_LIMIT - 1; these are the two values just outside.
    EXPECT_FALSE(CharCliAgentSet(0, record));
    EXPECT_FALSE(CharCliAgentSet(AGENT_ID_LIMIT, record));
}

// The relation by team tokens and class flags, the player's team being its
// agent's.
TEST_F(CharCliAgents, Relations) {
    // Class 1 has no flags, so the relation of its agents rests on their team and on whether a
    // player holds them.
    CharCliClassSet(1, {0, 0, 0, 1});
    CharCliClassSet(2, {CHAR_CLASS_HERO, 0, 0, 1});
    CharCliClassSet(3, {CHAR_CLASS_HENCHMAN, 0, 0, 1});
    CharCliClassSet(4, {CHAR_CLASS_SPECIAL_IDLES, 0, 0, 1});
    CharCliClassSet(5, {CHAR_CLASS_MINION_SPIRIT, 0, 0, 1});
    // Player 9 is this client's own and agent 100 is its agent, whose team every case is measured
    // against. Player 10 exists only to make agent 101 a player's.
    MissionCliSetPlayerId(9);
    CharCliPlayerSetAgent(9, 100);
    CharCliPlayerSetAgent(10, 101);
    Agent(100, TEAM_A, 1);
    struct Case {
        AgentId agent;
        uint32_t team, classId;
        unsigned relation;
    } cases[] = {
        {101, TEAM_A, 1, CHAR_RELATION_ALLY},  // a player of the team
        {102, TEAM_A, 2, CHAR_RELATION_ALLY},
        {103, TEAM_A, 3, CHAR_RELATION_ALLY},
        {104, TEAM_A, 4, CHAR_RELATION_NEUTRAL},
        {105, TEAM_A, 5, CHAR_RELATION_SPIRIT},
        {106, TEAM_A, 1, CHAR_RELATION_MINION},
        {107, TEAM_B, 2, CHAR_RELATION_HOSTILE},
        {108, CHAR_TEAM_ANIMALS, 1, CHAR_RELATION_ANIMAL},
        {109, AGENT_TEAM_NONE, 2, CHAR_RELATION_NEUTRAL},
    };
    // Agents 101 and 106 share team and class, yet the first is an ally because player 10 holds it
    // and the second a minion because nobody does. Agent 107 shows that the hero flag counts only
    // within the team: in another team it is hostile.
    for (const Case& c : cases) {
        Agent(c.agent, c.team, c.classId);
        EXPECT_EQ(CharCliAgentGetRelation(c.agent), c.relation) << c.agent;
    }
    // Without a team of its own the player shares none.
    Agent(100, AGENT_TEAM_NONE, 1);
    // Both agents now carry the same token, AGENT_TEAM_NONE, and class 1. If equal tokens alone
    // made a team, 110 would come out as a minion, as 106 did.
    Agent(110, AGENT_TEAM_NONE, 1);
    EXPECT_EQ(CharCliAgentGetRelation(110), (unsigned)CHAR_RELATION_NEUTRAL);
}

TEST_F(CharCliAgents, TitleTiersAndPlayerRecords) {
    EXPECT_EQ(CharCliTitleTierGetName(4, 0, 1), nullptr);
    // The second argument selects one of separate names for a tier: setting it for 1 leaves the
    // name for 0 null.
    CharCliTitleTierSetName(4, 1, 3001);
    EXPECT_EQ(CharCliTitleTierGetName(4, 0, 1), nullptr);
    EXPECT_EQ(std::wstring(CharCliTitleTierGetName(4, 1, 1)), std::wstring(TextEncodeId(3001)));
    EXPECT_EQ(CharCliTitleTierGetName(CHAR_TITLE_TIERS, 1, 1), nullptr);
    CharCliTitleTierSetName(CHAR_TITLE_TIERS, 0, 5);  // refused, nothing else
    CharCliPlayerRecord record = {};
    record.words[CHAR_PLAYER_WORD_TITLE_TIER] = 4;
    CharCliPlayerSetRecord(2, record);
    EXPECT_EQ(CharCliPlayerGetValue48(2), 4u);
    // A player without a record reads as one whose words are zero, so the reference can be used
    // without a test for null.
    EXPECT_EQ(CharCliPlayerGetRecord(3).words[CHAR_PLAYER_WORD_TITLE_TIER], 0u);
}

// Players come by the server's ids: past the most held, a new one is not
// kept, while those held still change.
TEST_F(CharCliAgents, PlayersPastTheMostAreNotKept) {
    // The store must start empty, so that the loop fills it to exactly CHAR_PLAYERS_MAX and the
    // next id is the first without room.
    CharCliPlayerClearAll();
    for (uint32_t id = 1; id <= CHAR_PLAYERS_MAX; ++id)
        CharCliPlayerSetAgent(id, 5);
    CharCliPlayerSetAgent(CHAR_PLAYERS_MAX + 1, 6);
    // The limit holds whichever setter names the new player first, the agent's or the name's.
    CharCliPlayerSetName(CHAR_PLAYERS_MAX + 2, L"Nobody");
    EXPECT_EQ(CharCliPlayerGetAgent(CHAR_PLAYERS_MAX + 1), 0u);
    EXPECT_EQ(CharCliPlayerGetName(CHAR_PLAYERS_MAX + 2), nullptr);
    CharCliPlayerSetAgent(7, 8);
    EXPECT_EQ(CharCliPlayerGetAgent(7), 8u);
    CharCliPlayerClearAll();
}
