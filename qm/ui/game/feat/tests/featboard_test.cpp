// The feat board in a frame tree on the feat cache's clock: a shown board
// fills the page it shows from the cache, entries with details get their
// tip, data of another board is ignored, the shown page is asked again every
// 30 seconds, and a board index of 13 is refused.
#include <gtest/gtest.h>

#include <cwchar>
#include <vector>

#include "base/rtl/tests/logcapture.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/frame.h"
#include "qm/mission/cli/missionfeat.h"
#include "qm/mission/cli/missionfeatmsg.h"
#include "qm/mission/cli/missionfeattest.h"
#include "qm/ui/game/feat/featboard.h"

namespace {

const unsigned BOARD = 3, OTHER_BOARD = 5, ENTRIES = 5;
unsigned s_now = 5000;
unsigned Clock() {
    return s_now;
}

class FeatBoard : public testing::Test {
protected:
    void SetUp() override {
        MissionCliFeatTestSetClock(Clock);
        MissionCliFeatClear();
        FrameCoreStart(800, 600);
        m_root = FrameCreate(0, 0, 1, FrameDefProc, 0, nullptr);
        m_board = FrameCreate(m_root, 0, 2, GmFeatBoardProc, 0, nullptr);
        FrameSetRect(m_board, {0, 0}, {440, 480});
        FrameLayoutPass();
        std::vector<MissionCliFeatEntry> entries(ENTRIES);
        for (unsigned rank = 0; rank < ENTRIES; ++rank) {
            MissionCliFeatEntry& e = entries[rank];
            e.board = BOARD;
            e.rank = rank;
            e.score = 1000 - rank;
            e.hasDetails = rank + 1 < ENTRIES;  // the last has none
            wcscpy(e.name, L"Party");
            e.memberCount = 1;
            wcscpy(e.members[0], L"Mira");
        }
        ASSERT_TRUE(MissionCliFeatStore(BOARD, 0, entries.data(), ENTRIES));
    }
    void TearDown() override {
        FrameCoreStop();
        MissionCliFeatClear();
        MissionCliFeatTestSetClock(nullptr);
    }
    void Broadcast(unsigned msg, uint32_t a, uint32_t b) {
        uint32_t words[2] = {a, b};
        FrameBroadcast(msg, words, sizeof(words));
    }
    FrameId Page(unsigned category) const {
        const FrameId view = CtlPageGetPageFrame(FrameGetChild(m_board, GM_FEAT_BOARD_CHILD_PAGES), category);
        FrameId content = 0;
        FrameSendMsg(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &content);
        return content;
    }
    FrameId Entry(unsigned rank) const {
        return CtlFrameListGetItemFrameId(FrameGetChild(Page(0), GM_FEAT_PAGE_CHILD_ENTRIES), rank);
    }
    unsigned Entries() const {
        unsigned count = 0;
        while (Entry(count))
            ++count;
        return count;
    }
    FrameId m_root = 0, m_board = 0;
};

}  // namespace

TEST_F(FeatBoard, AShownBoardFillsItsPageFromTheCacheWithTipsWhereThereAreDetails) {
    ASSERT_TRUE(Page(0));
    EXPECT_EQ(Entries(), 0u);  // no board yet: the stored answer was not for it
    Broadcast(UI_MSG_FEAT_BOARD_SHOW, 0, BOARD);
    ASSERT_EQ(Entries(), ENTRIES);
    for (unsigned rank = 0; rank < ENTRIES; ++rank)
        EXPECT_EQ(FrameHasTip(Entry(rank)), rank + 1 < ENTRIES) << rank;
    for (unsigned code : {GM_FEAT_ENTRY_CHILD_RANK, GM_FEAT_ENTRY_CHILD_SCORE, GM_FEAT_ENTRY_CHILD_NAME})
        EXPECT_TRUE(FrameGetChild(Entry(3), code)) << code;
}

TEST_F(FeatBoard, AnotherBoardsDataIsIgnoredAndTheShownPageIsAskedAgainEveryThirtySeconds) {
    Broadcast(UI_MSG_FEAT_BOARD_SHOW, 0, BOARD);
    ASSERT_EQ(Entries(), ENTRIES);
    FrameSendMsg(Page(0), GM_FEAT_PAGE_MSG_CLEAR, nullptr, nullptr);
    Broadcast(UI_MSG_MISSION_FEAT_DATA, OTHER_BOARD, 0);
    EXPECT_EQ(Entries(), 0u);
    FrameTimersAdvance(GM_FEAT_REFRESH_SECONDS - 0.5f);
    EXPECT_EQ(Entries(), 0u);
    // Within the cache's minute the refresh is answered at once.
    s_now += 30000;
    FrameTimersAdvance(1);
    EXPECT_EQ(Entries(), ENTRIES);
}

TEST_F(FeatBoard, ABoardIndexOfThirteenIsRefused) {
    CLogCapture log;
    Broadcast(UI_MSG_FEAT_BOARD_SHOW, 0, MISSION_FEAT_BOARDS);
    EXPECT_EQ(log.Count(L"FeatBoard: board 13 refused"), 1u);
    Broadcast(UI_MSG_MISSION_FEAT_DATA, BOARD, 0);  // still no board shown
    EXPECT_EQ(Entries(), 0u);
}
