// The hero commander registry: slots by the lowest free one, places among
// the player's heroes renumbered as heroes leave, and the walk over the
// occupied slots; and the party utilities' keys and orders.
#include <gtest/gtest.h>

#include <vector>

#include "qm/char/cli/charcli.h"
#include "qm/char/cli/charclipet.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/ui/game/gmviewdlg.h"
#include "qm/param/param.h"
#include "qm/party/cli/partycli.h"
#include "qm/pref/pref.h"
#include "qm/ui/game/gmcontext.h"
#include "qm/ui/game/party/party.h"

namespace {

class PtHeroCommander : public testing::Test {
protected:
    void SetUp() override {
        ParamSetFlag(PARAM_FLAG_PREFRESETLOCAL, 1);  // the defaults: no panel remembered open
        PrefInit();
        GmContextCreate();
        MissionCliSetPlayerId(7);
    }
    void TearDown() override {
        CharCliPetClear();
        CharCliPlayerClearAll();
        PartyCliClear();
        GmContextDestroy();
        MissionCliSetPlayerId(0);
    }
    // The player's heroes (agent = 100 + hero id) and one of player 8's.
    static void Heroes(std::vector<uint32_t> ids) {
        std::vector<uint32_t> agents, owners;
        for (uint32_t id : ids) {
            agents.push_back(100 + id);
            owners.push_back(7);
        }
        ids.push_back(50);
        agents.push_back(150);
        owners.push_back(8);
        const uint32_t players[] = {7, 8};
        PartyCliParty party = {2, (unsigned)ids.size(), 0, players, agents.data(), nullptr};
        party.heroOwners = owners.data();
        party.heroIds = ids.data();
        ASSERT_TRUE(PartyCliSetOwnParty(party));
    }
};

}  // namespace

TEST_F(PtHeroCommander, TheLowestFreeSlotAndPlacesRenumbered) {
    Heroes({1, 2});
    ASSERT_TRUE(GmHeroCommanderAdd(1));
    ASSERT_TRUE(GmHeroCommanderAdd(2));
    EXPECT_EQ(GmHeroCommanderGet(2)->slot, 1u);
    EXPECT_EQ(GmHeroCommanderGet(2)->rosterIndex, 1);
    // The first leaves: the second keeps its slot and moves up.
    Heroes({2});
    GmHeroCommanderRemove(1);
    EXPECT_EQ(GmHeroCommanderGet(1), nullptr);
    EXPECT_EQ(GmHeroCommanderGet(2)->slot, 1u);
    EXPECT_EQ(GmHeroCommanderGet(2)->rosterIndex, 0);
    // A third takes slot 0 again.
    Heroes({2, 3});
    ASSERT_TRUE(GmHeroCommanderAdd(3));
    EXPECT_EQ(GmHeroCommanderGet(3)->slot, 0u);
    EXPECT_EQ(GmHeroCommanderGet(3)->rosterIndex, 1);
    // Player 8's hero, and one the party does not list, get none.
    EXPECT_EQ(GmHeroCommanderAdd(50), nullptr);
    EXPECT_EQ(GmHeroCommanderAdd(9), nullptr);
    GmHeroCommanderRemove(9);  // nothing to remove
    EXPECT_EQ(GmContextGet()->heroCommanders.Count(), 2u);
}

TEST_F(PtHeroCommander, SlotsAndTheirWalk) {
    Heroes({4, 5, 6});
    for (uint32_t id : {4u, 5u, 6u})
        ASSERT_TRUE(GmHeroCommanderAdd(id));
    Heroes({4, 6});
    GmHeroCommanderRemove(5);
    EXPECT_EQ(GmHeroCommanderGetSlot(1), nullptr) << "freed";
    EXPECT_EQ(GmHeroCommanderGetSlot(7), nullptr) << "past the slots";
    EXPECT_EQ(GmHeroCommanderGetSlot(2)->hero, 6u);
    std::vector<uint32_t> walked;
    unsigned index = 0;
    while (const GmHeroCommander* c = GmHeroCommanderEnum(&index))
        walked.push_back(c->hero);
    EXPECT_EQ(walked, (std::vector<uint32_t>{4, 6}));
    EXPECT_EQ(GmHeroCommanderEnum(&index), nullptr);
}

TEST_F(PtHeroCommander, ARebuildFollowsTheParty) {
    Heroes({1, 2, 3});
    for (uint32_t id : {1u, 2u, 3u})
        ASSERT_TRUE(GmHeroCommanderAdd(id));
    Heroes({3, 7});
    GmHeroCommanderRebuild();
    EXPECT_EQ(GmHeroCommanderGet(1), nullptr);
    EXPECT_EQ(GmHeroCommanderGet(2), nullptr);
    EXPECT_EQ(GmHeroCommanderGet(3)->rosterIndex, 0);
    EXPECT_EQ(GmHeroCommanderGet(3)->slot, 2u);
    EXPECT_EQ(GmHeroCommanderGet(7)->slot, 0u);
    EXPECT_EQ(GmHeroCommanderGet(7)->rosterIndex, 1);
}

