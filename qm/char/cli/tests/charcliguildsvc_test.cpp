// The guild master's requests as the stand-in game server reads them: the
// service bought, the faction points, the registration with its name and
// tag cut to their rooms, and the tabard's seven words.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/agent/agent.h"
#include "qm/char/cli/charcliguildsvc.h"
#include "qm/char/cli/tests/charclichannel.h"
#include "tools/standin/servers/siguildsvc.h"

namespace {

class CharCliGuildSvc : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_channel.Ready());
        AgentSetConnection(m_channel.Conn());
        standin::GuildServiceClientDefs(&m_defs);
        m_channel.Sent(m_defs);
    }
    void TearDown() override { AgentSetConnection(nullptr); }
    // The text of room characters at a byte offset of a message.
    static std::wstring TextAt(const std::vector<uint32_t>& words, unsigned offset, unsigned room) {
        std::vector<wchar_t> chars(room + 1);
        const size_t bytes = words.size() * 4;
        for (unsigned i = 0; i < room && offset + 2 * i + 2 <= bytes; ++i) {
            uint16_t c;
            memcpy(&c, (const uint8_t*)words.data() + offset + 2 * i, 2);
            chars[i] = (wchar_t)c;
        }
        return chars.data();
    }
    CCharChannel m_channel;
    standin::Defs m_defs = standin::GameClientDefs();
};

}  // namespace

TEST_F(CharCliGuildSvc, ServicesAndFactionPointsGoAsTheServerReadsThem) {
    CharCliRequestServiceBuy(3, 50000, 0, nullptr);
    CharCliRequestAdjustFaction(0, 1, 5000);
    const uint32_t tabard[CHAR_GUILD_TABARD_WORDS] = {0x49, 0x2d, 0xf8, 8, 31, 171, 6};
    CharCliRequestGuildTabard(15000, tabard);
    std::vector<uint32_t> buy = {CHAR_C_SERVICE_BUY, 3, 50000, 0};
    buy.resize(4 + 16);
    const std::vector<std::vector<uint32_t>> sent = m_channel.Sent(m_defs);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], buy);
    EXPECT_EQ(sent[1], (std::vector<uint32_t>{CHAR_C_ADJUST_FACTION, 0, 1, 5000}));
    EXPECT_EQ(sent[2], (std::vector<uint32_t>{CHAR_C_GUILD_TABARD, 15000, 0x49, 0x2d, 0xf8, 8, 31, 171, 6}));
}

// A name past 31 characters and a tag past 5 are cut, the rest kept whole.
TEST_F(CharCliGuildSvc, ARegistrationCarriesNameAndTagCutToTheirRooms) {
    const struct {
        const wchar_t* name;
        const wchar_t* tag;
        const wchar_t* sentName;
        const wchar_t* sentTag;
    } cases[] = {
        {L"Harbour Lanterns", L"HL", L"Harbour Lanterns", L"HL"},
        {L"Wardens of the Long Harbour Road", L"WOTLHR", L"Wardens of the Long Harbour Roa", L"WOTLH"},
        {L"", L"", L"", L""},
    };
    for (const auto& c : cases) {
        CharCliRequestGuildRegister(20000, c.name, c.tag);
        const std::vector<std::vector<uint32_t>> sent = m_channel.Sent(m_defs);
        ASSERT_EQ(sent.size(), 1u);
        ASSERT_GE(sent[0].size(), 2u);
        EXPECT_EQ(sent[0][0], CHAR_C_GUILD_REGISTER);
        EXPECT_EQ(sent[0][1], 20000u);
        EXPECT_EQ(TextAt(sent[0], 8, CHAR_GUILD_NAME_CHARS), c.sentName);
        EXPECT_EQ(TextAt(sent[0], 8 + 2 * CHAR_GUILD_NAME_CHARS, CHAR_GUILD_TAG_CHARS), c.sentTag);
    }
}
