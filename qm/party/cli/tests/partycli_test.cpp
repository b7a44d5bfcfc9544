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

// The game server's message: each kind's count and its room of ids; a count
// past the room drops the message and keeps the party.
TEST(PartyCli, TheOwnPartyFromTheServersMessage) {
    uint32_t fields[PARTY_SENT_FIELDS] = {};
    fields[0] = 2, fields[1] = 7, fields[2] = 8;                        // players 7 and 8
    fields[1 + PARTY_SENT_MAX] = 0;                                     // no heroes
    fields[2 * (1 + PARTY_SENT_MAX)] = 1, fields[2 * (1 + PARTY_SENT_MAX) + 1] = 5;  // henchman agent 5
    ASSERT_TRUE(PartyCliOnOwnParty(fields));
    EXPECT_TRUE(PartyCliFindPlayer(PARTY_OWN, 8, nullptr));
    EXPECT_TRUE(PartyCliFindHenchman(PARTY_OWN, 5, nullptr));
    EXPECT_EQ(PartyCliGetEntryCount(PARTY_OWN), 3u);
    for (unsigned kind = 0; kind < 3; ++kind) {
        uint32_t bad[PARTY_SENT_FIELDS] = {};
        bad[kind * (1 + PARTY_SENT_MAX)] = PARTY_SENT_MAX + 1;
        EXPECT_FALSE(PartyCliOnOwnParty(bad)) << kind;
    }
    EXPECT_TRUE(PartyCliFindPlayer(PARTY_OWN, 8, nullptr));
    PartyCliClear();
}