TEST(PtUtil, HeroKeysSplitBack) {
    for (uint32_t p : {0u, 1u, 7u, 0x1234u, 0xFFFEu})
        for (uint32_t h : {0u, 12u, 0xFFFEu}) {
            uint32_t player = 99, hero = 99;
            PtUtilSplitHeroKey(PtUtilMakeHeroKey(p, h), &player, &hero);
            EXPECT_EQ(player, p);
            EXPECT_EQ(hero, h);
        }
    PtUtilSplitHeroKey(0x00070009, nullptr, nullptr);  // either out may be left out
}

TEST(PtUtil, SearchCategoriesInTheirOrder) {
    const unsigned order[] = {1, 2, 0, 4, 3};
    for (unsigned i = 0; i < 5; ++i) {
        EXPECT_EQ(PtUtilGetSearchCategory(i), order[i]);
        EXPECT_EQ(PtUtilGetSearchCategoryPosition(order[i]), (int)i);
    }
    for (unsigned i : {5u, 6u, 100u})
        EXPECT_EQ(PtUtilGetSearchCategory(i), 5u);
    EXPECT_EQ(PtUtilGetSearchCategoryPosition(5), -1);
    EXPECT_EQ(PtUtilGetSearchCategoryName(4), 57833u);
    EXPECT_EQ(PtUtilGetSearchCategoryName(9), 100298u);
}

TEST(PtUtil, TheMembershipNotificationsAndSizes) {
    unsigned members = 0;
    for (unsigned id = 0x10000110; id < 0x10000140; ++id)
        members += PtUtilIsMemberNotification(id);
    EXPECT_EQ(members, 8u);
    EXPECT_FALSE(PtUtilIsMemberNotification(PARTY_MSG_TEAM_AGENT_ADD));
    const uint32_t players[] = {7, 8}, heroes[] = {12}, henchmen[] = {5, 6};
    ASSERT_TRUE(PartyCliSetOwnParty({2, 1, 2, players, heroes, henchmen}));
    EXPECT_EQ(PtUtilGetPartySize(PARTY_OWN), 5u);
    EXPECT_EQ(PtUtilGetPartySizeWithoutHenchmen(PARTY_OWN), 3u);
    EXPECT_EQ(PtUtilGetPartySize(3), 0u);
    PartyCliClear();
    EXPECT_EQ(PtUtilPartyTint(0), 0u);
}

// A pet's panel follows its owner: the controlled character's pet has the
// player's dialog, a hero's pet the dialog of the hero's commander slot; the
// pet of another player's hero, of a hero without a slot, or no pet has none.
TEST_F(PtHeroCommander, APetsPanelFollowsItsOwner) {
    const AgentId player = 1;
    CharCliPlayerSetAgent(7, player);
    Heroes({1, 2});
    ASSERT_TRUE(GmHeroCommanderAdd(1));
    ASSERT_TRUE(GmHeroCommanderAdd(2));
    const uint32_t values[2] = {};
    const struct {
        AgentId pet, owner;
    } pets[] = {{15, player}, {16, 102}, {17, 150}, {18, 101}};
    for (const auto& p : pets)
        ASSERT_TRUE(CharCliPetArrived(p.pet, p.owner, 1, values, L""));
    EXPECT_EQ(PtPetCommanderDialog(15), (int)DLG_PET_COMMANDER_PLAYER);
    EXPECT_EQ(PtPetCommanderDialog(16), (int)DLG_PET_COMMANDER_HERO0 + 1);
    EXPECT_EQ(PtPetCommanderDialog(18), (int)DLG_PET_COMMANDER_HERO0);
    EXPECT_EQ(PtPetCommanderDialog(17), -1) << "player 8's hero's";
    EXPECT_EQ(PtPetCommanderDialog(102), -1) << "a hero is no pet";
    GmHeroCommanderRemove(1);
    EXPECT_EQ(PtPetCommanderDialog(18), -1) << "its hero has no slot";
}

// The pets count on from the player's own heroes (player 8's hero is not
// counted), in the order their records came; an agent that is no pet has 0.
TEST_F(PtHeroCommander, PetsAreNumberedOnFromThePlayersHeroes) {
    const AgentId player = 1;
    CharCliPlayerSetAgent(7, player);
    Heroes({1, 2, 3});
    const uint32_t values[2] = {};
    const struct {
        AgentId pet, owner;
        uint32_t number;
    } pets[] = {{15, player, 4}, {16, 102, 5}, {17, 150, 6}};
    for (const auto& p : pets)
        ASSERT_TRUE(CharCliPetArrived(p.pet, p.owner, 1, values, L""));
    for (const auto& p : pets)
        EXPECT_EQ(PtUtilPetNumber(p.pet), p.number) << "pet " << p.pet;
    EXPECT_EQ(PtUtilPetNumber(101), 0u) << "a hero is no pet";
    EXPECT_EQ(PtUtilPetNumber(0), 0u);
    Heroes({1});
    EXPECT_EQ(PtUtilPetNumber(15), 2u) << "two heroes fewer";
}
