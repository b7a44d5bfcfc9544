#include <gtest/gtest.h>

#include <vector>

#include "qm/mission/cli/missioncli.h"

// The create request carries the name two characters to a word, cut to 19
// and terminated, then the 8-byte value; without a sender it is dropped.
TEST(MissionCliRequest, CreateCharacter) {
    static std::vector<uint32_t> s_sent;
    const uint32_t value[2] = {0x04123456, 0};
    MissionCliRequestCreateCharacter(L"Nora", value);
    EXPECT_TRUE(s_sent.empty());
    MissionCliSetSendProc([](const uint32_t words[], unsigned count) { s_sent.assign(words, words + count); });
    MissionCliRequestCreateCharacter(L"Nora", value);
    ASSERT_EQ(s_sent.size(), 13u);
    EXPECT_EQ(s_sent[0], MISSION_C_CREATE_CHARACTER);
    EXPECT_EQ(s_sent[1], (uint32_t)L'N' | (uint32_t)L'o' << 16);
    EXPECT_EQ(s_sent[2], (uint32_t)L'r' | (uint32_t)L'a' << 16);
    EXPECT_EQ(s_sent[3], 0u);
    EXPECT_EQ(s_sent[11], 0x04123456u);
    EXPECT_EQ(s_sent[12], 0u);
    MissionCliRequestCreateCharacter(L"ABCDEFGHIJKLMNOPQRSTUVWXYZ", value);
    EXPECT_EQ(s_sent[10] >> 16, 0u);  // the twentieth character is the terminator
    EXPECT_EQ(s_sent[10] & 0xffff, (uint32_t)L'S');
    MissionCliSetSendProc(nullptr);
}
