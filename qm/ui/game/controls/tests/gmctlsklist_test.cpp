// The skill lists' memory of open groups per user, list kind and sort
// method, the attribute groups that follow the points, and the eight
// groupings with their orders over a table of generated skills.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "base/rtl/tests/logcapture.h"
#include "engine/frame/frame.h"
#include "engine/text/coded.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcli.h"
#include "qm/char/cli/charclibuild.h"
#include "qm/const/constchar.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/ui/game/controls/gmctlsklist.h"
#include "qm/ui/game/controls/gmctlsklistcontext.h"
// Last: it brings the system's headers, whose FrameRect would hide the frames'.
#include "qm/const/tests/consttest.h"

namespace {

const uint32_t PLAYER = 7;
// The agents cover the cases of a user: the character, two usable heroes, the agent at the index
// that means all heroes, and one that belongs to nobody here.
const AgentId CHARACTER = 100, HERO_A = 201, HERO_B = 202, HERO_ALL_AGENT = 203, STRANGER = 300;
const unsigned DECK = GM_CTL_SKILL_LIST_PREF_DECK, LEARN = 3, NONE_KIND = GM_CTL_SKILL_LIST_PREF_NONE;
const unsigned BY_ATTRIBUTE = SKILL_LIST_SORT_ATTRIBUTE, BY_COST = SKILL_LIST_SORT_COST;
const unsigned FIRE = 10, WATER = 11;

// The group state broadcasts in the order they came. It outlives a test, so SetUp has to empty it.
std::vector<SkillListGroupState> s_seen;

// Copies the broadcast's contents while the message is handled. The size is checked along with the
// id, so the cast reads no more than was sent.
int Catcher(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == UI_MSG_SKILL_LIST_GROUP_STATE && FrameGetBroadcastBytes() == sizeof(SkillListGroupState))
        s_seen.push_back(*(const SkillListGroupState*)p1);
    return FrameDefProc(hdr, p1, p2);
}

class SkillListContext : public testing::Test {
protected:
    void SetUp() override {
        FrameCoreStart(640, 480);
        const FrameId catcher = FrameCreate(0, 0, 1, Catcher, 0);
        // Registered before a test can change a group, so that the counts of broadcasts are
        // complete.
        FrameRegisterBroadcast(catcher, UI_MSG_SKILL_LIST_GROUP_STATE);
        MissionCliSetPlayerId(PLAYER);
        CharCliPlayerSetAgent(PLAYER, CHARACTER);
        // Each hero starts with its index, here 0, 5 and 38, followed by its agent. The index
        // decides the user number.
        const CharCliHero heroes[] = {{0, HERO_A, {}, INFINITY, INFINITY, 0},
                                      {5, HERO_B, {}, INFINITY, INFINITY, 0},
                                      {38, HERO_ALL_AGENT, {}, INFINITY, INFINITY, 0}};
        ASSERT_TRUE(CharCliHeroSetAll(3, heroes));
        s_seen.clear();
    }
    void TearDown() override {
        // These stores belong to the process and not to the fixture, so toggles, points, heroes
        // and players would otherwise carry over into the next test.
        SkillListContextReset();
        CharCliBuildReset();
        CharCliHeroSetAll(0, nullptr);
        CharCliPlayerClearAll();
        MissionCliSetPlayerId(0);
        FrameCoreStop();
    }
};

}  // namespace

// User 0 is the character and a hero is its index plus one, so index 0 gives 1 and index 5 gives
// 6. SKILL_LIST_USERS, one past the last user, is the answer for an agent that has none.
TEST_F(SkillListContext, UsersAreTheCharacterAndThePlayersHeroes) {
    EXPECT_EQ(SkillListContextGetUser(CHARACTER), 0u);
    EXPECT_EQ(SkillListContextGetUser(HERO_A), 1u);
    EXPECT_EQ(SkillListContextGetUser(HERO_B), 6u);
    EXPECT_EQ(SkillListContextGetUser(HERO_ALL_AGENT), SKILL_LIST_USERS) << "hero 38 means all heroes";
    EXPECT_EQ(SkillListContextGetUser(STRANGER), SKILL_LIST_USERS);
    EXPECT_EQ(SkillListContextGetUser(0), SKILL_LIST_USERS);
}

