// The titles through the character channel, as the stand-in game server
// writes them: its tiers, titles and shown tier arrive, a title past the
// tables is dropped with a log line, and the requests to show a title or
// none go out as the stand-in reads them.
#include <gtest/gtest.h>

#include <vector>

#include "base/rtl/tests/logcapture.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/char/cli/charclititle.h"
#include "qm/char/cli/tests/charclibooktest.h"
#include "tools/standin/servers/sititle.h"

namespace {

const uint32_t PLAYER = 7;

using CharCliTitles = CCharBookTest;

}  // namespace

TEST_F(CharCliTitles, TheStandInsTitlesArriveAndTheRequestsGoOut) {
    for (const auto& t : standin::TITLE_TIERS_GIVEN)
        ASSERT_TRUE(m_channel.Send(standin::TitleTier(t)));
    for (const auto& t : standin::TITLES_GIVEN)
        ASSERT_TRUE(m_channel.Send(standin::TitleRecord(t)));
    ASSERT_TRUE(m_channel.Send(standin::TitleShown(PLAYER, standin::TITLE_TIER_SHOWN)));
    std::vector<int> held;
    unsigned cursor = 0;
    for (int t; (t = CharCliTitleEnum(&cursor)) >= 0;)
        held.push_back(t);
    EXPECT_EQ(held, (std::vector<int>{5, 9, 12, 20}));
    EXPECT_EQ(CharCliTitleGet(20).nextTierPoints, CHAR_TITLE_NO_NEXT);
    EXPECT_LT(CharCliTitleGetArrival(9), CharCliTitleGetArrival(5));
    EXPECT_EQ(CharCliTitleTierGet(3).rank, 3u);
    EXPECT_FALSE(CharCliTitleTierGetName(4, 0, 1)) << "the stand-in's tier without a name";
    EXPECT_EQ(CharCliPlayerGetTitleTier(PLAYER), standin::TITLE_TIER_SHOWN);

    standin::Defs defs;
    standin::TitleClientDefs(&defs);
    m_channel.Sent(defs);
    CharCliRequestDisplayTitle(20);
    CharCliRequestHideTitle();
    const auto sent = m_channel.Sent(defs);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], (std::vector<uint32_t>{0x5e, 20}));
    EXPECT_EQ(sent[1], (std::vector<uint32_t>{0x5f}));
}

TEST_F(CharCliTitles, ATitlePastTheTablesIsDropped) {
    const uint32_t past[] = {CHAR_TITLES, 0, 10, 1, 0, 2, 100, 100, 1};
    const uint32_t badTier[] = {3, 0, 10, CHAR_TITLE_TIERS, 0, 2, 100, 100, 1};
    const uint32_t tier[] = {CHAR_TITLE_TIERS, 1, 0, 99201};
    CLogCapture log;
    ASSERT_TRUE(m_channel.Send(standin::TitleRecord(past)));
    ASSERT_TRUE(m_channel.Send(standin::TitleRecord(badTier)));
    ASSERT_TRUE(m_channel.Send(standin::TitleTier(tier)));
    EXPECT_EQ(log.Count(L"dropped"), 3u);
    unsigned cursor = 0;
    EXPECT_EQ(CharCliTitleEnum(&cursor), -1);
}
