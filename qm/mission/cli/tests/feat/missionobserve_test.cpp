// The observable games' table: entries checked where they enter, the table
// replaced when its end comes, and the list asked of the server at most once
// in 15 seconds (asked sooner, the table held is announced at once).
#include <gtest/gtest.h>

#include <cwchar>

#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "qm/mission/cli/missionobserve.h"

namespace {

// Never wound back between tests; the request test works with differences only.
uint32_t s_now = 5000;
uint32_t Clock() {
    return s_now;
}

// How often the table was announced since SetUp.
unsigned s_tables = 0;
int Listener(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == UI_MSG_OBSERVE_TABLE)
        ++s_tables;
    return FrameDefProc(hdr, p1, p2);
}

// A game that passes every check, with both teams present. Tests change one field of it, so a
// refusal can be put down to that field.
MissionCliObserveGame Game(uint32_t key) {
    MissionCliObserveGame g = {};
    g.key = key;
    g.mission = 10;
    g.minutes = 3;
    g.kind = 6;
    g.teamCount = 2;
    g.teams[0].color = 1;
    g.teams[1].color = 2;
    wcscpy(g.teams[0].name, L"");
    return g;
}

class MissionCliObserve : public testing::Test {
protected:
    // The counter is zeroed last, so an announcement made while the frame is being set up does not
    // count.
    void SetUp() override {
        MissionCliObserveTestSetClock(Clock);
        FrameCoreStart(640, 480);
        const FrameId f = FrameCreate(0, FRAME_STYLE_HIDDEN, 0, Listener, 0, nullptr);
        FrameRegisterBroadcast(f, UI_MSG_OBSERVE_TABLE);
        s_tables = 0;
    }
    void TearDown() override {
        FrameCoreStop();
        MissionCliObserveClear();
        MissionCliObserveTestSetClock(nullptr);
    }
};

}  // namespace

TEST_F(MissionCliObserve, EntriesOutOfRangeAreRefused) {
    struct Case {
        const char* what;
        // A plain function pointer is enough, since lambdas that capture nothing convert to it.
        void (*spoil)(MissionCliObserveGame*);
        bool kept;
    };
    // Limits are tried on both sides: mission 876 and 877, kind 9 and 10, colour 7 and 8. A colour
    // of 8 is refused only in a team that teamCount includes; with teamCount 1 the second team is
    // not looked at and the game is kept.
    const Case cases[] = {
        {"a good one", [](MissionCliObserveGame*) {}, true},
        {"key 0", [](MissionCliObserveGame* g) { g->key = 0; }, false},
        {"the missions' count", [](MissionCliObserveGame* g) { g->mission = 877; }, false},
        {"the last mission", [](MissionCliObserveGame* g) { g->mission = 876; }, true},
        {"kind 9", [](MissionCliObserveGame* g) { g->kind = 9; }, true},
        {"kind 10", [](MissionCliObserveGame* g) { g->kind = 10; }, false},
        {"no team", [](MissionCliObserveGame* g) { g->teamCount = 0; }, false},
        {"one team", [](MissionCliObserveGame* g) { g->teamCount = 1; }, true},
        {"three teams", [](MissionCliObserveGame* g) { g->teamCount = 3; }, false},
        {"colour 7", [](MissionCliObserveGame* g) { g->teams[1].color = 7; }, true},
        {"colour 8", [](MissionCliObserveGame* g) { g->teams[1].color = 8; }, false},
        {"colour 8 of an absent team", [](MissionCliObserveGame* g) { g->teamCount = 1, g->teams[1].color = 8; }, true},
        {"an unterminated name",
         [](MissionCliObserveGame* g) { wmemset(g->teams[0].name, L'a', MISSION_OBSERVE_NAME_CHARS); }, false},
    };
    // Each case gets its own key, 101 to 113, so none is refused as a repeat of an earlier one.
    // The key 0 case overwrites the key it was given.
    uint32_t key = 100;
    for (const Case& c : cases) {
        MissionCliObserveGame g = Game(++key);
        c.spoil(&g);
        EXPECT_EQ(MissionCliObserveEntryArrived(g), c.kept) << c.what;
    }
    // Six of the thirteen cases are kept. The refused ones leave no gap or trace in the count, and
    // the table is announced once for the whole list, not once per entry.
    MissionCliObserveListEnded();
    unsigned kept = 0;
    for (const Case& c : cases)
        kept += c.kept;
    EXPECT_EQ(MissionCliGetObserveCount(), kept);
    EXPECT_EQ(s_tables, 1u);
}