// The border lies between 50 and 51: in the deck kind sorted by attribute, groups 0 to 50 are
// closed by default, and 51 and above are not attributes and start open. Changing either the kind
// or the sort method makes the same low codes open.
TEST_F(SkillListContext, DefaultsClosedOnlyForAttributeGroupsOfTheDeckKind) {
    struct Case {
        unsigned prefType, sortMethod;
        uint32_t group;
        bool open;
    } cases[] = {
        {DECK, BY_ATTRIBUTE, 0, false},   {DECK, BY_ATTRIBUTE, 50, false}, {DECK, BY_ATTRIBUTE, 51, true},
        {DECK, BY_ATTRIBUTE, 60, true},   {DECK, BY_COST, 5, true},        {LEARN, BY_ATTRIBUTE, 5, true},
        {0, BY_ATTRIBUTE, 5, true},       {NONE_KIND, BY_ATTRIBUTE, 5, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SkillListContextGetState(CHARACTER, c.prefType, c.sortMethod, c.group), c.open)
            << c.prefType << " " << c.sortMethod << " " << c.group;
    // A list without a user shows its groups open.
    EXPECT_TRUE(SkillListContextGetState(0, DECK, BY_ATTRIBUTE, 5));
}

TEST_F(SkillListContext, AToggleStaysInItsKindSortMethodAndUser) {
    // The group is open by default, so the first toggle closes it and the broadcast carries open
    // as 0.
    SkillListContextToggleState(CHARACTER, DECK, BY_COST, 0x20005);
    ASSERT_EQ(s_seen.size(), 1u);
    EXPECT_EQ(s_seen[0].agent, CHARACTER);
    EXPECT_EQ(s_seen[0].prefType, DECK);
    EXPECT_EQ(s_seen[0].sortMethod, BY_COST);
    EXPECT_EQ(s_seen[0].groupCode, 0x20005u);
    EXPECT_EQ(s_seen[0].open, 0u);
    EXPECT_FALSE(SkillListContextGetState(CHARACTER, DECK, BY_COST, 0x20005));
    // Each of the next three checks changes one part of the key, kind, sort method or user, to
    // show that no part is left out when the state is stored.
    EXPECT_TRUE(SkillListContextGetState(CHARACTER, LEARN, BY_COST, 0x20005)) << "the learn page is its own";
    EXPECT_TRUE(SkillListContextGetState(CHARACTER, DECK, BY_ATTRIBUTE, 0x20005)) << "another sort method";
    EXPECT_TRUE(SkillListContextGetState(HERO_A, DECK, BY_COST, 0x20005)) << "another user";
    SkillListContextToggleState(CHARACTER, DECK, BY_COST, 0x20005);
    EXPECT_TRUE(SkillListContextGetState(CHARACTER, DECK, BY_COST, 0x20005));
    EXPECT_EQ(s_seen.size(), 2u);
    // A map change forgets the toggles.
    SkillListContextToggleState(HERO_A, DECK, BY_COST, 3);
    // The hero's group 3 was closed just before, so finding it open again shows that the reset
    // dropped the toggle and went back to the default.
    SkillListContextReset();
    EXPECT_TRUE(SkillListContextGetState(HERO_A, DECK, BY_COST, 3));
}

// Three calls fail for three reasons: agent 0, a kind without memory and an agent that is no user.
// A refusal logs once and broadcasts nothing, so listeners do not hear of a change that was not
// stored.
TEST_F(SkillListContext, AToggleWithoutAUserIsRefused) {
    CLogCapture log;
    SkillListContextToggleState(0, DECK, BY_COST, 1);
    SkillListContextToggleState(CHARACTER, NONE_KIND, BY_COST, 1);
    SkillListContextToggleState(STRANGER, DECK, BY_COST, 1);
    EXPECT_TRUE(s_seen.empty());
    EXPECT_EQ(log.Count(L"SkillList:"), 3u);
    EXPECT_TRUE(SkillListContextGetState(CHARACTER, NONE_KIND, BY_COST, 1));
}

TEST_F(SkillListContext, AttributeGroupsOpenWithTheFirstPointAndCloseWithTheLast) {
    ASSERT_TRUE(CharCliAttribSet(CHARACTER, FIRE, 3));
    ASSERT_TRUE(CharCliAttribSet(HERO_A, WATER, 2));
    // Load applies the rule to the points set above. Only the two groups that leave their closed
    // default are broadcast, hence the count of 2.
    SkillListContextLoad();
    EXPECT_TRUE(SkillListContextGetState(CHARACTER, DECK, BY_ATTRIBUTE, FIRE));
    EXPECT_FALSE(SkillListContextGetState(CHARACTER, DECK, BY_ATTRIBUTE, WATER));
    EXPECT_TRUE(SkillListContextGetState(HERO_A, DECK, BY_ATTRIBUTE, WATER));
    EXPECT_FALSE(SkillListContextGetState(HERO_A, DECK, BY_ATTRIBUTE, FIRE)) << "the hero's are its own";
    EXPECT_EQ(s_seen.size(), 2u);

    CharCliAttribSet(CHARACTER, FIRE, 0);
    // The notice names the agent and the attribute but not the value, so the points have to be set
    // before it is sent; the handler looks them up.
    SkillListContextOnMsg(CHARACTER, FIRE);
    EXPECT_FALSE(SkillListContextGetState(CHARACTER, DECK, BY_ATTRIBUTE, FIRE));
    EXPECT_TRUE(SkillListContextGetState(HERO_A, DECK, BY_ATTRIBUTE, WATER));
    // A second notice of the same value changes nothing.
    const size_t seen = s_seen.size();
    // Fire is already closed at 0 points, so the repeated notice must not broadcast again.
    SkillListContextOnMsg(CHARACTER, FIRE);
    EXPECT_EQ(s_seen.size(), seen);

    // After a map change the rule applies again to what the character has.
    CharCliAttribSet(CHARACTER, FIRE, 1);
    // Opens Water by hand although the character has no points in it. Reset followed by Load must
    // forget that and judge by points alone: Fire has 1 and opens, Water has none and closes.
    SkillListContextToggleState(CHARACTER, DECK, BY_ATTRIBUTE, WATER);
    SkillListContextReset();
    SkillListContextLoad();
    EXPECT_TRUE(SkillListContextGetState(CHARACTER, DECK, BY_ATTRIBUTE, FIRE));
    EXPECT_FALSE(SkillListContextGetState(CHARACTER, DECK, BY_ATTRIBUTE, WATER));
}

TEST_F(SkillListContext, NoticesOfStrangersAndOfTheAllHeroesIndexAreIgnored) {
    CharCliAttribSet(STRANGER, FIRE, 4);
    CharCliAttribSet(HERO_ALL_AGENT, FIRE, 4);
    SkillListContextOnMsg(STRANGER, FIRE);
    SkillListContextOnMsg(HERO_ALL_AGENT, FIRE);
    CLogCapture log;
    // CHAR_ATTRIBS is one past the last attribute. Unlike the notices of strangers it is logged,
    // and it too changes no group.
    SkillListContextOnMsg(CHARACTER, CHAR_ATTRIBS);
    EXPECT_TRUE(log.Saw(L"SkillList:"));
    EXPECT_TRUE(s_seen.empty());
}

// The member is a pair of agent and owning player. The hero's 5 points are read when the join
// arrives, and only if the owner is this player; a join without a member is logged and otherwise
// ignored.
TEST_F(SkillListContext, APartyMemberOfThisPlayerIsReadAgain) {
    CharCliAttribSet(HERO_B, FIRE, 5);
    const uint32_t other[] = {HERO_B, PLAYER + 1};
    SkillListContextOnPartyJoin({0, other});
    EXPECT_FALSE(SkillListContextGetState(HERO_B, DECK, BY_ATTRIBUTE, FIRE)) << "another player's member";
    const uint32_t mine[] = {HERO_B, PLAYER};
    SkillListContextOnPartyJoin({0, mine});
    EXPECT_TRUE(SkillListContextGetState(HERO_B, DECK, BY_ATTRIBUTE, FIRE));
    CLogCapture log;
    SkillListContextOnPartyJoin({0, nullptr});
    EXPECT_TRUE(log.Saw(L"without its member"));
}

// Three bad pairs of professions and two bad attributes make the five refusals. A secondary of 0
// is allowed and means none, so 3 with 0 passes where 3 with 3 does not.
TEST_F(SkillListContext, ProfessionsAndAttributesOfBadValuesAreRefused) {
    CLogCapture log;
    EXPECT_FALSE(CharCliBuildSetProfessions(CHARACTER, 3, 3)) << "equal primary and secondary";
    EXPECT_FALSE(CharCliBuildSetProfessions(CHARACTER, 11, 0));
    EXPECT_FALSE(CharCliBuildSetProfessions(CHARACTER, 1, 11));
    EXPECT_FALSE(CharCliAttribSet(CHARACTER, CHAR_ATTRIBS, 1));
    EXPECT_FALSE(CharCliAttribSet(0, 1, 1));
    EXPECT_EQ(log.Count(L"refused"), 5u);
    EXPECT_TRUE(CharCliBuildSetProfessions(CHARACTER, 3, 0));
    EXPECT_EQ(CharCliBuildGetProfessions(CHARACTER).primary, 3u);
}

TEST_F(SkillListContext, OwnedSkillsOfBadValuesAreRefusedWhole) {
    // Pairs of skill id and number of copies. A skill that is not in the list reads as 0 copies.
    const CharCliOwnedSkill good[] = {{5, 2}, {9, 1}};
    ASSERT_TRUE(CharCliSkillSetOwned(2, good));
    EXPECT_EQ(CharCliSkillGetOwnedCopies(5), 2u);
    EXPECT_EQ(CharCliSkillGetOwnedCopies(7), 0u);
    CLogCapture log;
    // Each list breaks one rule: skill 0, an id past the end, and no copies. The first has a good
    // entry before the bad one, so it would show a list that was taken in part.
    const CharCliOwnedSkill none[] = {{5, 2}, {0, 1}}, past[] = {{SKILLS, 1}}, empty[] = {{4, 0}};
    EXPECT_FALSE(CharCliSkillSetOwned(2, none));
    EXPECT_FALSE(CharCliSkillSetOwned(1, past));
    EXPECT_FALSE(CharCliSkillSetOwned(1, empty));
    // The array holds only two entries, so the count has to be refused before any entry is read.
    EXPECT_FALSE(CharCliSkillSetOwned(CHAR_OWNED_SKILLS_MAX + 1, good)) << "too many";
    EXPECT_EQ(log.Count(L"refused"), 4u);
    unsigned cursor = 0, count = 0;
    // The cursor starts at 0 and the enumeration moves it on until it returns zero. The count must
    // match the good list, which no refusal may have replaced.
    while (CharCliSkillEnumOwned(&cursor))
        ++count;
    EXPECT_EQ(count, 2u) << "the last good list stays";
}
