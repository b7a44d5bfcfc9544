// The members of the player's own party.
#include <gtest/gtest.h>

#include <vector>

#include "qm/party/cli/partycli.h"

TEST(PartyCli, TheOwnPartysMembers) {
    const uint32_t players[] = {4, 9}, heroes[] = {300}, henchmen[] = {301, 302};
    ASSERT_TRUE(PartyCliSetOwnParty({2, 1, 2, players, heroes, henchmen}));
    unsigned index = 99;
    EXPECT_TRUE(PartyCliFindPlayer(PARTY_OWN, 9, &index));
    EXPECT_EQ(index, 1u);
    EXPECT_FALSE(PartyCliFindPlayer(PARTY_OWN, 300, nullptr));  // an agent is no player id
    EXPECT_TRUE(PartyCliFindHero(PARTY_OWN, 300, nullptr));
    EXPECT_TRUE(PartyCliFindHenchman(PARTY_OWN, 302, &index));
    EXPECT_EQ(index, 1u);
    EXPECT_FALSE(PartyCliFindPlayer(3, 9, nullptr));  // another party is not known

    // Counts the party cannot hold are refused whole.
    const std::vector<uint32_t> many(PARTY_MEMBERS_MAX + 1, 5);
    EXPECT_FALSE(PartyCliSetOwnParty({(unsigned)many.size(), 0, 0, many.data(), nullptr, nullptr}));
    EXPECT_FALSE(PartyCliSetOwnParty({0, 2, 0, nullptr, nullptr, nullptr}));
    EXPECT_TRUE(PartyCliFindPlayer(PARTY_OWN, 4, nullptr));
    PartyCliClear();
    EXPECT_FALSE(PartyCliFindPlayer(PARTY_OWN, 4, nullptr));
}

// The list in order: players, heroes, henchmen; nothing past its end.
TEST(PartyCli, TheListsEntries) {
    const uint32_t players[] = {4, 9}, heroes[] = {300}, henchmen[] = {301};
    ASSERT_TRUE(PartyCliSetOwnParty({2, 1, 1, players, heroes, henchmen}));
    EXPECT_EQ(PartyCliGetEntryCount(PARTY_OWN), 4u);
    EXPECT_EQ(PartyCliGetEntryCount(3), 0u);
    std::vector<std::vector<uint32_t>> entries;
    PartyCliEntry entry;
    for (unsigned i = 0; PartyCliFindAgentParty(PARTY_OWN, i, &entry); ++i)
        entries.push_back({entry.state, entry.player, entry.agent});
    EXPECT_EQ(entries, (std::vector<std::vector<uint32_t>>{{0, 4, 0}, {0, 9, 0}, {1, 0, 300}, {1, 0, 301}}));
    EXPECT_FALSE(PartyCliFindAgentParty(3, 0, &entry));
    PartyCliClear();
    EXPECT_FALSE(PartyCliFindAgentParty(PARTY_OWN, 0, &entry));
}
