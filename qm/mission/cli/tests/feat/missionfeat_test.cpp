// The feat cache on a clock the test moves: an answer raised at once for a
// minute after it came, asked of the server again after; answers and
// requests out of range refused.
#include <gtest/gtest.h>

#include <cwchar>
#include <vector>

#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "qm/mission/cli/missionfeat.h"
#include "qm/mission/cli/missionfeattest.h"

namespace {

// Only the tests move this clock, and SetUp does not wind it back, so ages must be reckoned from
// the moment of storing, not from 1000.
unsigned s_now = 1000;
unsigned Clock() {
    return s_now;
}

// The pairs of the first two payload words, in the order the broadcasts came; an empty list means
// nothing was raised.
std::vector<std::pair<uint32_t, uint32_t>> s_heard;
int Listener(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == UI_MSG_MISSION_FEAT_DATA) {
        const uint32_t* w = (const uint32_t*)p1;
        s_heard.push_back({w[0], w[1]});
    }
    return FrameDefProc(hdr, p1, p2);
}

// An entry that passes every check, for a test to spoil in one place. Scores fall as ranks rise:
// rank 0 scores 1000, rank 2 scores 998.
MissionCliFeatEntry Entry(unsigned board, unsigned category, unsigned rank, const wchar_t name[]) {
    MissionCliFeatEntry e = {};
    e.board = board;
    e.category = category;
    e.rank = rank;
    e.score = 1000 - rank;
    // The entry was zeroed and the last character is left alone, so even a name that fills the
    // room stays terminated.
    wcsncpy(e.name, name, MISSION_FEAT_NAME_CHARS - 1);
    return e;
}

class MissionCliFeat : public testing::Test {
protected:
    // The frame core must run before the hidden frame can be created, and the frame must exist
    // before it can register for the broadcast.
    void SetUp() override {
        MissionCliFeatTestSetClock(Clock);
        FrameCoreStart(640, 480);
        const FrameId f = FrameCreate(0, FRAME_STYLE_HIDDEN, 0, Listener, 0, nullptr);
        FrameRegisterBroadcast(f, UI_MSG_MISSION_FEAT_DATA);
        s_heard.clear();
    }
    void TearDown() override {
        // The frame core goes first, taking the listener with it, so clearing the cache cannot
        // reach s_heard.
        FrameCoreStop();
        MissionCliFeatClear();
        MissionCliFeatTestSetClock(nullptr);
    }
};

}  // namespace

TEST_F(MissionCliFeat, AnAnswerIsKeptAMinuteInRankOrder) {
    ASSERT_EQ(AgentGetConnection(), nullptr);  // the requests go nowhere here
    // True says that the board and category are in range, not that an answer is at hand.
    EXPECT_TRUE(MissionCliFeatUpdate(4, 1));
    EXPECT_TRUE(s_heard.empty()) << "nothing is kept yet";
    const MissionCliFeatEntry entries[] = {Entry(4, 1, 0, L"First"), Entry(4, 1, 1, L"Second"), Entry(4, 1, 2, L"Third")};
    ASSERT_TRUE(MissionCliFeatStore(4, 1, entries, 3));
    EXPECT_EQ(s_heard, (std::vector<std::pair<uint32_t, uint32_t>>{{4, 1}}));
    for (unsigned i = 0; i < 3; ++i) {
        const MissionCliFeatEntry* e = MissionCliFeatGet(4, 1, i);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->rank, i);
    }
    // Index 3 is one past the three entries, and category 2 of the same board shows that answers
    // are kept apart by category as well.
    EXPECT_EQ(MissionCliFeatGet(4, 1, 3), nullptr);
    EXPECT_EQ(MissionCliFeatGet(4, 2, 0), nullptr);

    s_heard.clear();
    // The answer was stored at the clock's present value, so its age is now one millisecond short
    // of the limit. The single step further down makes the age equal to the limit, which already
    // counts as too old.
    s_now += MISSION_FEAT_CACHE_MS - 1;  // within the minute: raised at once
    EXPECT_TRUE(MissionCliFeatUpdate(4, 1));
    EXPECT_EQ(s_heard.size(), 1u);
    s_heard.clear();
    s_now += 1;  // the minute is over: asked again, nothing raised until the answer
    EXPECT_TRUE(MissionCliFeatUpdate(4, 1));
    EXPECT_TRUE(s_heard.empty());
    EXPECT_TRUE(MissionCliFeatGet(4, 1, 0)) << "the old answer stays until the new one";
}

TEST_F(MissionCliFeat, OutOfRangeIsRefused) {
    // Boards and categories count from 0, so the count itself is the first value refused.
    EXPECT_FALSE(MissionCliFeatUpdate(MISSION_FEAT_BOARDS, 0));
    EXPECT_FALSE(MissionCliFeatUpdate(0, MISSION_FEAT_CATEGORIES));
    const MissionCliFeatEntry good = Entry(12, 2, 0, L"Edge");
    EXPECT_TRUE(MissionCliFeatStore(12, 2, &good, 1));  // the last board and category
    const MissionCliFeatEntry other = Entry(3, 0, 0, L"Other");
    EXPECT_FALSE(MissionCliFeatStore(13, 0, &other, 1));
    // The entry names board 3 while the call names board 2: each entry must agree with the answer
    // that carries it.
    EXPECT_FALSE(MissionCliFeatStore(2, 0, &other, 1));  // an entry of another board
    MissionCliFeatEntry crowd = Entry(3, 0, 0, L"Crowd");
    crowd.memberCount = MISSION_FEAT_MEMBERS + 1;
    EXPECT_FALSE(MissionCliFeatStore(3, 0, &crowd, 1));
    MissionCliFeatEntry unterminated = Entry(3, 0, 0, L"");
    // This overwrites the terminator too, leaving no zero anywhere in the name's room.
    wmemset(unterminated.name, L'x', MISSION_FEAT_NAME_CHARS);
    EXPECT_FALSE(MissionCliFeatStore(3, 0, &unterminated, 1));
    std::vector<MissionCliFeatEntry> many(MISSION_FEAT_ENTRIES + 1, Entry(3, 0, 0, L"Many"));
    EXPECT_FALSE(MissionCliFeatStore(3, 0, many.data(), (unsigned)many.size()));
    // The crowded, the unterminated and the overlong answer all went to board 3, category 0, so
    // this one look covers the three of them.
    EXPECT_EQ(MissionCliFeatGet(3, 0, 0), nullptr) << "a refused answer leaves nothing";
    EXPECT_EQ(MissionCliFeatGet(13, 0, 0), nullptr);
}