TEST_F(MissionCliObserve, AKeyTwiceIsRefusedAndTheEndReplacesTheTable) {
    EXPECT_TRUE(MissionCliObserveEntryArrived(Game(7)));
    // The repeat is caught among the entries still waiting for the end, before any of them shows
    // in the table.
    EXPECT_FALSE(MissionCliObserveEntryArrived(Game(7)));
    EXPECT_EQ(MissionCliGetObserveCount(), 0u);  // nothing until the end
    MissionCliObserveListEnded();
    ASSERT_EQ(MissionCliGetObserveCount(), 1u);
    EXPECT_EQ(MissionCliGetObserveEntry(0)->key, 7u);
    EXPECT_EQ(MissionCliGetObserveEntry(1), nullptr);
    EXPECT_EQ(MissionCliFindObserveEntry(8), nullptr);
    // A one-team game keeps no second team, whatever came in it.
    MissionCliObserveGame one = Game(8);
    one.teamCount = 1;
    // A name in the slot that teamCount leaves out: finding it empty afterwards shows that the
    // slot is wiped on the way in.
    wcscpy(one.teams[1].name, L"x");
    EXPECT_TRUE(MissionCliObserveEntryArrived(one));
    // Only key 8 came since the last end. A count of 1 and no key 7 show that the new list
    // replaces the table instead of adding to it.
    MissionCliObserveListEnded();
    ASSERT_EQ(MissionCliGetObserveCount(), 1u);
    EXPECT_EQ(MissionCliFindObserveEntry(7), nullptr);
    EXPECT_EQ(MissionCliFindObserveEntry(8)->teams[1].name[0], 0);
}

TEST_F(MissionCliObserve, ATableFullDropsTheRest) {
    // Keys start at 1 because 0 is refused for itself.
    for (uint32_t key = 1; key <= MISSION_OBSERVE_GAMES; ++key)
        ASSERT_TRUE(MissionCliObserveEntryArrived(Game(key)));
    // A key not used before, so the refusal can only come from the lack of room. The games already
    // taken must survive it.
    EXPECT_FALSE(MissionCliObserveEntryArrived(Game(MISSION_OBSERVE_GAMES + 1)));
    MissionCliObserveListEnded();
    EXPECT_EQ(MissionCliGetObserveCount(), MISSION_OBSERVE_GAMES);
}

TEST_F(MissionCliObserve, TheListIsAskedAtMostOnceIn15Seconds) {
    ASSERT_EQ(AgentGetConnection(), nullptr);  // the requests go nowhere here
    MissionCliRequestObserveList();
    EXPECT_EQ(s_tables, 0u);  // asked: the answer will announce it
    // With the list asked at time T, the second request comes at T plus the limit minus 1 and is
    // answered from the table. It must not restart the wait: the third comes only 1 ms later, and
    // were it too soon as well, the count would go to 2.
    s_now += MISSION_OBSERVE_LIST_MS - 1;
    MissionCliRequestObserveList();
    EXPECT_EQ(s_tables, 1u);  // too soon: the table held
    s_now += 1;
    MissionCliRequestObserveList();
    EXPECT_EQ(s_tables, 1u);
}

TEST_F(MissionCliObserve, ObservingAGameTheTableLacksIsOurFault) {
    EXPECT_TRUE(MissionCliObserveEntryArrived(Game(3)));
    MissionCliObserveListEnded();
    // Key 3 is in the table, so this passes quietly even with no connection.
    MissionCliRequestObserve(3);
    // The statement runs in a child process, which must die with a message that matches the text;
    // this process goes on to TearDown.
    EXPECT_DEATH(MissionCliRequestObserve(4), "observeTable");
}
